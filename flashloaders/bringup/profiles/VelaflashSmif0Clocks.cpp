// velaflash-smif0-loader: five-large-PLL board, core 80 MHz from path 6, the SMIF0 path
// (path 3) retuned to 64 MHz.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/profiles/ProfileParts.h"

using namespace clockparts;

// Constant clock tree for one board, where entry i of the PLL list belongs to path i + 1. Path 6
// is therefore 16 MHz x 40 / (2 x 2) = 160 MHz, and path 3 is listed at 400 MHz before its retune
// to 64 MHz. Roots 8 and 9 both select path 3, so the retune target reaches both. The lists must
// hold pllPaths and rootCount entries, and fixedMhz is a plain constant that does not follow a
// change to path 6 or the dividers.
extern "C" const ZuClockProfile zuClocksVelaflashSmif0 = {
    .variant = ZU_CLK_FIVE_LARGE_PLLS,
    .pllPaths = 8,
    .rootCount = 14,
    .highestPath = 10,
    .steps = ZU_CLK_STEP_RAMP | ZU_CLK_STEP_CLEAR_CPU_WORDS | ZU_CLK_STEP_CLEAR_FLL,
    .controlGroup = ZU_CLK_GROUP_ENABLE_FIRST,
    .dividerStyle = ZU_CLK_DIVIDERS_FIELDS,
    .dividers = {0, 1, 1, 0},
    .crystalTrim = {4, 0xC, 3, 3, 1},
    .extraCrystalPath = 0,
    .clockVariables = ZU_CLK_VARS_DELAY_MHZ,
    .fixedMhz = 80,
    .retunePath = 3,
    .root0RetunePath = 0,
    .retuneTargetHz = 64000000,
    .retuneWord2 = 0x81030002,
    .plls = {k320MHz, k196MHz, k400MHz, k250MHz, k220MHz, kSmall160MHz, kSmall80MHz, kSmall200MHz},
    .roots = {{kDiv1, 6},
              {kDiv1, 1},
              {kDiv1, 7},
              {kDiv2, 6},
              {kDiv4, 6},
              {kDiv1, 2},
              {kDiv1, 2},
              {kDiv1, 2},
              {kDiv1, 3},
              {kDiv1, 3},
              {kDiv1, 4},
              {kDiv1, 5},
              {kDiv1, 7},
              {kDiv1, 9}},
};
