// What a memory behind a SMIF slot sees: chip select, and bytes, dummy clocks and data moving on
// its own data lines, each with the line width and data rate used on the wire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boardsim {

// Width codes: 0 single (1 line), 1 dual, 2 quad, 3 octal. ddr: two transfers per clock.
struct LineFormat {
    uint8_t width = 0;
    bool ddr = false;
    bool operator==(const LineFormat&) const = default;
};

std::string DescribeFormat(LineFormat format);  // "1S", "4S", "8D", ...

class SerialMemory {
  public:
    virtual ~SerialMemory() = default;
    virtual std::string Name() const = 0;
    // Chip select active.
    virtual void Select() = 0;
    // The controller drives one byte.
    virtual void Receive(uint8_t value, LineFormat format) = 0;
    // The controller clocks without driving data.
    virtual void Dummy(unsigned cycles, LineFormat format) = 0;
    // The memory drives one byte.
    virtual uint8_t Send(LineFormat format) = 0;
    // Chip select inactive: the memory acts on what it received.
    virtual void Deselect() = 0;

    // Everything the memory ignored or refused, and why, in the order it happened.
    const std::vector<std::string>& Diagnostics() const { return diagnostics; }
    void ClearDiagnostics() { diagnostics.clear(); }

  protected:
    // Keeps at least the latest 65536 diagnostics.
    void Diagnose(std::string text) {
        constexpr size_t limit = 1u << 16;
        if (diagnostics.size() >= 2 * limit) {
            diagnostics.erase(diagnostics.begin(), diagnostics.begin() + static_cast<long>(limit));
        }
        diagnostics.push_back(std::move(text));
    }

  private:
    std::vector<std::string> diagnostics;
};

}  // namespace boardsim
