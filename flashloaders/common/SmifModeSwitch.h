// The loaders' mode switch, bound to the image's SMIF block (build option ZU_SMIF_BLOCK).
#pragma once

#include "flashloaders/common/SmifDriver.h"

#ifdef ZU_SMIF_BLOCK
extern "C" {
// How often the switch tries (or reads the busy flag) before it gives up, 0 for no limit:
// ZU_SMIF_SETMODE_TRIES, in a variable so that a test can shorten it.
extern uint32_t zu_smifModeTries;
// Switches the block to memory mode (1) or command mode (0) once it is not busy; see the
// ZU_SMIF_SETMODE_* build options for how it tries.
uint32_t SetModeWithBusyCheck(uint32_t mode);
}
#endif
