// The clock registers of the system resources block: oscillators with their status, path
// selects, root selects, PLLs with lock status. From them the model computes the frequency of
// every path and root. The register set and the path-to-PLL assignment are data, so further
// registers and variants are added by declaring them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"

namespace boardsim {

namespace clk {
constexpr uint32_t AltSourceSelect = 0x40260100;  // + 4 x path
constexpr uint32_t PathSelect = 0x40261200;       // + 4 x path
constexpr uint32_t RootSelect = 0x40261240;       // + 4 x root
constexpr uint32_t LowPowerOsc0 = 0x40261508;
constexpr uint32_t LowPowerOsc1 = 0x4026150C;
constexpr uint32_t MainOscillator = 0x40261518;
constexpr uint32_t CrystalControl = 0x4026151C;
constexpr uint32_t CrystalStatus = 0x40261524;
constexpr uint32_t CrystalTrim = 0x40261544;
constexpr uint32_t FllConfig = 0x40261530;  // then +4, +8, +0xC; status at 0x40261540
constexpr uint32_t FllStatus = 0x40261540;
constexpr uint32_t SmallPll = 0x40261600;        // + 4 x index
constexpr uint32_t SmallPllStatus = 0x40261640;  // + 4 x index
constexpr uint32_t LargePll = 0x40261900;        // + 0x10 x index, words 0..3 (3 = status)
constexpr uint32_t WatchCrystalControl = 0x40270000;
constexpr uint32_t WatchCrystalStatus = 0x40270010;
}  // namespace clk

struct PathLoop {
    enum class Kind : uint8_t { None, Fll, LargePll, SmallPll };
    Kind kind = Kind::None;
    unsigned index = 0;
};

struct ClockOptions {
    unsigned paths = 16;
    unsigned roots = 16;
    unsigned largePlls = 5;
    unsigned smallPlls = 3;
    // Loop of each path; paths beyond the list have none. Default: the five-large-PLL variant
    // (path 0 the frequency-locked loop, paths 1..5 large PLLs 0..4, 6..8 small PLLs 0..2).
    std::vector<PathLoop> pathLoops = {{PathLoop::Kind::Fll, 0},      {PathLoop::Kind::LargePll, 0},
                                       {PathLoop::Kind::LargePll, 1}, {PathLoop::Kind::LargePll, 2},
                                       {PathLoop::Kind::LargePll, 3}, {PathLoop::Kind::LargePll, 4},
                                       {PathLoop::Kind::SmallPll, 0}, {PathLoop::Kind::SmallPll, 1},
                                       {PathLoop::Kind::SmallPll, 2}};
    uint32_t mainOscillatorHz = 8000000;
    uint32_t externalClockHz = 8000000;
    uint32_t crystalHz = 16000000;
    uint32_t lowPowerOscHz = 32768;
    uint32_t watchCrystalHz = 32768;
    // Faults.
    bool crystalFails = false;       // never reports ready
    bool watchCrystalFails = false;  // never reports ready
    bool pllNeverLocks = false;
};

// The default options: the five-large-PLL variant.
ClockOptions FiveLargePllVariant();

class Clocks : public Peripheral {
  public:
    explicit Clocks(ClockOptions options = FiveLargePllVariant());
    std::string Name() const override { return "clocks"; }
    bool Read(BusAccess& access) override { return registers.Read(access); }
    bool Write(BusAccess& access) override { return registers.Write(access); }

    uint32_t Register(uint32_t address) const { return registers.Peek(address); }
    void SetRegister(uint32_t address, uint32_t value) { registers.Poke(address, value); }
    ClockOptions& Options() { return options; }

    // Frequencies in Hz; empty when the source is off, unknown, or a loop is not locked.
    std::optional<uint64_t> PathSourceHz(unsigned path) const;
    std::optional<uint64_t> PathHz(unsigned path) const;
    std::optional<uint64_t> RootHz(unsigned root) const;
    bool PllLocked(PathLoop loop) const;

  private:
    void DefineRegisters();

    ClockOptions options;
    RegisterFile registers;
};

}  // namespace boardsim
