// Registers of the clock tree and the CPU subsystem the bring-up writes, and what the variants
// of the microcontroller have where.
#pragma once

#include "flashloaders/bringup/ClockProfile.h"
#include "flashloaders/common/ClockPaths.h"

constexpr uint32_t ZU_BIT31 = 1u << 31;

// CPU subsystem.
constexpr uint32_t ZU_CPU_CONTROL_WORDS[4] = {0x402013C4, 0x40201300, 0x40201380, 0x402013A0};
constexpr uint32_t ZU_CPU_WORD_0008 = 0x40200008;
constexpr uint32_t ZU_CPU_WORD_0408 = 0x40200408;
constexpr uint32_t ZU_CPU_DIVIDER_CORE = 0x40201010;  // bits 15:8, first core divider
constexpr uint32_t ZU_CPU_DIVIDER_BUS = 0x40201008;   // bits 15:8, second core divider
constexpr uint32_t ZU_CPU_DIVIDER_100C = 0x4020100C;
constexpr uint32_t ZU_CPU_DIVIDER_0320 = 0x40200320;
constexpr uint32_t ZU_FLASH_CONTROL = 0x40240000;

// System resources.
constexpr uint32_t ZU_CLK_WORD_1500 = 0x40261500;
constexpr uint32_t ZU_CLK_XTAL_CONTROL = 0x4026151C;  // bit 31 enable
constexpr uint32_t ZU_CLK_XTAL_TRIM = 0x40261544;
constexpr uint32_t ZU_CLK_FLL_CONFIG = 0x40261530;   // bit 31 enable, 17:0 multiplier, 24 halves
constexpr uint32_t ZU_CLK_FLL_CONFIG2 = 0x40261534;  // 12:0 reference divider
constexpr uint32_t ZU_CLK_FLL_CONFIG3 = 0x40261538;  // 29:28 bypass select
constexpr uint32_t ZU_CLK_FLL_CONFIG4 = 0x4026153C;
constexpr uint32_t ZU_CLK_FLL_STATUS = 0x40261540;        // bit 0 locked
constexpr uint32_t ZU_CLK_WCO_CONTROL = 0x40270000;       // bit 3 enable
constexpr uint32_t ZU_CLK_ROOT_SELECT = 0x40261240;       // + 4 x root
constexpr uint32_t ZU_CLK_LARGE_PLL = 0x40261900;         // + 0x10 x PLL: words 0..2, status
constexpr uint32_t ZU_CLK_SMALL_PLL = 0x40261600;         // + 4 x PLL
constexpr uint32_t ZU_CLK_SMALL_PLL_STATUS = 0x40261640;  // + 4 x PLL, bit 0 locked
constexpr uint32_t ZU_CLK_40B00000 = 0x40B00000;
constexpr uint32_t ZU_CLK_40B00010 = 0x40B00010;
constexpr uint32_t ZU_CLK_40A00000 = 0x40A00000;

// Control group (base by variant): control word, status word (+4: bit 31 busy, bit 0 ready),
// enable word (+8).
constexpr uint32_t ZU_CLK_GROUP_STATUS = 4;
constexpr uint32_t ZU_CLK_GROUP_ENABLE = 8;
constexpr uint32_t ZU_CLK_GROUP_BUSY = 1u << 31;
constexpr uint32_t ZU_CLK_GROUP_READY = 1u << 0;

constexpr uint32_t ZU_CLK_ROOT_CONFIGURED = 1u << 8;
constexpr uint32_t ZU_CLK_BYPASS = 2;  // bypass select code: the loop passes its input
constexpr uint32_t ZU_CLK_SOURCE_MAIN_OSC = 0;
constexpr uint32_t ZU_CLK_SOURCE_XTAL = 2;
constexpr uint32_t ZU_CLK_MAIN_OSC_HZ = 8000000;
constexpr uint32_t ZU_CLK_XTAL_HZ = 16000000;  // the board's crystal, input of every retune

inline uint32_t ZuPathSelect(uint32_t path) {
    return ZU_CLK_PATH_SELECT + 4 * path;
}

inline uint32_t ZuRootSelect(uint32_t root) {
    return ZU_CLK_ROOT_SELECT + 4 * root;
}

// What feeds a path: nothing (the source itself), a large PLL or a small PLL.
enum ZuLoopKind : uint8_t { ZU_LOOP_NONE = 0, ZU_LOOP_LARGE = 1, ZU_LOOP_SMALL = 2 };

struct ZuPathLoop {
    uint8_t kind;
    uint8_t index;
};

// The PLL of a path on a variant (path 0, the frequency-locked loop, is not a PLL).
ZuPathLoop ZuClockPathLoop(uint32_t variant, uint32_t path);
// Register of the PLL's word 0 (large: words 1, 2 and status follow) and its lock status.
uint32_t ZuClockPllWord0(ZuPathLoop loop);
uint32_t ZuClockPllStatus(ZuPathLoop loop);
// CPU-subsystem control words of the variant (the one-large-PLL variant lacks the fourth).
uint32_t ZuClockCpuControlWords(uint32_t variant);
// Control group base of the variant (0: none), and whether its control bit 0 is set too.
uint32_t ZuClockGroupBase(uint32_t variant);
bool ZuClockGroupSetsBit0(uint32_t variant);
