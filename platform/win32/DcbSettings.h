// Mapping between the portable settings records and the Windows device control block and
// time-out record. The portable records hold the same values, so the mapping is field by field.
#pragma once

#include "platform/SerialPort.h"

#include <windows.h>

namespace platform::win32 {

// Writes every field of the settings into the block; the fields the settings do not name
// (binary mode, parity checking, error and end-of-file characters, abort on error) keep the
// values the block already has.
void ApplyLineSettings(const SerialLineSettings& settings, DCB* dcb);
void ReadLineSettings(const DCB& dcb, SerialLineSettings* settings);

COMMTIMEOUTS ToCommTimeouts(const SerialTimeouts& timeouts);
SerialTimeouts FromCommTimeouts(const COMMTIMEOUTS& timeouts);

}  // namespace platform::win32
