// The loaders' mode switch, bound to the image's SMIF block (build option ZU_SMIF_BLOCK).
#pragma once

#include "flashloaders/common/SmifDriver.h"

#ifdef ZU_SMIF_BLOCK
extern "C" {
// Switches the block to memory mode (1) or command mode (0) once it is not busy; see the
// ZU_SMIF_SETMODE_* build options for how long it keeps trying.
uint32_t SetModeWithBusyCheck(uint32_t mode);
}
#endif
