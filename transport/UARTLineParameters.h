// How the connection parameter keys of a UART connection become port settings and the
// transmit prefix.
#pragma once

#include "platform/SerialPort.h"

#include <string>

class CCommunicationParameters;
class CMemoryBlock;

inline constexpr uint32_t kDefaultBaudRate = 115200;
inline constexpr uint32_t kDefaultReadQueueSize = 12288;
inline constexpr uint32_t kDefaultWriteQueueSize = 4096;
inline constexpr uint32_t kMaxTxPrefixBytes = 128;

// Overwrites the line settings that the parameter keys control (rate, framing, flow control,
// XON/XOFF); every other field keeps the value the port reported.
void ApplyLineParameters(const CCommunicationParameters& parameters,
                         platform::SerialLineSettings* settings);

// The transmit prefix of TXPREFIXBYTES: the byte 0x01 when the key is absent or empty, no
// prefix (null) for "NONE" in any case, otherwise the 1 to 128 hexadecimal bytes it lists.
// A text that cannot be read sets *error and gives null.
CMemoryBlock* BuildTxPrefix(const CCommunicationParameters& parameters, std::string* error);
