// The HCD patch record: one vendor HCI command without its 01 indicator.
//
//   opcode low (4C WRITE_RAM / 4E LAUNCH_RAM), opcode high (FC), parameter length L (>= 4),
//   32-bit little-endian address, L - 4 data bytes.
//
// Files are a plain sequence of records with no header and no checksum. This file is the one
// definition of that layout and its one record reader: the console's download and the image
// library both read through it (see HcdFileReader.h for whole files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace hcd {

constexpr uint8_t kOpcodeHigh = 0xFC;
constexpr uint8_t kWriteRamLow = 0x4C;
constexpr uint8_t kLaunchRamLow = 0x4E;
constexpr uint32_t kHeaderSize = 3;   // opcode (2) + parameter length (1)
constexpr uint32_t kAddressSize = 4;  // the first parameters of every record
constexpr uint32_t kMinParameterLength = kAddressSize;
// The length byte counts the address too, so one record carries at most 255 - 4 data bytes.
constexpr uint32_t kMaxDataBytes = 0xFF - kAddressSize;
constexpr uint32_t kMaxRecordSize = kHeaderSize + kAddressSize + kMaxDataBytes;

}  // namespace hcd

struct HcdRecord {
    bool isLaunch = false;
    uint32_t address = 0;
    uint32_t dataCount = 0;  // L - 4
    uint8_t data[hcd::kMaxDataBytes] = {};
};

enum class HcdReadStatus {
    Record,         // a whole record was read
    EndOfFile,      // nothing was left at a record boundary: the normal end
    PartialHeader,  // one or two bytes were left at a record boundary: a cut file
    BadHeader,      // wrong opcode or a length below 4
    BadAddress,     // the file ended inside the address
    ShortData,      // the file ended inside the data
    ReadError,      // the file could not be read
};

// True when the three header bytes start a WRITE_RAM or LAUNCH_RAM record.
bool IsHcdRecordHeader(const uint8_t header[hcd::kHeaderSize]);

// Reads the next record from the file's current position. The data bytes of a LAUNCH_RAM record
// are read too (and ignored by those who only need its address), so that a launch record longer
// than its address cannot throw the rest of the stream out of step.
HcdReadStatus ReadHcdRecord(std::FILE* file, HcdRecord& record);

// The message for a failed read, without a line feed; empty for Record and EndOfFile. A cut
// header reads as a header that could not be read.
const char* HcdReadStatusText(HcdReadStatus status);

// Lays out one record into out (room for 7 + count bytes) and returns its size. count must not
// exceed hcd::kMaxDataBytes.
uint32_t EncodeHcdRecord(bool isLaunch, uint32_t address, const uint8_t* data, uint32_t count,
                         uint8_t* out);
