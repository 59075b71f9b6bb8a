// The hand-over of an Init-only image to the debugger: a software breakpoint (BKPT 0) with a
// result in R0 that the debugger reads when the core halts: 0 for success, else what failed.
#pragma once

#include "flashloaders/common/Freestanding.h"

extern "C" {
// Halts with `code` in R0; when the debugger resumes, returns `code`.
uint32_t Zu_Breakpoint(uint32_t code);
// Halts with `code` in R0 for ever: every resume halts again at the same breakpoint.
[[noreturn]] void Zu_BreakpointLoop(uint32_t code);
}
