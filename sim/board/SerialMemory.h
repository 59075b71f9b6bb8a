// What a memory behind a SMIF slot sees: its chip select and, clock by clock, the levels on its
// own data lines (IO0, IO1, ...). It answers each clock with the lines it drives itself. A memory
// knows nothing of bytes or widths the controller meant: it samples the lines its current phase
// uses, as the real part does.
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
    unsigned Lines() const { return 1u << (width & 3); }
};

std::string DescribeFormat(LineFormat format);  // "1S", "4S", "8D", ...

// One clock on a memory's data lines as the controller leaves them. Bit n is IOn. Lines nobody
// drives are pulled high and read 1.
struct IoClock {
    uint8_t driven = 0;      // lines the controller drives in this clock
    uint8_t rising = 0xFF;   // levels at the rising edge
    uint8_t falling = 0xFF;  // levels at the falling edge (equal to rising at single data rate)
};

// The lines a memory drives in one clock and their levels in its two halves.
struct IoDrive {
    uint8_t driven = 0;
    uint8_t first = 0xFF;
    uint8_t second = 0xFF;
};

// Emulated time, for memories whose operations take a while.
class TimeSource {
  public:
    virtual ~TimeSource() = default;
    virtual uint64_t NanosecondsNow() const = 0;
};

// A time that only moves when told to (memories tested on their own).
class ManualTime : public TimeSource {
  public:
    uint64_t NanosecondsNow() const override { return now; }
    void Advance(uint64_t nanoseconds) { now += nanoseconds; }

  private:
    uint64_t now = 0;
};

class SerialMemory {
  public:
    virtual ~SerialMemory() = default;
    virtual std::string Name() const = 0;
    // Number of data lines the part has (IO0 .. IOn-1).
    virtual unsigned IoLines() const { return 4; }
    // Chip select active.
    virtual void Select() = 0;
    // One clock while selected: what the controller leaves on the lines in, what the memory
    // drives out. What the memory drives in a clock does not depend on that clock's inputs.
    virtual IoDrive Clock(const IoClock& in) = 0;
    // Chip select inactive: the memory acts on what it received.
    virtual void Deselect() = 0;
    // The reset input goes from active to inactive: a memory with one starts over as at
    // power-up (its configuration registers; the array keeps its contents).
    virtual void ResetReleased() {}

    void SetTime(const TimeSource* source) { time = source; }
    uint64_t NanosecondsNow() const { return time ? time->NanosecondsNow() : 0; }

    // Everything the memory ignored or refused, and why, in the order it happened.
    const std::vector<std::string>& Diagnostics() const { return diagnostics; }
    void ClearDiagnostics() { diagnostics.clear(); }

  protected:
    // Keeps at least the latest 65536 diagnostics.
    void Diagnose(std::string text);

  private:
    const TimeSource* time = nullptr;
    std::vector<std::string> diagnostics;
};

}  // namespace boardsim
