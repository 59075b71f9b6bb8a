/*
 * Turns bytes into line levels and back for one memory model. Transact frames the exchange with
 * Select and Release and sends header, data and dummy clocks before it samples the reply; the
 * model moves on with every clock, so this order is the protocol. The conflict count runs over the
 * object's whole life: Out and Dummy add to it, while In clocks the model directly.
 */
#include "tests/common/MemoryWire.h"

namespace boardtest {

using boardsim::IoClock;
using boardsim::LineFormat;

uint8_t MemoryWire::Clock(const IoClock& in, unsigned beat) {
    const boardsim::IoDrive out = memory_.Clock(in);
    // An overlap counts once per clock, however many lines collide.
    if ((out.driven & in.driven) != 0) {
        ++conflicts_;
    }
    const uint8_t driven = beat == 0 ? out.first : out.second;
    // Undriven lines are ORed to 1: with only IO1 driven, and driven low, the result is 0xFD.
    return static_cast<uint8_t>((driven & out.driven) | ~out.driven);
}

void MemoryWire::Out(const std::vector<uint8_t>& bytes, LineFormat format) {
    const unsigned lines = format.Lines();
    const auto mask = static_cast<uint8_t>((1u << lines) - 1);
    std::vector<uint8_t> symbols;
    for (uint8_t byte : bytes) {
        for (int shift = 8 - static_cast<int>(lines); shift >= 0;
             shift -= static_cast<int>(lines)) {
            symbols.push_back(static_cast<uint8_t>((byte >> shift) & mask));
        }
    }
    const size_t perClock = format.ddr ? 2 : 1;
    for (size_t i = 0; i < symbols.size(); i += perClock) {
        IoClock in;
        in.driven = mask;
        in.rising = static_cast<uint8_t>(~mask | symbols[i]);
        // An odd last symbol, possible only with eight DDR lines, is held through both edges.
        in.falling = i + 1 < symbols.size() && format.ddr
                         ? static_cast<uint8_t>(~mask | symbols[i + 1])
                         : in.rising;
        Clock(in, 0);
    }
}

void MemoryWire::Dummy(unsigned clocks) {
    for (unsigned i = 0; i < clocks; ++i) {
        Clock(IoClock(), 0);
    }
}

std::vector<uint8_t> MemoryWire::In(unsigned count, LineFormat format) {
    const unsigned lines = format.Lines();
    const unsigned from = lines == 1 ? 1 : 0;
    const auto mask = static_cast<uint8_t>((1u << lines) - 1);
    std::vector<uint8_t> bytes;
    unsigned bits = 0;
    unsigned value = 0;
    while (bytes.size() < count) {
        IoClock in;
        const unsigned beats = format.ddr ? 2 : 1;
        uint8_t levels[2] = {0xFF, 0xFF};
        // One clock yields both beats; calling Clock() for each beat would advance the memory
        // twice.
        const boardsim::IoDrive out = memory_.Clock(in);
        levels[0] = static_cast<uint8_t>((out.first & out.driven) | ~out.driven);
        levels[1] = static_cast<uint8_t>((out.second & out.driven) | ~out.driven);
        // With eight DDR lines and an odd count, the second beat of the last clock is dropped.
        for (unsigned beat = 0; beat < beats && bytes.size() < count; ++beat) {
            value = value << lines | ((levels[beat] >> from) & mask);
            bits += lines;
            if (bits == 8) {
                bytes.push_back(static_cast<uint8_t>(value));
                bits = 0;
                value = 0;
            }
        }
    }
    return bytes;
}

std::vector<uint8_t> MemoryWire::Transact(const std::vector<uint8_t>& header,
                                          const std::vector<uint8_t>& data, LineFormat dataFormat,
                                          unsigned dummy, unsigned readCount,
                                          LineFormat readFormat) {
    Select();
    Out(header, {});
    Out(data, dataFormat);
    Dummy(dummy);
    std::vector<uint8_t> read = In(readCount, readFormat);
    Release();
    return read;
}

}  // namespace boardtest
