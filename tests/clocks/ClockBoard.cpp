/*
 * Drives the clock test image on a simulated board and collects its answers. The wrappers with
 * several results reserve room in the board's memory, pass its address as the last argument and
 * read the words back after the call. RootFrequencies instead asks the clock model, which gives
 * the tests a second view of the same registers.
 */
#include "tests/clocks/ClockBoard.h"

namespace clocktest {

using boardsim::ClockVariant;

// Kept in the order of the Profile numbers, because the tests index this table by profile.
const std::vector<ProfileCase> AllProfiles = {
    {"velaflash-smif0-loader", VelaflashSmif0, boardsim::FiveLargePllVariant},
    {"tarvis-dq-loader", TarvisDq, boardsim::FiveLargePllVariant},
    {"ombr-dq-loader", OmbrDq, boardsim::FiveLargePllVariant},
    {"velaram-smif1-166mhz-init", VelaramSmif1At166, boardsim::FiveLargePllVariant},
    {"velaram-powerseq-init", VelaramPowerSeq, boardsim::FiveLargePllVariant},
    {"velaram-smif0-64mhz-init", VelaramSmif0At64, boardsim::TwoLargePllVariant},
    {"velaram-smif0-64mhz-plain-init", VelaramSmif0At64Plain, boardsim::TwoLargePllVariant},
    {"velaram-smif0-66mhz-init", VelaramSmif0At66, boardsim::OneLargePllVariant},
};

boardsim::BoardOptions ClockBoardOptions(ClockVariant variant,
                                         const boardsim::ClockFaults& faults) {
    boardsim::BoardOptions options;
    options.clocks.variant = std::move(variant);
    options.clocks.faults = faults;
    return options;
}

ClockBoard::ClockBoard(ClockVariant variant, const boardsim::ClockFaults& faults,
                       uint32_t loadOffset)
    : ImageBoard("clock-bringup-test", loadOffset, 100000000,
                 ClockBoardOptions(std::move(variant), faults)) {}

ClockBoard::ClockBoard(const boardsim::BoardOptions& options)
    : ImageBoard("clock-bringup-test", 0, 100000000, options) {}

std::vector<uint32_t> ClockBoard::SearchPll(uint32_t kind, uint32_t targetHz, uint32_t inputHz) {
    const uint32_t out = Space(12);
    // The image takes the input frequency before the target, the reverse of this method. For the
    // large PLL, 64 MHz from 16 MHz yields {0, 28, 1, 7}: 16 x 28 / 1 / 7.
    const uint32_t result = Call("T_SearchPll", {kind, inputHz, targetHz, out});
    const std::vector<uint32_t> words = ReadWords(out, 3);
    return {result, words[0], words[1], words[2]};
}

std::pair<uint32_t, uint32_t> ClockBoard::CoreFrequency(Profile profile) {
    const uint32_t out = Space(4);
    const uint32_t result = Call("T_CoreFrequency", {profile, out});
    // The word is read whatever the result code, so check the code first.
    return {result, ReadWords(out, 1)[0]};
}

std::vector<uint32_t> ClockBoard::ClockVariables() {
    const uint32_t out = Space(24);
    Call("T_ReadClockVars", {out});
    return ReadWords(out, 6);
}

std::vector<uint64_t> ClockBoard::RootFrequencies(unsigned count) {
    std::vector<uint64_t> hz;
    for (unsigned root = 0; root < count; ++root) {
        // A root without a clock becomes 0, which keeps each entry at its root's index.
        hz.push_back(clocks().RootHz(root).value_or(0));
    }
    return hz;
}

}  // namespace clocktest
