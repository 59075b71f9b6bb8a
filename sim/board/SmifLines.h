// The wires between one SMIF block and its memories: the clock, one select per slot and eight
// data lines, with each memory wired to some of the data lines. A transfer is clocked here beat
// by beat: the memories see the levels on their own lines, answer with what they drive, and two
// drivers on one line in one beat are an error. Signals the pin routing does not connect reach
// nobody: an unrouted select or clock leaves its memory idle, an unrouted data line reads high.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sim/board/SerialMemory.h"

namespace boardsim {

// One transfer on the eight data lines (a clock at single data rate, half a clock at double):
// the lines the interface drives, their levels, and the lines it samples.
struct Beat {
    uint8_t drive = 0;
    uint8_t level = 0xFF;
    uint8_t sample = 0;
};

// What of a block's signals reaches the pins (checked at the start of each transaction).
struct SmifSignals {
    bool clock = true;         // the clock reaches its pin
    uint8_t selects = 3;       // selects that reach their pins
    uint8_t dataLines = 0xFF;  // data lines that reach their pins
    std::string missing;       // what is not connected, for diagnostics
    std::string inReset;       // not empty: the memories are held in reset, and why
};

class SmifLines {
  public:
    // Notes go to `diagnose`; errors (two drivers on a line) are kept for TakeError as well.
    explicit SmifLines(std::function<void(const std::string&)> diagnose);

    // The memory of a slot sits on data lines firstLine .. firstLine + IoLines() - 1.
    void Attach(unsigned slot, std::shared_ptr<SerialMemory> memory, unsigned firstLine);
    SerialMemory* Memory(unsigned slot) const { return memories[slot & 1].memory.get(); }
    unsigned FirstLine(unsigned slot) const { return memories[slot & 1].firstLine; }

    // Chip selects of `slots` (bit 0 slot 0) active, with the connections of that moment.
    void Select(uint8_t slots, const SmifSignals& signals);
    void Release();
    bool Selected() const { return open; }
    uint8_t SelectedSlots() const { return slotsSelected; }

    // One clock of two beats (equal at single data rate): returns the level of every line in
    // each beat as the interface sees it (undriven lines read 1).
    std::array<uint8_t, 2> Clock(const Beat& first, const Beat& second);

    // The first error since the last call (empty when none).
    std::string TakeError();

  private:
    struct Wired {
        std::shared_ptr<SerialMemory> memory;
        unsigned firstLine = 0;
    };
    uint8_t LinesOf(unsigned slot) const;
    void CheckDrivers(uint8_t interface, const uint8_t memoryDrive[2], unsigned beat);
    void NoteUndriven(uint8_t lines);

    std::function<void(const std::string&)> diagnose;
    std::array<Wired, 2> memories;
    bool open = false;
    uint8_t slotsSelected = 0;
    uint8_t slotsConnected = 0;  // selected, with select and clock routed
    SmifSignals signals;
    unsigned clocks = 0;         // since the select
    bool undrivenNoted = false;  // once per transaction
    bool conflictNoted = false;
    bool resetNoted = false;  // once per stretch of selects that find the memories in reset
    std::string error;
};

}  // namespace boardsim
