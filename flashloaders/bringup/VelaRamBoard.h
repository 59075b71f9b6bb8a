// The VelaRAM board bring-up images: the board's clock tree from its profile, the SMIF clock
// retuned to what the VelaRAM wants, the pins, a SMIF block with device slot 1 mapping the
// VelaRAM at a fixed 8 MiB window, CR0 programmed and checked, and the hand-over to the debugger
// at a breakpoint. One flow; an image is its clock profile, its pin table and one row of plain
// integers (ZuVelaRamBoard) saying where its board differs.
#pragma once

#include "flashloaders/bringup/ClockProfile.h"
#include "flashloaders/common/DelayLine.h"
#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"
#include "flashloaders/common/VelaBusDevice.h"

// How SMIF_CONTROL is set up.
enum ZuVelaRamControlStyle : uint8_t {
    ZU_VELARAM_CONTROL_MASKED = 0,  // (value & controlKept) | controlSet
    ZU_VELARAM_CONTROL_INIT = 1,    // Zu_SMIF_Init with the image's smifConfig
};

// Where the 0x1F goes into bits 7:0.
enum ZuVelaRam1FTarget : uint8_t {
    ZU_VELARAM_1F_NONE = 0,
    ZU_VELARAM_1F_BLOCK_30 = 1,  // block register 0x30
    ZU_VELARAM_1F_SLOT_2C = 2,   // slot-1 register +0x2C
};

// How CR0 is checked after it is written.
enum ZuVelaRamCheck : uint8_t {
    // Read it back (linear register read) and compare; a mismatch halts with mismatchCode and
    // the image goes on to its end, which halts with mismatchCode again.
    ZU_VELARAM_CHECK_COMPARE = 0,
    // Halt (R0 = 0) right after the write, then read back and compare; a mismatch halts with
    // mismatchCode and Init returns it.
    ZU_VELARAM_CHECK_HALT_FIRST = 1,
    // CR1 written too, both read back (wrapped register reads) and left to the debugger.
    ZU_VELARAM_CHECK_READ_BACK = 2,
};

// The steps of the end, in the order they run (ZuVelaRamBoard::end).
enum : uint16_t {
    ZU_VELARAM_END_WAIT_IDLE_FIRST = 1u << 0,  // wait while SMIF_STATE bit 31 is set
    ZU_VELARAM_END_INVALIDATE = 1u << 1,       // both caches invalidated
    ZU_VELARAM_END_CACHES_ON = 1u << 2,        // bit 31 of both cache controls
    ZU_VELARAM_END_CACHES_BIT30 = 1u << 3,     // then bit 30 of both
    ZU_VELARAM_END_WAIT_IDLE = 1u << 4,        // wait while SMIF_STATE bit 31 is set
    ZU_VELARAM_END_MEMORY_MODE = 1u << 5,      // SMIF_CONTROL bit 0
    ZU_VELARAM_END_RETURN = 1u << 6,  // the breakpoint, then return (else a breakpoint loop)
};

struct ZuVelaRamBoard {
    uint32_t block;         // SMIF block base
    uint32_t clockRoot;     // root select register of the SMIF clock
    uint32_t window;        // fixed window base (8 MiB)
    uint32_t controlKept;   // ZU_VELARAM_CONTROL_MASKED: SMIF_CONTROL bits kept ...
    uint32_t controlSet;    // ... and bits set
    uint32_t mismatchCode;  // R0 of a CR0 mismatch halt (0: the image does not compare)
    uint16_t end;           // ZU_VELARAM_END_*
    uint8_t form;           // ZuVelaBusForm of the slot set-up
    uint8_t blockReset;     // Zu_SMIF_DeInit and the delay line cleared before anything else
    uint8_t controlStyle;   // ZuVelaRamControlStyle
    uint8_t target1F;       // ZuVelaRam1FTarget
    uint8_t delayLine;      // the delay line set by the band rule for the retuned frequency
    uint8_t waitReady;      // wait for SMIF_STATE bit 0 after enabling the block
    uint8_t slotBits28;     // slot-1 register +0x28: bit 24, then bit 25
    uint8_t check;          // ZuVelaRamCheck
};

// R0 of the breakpoint, besides 0, mismatchCode and the clock bring-up's codes (7xx): the slot
// set-up refused the window (its status 0x00B20004), the block never reported ready or stayed
// busy (0x00B20002, the SMIF time-out status).
constexpr uint32_t VELARAM_BOARD_WINDOW_REFUSED = SMIF_ERR_BAD_PARAM;
constexpr uint32_t VELARAM_BOARD_SMIF_TIMEOUT = SMIF_ERR_TIMEOUT;

extern "C" {
// Polls of SMIF_STATE before a wait for the block counts as failed; tests may shrink it.
extern uint32_t zu_velaRamWaitPolls;
}

// Runs Init of a board image. The halt at the end carries 0 on success, else what failed; a
// breakpoint-loop image never returns, the others return that value when resumed. `config` is
// the device record (its windowBase is set here), `smifConfig` serves ZU_VELARAM_CONTROL_INIT,
// `dll` the delay line (its frequency is set here to the retune target).
uint32_t Zu_VelaRam_BoardInit(const ZuVelaRamBoard& board, const ZuClockProfile* profile,
                              const ZuSmifPinRecord* pins, uint32_t pinCount,
                              ZuVelaBusDeviceConfig* config, const SmifBlockConfig* smifConfig,
                              ZuSmifDllConfig* dll);
