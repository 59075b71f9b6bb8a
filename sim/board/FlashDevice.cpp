/*
 * Reads the device descriptor out of an image and decodes it field by field at fixed offsets.
 * ReadFlashDevice finds the record through its symbol and section, copies exactly one record and
 * hands it to DecodeFlashDevice. Errors come back as text, and an empty string means success.
 */
#include "sim/board/FlashDevice.h"

#include "sim/board/ElfImage.h"

namespace boardsim {

namespace {

constexpr uint32_t NameOffset = 2;
constexpr uint32_t NameSize = 128;
constexpr uint32_t SectorsOffset = 160;
// The slots fill the record to its end: 160 + 512 * 8 = 4256. One slot must be the end entry, so
// at most 511 sectors fit.
constexpr uint32_t SectorSlots = 512;
constexpr uint32_t EndMarker = 0xFFFFFFFF;

// Each byte is widened before the shift, because a byte of 0x80 or more shifted by 24 would not
// fit a signed int. The caller makes sure that at + 3 is inside the vector.
uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t Get16(const std::vector<uint8_t>& b, uint32_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

}  // namespace

std::string DecodeFlashDevice(const std::vector<uint8_t>& record, FlashDeviceInfo& info) {
    if (record.size() < FlashDeviceInfo::RecordSize) {
        return "device record has " + std::to_string(record.size()) + " bytes, not " +
               std::to_string(FlashDeviceInfo::RecordSize);
    }
    // A short record leaves info as it was, but from here on an error leaves it partly filled.
    info = FlashDeviceInfo();
    info.version = Get16(record, 0);
    uint32_t nameEnd = NameOffset;
    while (nameEnd < NameOffset + NameSize && record[nameEnd] != 0) {
        ++nameEnd;
    }
    // The terminator has to be among the 128 bytes, so a name has at most 127 characters.
    if (nameEnd == NameOffset + NameSize) {
        return "device name is not terminated";
    }
    info.name.assign(record.begin() + NameOffset, record.begin() + nameEnd);
    info.type = Get16(record, 130);
    info.address = Get32(record, 132);
    info.size = Get32(record, 136);
    info.pageSize = Get32(record, 140);
    info.reserved = Get32(record, 144);
    info.emptyValue = record[148];
    info.programTimeoutMs = Get32(record, 152);
    info.eraseTimeoutMs = Get32(record, 156);
    for (uint32_t slot = 0; slot < SectorSlots; ++slot) {
        uint32_t at = SectorsOffset + slot * 8;
        FlashSector sector{Get32(record, at), Get32(record, at + 4)};
        // Both words must be all ones; a slot with just one of them so is kept as a sector.
        if (sector.size == EndMarker && sector.offset == EndMarker) {
            return {};
        }
        info.sectors.push_back(sector);
    }
    return "sector list has no end entry";
}

std::string ReadFlashDevice(const ElfImage& image, FlashDeviceInfo& info) {
    const ElfSymbol* symbol = image.FindSymbol("FlashDevice");
    if (!symbol) {
        return "image has no FlashDevice symbol";
    }
    const ElfSection* section = image.FindSection("DevDscr");
    if (!section) {
        return "image has no DevDscr section";
    }
    // The first test keeps the subtraction from wrapping below zero, and the 64-bit sum keeps the
    // second from overflowing. A section without file contents has no bytes and fails here as
    // well.
    if (symbol->value < section->address ||
        uint64_t{symbol->value - section->address} + FlashDeviceInfo::RecordSize >
            section->bytes.size()) {
        return "FlashDevice does not lie inside DevDscr";
    }
    std::vector<uint8_t> record(
        section->bytes.begin() + (symbol->value - section->address),
        section->bytes.begin() + (symbol->value - section->address + FlashDeviceInfo::RecordSize));
    return DecodeFlashDevice(record, info);
}

}  // namespace boardsim
