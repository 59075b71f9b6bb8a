// Builds HCD records for test files.
#pragma once

#include <cstdint>
#include <vector>

// Puts together HCD records as plain byte vectors: opcode, a length that counts the 4 address
// bytes and the data, the address with its low byte first, then the data. The length is cast to
// one byte, so data must stay within 251 bytes. HcdWrite and HcdLaunch pick the opcode, and Concat
// joins records into a file.
inline std::vector<uint8_t> HcdRecordBytes(uint8_t opcodeLow, uint32_t address,
                                           const std::vector<uint8_t>& data) {
    std::vector<uint8_t> record = {opcodeLow,
                                   0xFC,
                                   static_cast<uint8_t>(data.size() + 4),
                                   static_cast<uint8_t>(address),
                                   static_cast<uint8_t>(address >> 8),
                                   static_cast<uint8_t>(address >> 16),
                                   static_cast<uint8_t>(address >> 24)};
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

inline std::vector<uint8_t> HcdWrite(uint32_t address, const std::vector<uint8_t>& data) {
    return HcdRecordBytes(0x4C, address, data);
}

// With no data the length is 4: address 0x00200000 gives 4E FC 04 00 00 20 00.
inline std::vector<uint8_t> HcdLaunch(uint32_t address) {
    return HcdRecordBytes(0x4E, address, {});
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}
