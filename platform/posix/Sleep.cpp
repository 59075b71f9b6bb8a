#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace platform {

void SleepMs(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
