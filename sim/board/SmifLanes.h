// Which data lines a transfer to one slot uses, and how a byte becomes beats on them. The data-
// line select in the slot's DEV_CONTROL (bits 8..9) places a narrow transfer: select n puts IO0
// on line 2n, so a single-width byte goes out on line 2n and comes back on line 2n + 1, a quad
// one uses lines 2n .. 2n + 3. An octal transfer uses all eight lines; shared by both slots of a
// dual-quad pair, each slot carries the four lines of its own select.
#pragma once

#include <cstdint>

#include "sim/board/SerialMemory.h"
#include "sim/board/SmifLines.h"

namespace boardsim {

struct Lane {
    uint8_t base = 0;     // first line
    uint8_t lines = 1;    // lines per beat
    bool shared = false;  // this slot's part of an octal transfer shared by two slots

    unsigned BeatsPerByte() const { return shared || lines == 8 ? 1 : 8 / lines; }
    uint8_t Mask() const { return static_cast<uint8_t>(((1u << lines) - 1) << base); }
    // Position in the byte of the bits carried by beat k, and their mask.
    unsigned Position(unsigned k) const { return shared ? base : 8 - lines * (k + 1); }
    uint8_t Bits(unsigned k) const {
        return static_cast<uint8_t>(((1u << lines) - 1) << Position(k));
    }
};

inline Lane SlotLane(uint32_t devControl, LineFormat format, bool shared) {
    Lane lane;
    lane.lines = static_cast<uint8_t>(format.Lines());
    lane.base = static_cast<uint8_t>(2 * ((devControl >> 8) & 3));
    if (lane.lines == 8) {
        lane.shared = shared;
        lane.lines = shared ? 4 : 8;
        lane.base = shared ? static_cast<uint8_t>(lane.base & 4) : 0;
    }
    if (lane.base + lane.lines > 8) {
        lane.base = static_cast<uint8_t>(8 - lane.lines);  // past the last line: clipped
    }
    return lane;
}

// Beat k of a byte driven out.
inline Beat OutBeat(uint8_t value, const Lane& lane, unsigned k) {
    const auto symbolMask = static_cast<uint8_t>((1u << lane.lines) - 1);
    const auto symbol = static_cast<uint8_t>((value >> lane.Position(k)) & symbolMask);
    Beat beat;
    beat.drive = lane.Mask();
    beat.level = static_cast<uint8_t>(~lane.Mask() | (symbol << lane.base));
    return beat;
}

// Beat k of a byte read in: a single-width answer comes on the line after the lane's.
inline Beat InBeat(const Lane& lane, unsigned k) {
    (void)k;
    Beat beat;
    beat.sample = lane.lines == 1 ? static_cast<uint8_t>(lane.Mask() << 1) : lane.Mask();
    return beat;
}

// The bits beat k contributes to the byte read, from the levels the interface saw.
inline uint8_t InBits(uint8_t levels, const Lane& lane, unsigned k) {
    const auto symbolMask = static_cast<uint8_t>((1u << lane.lines) - 1);
    const unsigned from = lane.lines == 1 ? lane.base + 1u : lane.base;
    const auto symbol = static_cast<uint8_t>((levels >> from) & symbolMask);
    return static_cast<uint8_t>(symbol << lane.Position(k));
}

}  // namespace boardsim
