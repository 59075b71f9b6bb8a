// The status poll, bounded in time. The time comes from SysTick running free at the core clock:
// the poll reads its counter once a round and adds up the cycles that went by. A round counts
// at least kMinRoundCycles, so a timer that never counts still ends the poll (later, but within
// a bound): every round takes two bus transfers through the window, far more than that.
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/velabus/VelaFlash.h"

namespace {

constexpr uint32_t kCounterMask = ZU_SYSTICK_MAX_CHUNK;
constexpr uint32_t kMinRoundCycles = 16;

struct Stopwatch {
    uint32_t last;         // counter value at the last look
    uint32_t cycles;       // cycles of the current millisecond
    uint32_t ms;           // whole milliseconds gone
    uint32_t cyclesPerMs;  // of the core clock
};

void Start(Stopwatch& watch) {
    RegWrite(ZU_SYSTICK_CTRL, 0);
    RegWrite(ZU_SYSTICK_LOAD, kCounterMask);
    RegWrite(ZU_SYSTICK_VAL, 0);
    RegWrite(ZU_SYSTICK_CTRL, ZU_SYSTICK_CTRL_START);
    watch.last = 0;
    watch.cycles = 0;
    watch.ms = 0;
    // A clock variable never set still gives a bound (as if the core ran at 1 MHz).
    watch.cyclesPerMs = (zu_delayFreqMhz != 0 ? uint32_t{zu_delayFreqMhz} : 1u) * 1000u;
}

// Milliseconds since Start. The counter counts down and wraps every 2^24 cycles; one round is
// far shorter than that.
uint32_t Elapsed(Stopwatch& watch) {
    const uint32_t now = RegRead(ZU_SYSTICK_VAL) & kCounterMask;
    uint32_t passed = (watch.last - now) & kCounterMask;
    watch.last = now;
    watch.cycles += passed < kMinRoundCycles ? kMinRoundCycles : passed;
    while (watch.cycles >= watch.cyclesPerMs) {
        watch.cycles -= watch.cyclesPerMs;
        ++watch.ms;
    }
    return watch.ms;
}

}  // namespace

extern "C" uint16_t ZU_SMIF_VbFlash_Poll(ZuVbWindow window, uint32_t wordOffset,
                                          uint32_t budgetMs) {
    Stopwatch watch;
    Start(watch);
    uint16_t status = 0;
    for (;;) {
        window[ZU_VBFLASH_UNLOCK1] = ZU_VBFLASH_READ_STATUS;
        status = window[wordOffset];
        if ((status & ZU_VBFLASH_STATUS_READY) != 0 || Elapsed(watch) >= budgetMs) {
            break;
        }
    }
    RegWrite(ZU_SYSTICK_CTRL, 0);
    return status;
}
