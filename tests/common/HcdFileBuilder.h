// HCD files for the tests, and what a controller's RAM holds after taking them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using RamContents = std::map<uint32_t, uint8_t>;

class CHcdFileBuilder {
  public:
    CHcdFileBuilder& WriteRam(uint32_t address, const Bytes& data);
    // count data bytes of a fixed pseudo-random pattern that depends on the address.
    CHcdFileBuilder& WriteRamPattern(uint32_t address, uint32_t count);
    CHcdFileBuilder& Launch(uint32_t address);
    // Bytes as they stand, for broken records and tails.
    CHcdFileBuilder& Raw(const Bytes& bytes);

    const Bytes& FileBytes() const { return bytes; }
    // The RAM after every WRITE_RAM record in the file, later writes winning.
    const RamContents& ExpectedRam() const { return ram; }
    void Save(const std::string& path) const;

  private:
    Bytes bytes;
    RamContents ram;
};

// Parses hcisim's RAM image file.
RamContents ParseRamImage(const std::string& text);
