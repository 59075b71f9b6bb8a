// The bounded hardware wait of the bring-up. Counted in polls rather than time: before the clock
// tree runs nothing tells how long a microsecond is. Two million polls of a few cycles each are
// about two seconds on the 8 MHz reset clock, longer than any oscillator takes to start.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/common/Registers.h"

extern "C" {
uint32_t zu_clockWaitPolls = 2000000;
}

extern "C" bool Zu_Clock_WaitFor(uint32_t address, uint32_t mask, uint32_t expected) {
    for (uint32_t polls = zu_clockWaitPolls; polls != 0; --polls) {
        if ((RegRead(address) & mask) == expected) {
            return true;
        }
    }
    return false;
}
