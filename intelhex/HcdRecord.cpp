/*
 * Reads and writes single HCD records and turns read results into messages. ReadHcdRecord takes
 * header, address and data in that order, and its status tells at which of these steps the file
 * ended or failed. It leaves the file at the next record only when it returns Record, so callers
 * should stop at any other status.
 */
#include "intelhex/HcdRecord.h"

bool IsHcdRecordHeader(const uint8_t header[hcd::kHeaderSize]) {
    // A length of at least 4 also keeps the later subtraction of the address size from wrapping.
    return header[2] >= hcd::kMinParameterLength && header[1] == hcd::kOpcodeHigh &&
           (header[0] == hcd::kWriteRamLow || header[0] == hcd::kLaunchRamLow);
}

namespace {

// A short read is the end of the file, or a failure of the file itself.
HcdReadStatus ShortRead(std::FILE* file, HcdReadStatus atEnd) {
    return std::ferror(file) != 0 ? HcdReadStatus::ReadError : atEnd;
}

}  // namespace

HcdReadStatus ReadHcdRecord(std::FILE* file, HcdRecord& record) {
    uint8_t header[hcd::kHeaderSize];
    const size_t headerRead = std::fread(header, 1, sizeof header, file);
    if (headerRead != sizeof header) {
        // No bytes at all is the normal end; one or two are a cut header.
        return ShortRead(file,
                         headerRead == 0 ? HcdReadStatus::EndOfFile : HcdReadStatus::PartialHeader);
    }
    if (!IsHcdRecordHeader(header)) {
        return HcdReadStatus::BadHeader;
    }
    uint8_t address[hcd::kAddressSize];
    if (std::fread(address, 1, sizeof address, file) != sizeof address) {
        return ShortRead(file, HcdReadStatus::BadAddress);
    }
    record.isLaunch = header[0] == hcd::kLaunchRamLow;
    record.address = static_cast<uint32_t>(address[0]) | static_cast<uint32_t>(address[1]) << 8 |
                     static_cast<uint32_t>(address[2]) << 16 |
                     static_cast<uint32_t>(address[3]) << 24;
    // A length byte of 0x14 leaves 16 data bytes. The largest, 0xFF, leaves 251, just what
    // record.data holds.
    record.dataCount = header[2] - hcd::kAddressSize;
    if (record.dataCount != 0 &&
        std::fread(record.data, 1, record.dataCount, file) != record.dataCount) {
        // The address and count are already set by now, so record is only meaningful when the
        // status is Record.
        return ShortRead(file, HcdReadStatus::ShortData);
    }
    return HcdReadStatus::Record;
}

const char* HcdReadStatusText(HcdReadStatus status) {
    switch (status) {
        case HcdReadStatus::PartialHeader:
        case HcdReadStatus::BadHeader:
            return "Wrong HCD file format trying to read the command information";
        case HcdReadStatus::BadAddress:
            return "Wrong HCD file format trying to read 32-bit address";
        case HcdReadStatus::ShortData:
            return "Not enough HCD data bytes in record";
        case HcdReadStatus::ReadError:
            return "Failed to read HCD file";
        case HcdReadStatus::Record:
        case HcdReadStatus::EndOfFile:
            break;
    }
    return "";
}

uint32_t EncodeHcdRecord(bool isLaunch, uint32_t address, const uint8_t* data, uint32_t count,
                         uint8_t* out) {
    out[0] = isLaunch ? hcd::kLaunchRamLow : hcd::kWriteRamLow;
    out[1] = hcd::kOpcodeHigh;
    // Above 251 data bytes the sum would no longer fit the length byte.
    out[2] = static_cast<uint8_t>(count + hcd::kAddressSize);
    for (uint32_t i = 0; i < hcd::kAddressSize; ++i) {
        // Lowest byte first: 0x00212000 is stored as 00 20 21 00.
        out[3 + i] = static_cast<uint8_t>(address >> (8 * i));
    }
    for (uint32_t i = 0; i < count; ++i) {
        out[hcd::kHeaderSize + hcd::kAddressSize + i] = data[i];
    }
    // With 16 data bytes this is 3 + 4 + 16 = 23.
    return hcd::kHeaderSize + hcd::kAddressSize + count;
}
