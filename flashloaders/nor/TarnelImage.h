// What the two Tarnel images built on the memory description tables supply besides their pins
// and block configuration: the device configuration for memory mode.
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/MemoryDescription.h"
#include "flashloaders/nor/TarnelBringUp.h"

extern "C" {
// The device configuration record, completed for use.
const SmifDeviceConfig* TarnelDeviceConfig(void);
}
