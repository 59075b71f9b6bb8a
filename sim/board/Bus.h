// The strict memory map: every address belongs to exactly one model, and an access to an
// address no model claims is an error that stops the run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"

namespace boardsim {

class Bus {
  public:
    struct Range {
        uint32_t begin = 0;
        uint32_t size = 0;
        Peripheral* model = nullptr;
    };

    // The model answers in [begin, begin + size). Ranges must not overlap.
    void Claim(uint32_t begin, uint32_t size, Peripheral& model);
    const std::vector<Range>& Ranges() const { return ranges; }
    Peripheral* Owner(uint32_t address) const;

    // Both return an error text (empty on success) that names the address and the access.
    std::string Read(uint32_t address, unsigned size, uint32_t& value);
    std::string Write(uint32_t address, unsigned size, uint32_t value);

  private:
    std::vector<Range> ranges;
};

}  // namespace boardsim
