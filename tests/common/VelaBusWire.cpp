/*
 * Clocks whole transactions into a VelaBus memory between Select and Deselect: three
 * command/address clocks, the idle clocks, then one clock per 16-bit word. VelaBusRead and
 * VelaBusWrite share the first two phases; the array helpers only fill in the access and the idle
 * count.
 */
#include "tests/common/VelaBusWire.h"

namespace boardtest {

using boardsim::VelaBusAccess;
using boardsim::VelaBusClockIn;
using boardsim::VelaBusDevice;

namespace {

void SendCommandAddress(VelaBusDevice& memory, const VelaBusAccess& access) {
    const uint64_t value = access.Encode();
    // The encoded access goes out as 48 bits, the top 16 first: shifts of 32, 16 and 0.
    for (int clock = 2; clock >= 0; --clock) {
        const auto pair = static_cast<uint16_t>(value >> (16 * clock));
        memory.ClockWord({true, static_cast<uint8_t>(pair >> 8), static_cast<uint8_t>(pair)});
    }
}

void Idle(VelaBusDevice& memory, unsigned clocks) {
    for (unsigned i = 0; i < clocks; ++i) {
        memory.ClockWord(VelaBusClockIn{});
    }
}

}  // namespace

std::vector<uint16_t> VelaBusRead(VelaBusDevice& memory, const VelaBusAccess& access,
                                  unsigned dummyClocks, unsigned words) {
    memory.Select();
    SendCommandAddress(memory, access);
    Idle(memory, dummyClocks);
    std::vector<uint16_t> read;
    for (unsigned i = 0; i < words; ++i) {
        const boardsim::VelaBusClockOut out = memory.ClockWord(VelaBusClockIn{});
        // Rising 0x12 and falling 0x34 make 0x1234. A driven 0xFFFF cannot be told from an
        // undriven word.
        read.push_back(out.driven ? static_cast<uint16_t>(out.rising << 8 | out.falling) : 0xFFFF);
    }
    memory.Deselect();
    return read;
}

void VelaBusWrite(VelaBusDevice& memory, const VelaBusAccess& access, unsigned dummyClocks,
                  const std::vector<uint16_t>& words) {
    memory.Select();
    SendCommandAddress(memory, access);
    Idle(memory, dummyClocks);
    for (uint16_t word : words) {
        memory.ClockWord({true, static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)});
    }
    memory.Deselect();
}

void VelaBusWriteWord(VelaBusDevice& memory, uint32_t wordAddress, uint16_t value) {
    VelaBusWrite(memory, {false, false, true, wordAddress}, 0, {value});
}

std::vector<uint16_t> VelaBusReadArray(VelaBusDevice& memory, uint32_t wordAddress,
                                       unsigned latency, unsigned words) {
    // latency must be at least 1: 5 gives four idle clocks, 0 would wrap the unsigned count.
    return VelaBusRead(memory, {true, false, true, wordAddress}, latency - 1, words);
}

}  // namespace boardtest
