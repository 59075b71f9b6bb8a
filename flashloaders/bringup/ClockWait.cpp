// The bounded hardware wait of the bring-up. Counted in polls rather than time: before the clock
// tree runs nothing tells how long a microsecond is. A quarter of a million polls of a few cycles
// each are about a quarter of a second on the 8 MHz reset clock, far longer than the crystal
// takes to start or a PLL to lock.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/common/Registers.h"

extern "C" {
uint32_t zu_clockWaitPolls = 250000;
}

extern "C" bool Zu_Clock_WaitFor(uint32_t address, uint32_t mask, uint32_t expected) {
    for (uint32_t polls = zu_clockWaitPolls; polls != 0; --polls) {
        if ((RegRead(address) & mask) == expected) {
            return true;
        }
    }
    return false;
}
