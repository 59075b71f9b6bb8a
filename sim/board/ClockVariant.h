// The microcontroller variants of the clock model. All share the register addresses; they differ
// in how many PLLs they have (a PLL a variant lacks has no registers at all), which paths those
// PLLs feed, how many roots there are, which CPU-subsystem control words exist and where the
// control group sits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace boardsim {

struct PathLoop {
    enum class Kind : uint8_t { None, Fll, LargePll, SmallPll };
    Kind kind = Kind::None;
    unsigned index = 0;
};

struct ClockVariant {
    std::string name;  // as the command line names it
    unsigned paths = 16;
    unsigned roots = 16;
    unsigned largePlls = 5;
    unsigned smallPlls = 3;
    // Loop of each path; paths beyond the list have none.
    std::vector<PathLoop> pathLoops;
    // The CPU-subsystem control word at 0x402013A0 exists.
    bool fourthCpuControlWord = true;
    // Base of the control group (control, status, enable words); 0: the variant has none.
    uint32_t controlGroup = 0;
    // A second region of SMIF0's memory window, from this base up to 0x1FFFFFFF (0: none).
    uint32_t smif0LowWindow = 0;
    // A second region of SMIF1's memory window, from this base up to 0xDFFFFFFF (0: none).
    uint32_t smif1HighWindow = 0;
};

// Paths 1..5 large PLLs 0..4, paths 6..8 small PLLs 0..2; control group at 0x402610C0.
ClockVariant FiveLargePllVariant();
// The same with SMIF1's memory window also at 0xC0000000..0xDFFFFFFF.
ClockVariant FiveLargePllHighWindowVariant();
// Paths 1, 2 large PLLs 0, 1, paths 3, 4 small PLLs 0, 1; control group at 0x40261028.
ClockVariant TwoLargePllVariant();
// Path 1 large PLL 0, paths 2, 3 small PLLs 0, 1; no control group, no fourth control word.
ClockVariant OneLargePllVariant();

// "five-large", "five-large-high", "two-large" or "one-large".
std::optional<ClockVariant> ClockVariantNamed(const std::string& name);
// The variant of the board an image was built for, from the image's file name (the
// five-large-PLL variant for any image not known to need another).
ClockVariant ClockVariantForImage(const std::string& imagePath);

}  // namespace boardsim
