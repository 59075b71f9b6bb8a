// A memory on the VelaBus, seen from the memory's side: eight data lines at double data rate, so
// each clock carries two bytes, one 16-bit word, most significant byte on the rising edge. Every
// transaction starts with a 6-byte command/address phase in three clocks:
//
//   bit 47      1 read, 0 write
//   bit 46      1 register space, 0 memory array
//   bit 45      1 linear burst, 0 wrapped burst
//   bits 44..16 upper word address: bits 31..3 of the word address
//   bits 15..3  reserved, 0
//   bits 2..0   lower column: bits 2..0 of the word address
//
// Then, when the access has an initial latency of L clocks, L clocks go by counted from the last
// command/address clock (so the controller clocks L - 1 times more), and data follows one word a
// clock, the address counting up (a wrapped burst wraps inside an aligned group of words). A
// family (VelaFlash, VelaRAM) is this base plus a few hooks: its latencies, its burst length and
// what its words do.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/SerialMemory.h"

namespace boardsim {

// One clock on the eight lines as the memory sees it: whether the controller drives them and the
// two bytes it drives (rising, then falling edge). Undriven lines read high.
struct VelaBusClockIn {
    bool driven = false;
    uint8_t rising = 0xFF;
    uint8_t falling = 0xFF;
};

// What the memory drives in one clock.
struct VelaBusClockOut {
    bool driven = false;
    uint8_t rising = 0xFF;
    uint8_t falling = 0xFF;
};

// The access a command/address phase asks for.
struct VelaBusAccess {
    bool read = false;
    bool registerSpace = false;
    bool linear = false;
    uint32_t wordAddress = 0;

    static VelaBusAccess Decode(uint64_t commandAddress);
    uint64_t Encode() const;
};

// One transaction as the memory took it (for tests and diagnostics).
struct VelaBusTransaction {
    VelaBusAccess access;
    bool complete = false;        // the command/address phase was whole
    unsigned clocks = 0;          // clocks while selected
    std::vector<uint16_t> words;  // data words taken or driven, in order
    unsigned earlyClocks = 0;     // write: clocks before the memory takes data, or data not driven
};

// A VelaBus memory is a serial memory on all eight data lines of its slot: the SMIF clocks it
// through SerialMemory's interface (IoClock in, IoDrive out), tests of the memory on its own
// through ClockWord.
class VelaBusDevice : public SerialMemory {
  public:
    static constexpr unsigned AddressClocks = 3;

    unsigned IoLines() const override { return 8; }

    // Chip select active; one clock while selected (what the memory drives in it does not depend
    // on its inputs); chip select inactive.
    void Select() override;
    IoDrive Clock(const IoClock& in) override;
    VelaBusClockOut ClockWord(const VelaBusClockIn& in);
    void Deselect() override;

    // Emulated time from a function (tests); SetTime(const TimeSource*) as every memory has.
    using SerialMemory::SetTime;
    void SetTime(std::function<uint64_t()> now);

    // Transactions since the last ClearLog (at least the latest 65536).
    const std::vector<VelaBusTransaction>& Log() const { return log; }
    void ClearLog() { log.clear(); }

  protected:
    // Clocks of initial latency before the first data word of the access (0: data follows the
    // command/address phase at once).
    virtual unsigned Latency(const VelaBusAccess& access) const = 0;
    // Words in the aligned group a wrapped burst stays in.
    virtual unsigned WrapWords() const = 0;
    // Number of word addresses the memory decodes (a power of two); higher bits are ignored.
    virtual uint32_t AddressSpaceWords(const VelaBusAccess& access) const = 0;
    // The word the memory drives at `wordAddress` (index counts the words of this access), or
    // false to leave the lines undriven.
    virtual bool ReadWord(const VelaBusAccess& access, uint32_t wordAddress, unsigned index,
                          uint16_t& value) = 0;
    // A word the controller wrote.
    virtual void WriteWord(const VelaBusAccess& access, uint32_t wordAddress, uint16_t value) = 0;
    // After every transaction (complete or not).
    virtual void Released(const VelaBusTransaction&) {}

    // Notes what the memory ignored or refused, with its name in front.
    void Diagnose(const std::string& text);

  private:
    class FunctionTime : public TimeSource {
      public:
        explicit FunctionTime(std::function<uint64_t()> function) : now(std::move(function)) {}
        uint64_t NanosecondsNow() const override { return now(); }

      private:
        std::function<uint64_t()> now;
    };

    uint32_t WordAddress(unsigned index) const;
    unsigned FirstDataClock() const;
    void TakeAddressClock(const VelaBusClockIn& in);
    void TakeWrite(const VelaBusClockIn& in);

    std::unique_ptr<FunctionTime> functionTime;
    bool selected = false;
    uint64_t commandAddress = 0;
    VelaBusTransaction current;
    unsigned latency = 0;
    bool undrivenNoted = false;
    std::vector<VelaBusTransaction> log;
};

}  // namespace boardsim
