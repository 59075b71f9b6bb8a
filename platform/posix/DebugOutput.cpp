#include "platform/DebugOutput.h"

#include <cstdio>

namespace platform {

// Without a debugger channel, developer messages go to the standard error stream.
void WriteDebugOutput(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

}  // namespace platform
