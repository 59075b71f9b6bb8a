// Real time of the calibrated delays, for waits that must be bounded in real time. The delay
// Zu_SysLib_DelayUs(us) counts us x zu_delayFreqMhz passes of a loop that takes about twelve
// core cycles a pass on a Cortex-M0 (load, compare, branch, load, subtract, store, branch), so
// its nominal microsecond lasts about twelve real ones.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_DELAY_PASS_CYCLES = 12;

extern "C" {
// Real microseconds Zu_SysLib_DelayUs(nominalUs) lasts at least (0 only for a zero delay), at
// the core clock SystemCoreClock, or zu_delayFreqMhz when the image never computed it.
uint32_t Zu_DelayRealUs(uint32_t nominalUs);
// How many waits of Zu_SysLib_DelayUs(nominalUs) it takes to cover boundUs (at least 1).
uint32_t Zu_DelaysFor(uint32_t boundUs, uint32_t nominalUs);
}
