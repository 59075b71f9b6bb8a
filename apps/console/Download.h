// Firmware patch download into the controller's RAM, by either of two ways into the controller.
#pragma once

#include <cstdint>

#include "apps/console/PortParameters.h"

// Opens the port at the download rate (downloadRate, or 921600 when it is null), optionally waits
// for Enter while the operator resets the controller into its boot ROM, switches it to download
// mode, streams the file and reopens the port at 115200 for the new firmware. 1 or 0.
int DownloadFirmware(const char* firmwarePath, PortParameters parameters, uint8_t wait,
                     const char* downloadRate = nullptr);

// Resets the controller at 115200, starts its minidriver, streams the file and reopens the port.
// 1 or 0.
int DownloadWithMinidriver(const char* firmwarePath, PortParameters parameters, uint8_t wait);
