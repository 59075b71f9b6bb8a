// velaram-smif0-64mhz-init: two-large-PLL board, core on path 3 (small PLL 0), which is
// retuned to 64 MHz while root 0 waits on path 5.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/profiles/ProfileParts.h"

using namespace clockparts;

// Describes the clock tree as data, with the first plls entry on path 1, so path 3 starts from the
// 160 MHz words. Roots 0, 4 and 6 all select path 3 and follow its retune; root 4 divides by 4 and
// ends at 16 MHz. Path 5 lies above the four PLL paths, so the retune does not disturb it.
extern "C" const ZuClockProfile zuClocksVelaramSmif0At64 = {
    .variant = ZU_CLK_TWO_LARGE_PLLS,
    .pllPaths = 4,
    .rootCount = 8,
    .highestPath = 6,
    .steps = ZU_CLK_STEP_RAMP | ZU_CLK_STEP_CLEAR_CPU_WORDS | ZU_CLK_STEP_CLEAR_FLL,
    .controlGroup = ZU_CLK_GROUP_CHECKED,
    .dividerStyle = ZU_CLK_DIVIDERS_FIELDS,
    .dividers = {0, 1, 1, 0},
    .crystalTrim = {4, 0xC, 3, 3, 1},
    .extraCrystalPath = 0,
    .clockVariables = ZU_CLK_VARS_COMPUTED,
    .fixedMhz = 0,
    .retunePath = 3,
    .root0RetunePath = 5,
    .retuneTargetHz = 64000000,
    .retuneWord2 = 0,
    .plls = {k350MHz, k196MHzB, kSmall160MHz, kSmall80MHzB},
    .roots = {{kDiv1, 3},
              {kDiv1, 1},
              {kDiv1, 4},
              {kDiv1, 1},
              {kDiv4, 3},
              {kDiv1, 2},
              {kDiv1, 3},
              {kDiv1, 5}},
};
