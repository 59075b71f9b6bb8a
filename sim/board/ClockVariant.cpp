/*
 * Describes the board variants the clock model can take on and picks one by name or by image. A
 * shared builder fills in the counts and the loop table, and some variants then adjust a memory
 * window on the result. Each call returns a fresh value, so a caller can change its copy freely.
 */
#include "sim/board/ClockVariant.h"

#include "sim/board/ElfImage.h"

namespace boardsim {

namespace {

using Kind = PathLoop::Kind;

// Path 0 is the frequency-locked loop, then the large PLLs, then the small ones.
std::vector<PathLoop> Loops(unsigned large, unsigned small) {
    // The position in this list is the path number the frequency code uses, so the order matters:
    // Loops(2, 2) puts the FLL on path 0, large PLLs on 1 and 2, and small ones on 3 and 4.
    std::vector<PathLoop> loops = {{Kind::Fll, 0}};
    for (unsigned i = 0; i < large; ++i) {
        loops.push_back({Kind::LargePll, i});
    }
    for (unsigned i = 0; i < small; ++i) {
        loops.push_back({Kind::SmallPll, i});
    }
    return loops;
}

ClockVariant Variant(std::string name, unsigned large, unsigned small, unsigned paths,
                     unsigned roots, bool fourthWord, uint32_t group) {
    ClockVariant v;
    v.name = std::move(name);
    v.paths = paths;
    v.roots = roots;
    v.largePlls = large;
    v.smallPlls = small;
    v.pathLoops = Loops(large, small);
    v.fourthCpuControlWord = fourthWord;
    v.controlGroup = group;
    return v;
}

}  // namespace

ClockVariant FiveLargePllVariant() {
    return Variant("five-large", 5, 3, 16, 16, true, 0x402610C0);
}

ClockVariant FiveLargePllHighWindowVariant() {
    // Starts from the plain five-large board, so a change there carries over to this one.
    ClockVariant variant = FiveLargePllVariant();
    variant.name = "five-large-high";
    variant.smif1HighWindow = 0xC0000000;
    return variant;
}

ClockVariant TwoLargePllVariant() {
    return Variant("two-large", 2, 2, 8, 8, true, 0x40261028);
}

ClockVariant OneLargePllVariant() {
    // The only variant with fewer roots than paths; the final 0 means it has no control group.
    ClockVariant variant = Variant("one-large", 1, 2, 8, 7, false, 0);
    variant.smif0LowWindow = 0x1C000000;
    return variant;
}

// The match is exact, and an unknown name gives nullopt. A new variant must be added to this list
// to be found.
std::optional<ClockVariant> ClockVariantNamed(const std::string& name) {
    for (ClockVariant v : {FiveLargePllVariant(), FiveLargePllHighWindowVariant(),
                           TwoLargePllVariant(), OneLargePllVariant()}) {
        if (v.name == name) {
            return v;
        }
    }
    return std::nullopt;
}

// Never fails: an image name not listed here gets the five-large board.
ClockVariant ClockVariantForImage(const std::string& imagePath) {
    const std::string name = ImageName(imagePath);
    if (name == "velaram-smif0-64mhz-init" || name == "velaram-smif0-64mhz-plain-init") {
        return TwoLargePllVariant();
    }
    if (name == "velaram-smif0-66mhz-init") {
        return OneLargePllVariant();
    }
    if (name == "velaram-powerseq-init") {
        return FiveLargePllHighWindowVariant();
    }
    return FiveLargePllVariant();
}

}  // namespace boardsim
