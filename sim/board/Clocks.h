// The clock and power registers: oscillators with their start-up status, the frequency-locked
// loop, large and small PLLs that lock some time after they are set up (and never outside their
// legal ranges), path and root selects with dividers, the CPU-subsystem control words and core
// dividers, the control group and the 0x40B00000 block. From them the model computes the
// frequency of every path, root and of the core. Time is emulated time: executed instructions.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/board/ClockVariant.h"
#include "sim/board/Peripheral.h"
#include "sim/board/RegisterFile.h"
#include "sim/board/SettleTimer.h"

namespace boardsim {

namespace clk {
constexpr uint32_t AltSourceSelect = 0x40260100;  // + 4 x path
constexpr uint32_t PathSelect = 0x40261200;       // + 4 x path
constexpr uint32_t RootSelect = 0x40261240;       // + 4 x root
constexpr uint32_t Word1500 = 0x40261500;
constexpr uint32_t LowPowerOsc0 = 0x40261508;
constexpr uint32_t LowPowerOsc1 = 0x4026150C;
constexpr uint32_t MainOscillator = 0x40261518;
constexpr uint32_t CrystalControl = 0x4026151C;
constexpr uint32_t CrystalStatus = 0x40261524;  // bit 0 running, bit 1 ready
constexpr uint32_t CrystalTrim = 0x40261544;
constexpr uint32_t FllConfig = 0x40261530;  // then +4, +8, +0xC; status at 0x40261540
constexpr uint32_t FllStatus = 0x40261540;
constexpr uint32_t SmallPll = 0x40261600;        // + 4 x index
constexpr uint32_t SmallPllStatus = 0x40261640;  // + 4 x index
constexpr uint32_t LargePll = 0x40261900;        // + 0x10 x index, words 0..3 (3 = status)
constexpr uint32_t WatchCrystalControl = 0x40270000;
constexpr uint32_t WatchCrystalStatus = 0x40270010;
// CPU subsystem. The identity register holds the reading core's bus master in bits 11:8.
constexpr uint32_t CpuIdentity = 0x40200000;
constexpr uint32_t CpuControlWords[4] = {0x402013C4, 0x40201300, 0x40201380, 0x402013A0};
constexpr uint32_t CpuWord0008 = 0x40200008;
constexpr uint32_t CpuWord0408 = 0x40200408;
constexpr uint32_t CoreDivider = 0x40201010;  // bits 15:8: core = root 0 / (field + 1) / ...
constexpr uint32_t BusDivider = 0x40201008;   // ... / (this field + 1)
constexpr uint32_t Divider100C = 0x4020100C;
constexpr uint32_t Divider0320 = 0x40200320;
constexpr uint32_t FlashControl = 0x40240000;
// The control group: control word, status (bit 31 busy, bit 0 ready), enable word (bit 31).
constexpr uint32_t GroupStatus = 4;
constexpr uint32_t GroupEnable = 8;
// Control bits 1:0, status bit 4, enable bit 31.
constexpr uint32_t Control40B00000 = 0x40B00000;
constexpr uint32_t Status40B00010 = 0x40B00010;
constexpr uint32_t Enable40A00000 = 0x40A00000;
}  // namespace clk

// How long things take, in executed instructions (about core cycles).
struct ClockTiming {
    uint64_t crystalRunning = 2000;  // crystal enabled until status bit 0
    uint64_t crystalReady = 8000;    // until status bit 1
    uint64_t watchCrystalReady = 20000;
    uint64_t loopLock = 1000;  // a PLL or the FLL set up until it locks
    uint64_t groupReady = 500;
    uint64_t ready40B00010 = 200;
};

// Everything at once: for tests of register behaviour without running code.
ClockTiming InstantClockTiming();

struct ClockFaults {
    bool crystalNeverStarts = false;  // status stays 0
    bool crystalNeverReady = false;   // status bit 0 only
    bool watchCrystalFails = false;
    bool pllsNeverLock = false;              // every PLL
    std::set<unsigned> pllNeverLocksOnPath;  // the PLL of these paths
    std::set<unsigned> pllLocksOnceOnPath;   // locks after its first start only
    bool groupNeverReady = false;            // control group busy for ever
    bool never40B00010 = false;              // 0x40B00010 bit 4 never set
};

// The --fault names of the clock model, for the usage text.
extern const char* const ClockFaultNames;
// Adds the clock fault `text` names; false when it names none.
bool ParseClockFault(const std::string& text, ClockFaults& faults);

struct ClockOptions {
    ClockVariant variant = FiveLargePllVariant();
    ClockTiming timing;
    ClockFaults faults;
    uint32_t mainOscillatorHz = 8000000;
    uint32_t externalClockHz = 8000000;
    uint32_t crystalHz = 16000000;
    uint32_t lowPowerOscHz = 32768;
    uint32_t watchCrystalHz = 32768;
};

class Clocks : public Peripheral {
  public:
    // `busMaster`: the core's bus master number, as its identity register reports it.
    explicit Clocks(const InstructionClock& clock, ClockOptions options = {},
                    unsigned busMaster = 1);
    std::string Name() const override { return "clocks"; }
    bool Read(BusAccess& access) override;
    bool Write(BusAccess& access) override;
    // The address ranges the model answers in: {first address, size}.
    std::vector<std::pair<uint32_t, uint32_t>> Ranges() const;

    uint32_t Register(uint32_t address) const { return registers.Peek(address); }
    // Host-side set: the state counts as long established (oscillators started, loops locked).
    void SetRegister(uint32_t address, uint32_t value);
    const ClockOptions& Options() const { return options; }

    // Frequencies in Hz; empty when the source is off, unknown, or a loop is not locked.
    std::optional<uint64_t> PathSourceHz(unsigned path) const;
    std::optional<uint64_t> PathHz(unsigned path) const;
    std::optional<uint64_t> RootHz(unsigned root) const;
    // Root 0 through the two core dividers.
    std::optional<uint64_t> CoreHz() const;
    bool LoopLocked(PathLoop loop) const;
    // Why an enabled PLL cannot lock (empty when it can or is off).
    std::string LoopProblem(PathLoop loop) const;

    // One line for the core and one per root: what `boardsim ... clocks` prints.
    std::vector<std::string> Report() const;

  private:
    void DefineOscillators();
    void DefineLoops();
    void DefineRoots();
    void DefineCpuSubsystem();
    void DefineControlGroup();
    void Define40B00000();
    void ObserveAll();
    void ObserveLoop(PathLoop loop, SettleTimer& timer);
    SettleTimer& LoopTimer(PathLoop loop);
    const SettleTimer& LoopTimer(PathLoop loop) const;
    std::optional<unsigned> PathOf(PathLoop loop) const;
    std::string PathTrouble(unsigned path) const;
    bool CrystalRunning() const;
    bool CrystalReady() const;
    bool WatchCrystalReady() const;
    uint32_t GroupStatusValue() const;
    uint64_t Now() const { return clock.InstructionsNow(); }

    const InstructionClock& clock;
    ClockOptions options;
    unsigned busMaster;
    RegisterFile registers;
    SettleTimer crystal, watchCrystal, group, step40B00000, fll;
    std::vector<SettleTimer> largePlls, smallPlls;
};

}  // namespace boardsim
