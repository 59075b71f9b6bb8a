// The VelaRAM board bring-up images: the board's clock tree from its profile, the SMIF clock
// retuned to what the VelaRAM wants, the pins, a SMIF block with device slot 1 mapping the
// VelaRAM at a fixed 8 MiB window, CR0 programmed and checked, and the hand-over to the debugger
// at a breakpoint. One flow; an image is its clock profile, its pin table and one row of plain
// integers (ZuVelaRamBoard) saying where its board differs.
#pragma once

#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/common/DelayLine.h"
#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"
#include "flashloaders/common/VelaBusDevice.h"

// How SMIF_CONTROL is set up.
enum ZuVelaRamControlStyle : uint8_t {
    ZU_VELARAM_CONTROL_MASKED = 0,  // (value & controlKept) | controlSet
    ZU_VELARAM_CONTROL_INIT = 1,    // Zu_SMIF_Init with the image's smifConfig
};

// ZU_VELARAM_CONTROL_MASKED from a block configuration record: SMIF_CONTROL keeps the bits of
// ZU_VELARAM_CONTROL_KEPT and takes bytes 5 to 10 of the record into the fields it clears.
constexpr uint32_t ZU_VELARAM_CONTROL_KEPT = 0xFC08FFFE;
constexpr uint32_t ZuVelaRamControlSet(const SmifBlockConfig& c) {
    return (c.bits16to18 & 7u) << 16 | (c.bits20to21 & 3u) << 20 | (c.bits22to23 & 3u) << 22 |
           (c.initialMode & 1u) | (c.bit24 & 1u) << 24
#if ZU_SMIF_CONFIG_HAS_BIT25
           | (c.bit25 & 1u) << 25
#endif
        ;
}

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
    // (then DEV_CONTROL bits 15:12 <- ZuVelaRamBoard::mergeAtEnd, when not 0)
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
    // What only the power-sequenced board does (all 0 on the others):
    uint8_t powerOnPort = 0;  // after the power-sequence table, this pin is driven high
    uint8_t powerOnPin = 0;
    uint8_t pinField60 = 0;  // each SMIF pin's field of port register +0x60 (0: left alone)
    uint8_t pulsePort = 0;   // the memory's reset pin: driven low once the block is enabled, ...
    uint8_t pulsePin = 0;
    uint16_t pulseHoldMs = 0;    // ... held low this long and driven high (0: no pulse)
    uint32_t interruptBits = 0;  // then block register 0x7C0 and IRQ_MASK <- this (0: neither)
    uint8_t mergeAtEnd = 0;  // DEV_CONTROL bits 15:12 after the caches are on (0: left alone)
};

// What a board image hands to the flow besides its row. Fill it member by member in Init: an
// initialiser list of addresses is kept by the compiler as a constant copy holding absolute
// addresses, which an image loaded anywhere cannot carry (the layout check finds them).
struct ZuVelaRamBoardParts {
    const ZuClockProfile* profile;
    ZuClockGroupRoutine group;     // the control-group routine of a ZU_CLK_GROUP_CALL profile
    const ZuPowerPin* powerPins;   // driven before the SMIF block is touched (may be null)
    uint32_t powerPinCount;
    const ZuSmifPinRecord* pins;   // the SMIF pin table
    uint32_t pinCount;
    ZuVelaBusDeviceConfig* config;  // the device record (its windowBase is set here)
    const SmifBlockConfig* smifConfig;  // serves ZU_VELARAM_CONTROL_INIT
    ZuSmifDllConfig* dll;  // the delay line (its frequency is set here to the retune target)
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
// breakpoint-loop image never returns, the others return that value when resumed.
uint32_t Zu_VelaRam_BoardInit(const ZuVelaRamBoard& board, const ZuVelaRamBoardParts& parts);
