// The clock registers of the system resources block and how their status follows time.
#include "sim/board/Clocks.h"

#include "sim/board/ClockPll.h"

namespace boardsim {

using namespace clk;

namespace {

// Bit 31 serves as the on bit in several words here: the crystal control, the first word of a
// loop, and the control and enable words of the control group.
constexpr uint32_t Enable = 1u << 31;
constexpr uint32_t WatchCrystalEnable = 1u << 3;
constexpr uint32_t WatchCrystalReadyBit = 1u << 2;

std::string Index(const char* what, unsigned index) {
    return what + std::to_string(index);
}

}  // namespace

// The PLL timer lists are sized from the `options` member, not from the parameter, which has
// already been moved from. This relies on `options` being declared before them in the class. The
// master number is cut to the four bits its identity field has, so 17 becomes 1. The clock is held
// by reference and must outlive the model, and the read callbacks set up below keep the address of
// this object.
Clocks::Clocks(const InstructionClock& instructionClock, ClockOptions clockOptions,
               unsigned master)
    : clock(instructionClock),
      options(std::move(clockOptions)),
      busMaster(master & 0xF),
      largePlls(options.variant.largePlls),
      smallPlls(options.variant.smallPlls) {
    DefineOscillators();
    DefineLoops();
    DefineRoots();
    DefineCpuSubsystem();
    DefineControlGroup();
    Define40B00000();
}

// The block at 0x40260000 covers 0x40260000..0x40261FFF, which takes in the path, root and loop
// words as well as the control group of the variants that have one. A register defined outside
// these ranges needs a range of its own.
std::vector<std::pair<uint32_t, uint32_t>> Clocks::Ranges() const {
    return {{0x40200000, 0x2000}, {0x40240000, 0x1000}, {0x40260000, 0x2000},
            {0x40270000, 0x1000}, {0x40A00000, 0x1000}, {0x40B00000, 0x1000}};
}

void Clocks::DefineOscillators() {
    registers.Define(Word1500, "clock word 0x40261500");
    registers.Define(LowPowerOsc0, "low-power oscillator 0");
    registers.Define(LowPowerOsc1, "low-power oscillator 1");
    registers.Define(MainOscillator, "internal main oscillator", Enable);
    registers.Define(CrystalControl, "crystal oscillator control");
    registers.Define(CrystalTrim, "crystal oscillator trim");
    // Status is worked out at the moment of the read, so nothing has to run when a start-up time
    // expires. Ready implies running, so the word reads 0, 1 or 3, but not 2.
    registers.Define(CrystalStatus, "crystal oscillator status", 0, RegisterFile::ReadOnly).onRead =
        [this] { return (CrystalRunning() ? 1u : 0u) | (CrystalReady() ? 2u : 0u); };
    registers.Define(WatchCrystalControl, "watch crystal control");
    registers.Define(WatchCrystalStatus, "watch crystal status", 0, RegisterFile::ReadOnly).onRead =
        [this] { return WatchCrystalReady() ? WatchCrystalReadyBit : 0u; };
}

void Clocks::DefineLoops() {
    for (uint32_t offset = 0; offset < 0x10; offset += 4) {
        registers.Define(FllConfig + offset, Index("FLL word ", offset / 4));
    }
    registers.Define(FllStatus, "FLL status", 0, RegisterFile::ReadOnly).onRead = [this] {
        return LoopLocked({PathLoop::Kind::Fll, 0}) ? 1u : 0u;
    };
    for (unsigned pll = 0; pll < options.variant.largePlls; ++pll) {
        // Large PLL 2 has its words from 0x40261920 and its status at 0x4026192C. The callback
        // captures the index by value, because the loop variable is gone when a read happens.
        uint32_t at = LargePll + 0x10 * pll;
        std::string name = Index("large PLL ", pll);
        for (unsigned word = 0; word < 3; ++word) {
            registers.Define(at + 4 * word, name + Index(" word ", word));
        }
        registers.Define(at + 0xC, name + " status", 0, RegisterFile::ReadOnly).onRead = [this,
                                                                                          pll] {
            return LoopLocked({PathLoop::Kind::LargePll, pll}) ? 1u : 0u;
        };
    }
    for (unsigned pll = 0; pll < options.variant.smallPlls; ++pll) {
        std::string name = Index("small PLL ", pll);
        // Unlike the large ones, small PLLs keep their status in a separate array: PLL 1 is set up
        // at 0x40261604 and reports at 0x40261644.
        registers.Define(SmallPll + 4 * pll, name);
        registers.Define(SmallPllStatus + 4 * pll, name + " status", 0, RegisterFile::ReadOnly)
            .onRead = [this, pll] {
            return LoopLocked({PathLoop::Kind::SmallPll, pll}) ? 1u : 0u;
        };
    }
}

void Clocks::DefineRoots() {
    for (unsigned path = 0; path < options.variant.paths; ++path) {
        // Sixteen path selects fill 0x40261200..0x4026123F, right up to the first root select, so
        // a variant with more paths would run into the root words.
        registers.Define(AltSourceSelect + 4 * path, Index("alternate source ", path));
        registers.Define(PathSelect + 4 * path, Index("path select ", path));
    }
    for (unsigned root = 0; root < options.variant.roots; ++root) {
        // Root 0 comes out of reset enabled on the internal oscillator (bit 8 clear).
        registers.Define(RootSelect + 4 * root, Index("root select ", root),
                         root == 0 ? Enable : 0);
    }
}

bool Clocks::Read(BusAccess& access) {
    // Waiting for the lock of a PLL set up outside its ranges would wait for ever on the real
    // part: an error of the program, reported where it happens.
    for (unsigned pll = 0; pll < largePlls.size() + smallPlls.size(); ++pll) {
        // One counter runs over both kinds, large ones first. With five large and three small
        // PLLs, 6 means small PLL 1.
        bool large = pll < largePlls.size();
        unsigned index = large ? pll : pll - static_cast<unsigned>(largePlls.size());
        uint32_t status = large ? LargePll + 0x10 * index + 0xC : SmallPllStatus + 4 * index;
        // The low address bits are dropped so that a byte or halfword read inside the status word
        // is caught as well.
        if ((access.address & ~3u) == status) {
            PathLoop loop{large ? PathLoop::Kind::LargePll : PathLoop::Kind::SmallPll, index};
            std::string problem = LoopProblem(loop);
            if (!problem.empty()) {
                // The access counts as handled, with the fault text carrying the reason, and the
                // register itself is not read.
                access.fault = (large ? "large PLL " : "small PLL ") + std::to_string(index) +
                               " cannot lock: " + problem;
                return true;
            }
        }
    }
    return registers.Read(access);
}

// The timers look at the registers only after the new value is stored, so a start-up time counts
// from the instruction that wrote it. A write that faults leaves them alone. All of them look,
// whatever the address, because a path select can also disturb a loop.
bool Clocks::Write(BusAccess& access) {
    bool handled = registers.Write(access);
    if (handled && access.fault.empty()) {
        ObserveAll();
    }
    return handled;
}

// Observing comes first so that the timers know the new state, and settling then makes that state
// count as reached. This settles the other timers too, not just the one the address belongs to. A
// timer added to the class has to be added to this list.
void Clocks::SetRegister(uint32_t address, uint32_t value) {
    registers.Poke(address, value);
    ObserveAll();
    for (SettleTimer* timer : {&crystal, &watchCrystal, &group, &step40B00000, &fll}) {
        timer->Settle();
    }
    for (auto& timer : largePlls) {
        timer.Settle();
    }
    for (auto& timer : smallPlls) {
        timer.Settle();
    }
}

void Clocks::ObserveAll() {
    uint64_t now = Now();
    // Just the enable bit goes into the signature, so changing other bits of the control word does
    // not look like a new start.
    uint32_t crystalOn = registers.Peek(CrystalControl) & Enable;
    crystal.Observe({crystalOn}, crystalOn != 0, now);
    uint32_t watchOn = registers.Peek(WatchCrystalControl) & WatchCrystalEnable;
    watchCrystal.Observe({watchOn}, watchOn != 0, now);
    // A base of 0 means there is no group, and its offsets would then point at unrelated
    // addresses.
    if (options.variant.controlGroup != 0) {
        uint32_t control = registers.Peek(options.variant.controlGroup) & Enable;
        uint32_t enable = registers.Peek(options.variant.controlGroup + GroupEnable) & Enable;
        group.Observe({control, enable}, control != 0 && enable != 0, now);
    }
    uint32_t step = registers.Peek(Control40B00000) & 3;
    // The block counts as started with both low bits set. Going from 1 to 3 changes the signature,
    // so the time runs from the second step.
    step40B00000.Observe({step}, step == 3, now);
    ObserveLoop({PathLoop::Kind::Fll, 0}, fll);
    for (unsigned i = 0; i < largePlls.size(); ++i) {
        ObserveLoop({PathLoop::Kind::LargePll, i}, largePlls[i]);
    }
    for (unsigned i = 0; i < smallPlls.size(); ++i) {
        ObserveLoop({PathLoop::Kind::SmallPll, i}, smallPlls[i]);
    }
}

// A loop starts locking again whenever its words or the selection of its input change.
void Clocks::ObserveLoop(PathLoop loop, SettleTimer& timer) {
    std::optional<unsigned> path = PathOf(loop);
    // The path select sits in the low bits and the alternate source above it: select 2 with
    // alternate source 0x11 gives 0x1102. A loop that feeds no path has input 0.
    uint32_t input = path ? registers.Peek(PathSelect + 4 * *path) |
                                registers.Peek(AltSourceSelect + 4 * *path) << 8
                          : 0;
    SettleTimer::Signature signature = {};
    switch (loop.kind) {
        case PathLoop::Kind::Fll:
            signature = {registers.Peek(FllConfig), registers.Peek(FllConfig + 4),
                         registers.Peek(FllConfig + 8), input};
            break;
        case PathLoop::Kind::LargePll:
            signature = {registers.Peek(LargePll + 0x10 * loop.index),
                         registers.Peek(LargePll + 0x10 * loop.index + 4), 0, input};
            break;
        case PathLoop::Kind::SmallPll:
            signature = {registers.Peek(SmallPll + 4 * loop.index), 0, 0, input};
            break;
        case PathLoop::Kind::None:
            return;
    }
    // The first element has to be the word with the enable bit, whatever the kind of loop, because
    // the on state is taken from it.
    timer.Observe(signature, (signature[0] & Enable) != 0, Now());
}

// An index the variant does not have throws std::out_of_range for either kind of PLL. `None` falls
// through to the FLL's timer, so callers should rule it out first.
SettleTimer& Clocks::LoopTimer(PathLoop loop) {
    switch (loop.kind) {
        case PathLoop::Kind::LargePll:
            return largePlls.at(loop.index);
        case PathLoop::Kind::SmallPll:
            return smallPlls.at(loop.index);
        default:
            return fll;
    }
}

const SettleTimer& Clocks::LoopTimer(PathLoop loop) const {
    // The cast lets both overloads share one switch; the other overload changes nothing itself.
    return const_cast<Clocks*>(this)->LoopTimer(loop);
}

bool Clocks::CrystalRunning() const {
    return !options.faults.crystalNeverStarts &&
           crystal.Ready(Now(), options.timing.crystalRunning);
}

// Both crystal times count from the same enabling, not one after the other. With the default
// timing, a read 3000 instructions after it finds the crystal running but not ready, and one after
// 9000 finds both.
bool Clocks::CrystalReady() const {
    return CrystalRunning() && !options.faults.crystalNeverReady &&
           crystal.Ready(Now(), options.timing.crystalReady);
}

bool Clocks::WatchCrystalReady() const {
    return !options.faults.watchCrystalFails &&
           watchCrystal.Ready(Now(), options.timing.watchCrystalReady);
}

}  // namespace boardsim
