// velaram-smif0-66mhz-init: one-large-PLL board with the watch crystal, no control group and no
// ramp, core 160 MHz from path 2, path 3 (small PLL 1) retuned to 66 MHz.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/profiles/ProfileParts.h"

using namespace clockparts;

extern "C" const ZuClockProfile zuClocksVelaramSmif0At66 = {
    .variant = ZU_CLK_ONE_LARGE_PLL,
    .pllPaths = 3,
    .rootCount = 7,
    .highestPath = 6,
    .steps = ZU_CLK_STEP_WATCH_CRYSTAL,
    .controlGroup = ZU_CLK_GROUP_NONE,
    .dividerStyle = ZU_CLK_DIVIDERS_CORE_UNITY,
    .dividers = {0, 0, 0, 0},
    .crystalTrim = {4, 0xC, 3, 3, 1},
    .extraCrystalPath = 0,
    .clockVariables = ZU_CLK_VARS_COMPUTED,
    .fixedMhz = 0,
    .retunePath = 3,
    .root0RetunePath = 0,
    .retuneTargetHz = 66000000,
    .retuneWord2 = 0,
    .plls = {k196MHzB, kSmall160MHz, kSmall200MHz},
    .roots = {{kDiv1, 2}, {kDiv2, 2}, {kDiv1, 1}, {kDiv1, 1}, {kDiv1, 1}, {kDiv1, 3}, {kDiv1, 4}},
};
