// What each Tarnel image supplies of its own: pin table, block configuration and, for the two
// images built on the memory description tables, the device configuration for memory mode.
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/MemoryDescription.h"
#include "flashloaders/nor/TarnelBringUp.h"

extern "C" {
extern const ZuSmifPinRecord smifPortCfg[TARNEL_PIN_COUNT];
extern const SmifBlockConfig smifConfig;
// The device configuration record, completed for use.
const SmifDeviceConfig* TarnelDeviceConfig(void);
}
