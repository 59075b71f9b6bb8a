// The watchdog: unlock sequence and switch-off.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_WDT_BASE = 0x4026C000;
constexpr uint32_t ZU_WDT_CONTROL = ZU_WDT_BASE + 0x00;
constexpr uint32_t ZU_WDT_LOCK = ZU_WDT_BASE + 0x40;
constexpr uint32_t ZU_WDT_ENABLE = 1u << 31;

extern "C" {
// Lock field to 1, then to 2: two separate writes, in this order.
void Zu_WDT_Unlock(void);
// Unlock, disable, lock again (lock field 3).
void Zu_WDT_Disable(void);
}
