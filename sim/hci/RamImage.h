// The controller's RAM as the download protocol fills it: only the bytes written are kept, so a
// test can tell "never written" from "written with zero".
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "sim/hci/HciPackets.h"

namespace hcisim {

class CRamImage {
  public:
    void Write(uint32_t address, const uint8_t* bytes, size_t count);
    // The byte at address, or nothing when it was never written.
    std::optional<uint8_t> Read(uint32_t address) const;
    size_t WrittenCount() const { return writtenCount; }

    // One line per run of up to 16 written bytes at consecutive addresses:
    // "00201000 4C 61 75 ..." (address and bytes in upper-case hex). Returns an error text.
    std::string WriteToFile(const std::string& path) const;

  private:
    static constexpr uint32_t kPageSize = 4096;
    struct Page {
        uint8_t bytes[kPageSize] = {};
        std::bitset<kPageSize> written;
    };

    std::map<uint32_t, std::unique_ptr<Page>> pages;  // by page number
    size_t writtenCount = 0;
};

}  // namespace hcisim
