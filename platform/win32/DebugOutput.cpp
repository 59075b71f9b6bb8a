#include "platform/DebugOutput.h"

#include <windows.h>

namespace platform {

// Shown by an attached debugger or a debug-output viewer; invisible otherwise.
void WriteDebugOutput(const char* text) {
    OutputDebugStringA(text);
}

}  // namespace platform
