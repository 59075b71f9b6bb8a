// velaram-smif0-64mhz-plain-init: the tree of velaram-smif0-64mhz-init with interrupt lines 0
// and 1 enabled first, the other fractional setting on path 2, the path-3 select written before
// path 1, the control group in the enable-first order and fixed clock variables for 80 MHz.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/profiles/ProfileParts.h"

using namespace clockparts;

extern "C" const ZuClockProfile zuClocksVelaramSmif0At64Plain = {
    .variant = ZU_CLK_TWO_LARGE_PLLS,
    .pllPaths = 4,
    .rootCount = 8,
    .highestPath = 6,
    .steps = ZU_CLK_STEP_INTERRUPT_LINES | ZU_CLK_STEP_RETUNE_SELECT_FIRST | ZU_CLK_STEP_RAMP |
             ZU_CLK_STEP_CLEAR_CPU_WORDS | ZU_CLK_STEP_CLEAR_FLL,
    .controlGroup = ZU_CLK_GROUP_ENABLE_FIRST,
    .dividerStyle = ZU_CLK_DIVIDERS_FIELDS,
    .dividers = {0, 1, 1, 1},
    .crystalTrim = {4, 0xC, 3, 3, 1},
    .extraCrystalPath = 0,
    .clockVariables = ZU_CLK_VARS_FIXED,
    .fixedMhz = 80,
    .retunePath = 3,
    .root0RetunePath = 5,
    .retuneTargetHz = 64000000,
    .retuneWord2 = 0,
    .plls = {k350MHz, k196MHz, kSmall160MHz, kSmall80MHzB},
    .roots = {{kDiv1, 3},
              {kDiv1, 1},
              {kDiv1, 4},
              {kDiv1, 1},
              {kDiv4, 3},
              {kDiv1, 2},
              {kDiv1, 3},
              {kDiv1, 5}},
};
