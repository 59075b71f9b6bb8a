// What the two VelaFlash images share: the window their entry points work in, the failure codes,
// and the image's own Init (VelaflashSmif0.cpp, VelaflashSmif1.cpp).
#pragma once

#include "flashloaders/common/Freestanding.h"
#include "flashloaders/velabus/VelaFlash.h"

// Bytes of the window the entry points accept from g_base_addr on (the image's build options).
#ifndef VELAFLASH_WINDOW_SIZE
#error "VELAFLASH_WINDOW_SIZE must come from the image's build options"
#endif

// Failure codes of the entry points.
constexpr int VELAFLASH_FAILED = 1;            // below the window, or the memory reported a failure
constexpr int VELAFLASH_BEYOND = 2;            // past the end of the window
constexpr int VELAFLASH_ODD_ADDRESS = 3;       // ProgramPage at an odd address
constexpr int VELAFLASH_NOT_INITIALISED = 4;   // no successful Init since the image was loaded
constexpr int VELAFLASH_WINDOW_REFUSED = 5;    // Init: the window does not fit the SMIF block
constexpr int VELAFLASH_CONFIG_MISMATCH = 6;   // Init: the configuration register did not take it

constexpr uint32_t VELAFLASH_PAGE_SIZE = 0x200;
constexpr uint32_t VELAFLASH_SECTOR_SIZE = 0x40000;

extern "C" {
// Window base of the last successful Init; 0 until then, and every entry point but Init and
// UnInit refuses to run.
extern uint32_t g_base_addr;
}
