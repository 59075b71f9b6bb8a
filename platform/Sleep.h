// Pausing the calling thread.
#pragma once

#include <cstdint>

namespace platform {

void SleepMs(uint32_t milliseconds);

}  // namespace platform
