// The VelaRAM initialisers: the minimum of clocks, the pins, a SMIF block and its device slot 1
// for memory-mapped reads and writes of an 8 MiB window at Init's address, CR0 and CR1 of the
// VelaRAM programmed and read back, then the hand-over to the debugger at a breakpoint.
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"

// What differs between the two initialisers besides their build options (SystemInit variant,
// slot set-up form, configuration record length, marker words): plain integers.
struct ZuVelaRamInitBoard {
    uint32_t block;      // SMIF block base
    uint32_t clockRoot;  // root select register of the block's clock
    // Zu_SMIF_CacheDisable(3) before the block register 0x30 write (else both caches switched
    // off after it).
    uint8_t cachesOffFirst;
};

// R0 at the breakpoint when the slot set-up refuses the window (0x00B20004, its own status):
// the image stops there instead of reaching into a window the slot does not map.
constexpr uint32_t VELARAM_WINDOW_REFUSED = SMIF_ERR_BAD_PARAM;

// Runs the whole Init and halts at the breakpoint with 0 or VELARAM_WINDOW_REFUSED in R0;
// returns that value when the debugger resumes.
uint32_t Zu_VelaRam_Initialise(uint32_t adr, const ZuVelaRamInitBoard& board,
                               const ZuSmifPinRecord* pins, uint32_t pinCount,
                               const SmifBlockConfig* config);
