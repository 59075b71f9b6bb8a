// Builds Intel HEX record lines for test files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Formats Intel HEX records as text lines: length, address with the high byte first, type, data
// and a checksum that brings the sum of all bytes to 0 modulo 256. The other functions only choose
// the type and split their value into data bytes. Type 04 with the data 00 20 sums to 0x26, so the
// line is :020000040020DA.
inline std::string HexRecord(uint8_t type, uint16_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> fields = {static_cast<uint8_t>(data.size()),
                                   static_cast<uint8_t>(address >> 8),
                                   static_cast<uint8_t>(address), type};
    fields.insert(fields.end(), data.begin(), data.end());
    std::string line = ":";
    unsigned sum = 0;
    char pair[3];
    for (uint8_t byte : fields) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        line += pair;
        sum += byte;
    }
    std::snprintf(pair, sizeof pair, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + pair + "\n";
}

inline std::string HexData(uint16_t address, const std::vector<uint8_t>& data) {
    return HexRecord(0x00, address, data);
}

// The value becomes the upper 16 address bits of the data records after it: 0x0020 places them
// from 0x00200000.
inline std::string HexUpper(uint16_t upper) {
    return HexRecord(0x04, 0, {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)});
}

// The segment counts in units of 16 bytes, so 0x1000 places the following data from 0x10000.
inline std::string HexSegment(uint16_t segment) {
    return HexRecord(0x02, 0, {static_cast<uint8_t>(segment >> 8), static_cast<uint8_t>(segment)});
}

inline std::string HexBase(uint32_t base) {
    return HexRecord(0x05, 0,
                     {static_cast<uint8_t>(base >> 24), static_cast<uint8_t>(base >> 16),
                      static_cast<uint8_t>(base >> 8), static_cast<uint8_t>(base)});
}

inline const std::string kHexEnd = ":00000001FF\n";
