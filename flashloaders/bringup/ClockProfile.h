// The clock-tree profile of an image: plain integers only (no pointers, so the record needs no
// fix-up at any load address). One bring-up sequence reads it; an image's clock tree is nothing
// but its profile.
#pragma once

#include "flashloaders/common/Freestanding.h"

// Microcontroller variants; they differ in how many PLLs they have, which CPU-subsystem control
// words exist and where the control group sits.
enum ZuClockVariant : uint8_t {
    ZU_CLK_FIVE_LARGE_PLLS = 0,  // large PLLs 0..4 on paths 1..5, small PLLs 0..2 on paths 6..8
    ZU_CLK_TWO_LARGE_PLLS = 1,   // large PLLs 0, 1 on paths 1, 2, small PLLs 0, 1 on paths 3, 4
    ZU_CLK_ONE_LARGE_PLL = 2,    // large PLL 0 on path 1, small PLLs 0, 1 on paths 2, 3
};

// Optional steps of the sequence (ZuClockProfile::steps).
enum : uint16_t {
    ZU_CLK_STEP_INTERRUPT_LINES = 1u << 0,      // priority of line 0 and lines 0, 1 enabled first
    ZU_CLK_STEP_CRYSTAL_RESTART = 1u << 1,      // crystal switched off around its trim writes
    ZU_CLK_STEP_WATCH_CRYSTAL = 1u << 2,        // watch crystal started
    ZU_CLK_STEP_RETUNE_SELECT_FIRST = 1u << 3,  // the retuned path's select written before path 1
    ZU_CLK_STEP_RAMP = 1u << 4,             // roots step down from /8 one divider code at a time
    ZU_CLK_STEP_CLEAR_CPU_WORDS = 1u << 5,  // 0x40200008 / 0x40200408 cleared after the roots
    ZU_CLK_STEP_CLEAR_FLL = 1u << 6,        // path-0 loop words switched off after the roots
    ZU_CLK_STEP_40B00000 = 1u << 7,         // the 0x40B00000 / 0x40A00000 step
};

// How the control group before root 4 is brought up.
enum ZuClockGroupStyle : uint8_t {
    ZU_CLK_GROUP_NONE = 0,
    // Fields cleared and set while the control bit is clear; the enable word and the wait always.
    ZU_CLK_GROUP_CHECKED = 1,
    // Nothing at all when the control bit is set; else the fields with the control bit early.
    ZU_CLK_GROUP_ENABLE_FIRST = 2,
    // The image's own routine (boot-ROM calls) given to the bring-up.
    ZU_CLK_GROUP_CALL = 3,
};

// How the CPU-subsystem dividers are written.
enum ZuClockDividerStyle : uint8_t {
    ZU_CLK_DIVIDERS_FIELDS = 0,      // bits 15:8 of the four divider words from the profile
    ZU_CLK_DIVIDERS_CORE_UNITY = 1,  // 0x40200008 cleared, 0x40201008 high byte 1, its field 0
};

// How the clock variables are set after the tree runs.
enum ZuClockVariablesStyle : uint8_t {
    ZU_CLK_VARS_DELAY_MHZ = 0,  // only zu_delayFreqMhz = fixedMhz
    ZU_CLK_VARS_FIXED = 1,      // every variable for a core of fixedMhz
    ZU_CLK_VARS_COMPUTED = 2,   // path-source table filled, core clock read from the registers
};

constexpr uint32_t ZU_CLK_MAX_PLL_PATHS = 8;
constexpr uint32_t ZU_CLK_MAX_ROOTS = 16;

// PLL words of one path. A small PLL uses word0 only; a large PLL runs with a fraction when
// word1 has bit 31 set (word2 then only loses bit 31), else word1 loses its bit 31 and word2 is
// written field by field.
struct ZuClockPllWords {
    uint32_t word0;
    uint32_t word1;
    uint32_t word2;
};

struct ZuClockRoot {
    uint8_t dividerCode;  // 0 = /1, 1 = /2, 2 = /4, 3 = /8
    uint8_t path;
};

struct ZuClockProfile {
    uint8_t variant;       // ZuClockVariant
    uint8_t pllPaths;      // paths 1..pllPaths carry a PLL and are configured
    uint8_t rootCount;     // roots 0..rootCount-1 are configured
    uint8_t highestPath;   // the core clock may run from paths 0..highestPath
    uint16_t steps;        // ZU_CLK_STEP_*
    uint8_t controlGroup;  // ZuClockGroupStyle
    uint8_t dividerStyle;  // ZuClockDividerStyle
    // Divider fields of 0x40201010, 0x40201008, 0x4020100C, 0x40200320 (divide by field + 1).
    uint8_t dividers[4];
    // Crystal trim fields 2:0, 7:4, 9:8, 11:10, 14:12, written in this order.
    uint8_t crystalTrim[5];
    // A path above the PLL paths put on the crystal after them (0: none).
    uint8_t extraCrystalPath;
    uint8_t clockVariables;  // ZuClockVariablesStyle
    uint8_t fixedMhz;        // core clock of the DELAY_MHZ and FIXED styles
    uint8_t retunePath;
    uint8_t root0RetunePath;  // root 0 waits on this path during the retune (0: stays)
    uint32_t retuneTargetHz;
    uint32_t retuneWord2;                        // word-2 value of a retuned large PLL
    ZuClockPllWords plls[ZU_CLK_MAX_PLL_PATHS];  // paths 1..pllPaths
    ZuClockRoot roots[ZU_CLK_MAX_ROOTS];
};

// Failure codes of the bring-up and the retune (Init returns them as they are).
// Oscillators: never running, never ready; the watch crystal never ready.
constexpr uint32_t ZU_CLK_FAIL_CRYSTAL_START = 701;
constexpr uint32_t ZU_CLK_FAIL_CRYSTAL_READY = 702;
constexpr uint32_t ZU_CLK_FAIL_WATCH_CRYSTAL = 703;
// Plus the path: the PLL of that path never locked.
constexpr uint32_t ZU_CLK_FAIL_PLL_LOCK = 710;
// Control group never ready; the image's control-group routine missing (a routine that fails
// returns its own code).
constexpr uint32_t ZU_CLK_FAIL_GROUP_READY = 720;
constexpr uint32_t ZU_CLK_FAIL_GROUP_CALL = 721;
// 0x40B00010 bit 4 never set.
constexpr uint32_t ZU_CLK_FAIL_40B00010 = 722;
// Core clock: on the internal oscillator, which is off; the source of its path not available;
// a path outside the image's; the path's loop enabled but not locked.
constexpr uint32_t ZU_CLK_FAIL_CORE_MAIN_OSC = 730;
constexpr uint32_t ZU_CLK_FAIL_CORE_SOURCE = 731;
constexpr uint32_t ZU_CLK_FAIL_CORE_PATH = 732;
constexpr uint32_t ZU_CLK_FAIL_CORE_LOOP = 733;
// Retune: the path has no PLL on this variant; the PLL did not read as stopped; the target is
// outside the output range or no setting reaches it; the best setting is outside the limits;
// no lock within 10,000 polls.
constexpr uint32_t ZU_CLK_FAIL_RETUNE_NO_PLL = 740;
constexpr uint32_t ZU_CLK_FAIL_RETUNE_STILL_ON = 741;
constexpr uint32_t ZU_CLK_FAIL_RETUNE_TARGET = 742;
constexpr uint32_t ZU_CLK_FAIL_RETUNE_LIMITS = 743;
constexpr uint32_t ZU_CLK_FAIL_RETUNE_LOCK = 744;
