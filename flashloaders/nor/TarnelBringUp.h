// Bring-up shared by the Tarnel loaders: clocks, pins and the SMIF block, then both memories
// configured for quad operation at latency code 1 with their block protection cleared.
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"

constexpr uint32_t TARNEL_PIN_COUNT = 12;
constexpr uint32_t TARNEL_TRANSFER_TIMEOUT = 1000;
constexpr uint8_t TARNEL_LATENCY_CODE = 1;

// Failure codes of the memory configuration (steps of Init).
constexpr int TARNEL_INIT_WAIT_FAILED = 246;
constexpr int TARNEL_INIT_MEMORY1_NO_QUAD = 256;
constexpr int TARNEL_INIT_MEMORY1_LATENCY = 258;
constexpr int TARNEL_INIT_MEMORY2_NO_QUAD = 260;
constexpr int TARNEL_INIT_MEMORY2_LATENCY = 262;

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
// Reset of both memories, quad enable and latency code 1 written, protection cleared, the wait
// for the write and the data-learning pattern. A memory still busy after the wait ends with
// TARNEL_INIT_WAIT_FAILED; with `check` so does an error bit, and a configuration that did not
// take its value ends with the codes above.
int TarnelConfigureMemories(uint32_t base, bool check);
}
