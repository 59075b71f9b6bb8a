// Frequencies of the clock tree as the registers and the time since set-up make them: a path's
// source, its loop (locked or not), a root's path and divider, the core behind root 0.
#include "sim/board/ClockPll.h"
#include "sim/board/Clocks.h"

namespace boardsim {

using namespace clk;

namespace {

constexpr uint32_t Enable = 1u << 31;
constexpr uint32_t Bypass = 2;
constexpr uint32_t RootConfigured = 1u << 8;

// Takes `bits` bits of value from bit `low` up: Field(0x35, 4, 2) is 3. The width must stay below
// 32, since shifting a 32-bit one by 32 is undefined.
uint32_t Field(uint32_t value, unsigned low, unsigned bits) {
    return (value >> low) & ((1u << bits) - 1);
}

}  // namespace

// Searches the variant's loop table backwards, from loop to path number; with five large PLLs,
// large PLL 2 sits on path 3. Entries beyond the variant's path count are ignored, and a loop
// without a path gives nullopt, which LoopLocked treats as not locked.
std::optional<unsigned> Clocks::PathOf(PathLoop loop) const {
    const std::vector<PathLoop>& loops = options.variant.pathLoops;
    for (unsigned path = 0; path < loops.size() && path < options.variant.paths; ++path) {
        if (loops[path].kind == loop.kind && loops[path].index == loop.index) {
            return path;
        }
    }
    return std::nullopt;
}

// Gives nullopt when the path does not exist, its source is not running or the selection has no
// case below. The other frequency methods pass that nullopt on as "no clock".
std::optional<uint64_t> Clocks::PathSourceHz(unsigned path) const {
    if (path >= options.variant.paths) {
        return std::nullopt;
    }
    uint32_t source = Field(registers.Peek(PathSelect + 4 * path), 0, 3);
    // Selection 4 defers to a second register. Adding 0x100 keeps its numbers apart from the
    // direct ones: alternative source 16 becomes 0x110, and alternative source 0 cannot be
    // mistaken for the main oscillator.
    if (source == 4) {
        source = 0x100 + Field(registers.Peek(AltSourceSelect + 4 * path), 0, 5);
    }
    auto when = [](bool running, uint64_t hz) {
        return running ? std::optional<uint64_t>(hz) : std::nullopt;
    };
    switch (source) {
        case 0:
            return when(registers.Peek(MainOscillator) & Enable, options.mainOscillatorHz);
        case 1:
            return options.externalClockHz;
        case 2:
            return when(CrystalRunning(), options.crystalHz);
        case 0x110:
            return when(registers.Peek(LowPowerOsc0) & Enable, options.lowPowerOscHz);
        case 0x111:
            return when(registers.Peek(LowPowerOsc1) & Enable, options.lowPowerOscHz);
        case 0x114:
            return when(WatchCrystalReady(), options.watchCrystalHz);
        default:
            return std::nullopt;
    }
}

// An empty result does not mean locked. It also covers the FLL, a PLL that is off or bypassed, and
// a path without a source, where there is no setting to judge.
std::string Clocks::LoopProblem(PathLoop loop) const {
    std::optional<unsigned> path = PathOf(loop);
    std::optional<uint64_t> input = path ? PathSourceHz(*path) : std::nullopt;
    PllSetting setting;
    if (loop.kind == PathLoop::Kind::LargePll) {
        // Large PLLs take two words each at a stride of 0x10, so PLL 2 is read at offsets 0x20 and
        // 0x24; small PLLs take one word each, 4 bytes apart.
        setting = LargePllSetting(registers.Peek(LargePll + 0x10 * loop.index),
                                  registers.Peek(LargePll + 0x10 * loop.index + 4));
    } else if (loop.kind == PathLoop::Kind::SmallPll) {
        setting = SmallPllSetting(registers.Peek(SmallPll + 4 * loop.index));
    } else {
        return {};
    }
    if (!setting.enabled || setting.bypassed || !input) {
        return {};
    }
    return PllLockProblem(setting, *input);
}

// Locked means a running source, a usable setting, no injected fault and enough time on the loop's
// timer. The enable bit is not tested here; PathHz looks at it before asking.
bool Clocks::LoopLocked(PathLoop loop) const {
    std::optional<unsigned> path = PathOf(loop);
    if (!path || !PathSourceHz(*path)) {
        return false;
    }
    const ClockFaults& faults = options.faults;
    const SettleTimer& timer = LoopTimer(loop);
    if (loop.kind == PathLoop::Kind::Fll) {
        // PathHz divides by this same field once the loop counts as locked, so demanding a nonzero
        // value here also keeps that division from dividing by zero.
        bool configured = Field(registers.Peek(FllConfig + 4), 0, 13) != 0;
        return configured && timer.Ready(Now(), options.timing.loopLock);
    }
    // The lock-once fault lets the first start of the loop's timer succeed and refuses the lock
    // from the second start on.
    if (faults.pllsNeverLock || faults.pllNeverLocksOnPath.count(*path) != 0 ||
        (faults.pllLocksOnceOnPath.count(*path) != 0 && timer.Starts() > 1)) {
        return false;
    }
    uint32_t word = loop.kind == PathLoop::Kind::LargePll
                        ? registers.Peek(LargePll + 0x10 * loop.index)
                        : registers.Peek(SmallPll + 4 * loop.index);
    if (Field(word, 28, 2) == Bypass || !LoopProblem(loop).empty()) {
        return false;
    }
    return timer.Ready(Now(), options.timing.loopLock);
}

// A loop that is off or bypassed hands its input through, one that is on but not locked gives no
// clock, and a locked one gives its computed output. Paths past the end of the loop table have no
// loop and carry their source directly.
std::optional<uint64_t> Clocks::PathHz(unsigned path) const {
    std::optional<uint64_t> input = PathSourceHz(path);
    if (!input || path >= options.variant.pathLoops.size()) {
        return input;
    }
    PathLoop loop = options.variant.pathLoops[path];
    switch (loop.kind) {
        case PathLoop::Kind::None:
            return input;
        case PathLoop::Kind::Fll: {
            uint32_t config = registers.Peek(FllConfig);
            if (!(config & Enable) || Field(registers.Peek(FllConfig + 8), 28, 2) == Bypass) {
                return input;
            }
            if (!LoopLocked(loop)) {
                return std::nullopt;
            }
            // Multiplying first, in 64 bits, keeps the precision: 8 MHz x 500 / 40 is 100 MHz, and
            // bit 24 halves that to 50 MHz.
            uint64_t out =
                *input * Field(config, 0, 18) / Field(registers.Peek(FllConfig + 4), 0, 13);
            return (config & (1u << 24)) ? out / 2 : out;
        }
        case PathLoop::Kind::LargePll:
        case PathLoop::Kind::SmallPll: {
            bool large = loop.kind == PathLoop::Kind::LargePll;
            PllSetting setting =
                large ? LargePllSetting(registers.Peek(LargePll + 0x10 * loop.index),
                                        registers.Peek(LargePll + 0x10 * loop.index + 4))
                      : SmallPllSetting(registers.Peek(SmallPll + 4 * loop.index));
            if (!setting.enabled || setting.bypassed) {
                return input;
            }
            if (!LoopLocked(loop)) {
                return std::nullopt;
            }
            return PllOutputHz(setting, *input);
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> Clocks::RootHz(unsigned root) const {
    if (root >= options.variant.roots) {
        return std::nullopt;
    }
    uint32_t select = registers.Peek(RootSelect + 4 * root);
    if (!(select & Enable)) {
        return std::nullopt;
    }
    if (root == 0 && !(select & RootConfigured)) {
        // Root 0 not configured: the core runs from the internal main oscillator.
        if (registers.Peek(MainOscillator) & Enable) {
            return options.mainOscillatorHz;
        }
        return std::nullopt;
    }
    std::optional<uint64_t> path = PathHz(Field(select, 0, 4));
    if (!path) {
        return std::nullopt;
    }
    // The field is a power of two, so 0 to 3 divide by 1, 2, 4 and 8: a 100 MHz path with field 2
    // gives 25 MHz.
    return *path >> Field(select, 4, 2);
}

// Both registers hold the divider minus one, so a zero field divides by 1 and neither division can
// hit zero. A 200 MHz root 0 with fields 1 and 0 gives a 100 MHz core.
std::optional<uint64_t> Clocks::CoreHz() const {
    std::optional<uint64_t> root0 = RootHz(0);
    if (!root0) {
        return std::nullopt;
    }
    uint64_t first = Field(registers.Peek(CoreDivider), 8, 8) + 1;
    uint64_t second = Field(registers.Peek(BusDivider), 8, 8) + 1;
    return *root0 / first / second;
}

}  // namespace boardsim
