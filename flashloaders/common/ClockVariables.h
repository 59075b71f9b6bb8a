// Clock variables shared by the bring-up code and the delay routines. They live in PrgData and
// are written once per Init (by SystemInit or an image's own clock code).
#pragma once

#include "flashloaders/common/Freestanding.h"

extern "C" {
extern uint32_t SystemCoreClock;   // core clock, Hz
extern uint32_t zu_delayFreqHz;    // clock the delay routines assume, Hz
extern uint32_t zu_delayFreqKhz;   // the same in kHz
extern uint8_t zu_delayFreqMhz;    // the same in MHz
extern uint32_t zu_delay32kMs;     // zu_delayFreqKhz x 32768
extern uint32_t zu_Hfclk0FreqHz;   // root clock 0, Hz (full SystemInit)
extern uint32_t zu_PeriClkFreqHz;  // peripheral clock, Hz (full SystemInit)

// Sets SystemCoreClock and the delay variables for a core clock of `hz` (a whole number of MHz).
void Zu_SetDelayClock(uint32_t hz);

// The fixed 24 MHz set-up of the images that do not program clocks; reads no hardware.
void SystemCoreClockUpdate(void);
// Watchdog off and the clock variables known (ZU_SYSTEM_INIT_FULL selects the full variant).
void SystemInit(void);
}

constexpr uint32_t ZU_FIXED_CORE_CLOCK_HZ = 24000000;
