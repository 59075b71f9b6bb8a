// Delays. The count-down loops assume zu_delayFreqMhz passes per microsecond; SysTick counts
// real core cycles.
#include "flashloaders/common/Delay.h"

#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Registers.h"

// Set while a SysTick delay runs; a call that finds it set is refused.
extern "C" {
uint8_t isThisBeingCalled = 0;
}

namespace {

// Polls of the count flag beyond the chunk's cycles before a chunk gives up. Every poll takes
// more than one core cycle, so a timer that counts has set its flag long before; one that does
// not count still leaves the caller waiting at least as long as it asked.
constexpr uint32_t kExtraPolls = 16;

// One SysTick run of `cycles` (1..0xFFFFFF): stop, load, restart, wait for the count flag, stop.
// False when the flag never came.
bool SysTickChunk(uint32_t cycles) {
    RegWrite(ZU_SYSTICK_CTRL, 0);
    RegWrite(ZU_SYSTICK_LOAD, cycles);
    RegWrite(ZU_SYSTICK_VAL, 0);
    RegWrite(ZU_SYSTICK_CTRL, ZU_SYSTICK_CTRL_START);
    bool counted = false;
    for (uint32_t polls = cycles + kExtraPolls; polls != 0 && !counted; --polls) {
        counted = (RegRead(ZU_SYSTICK_CTRL) & ZU_SYSTICK_COUNTFLAG) != 0;
    }
    RegWrite(ZU_SYSTICK_CTRL, 0);
    return counted;
}

}  // namespace

extern "C" void Zu_SysLib_DelayCycles(uint32_t cycles) {
    volatile uint32_t counter = cycles;
    while (counter != 0) {
        counter = counter - 1;
    }
}

extern "C" void Zu_SysLib_DelayUs(uint32_t us) {
    Zu_SysLib_DelayCycles(us * zu_delayFreqMhz);
}

extern "C" uint32_t Zu_SysTick_DelayCoreCycle(uint64_t cycles) {
    if (isThisBeingCalled != 0) {
        return ZU_SYSTICK_BUSY;
    }
    isThisBeingCalled = 1;
    uint64_t left = ZU_SYSTICK_FIXED_CYCLES != 0 ? ZU_SYSTICK_FIXED_CYCLES : cycles;
    uint32_t result = ZU_SYSTICK_OK;
    while (left > 0) {
        const uint32_t chunk =
            left > ZU_SYSTICK_MAX_CHUNK ? ZU_SYSTICK_MAX_CHUNK : static_cast<uint32_t>(left);
        if (!SysTickChunk(chunk)) {
            result = ZU_SYSTICK_STALLED;
        }
        left -= chunk;
    }
    isThisBeingCalled = 0;
    return result;
}

extern "C" void WaitCoreCycle(void) {
    // A timer that never counts has still been waited for: nothing to report.
    (void)SysTickChunk(ZU_WAIT_CORE_CYCLES);
}
