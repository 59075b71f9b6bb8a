// Steps both download procedures share.
#pragma once

#include <cstdint>

#include "apps/console/PortParameters.h"

// Sets the rate text and opens the port; prints "Open ... port Failed" when that fails.
bool OpenPortAt(PortParameters& parameters, const char* rate);

// Streams the file, shows the finished bar and reopens the port at 115200 after pauseMs.
// Returns 1, or 0 after printing why.
int TransferAndReopen(const char* firmwarePath, PortParameters& parameters, uint32_t pauseMs);
