// The flash-algorithm device descriptor record (4256 bytes, little-endian) read from an image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boardsim {

class ElfImage;

struct FlashSector {
    uint32_t size = 0;
    uint32_t offset = 0;  // relative to DevAdr
};

struct FlashDeviceInfo {
    static constexpr uint32_t RecordSize = 4256;

    uint16_t version = 0;
    std::string name;
    uint16_t type = 0;
    uint32_t address = 0;
    uint32_t size = 0;
    uint32_t pageSize = 0;
    uint32_t reserved = 0;
    uint8_t emptyValue = 0;
    uint32_t programTimeoutMs = 0;
    uint32_t eraseTimeoutMs = 0;
    std::vector<FlashSector> sectors;  // up to (not including) the end entry
};

// Decodes a record. Error text for a short record, a name without terminator or a sector list
// without end entry.
std::string DecodeFlashDevice(const std::vector<uint8_t>& record, FlashDeviceInfo& info);
// Finds the `FlashDevice` symbol in section DevDscr of the image and decodes it.
std::string ReadFlashDevice(const ElfImage& image, FlashDeviceInfo& info);

}  // namespace boardsim
