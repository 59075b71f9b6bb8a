// The clock variables and the fixed clock set-up.
#include "flashloaders/common/ClockVariables.h"

extern "C" {
// Holds the clock values the delay code works from and derives them from one frequency in hertz;
// zu_Hfclk0FreqHz and zu_PeriClkFreqHz are only defined here.
uint32_t SystemCoreClock = 0;
uint32_t zu_delayFreqHz = 0;
uint32_t zu_delayFreqKhz = 0;
uint8_t zu_delayFreqMhz = 0;
uint32_t zu_delay32kMs = 0;
uint32_t zu_Hfclk0FreqHz = 0;
uint32_t zu_PeriClkFreqHz = 0;
}

extern "C" void Zu_SetDelayClock(uint32_t hz) {
    SystemCoreClock = hz;
    zu_delayFreqHz = hz;
    // For 24000000 Hz this gives 24000 kHz, 24 MHz and a zu_delay32kMs of 786432000.
    zu_delayFreqKhz = hz / 1000;
    zu_delayFreqMhz = static_cast<uint8_t>(hz / 1000000);
    zu_delay32kMs = zu_delayFreqKhz * 32768;
}

extern "C" void SystemCoreClockUpdate(void) {
    Zu_SetDelayClock(ZU_FIXED_CORE_CLOCK_HZ);
}
