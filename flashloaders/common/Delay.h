// Busy-wait delays: calibrated count-down loops and the core's SysTick timer.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_SYSTICK_BASE = 0xE000E010;
constexpr uint32_t ZU_SYSTICK_CTRL = ZU_SYSTICK_BASE + 0x0;
constexpr uint32_t ZU_SYSTICK_LOAD = ZU_SYSTICK_BASE + 0x4;
constexpr uint32_t ZU_SYSTICK_VAL = ZU_SYSTICK_BASE + 0x8;
constexpr uint32_t ZU_SYSTICK_CTRL_START = 5;  // enable, core clock, no interrupt
constexpr uint32_t ZU_SYSTICK_COUNTFLAG = 1u << 16;
constexpr uint32_t ZU_SYSTICK_MAX_CHUNK = 0xFFFFFF;
constexpr uint32_t ZU_WAIT_CORE_CYCLES = 50;

constexpr uint32_t ZU_SYSTICK_OK = 0;
constexpr uint32_t ZU_SYSTICK_BUSY = 1;     // a delay is already running: refused
constexpr uint32_t ZU_SYSTICK_STALLED = 2;  // the timer never counted (waited for by polling)

extern "C" {
extern uint8_t isThisBeingCalled;

// Counts a volatile down from us x zu_delayFreqMhz.
void Zu_SysLib_DelayUs(uint32_t us);
// The count-down loop itself: one decrement per pass until the counter is zero.
void Zu_SysLib_DelayCycles(uint32_t cycles);
// Waits `cycles` core cycles on SysTick in chunks of at most 0xFFFFFF and leaves it stopped.
// A call while another one is running (isThisBeingCalled set) is refused with ZU_SYSTICK_BUSY.
// Every wait for the count flag is bounded: a timer that never counts ends the chunk after as
// many polls as it has cycles (ZU_SYSTICK_STALLED).
uint32_t Zu_SysTick_DelayCoreCycle(uint64_t cycles);
// One fixed SysTick wait of 50 cycles, without the re-entry flag; bounded the same way.
void WaitCoreCycle(void);
}
