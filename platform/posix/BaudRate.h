// Baud rates on Linux terminals: the standard rates through their termios codes, any other rate
// the driver accepts through the kernel's termios2 interface.
#pragma once

#include <cstdint>

namespace platform::posix {

// The termios speed code of a standard rate, or 0 when the rate has none.
uint32_t StandardBaudCode(uint32_t baudRate);

// Sets an arbitrary output and input rate on the terminal; false when the driver refuses it.
bool SetArbitraryBaudRate(int fd, uint32_t baudRate);

// The output rate in force, whatever way it was set.
bool ReadBaudRate(int fd, uint32_t* baudRate);

}  // namespace platform::posix
