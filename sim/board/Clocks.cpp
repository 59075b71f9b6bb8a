#include "sim/board/Clocks.h"

namespace boardsim {

using namespace clk;

namespace {

constexpr uint32_t Enable = 1u << 31;
constexpr uint32_t Bypass = 2;  // bypass select code: output follows the input
constexpr uint32_t RootConfigured = 1u << 8;

uint32_t Field(uint32_t value, unsigned low, unsigned bits) {
    return (value >> low) & ((1u << bits) - 1);
}

}  // namespace

ClockOptions FiveLargePllVariant() {
    return ClockOptions();
}

Clocks::Clocks(ClockOptions clockOptions) : options(std::move(clockOptions)) {
    DefineRegisters();
}

void Clocks::DefineRegisters() {
    for (unsigned path = 0; path < options.paths; ++path) {
        registers.Define(AltSourceSelect + 4 * path, "alternate source " + std::to_string(path));
        registers.Define(PathSelect + 4 * path, "path select " + std::to_string(path));
    }
    for (unsigned root = 0; root < options.roots; ++root) {
        // Root 0 comes out of reset enabled on the internal oscillator (bit 8 clear).
        registers.Define(RootSelect + 4 * root, "root select " + std::to_string(root),
                         root == 0 ? Enable : 0);
    }
    registers.Define(LowPowerOsc0, "low-power oscillator 0");
    registers.Define(LowPowerOsc1, "low-power oscillator 1");
    registers.Define(MainOscillator, "internal main oscillator", Enable);
    registers.Define(CrystalControl, "crystal oscillator control");
    registers.Define(CrystalTrim, "crystal oscillator trim");
    registers.Define(CrystalStatus, "crystal oscillator status", 0, RegisterFile::ReadOnly).onRead =
        [this] {
            bool on = (registers.Peek(CrystalControl) & Enable) && !options.crystalFails;
            return on ? 3u : 0u;
        };
    for (uint32_t offset = 0; offset < 0x10; offset += 4) {
        registers.Define(FllConfig + offset, "FLL word " + std::to_string(offset / 4));
    }
    registers.Define(FllStatus, "FLL status", 0, RegisterFile::ReadOnly).onRead = [this] {
        return PllLocked({PathLoop::Kind::Fll, 0}) ? 1u : 0u;
    };
    for (unsigned pll = 0; pll < options.largePlls; ++pll) {
        uint32_t at = LargePll + 0x10 * pll;
        std::string name = "large PLL " + std::to_string(pll);
        for (unsigned word = 0; word < 3; ++word) {
            registers.Define(at + 4 * word, name + " word " + std::to_string(word));
        }
        registers.Define(at + 0xC, name + " status", 0, RegisterFile::ReadOnly).onRead = [this,
                                                                                          pll] {
            return PllLocked({PathLoop::Kind::LargePll, pll}) ? 1u : 0u;
        };
    }
    for (unsigned pll = 0; pll < options.smallPlls; ++pll) {
        std::string name = "small PLL " + std::to_string(pll);
        registers.Define(SmallPll + 4 * pll, name);
        registers.Define(SmallPllStatus + 4 * pll, name + " status", 0, RegisterFile::ReadOnly)
            .onRead = [this, pll] {
            return PllLocked({PathLoop::Kind::SmallPll, pll}) ? 1u : 0u;
        };
    }
    registers.Define(WatchCrystalControl, "watch crystal control");
    registers.Define(WatchCrystalStatus, "watch crystal status", 0, RegisterFile::ReadOnly).onRead =
        [this] {
            bool on =
                (registers.Peek(WatchCrystalControl) & (1u << 3)) && !options.watchCrystalFails;
            return on ? 1u << 2 : 0u;
        };
}

bool Clocks::PllLocked(PathLoop loop) const {
    if (options.pllNeverLocks) {
        return false;
    }
    switch (loop.kind) {
        case PathLoop::Kind::Fll:
            return (registers.Peek(FllConfig) & Enable) != 0;
        case PathLoop::Kind::LargePll:
            return (registers.Peek(LargePll + 0x10 * loop.index) & Enable) != 0;
        case PathLoop::Kind::SmallPll:
            return (registers.Peek(SmallPll + 4 * loop.index) & Enable) != 0;
        default:
            return false;
    }
}

std::optional<uint64_t> Clocks::PathSourceHz(unsigned path) const {
    if (path >= options.paths) {
        return std::nullopt;
    }
    uint32_t source = Field(registers.Peek(PathSelect + 4 * path), 0, 3);
    if (source == 4) {
        source = 0x100 + Field(registers.Peek(AltSourceSelect + 4 * path), 0, 5);
    }
    switch (source) {
        case 0:
            if (registers.Peek(MainOscillator) & Enable) {
                return options.mainOscillatorHz;
            }
            return std::nullopt;
        case 1:
            return options.externalClockHz;
        case 2:
            if ((registers.Peek(CrystalControl) & Enable) && !options.crystalFails) {
                return options.crystalHz;
            }
            return std::nullopt;
        case 0x110:
            if (registers.Peek(LowPowerOsc0) & Enable) {
                return options.lowPowerOscHz;
            }
            return std::nullopt;
        case 0x111:
            if (registers.Peek(LowPowerOsc1) & Enable) {
                return options.lowPowerOscHz;
            }
            return std::nullopt;
        case 0x114:
            if ((registers.Peek(WatchCrystalControl) & (1u << 3)) && !options.watchCrystalFails) {
                return options.watchCrystalHz;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

std::optional<uint64_t> Clocks::PathHz(unsigned path) const {
    std::optional<uint64_t> input = PathSourceHz(path);
    if (!input || path >= options.pathLoops.size()) {
        return input;
    }
    PathLoop loop = options.pathLoops[path];
    uint64_t f = *input;
    switch (loop.kind) {
        case PathLoop::Kind::None:
            return input;
        case PathLoop::Kind::Fll: {
            uint32_t config = registers.Peek(FllConfig);
            if (!(config & Enable) || Field(registers.Peek(FllConfig + 8), 28, 2) == Bypass) {
                return input;
            }
            uint64_t reference = Field(registers.Peek(FllConfig + 4), 0, 13);
            if (!PllLocked(loop) || reference == 0) {
                return std::nullopt;
            }
            uint64_t out = f * Field(config, 0, 18) / reference;
            return (config & (1u << 24)) ? out / 2 : out;
        }
        case PathLoop::Kind::LargePll: {
            uint32_t at = LargePll + 0x10 * loop.index;
            uint32_t word0 = registers.Peek(at);
            uint32_t word1 = registers.Peek(at + 4);
            if (!(word0 & Enable) || Field(word0, 28, 2) == Bypass) {
                return input;
            }
            uint64_t feedback = Field(word0, 0, 8);
            uint64_t reference = Field(word0, 8, 5);
            uint64_t output = Field(word0, 16, 5);
            if (!PllLocked(loop) || reference == 0 || output == 0) {
                return std::nullopt;
            }
            uint64_t fraction = (word1 & Enable) ? Field(word1, 0, 24) : 0;
            // f x (F + fraction / 2^24) / (R x O); fits in 64 bits for inputs below 2^32 Hz.
            return f * ((feedback << 24) + fraction) / (reference * output) >> 24;
        }
        case PathLoop::Kind::SmallPll: {
            uint32_t word = registers.Peek(SmallPll + 4 * loop.index);
            if (!(word & Enable) || Field(word, 28, 2) == Bypass) {
                return input;
            }
            uint64_t feedback = Field(word, 0, 7);
            uint64_t reference = Field(word, 8, 5);
            uint64_t output = Field(word, 16, 5);
            if (!PllLocked(loop) || reference == 0 || output == 0) {
                return std::nullopt;
            }
            return f * feedback / (reference * output);
        }
    }
    return std::nullopt;
}

std::optional<uint64_t> Clocks::RootHz(unsigned root) const {
    if (root >= options.roots) {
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
    return *path >> Field(select, 4, 2);
}

}  // namespace boardsim
