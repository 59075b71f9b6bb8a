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

// One SysTick run of `cycles` (1..0xFFFFFF): stop, load, restart, wait for the count flag, stop.
void SysTickChunk(uint32_t cycles) {
    RegWrite(ZU_SYSTICK_CTRL, 0);
    RegWrite(ZU_SYSTICK_LOAD, cycles);
    RegWrite(ZU_SYSTICK_VAL, 0);
    RegWrite(ZU_SYSTICK_CTRL, ZU_SYSTICK_CTRL_START);
    while ((RegRead(ZU_SYSTICK_CTRL) & ZU_SYSTICK_COUNTFLAG) == 0) {
    }
    RegWrite(ZU_SYSTICK_CTRL, 0);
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
    while (left > 0) {
        const uint32_t chunk =
            left > ZU_SYSTICK_MAX_CHUNK ? ZU_SYSTICK_MAX_CHUNK : static_cast<uint32_t>(left);
        SysTickChunk(chunk);
        left -= chunk;
    }
    isThisBeingCalled = 0;
    return ZU_SYSTICK_OK;
}

extern "C" void WaitCoreCycle(void) {
    SysTickChunk(ZU_WAIT_CORE_CYCLES);
}
