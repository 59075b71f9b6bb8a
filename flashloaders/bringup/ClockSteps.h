// The steps of the bring-up that have files of their own.
#pragma once

#include "flashloaders/bringup/ClockBringUp.h"

// Every PLL path on the crystal with its profile words, in path order.
void ZuClockConfigurePlls(const ZuClockProfile* profile);
// Lock of every configured PLL, in path order: 0 or ZU_CLK_FAIL_PLL_LOCK + path.
uint32_t ZuClockWaitForPlls(const ZuClockProfile* profile);
// Every root on its path and divider, the control group before root 4.
uint32_t ZuClockStartRoots(const ZuClockProfile* profile, ZuClockGroupRoutine group);
