/*
 * Converts between the calibrated loop's nominal microseconds and real time at the current core
 * clock, with fallbacks for a zero clock.
 */
#include "flashloaders/common/DelayBudget.h"

#include "flashloaders/common/ClockVariables.h"

extern "C" uint32_t Zu_DelayRealUs(uint32_t nominalUs) {
    uint32_t coreMhz = SystemCoreClock / 1000000;
    if (coreMhz == 0) {
        coreMhz = zu_delayFreqMhz;
    }
    if (coreMhz == 0) {
        coreMhz = 1;
    }
    const uint64_t cycles = uint64_t{nominalUs} * zu_delayFreqMhz * ZU_DELAY_PASS_CYCLES;
    return static_cast<uint32_t>(cycles / coreMhz);
}

extern "C" uint32_t Zu_DelaysFor(uint32_t boundUs, uint32_t nominalUs) {
    uint32_t each = Zu_DelayRealUs(nominalUs);
    each = each != 0 ? each : 1;
    // The division truncates, so one more wait covers the remainder.
    return boundUs / each + 1;
}
