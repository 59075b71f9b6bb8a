// The command that starts the code just written to the controller's RAM.
#pragma once

#include <cstdint>

// Sends LAUNCH_RAM with the address and waits for its Command Complete; prints
// "Failed SendLaunchRam" when it does not come.
bool SendLaunchRam(uint32_t address);
