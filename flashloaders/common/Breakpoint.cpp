// Breakpoints with a result: the value is pinned to R0 so the debugger finds it there.
#include "flashloaders/common/Breakpoint.h"

extern "C" __attribute__((noinline)) uint32_t Zu_Breakpoint(uint32_t code) {
    register uint32_t r0 asm("r0") = code;
    asm volatile("bkpt #0" : "+r"(r0) : : "memory");
    return r0;
}

extern "C" __attribute__((noinline)) void Zu_BreakpointLoop(uint32_t code) {
    register uint32_t r0 asm("r0") = code;
    for (;;) {
        asm volatile("bkpt #0" : : "r"(r0) : "memory");
    }
}
