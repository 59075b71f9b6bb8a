// Mapping between the serial line settings record and a terminal's termios settings.
#pragma once

#include "platform/SerialPort.h"

#include <termios.h>

namespace platform::posix {

// True when a serial driver can carry these settings (data bits 5..8, a known parity, a stop
// bit choice that fits the data bits, a non-zero rate, known DTR and RTS controls).
bool IsValidLineSettings(const SerialLineSettings& settings);

// Puts the terminal into raw binary mode and writes framing, flow control and the XON/XOFF
// characters. The baud rate is set separately.
void ApplyLineSettings(const SerialLineSettings& settings, termios* terminal);

// True when the terminal holds the framing and hardware flow control that the settings ask
// for. Some drivers adjust what they cannot do instead of refusing it (a pseudo-terminal always
// stays at 8 data bits without parity).
bool HasLineSettings(const termios& terminal, const SerialLineSettings& settings);

// Reads framing, flow control and the XON/XOFF characters back; other fields stay untouched.
void ReadLineSettings(const termios& terminal, SerialLineSettings* settings);

}  // namespace platform::posix
