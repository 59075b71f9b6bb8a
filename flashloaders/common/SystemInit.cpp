// SystemInit: the watchdog off and the clock variables known, in the short or the full variant
// (ZU_SYSTEM_INIT_FULL). The full variant also starts the first large PLL and puts clock root 0
// on path 1, undivided.
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/Watchdog.h"

namespace {

constexpr uint32_t kLargePll0 = 0x40261900;
constexpr uint32_t kRoot0Select = 0x40261240;

void StartRoot0(void) {
    RegSetBits(kLargePll0, 1u << 31);
    RegSetField(kRoot0Select, 0, 4, 1);  // path 1
    RegSetField(kRoot0Select, 4, 2, 0);  // no divider
    RegSetBits(kRoot0Select, 1u << 8);
    RegSetBits(kRoot0Select, 1u << 31);  // root enabled
}

}  // namespace

extern "C" void SystemInit(void) {
    Zu_WDT_Disable();
    if (ZU_SYSTEM_INIT_FULL) {
        StartRoot0();
        zu_Hfclk0FreqHz = ZU_FIXED_CORE_CLOCK_HZ;
        zu_PeriClkFreqHz = ZU_FIXED_CORE_CLOCK_HZ;
    }
    SystemCoreClockUpdate();
}
