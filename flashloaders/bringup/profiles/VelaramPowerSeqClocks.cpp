// velaram-powerseq-init: five-large-PLL board with sixteen roots, the crystal restarted around
// its trims, the control group through the image's boot-ROM routine, path 10 on the crystal,
// the SMIF1 path (path 3) retuned to 400 MHz.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/profiles/ProfileParts.h"

using namespace clockparts;

extern "C" const ZuClockProfile zuClocksVelaramPowerSeq = {
    .variant = ZU_CLK_FIVE_LARGE_PLLS,
    .pllPaths = 8,
    .rootCount = 16,
    .highestPath = 10,
    .steps = ZU_CLK_STEP_CRYSTAL_RESTART | ZU_CLK_STEP_WATCH_CRYSTAL | ZU_CLK_STEP_RAMP |
             ZU_CLK_STEP_CLEAR_CPU_WORDS | ZU_CLK_STEP_40B00000,
    .controlGroup = ZU_CLK_GROUP_CALL,
    .dividerStyle = ZU_CLK_DIVIDERS_FIELDS,
    .dividers = {0, 1, 1, 0},
    .crystalTrim = {0, 7, 3, 3, 3},
    .extraCrystalPath = 10,
    .clockVariables = ZU_CLK_VARS_COMPUTED,
    .fixedMhz = 0,
    .retunePath = 3,
    .root0RetunePath = 0,
    .retuneTargetHz = 400000000,
    .retuneWord2 = 0x810300A4,
    .plls = {k320MHz, k196MHz, k360MHz, k266MHz, k220MHz, kSmall160MHz, kSmall80MHz, kSmall200MHz},
    .roots = {{kDiv1, 6},
              {kDiv1, 1},
              {kDiv1, 7},
              {kDiv2, 6},
              {kDiv4, 6},
              {kDiv8, 2},
              {kDiv8, 2},
              {kDiv8, 2},
              {kDiv1, 3},
              {kDiv1, 3},
              {kDiv1, 4},
              {kDiv1, 5},
              {kDiv1, 8},
              {kDiv2, 7},
              {kDiv1, 10},
              {kDiv1, 9}},
};
