// The download command's options after the firmware path: wait, baudrate RATE, minidriver.
#pragma once

#include "apps/console/CommandTable.h"

// Runs the download the options ask for; nothing (the usage) when a baud rate is not one the
// port can be set to. The exit status is the download's result.
CommandResult RunDownload(const CCommandArguments& arguments, PortParameters parameters);

// A rate the port can be set to: a positive decimal number, digits only, no larger than the
// largest the connection parameters carry (2147483647).
bool IsBaudRateText(const char* text);
