// Bring-up shared by the Tarnel loaders: clocks, pins and the SMIF block, then both memories
// configured for quad operation at latency code 1 with their block protection cleared.
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"

constexpr uint32_t TARNEL_PIN_COUNT = 12;

// What both memories side by side hold as the host sees them: 64 MiB of window (two parts of
// 32 MiB), pages of 512 bytes, and 256 KiB cleared by one sector erase (128 KiB in each part).
constexpr uint32_t TARNEL_DEVICE_SIZE = 0x4000000;
constexpr uint32_t TARNEL_PAGE_SIZE = 0x200;
constexpr uint32_t TARNEL_SECTOR_SIZE = 0x40000;
constexpr uint32_t TARNEL_TRANSFER_TIMEOUT = 1000;
constexpr uint8_t TARNEL_LATENCY_CODE = 1;

// Failure codes of the memory configuration (steps of Init), per image.
struct TarnelInitCodes {
    int waitFailed;       // a memory still busy (or in error) after the register write
    int unreadable[2];    // a register of memory 1 / 2 could not be read
    int noQuad[2];        // memory 1 / 2 did not take the quad enable bit
    int wrongLatency[2];  // memory 1 / 2 did not take latency code 1
    bool stopOnError;     // the wait ends on an error bit as well
};

struct TarnelBlock {
    uint32_t base;
    uint32_t clockRootRegister;  // its bit 31 enables the block's clock root
};

extern "C" {
extern SmifContext smifContext;
// Each image's own pin table and block configuration.
extern const ZuSmifPinRecord smifPortCfg[TARNEL_PIN_COUNT];
extern const SmifBlockConfig smifConfig;

// SystemInit, the block's clock root and the twelve pins.
void TarnelStartClocksAndPins(const TarnelBlock& block, const ZuSmifPinRecord* pins);
// Block reset and configuration, slot 0 on data lines 0..3 and slot 1 on lines 4..7, both
// allowing memory-mode writes, then the block enabled.
void TarnelStartBlock(const TarnelBlock& block, const SmifBlockConfig* config);
// Both memories out of continuous read (a host may call Init again without a power cycle),
// reset, quad enable and latency code 1 written, protection cleared, the wait for the write,
// the check that both took their configuration, and the data-learning pattern. Returns 0 or
// one of the codes. Nothing is written to a memory whose registers could not be read: a value
// computed from nothing could set one-time-programmable bits.
int TarnelConfigureMemories(uint32_t base, const TarnelInitCodes& codes);
}
