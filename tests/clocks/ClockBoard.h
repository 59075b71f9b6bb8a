// The clock bring-up test image on a board of the right variant, and what the tests know about
// each image profile it carries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Clocks.h"
#include "tests/common/ImageBoard.h"

namespace clocktest {

// Profile numbers of the test image (the first argument of its entry points).
enum Profile : uint32_t {
    VelaflashSmif0 = 0,
    TarvisDq = 1,
    OmbrDq = 2,
    VelaramSmif1At166 = 3,
    VelaramPowerSeq = 4,
    VelaramSmif0At64 = 5,
    VelaramSmif0At64Plain = 6,
    VelaramSmif0At66 = 7,
};

constexpr uint32_t LargeLoop = 1;  // PLL kinds of T_SearchPll
constexpr uint32_t SmallLoop = 2;

struct ProfileCase {
    const char* name;  // the image the profile belongs to
    Profile profile;
    boardsim::ClockVariant (*variant)();
};

extern const std::vector<ProfileCase> AllProfiles;

// Options of a board of the variant with the given faults.
boardsim::BoardOptions ClockBoardOptions(boardsim::ClockVariant variant,
                                         const boardsim::ClockFaults& faults = {});

class ClockBoard : public boardtest::ImageBoard {
  public:
    explicit ClockBoard(boardsim::ClockVariant variant, const boardsim::ClockFaults& faults = {},
                        uint32_t loadOffset = 0);
    explicit ClockBoard(const boardsim::BoardOptions& options);

    boardsim::Clocks& clocks() { return board_.Clock(); }

    // The image's clock start (bring-up with the control-group routine, then the retune).
    uint32_t Init(Profile profile) { return Call("Init", {profile, 0, 0}); }
    uint32_t BringUp(Profile profile, bool withRoutine = true) {
        return Call("T_BringUp", {profile, withRoutine ? 1u : 0u});
    }
    uint32_t RetunePath(Profile profile, uint32_t path, uint32_t targetHz) {
        return Call("T_RetunePath", {profile, path, targetHz});
    }
    // Result code and F, R, O.
    std::vector<uint32_t> SearchPll(uint32_t kind, uint32_t targetHz, uint32_t inputHz = 16000000);
    // Result code and the frequency.
    std::pair<uint32_t, uint32_t> CoreFrequency(Profile profile);
    // SystemCoreClock, zu_delayFreqHz, zu_delayFreqKhz, zu_delayFreqMhz, zu_delay32kMs, the
    // path-source table's flag.
    std::vector<uint32_t> ClockVariables();
    // Frequencies of roots 0..count-1 as the model computes them (0: no clock).
    std::vector<uint64_t> RootFrequencies(unsigned count);
};

}  // namespace clocktest
