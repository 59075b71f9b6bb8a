/*
 * Blocks the calling thread for the given milliseconds through Win32 Sleep.
 */
#include "platform/Sleep.h"

#include <windows.h>

namespace platform {

void SleepMs(uint32_t milliseconds) {
    Sleep(milliseconds);
}

}  // namespace platform
