// Firmware patch download into the controller's RAM.
#pragma once

#include <cstdint>

#include "apps/console/PortParameters.h"

int DownloadFirmware(const char* firmwarePath, PortParameters parameters, uint8_t wait);
int DownloadWithMinidriver(const char* firmwarePath, PortParameters parameters, uint8_t wait);
