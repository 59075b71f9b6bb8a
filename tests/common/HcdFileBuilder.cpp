/*
 * Assembles an HCD file in memory record by record and, alongside, a map of the RAM it should
 * produce. The file bytes and the map grow together in WriteRam; Launch and Raw add to the file
 * only. ParseRamImage turns the simulator's text into the same map type, so the two can be
 * compared directly.
 */
#include "tests/common/HcdFileBuilder.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

void AppendAddress(Bytes& out, uint32_t address) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(address >> shift));
    }
}

}  // namespace

CHcdFileBuilder& CHcdFileBuilder::WriteRam(uint32_t address, const Bytes& data) {
    // The length byte counts the 4 address bytes too, and 251 + 4 = 255 is the most it can hold.
    if (data.size() > 251) {
        throw std::invalid_argument("an HCD record holds at most 251 data bytes");
    }
    bytes.insert(bytes.end(), {0x4C, 0xFC, static_cast<uint8_t>(data.size() + 4)});
    AppendAddress(bytes, address);
    bytes.insert(bytes.end(), data.begin(), data.end());
    for (size_t i = 0; i < data.size(); ++i) {
        ram[address + static_cast<uint32_t>(i)] = data[i];
    }
    return *this;
}

CHcdFileBuilder& CHcdFileBuilder::WriteRamPattern(uint32_t address, uint32_t count) {
    Bytes data(count);
    // Unsigned arithmetic wraps, so the same address and count give the same bytes on every run.
    // WriteRam's limit of 251 applies to count as well.
    uint32_t state = address * 2654435761u + 12345;
    for (uint8_t& byte : data) {
        state = state * 1103515245u + 12345;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return WriteRam(address, data);
}

CHcdFileBuilder& CHcdFileBuilder::Launch(uint32_t address) {
    bytes.insert(bytes.end(), {0x4E, 0xFC, 0x04});
    AppendAddress(bytes, address);
    return *this;
}

CHcdFileBuilder& CHcdFileBuilder::Raw(const Bytes& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
}

void CHcdFileBuilder::Save(const std::string& path) const {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (!file) {
        throw std::runtime_error("cannot write " + path);
    }
}

RamContents ParseRamImage(const std::string& text) {
    RamContents ram;
    std::istringstream lines(text);
    std::string line;
    // A line "200000 01 02" sets 0x200000 to 1 and 0x200001 to 2. A blank line fails at the
    // address and adds nothing.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        uint32_t address = 0;
        fields >> std::hex >> address;
        unsigned value = 0;
        while (fields >> std::hex >> value) {
            ram[address++] = static_cast<uint8_t>(value);
        }
    }
    return ram;
}
