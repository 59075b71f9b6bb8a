// Frequency of the source that feeds a clock path, from the path-source table.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint32_t ZU_CLK_PATH_SELECT = 0x40261200;  // + 4 x path, bits 0..2 source
constexpr uint32_t ZU_CLK_ALT_SELECT = 0x40260100;   // + 4 x path, bits 0..4 alternate source
constexpr uint32_t ZU_CLK_LPOSC0 = 0x40261508;       // bit 31 enabled
constexpr uint32_t ZU_CLK_LPOSC1 = 0x4026150C;       // bit 31 enabled
constexpr uint32_t ZU_CLK_MAIN_OSC = 0x40261518;     // bit 31 enabled
constexpr uint32_t ZU_CLK_XTAL_STATUS = 0x40261524;  // bit 1 ready, bit 0 running
constexpr uint32_t ZU_CLK_WCO_STATUS = 0x40270010;   // bit 2 ready

constexpr uint32_t ZU_CLK_OK = 0;
constexpr uint32_t ZU_CLK_UNAVAILABLE = 3;

// Entries of the path-source table.
enum ZuPathSource : uint32_t {
    ZU_SRC_MAIN_OSC = 0,
    ZU_SRC_EXT_CLK = 1,
    ZU_SRC_XTAL = 2,
    ZU_SRC_LPOSC0 = 3,
    ZU_SRC_LPOSC1 = 4,
    ZU_SRC_WCO = 5,
    ZU_SRC_COUNT = 6,
};

extern "C" {
extern uint32_t internalBaseFreqInfo[ZU_SRC_COUNT];
extern uint8_t intFreqInitialized;

// Fills the path-source table from the board's constant frequencies and sets its flag.
void Zu_SysClk_InitPathSourceTable(void);
// Stores the frequency of the path's source and returns 0, or stores 0 and returns 3 when the
// source is off, unknown, not in the filled table, or the path is above the image's highest.
uint32_t Zu_SysClk_GetPathSourceFrequency(uint32_t path, uint32_t* freqOut);
}
