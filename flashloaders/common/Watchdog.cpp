// The watchdog takes control writes only after the two-step unlock.
#include "flashloaders/common/Watchdog.h"

#include "flashloaders/common/Registers.h"

extern "C" void Zu_WDT_Unlock(void) {
    RegSetField(ZU_WDT_LOCK, 0, 2, 1);
    RegSetField(ZU_WDT_LOCK, 0, 2, 2);
}

extern "C" void Zu_WDT_Disable(void) {
    Zu_WDT_Unlock();
    RegClearBits(ZU_WDT_CONTROL, ZU_WDT_ENABLE);
    RegSetBits(ZU_WDT_LOCK, 3);
}
