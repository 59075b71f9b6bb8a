// The channel for messages meant for a developer watching the process, not for the user.
#pragma once

namespace platform {

void WriteDebugOutput(const char* text);

}  // namespace platform
