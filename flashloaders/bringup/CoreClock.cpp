// The core clock as the registers make it, and the clock variables the delays rely on.
// Arithmetic is 64-bit integer: a 16 MHz input times a feedback divider with a 24-bit fraction
// does not fit 32 bits (the division helpers come from the compiler's library).
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockRegisters.h"
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Registers.h"

namespace {

// Works out the core clock from the registers, not from the profile's intended values, and sets
// the variables that delays use. The source frequency of root 0's path is scaled in place by
// FllOutput or PllOutput, then divided by the root divider and both core dividers. A loop that is
// off or bypassed leaves the frequency unchanged, while one in use but unlocked is an error.
constexpr uint32_t kLocked = 1u << 0;

uint32_t Field(uint32_t value, uint32_t shift, uint32_t width) {
    return (value >> shift) & (FieldMask(0, width));
}

bool Runs(uint32_t enableWord, uint32_t bypassWord) {
    return (enableWord & ZU_BIT31) != 0 && Field(bypassWord, 28, 2) != ZU_CLK_BYPASS;
}

// The frequency-locked loop of path 0 applied to f.
uint32_t FllOutput(uint64_t* f) {
    const uint32_t config = RegRead(ZU_CLK_FLL_CONFIG);
    if (!Runs(config, RegRead(ZU_CLK_FLL_CONFIG3))) {
        return 0;
    }
    const uint32_t reference = Field(RegRead(ZU_CLK_FLL_CONFIG2), 0, 13);
    // The zero check guards the division below, as a register may hold 0 here.
    if ((RegRead(ZU_CLK_FLL_STATUS) & kLocked) == 0 || reference == 0) {
        return ZU_CLK_FAIL_CORE_LOOP;
    }
    *f = *f * Field(config, 0, 18) / reference;
    // For example 8 MHz x 500 / 50 is 80 MHz, and 40 MHz with this bit set.
    if ((config & (1u << 24)) != 0) {
        *f /= 2;
    }
    return 0;
}

// The PLL of a path applied to f (a path without one passes its source).
uint32_t PllOutput(ZuPathLoop loop, uint64_t* f) {
    if (loop.kind == ZU_LOOP_NONE) {
        return 0;
    }
    const uint32_t word0 = RegRead(ZuClockPllWord0(loop));
    if (!Runs(word0, word0)) {
        return 0;
    }
    const bool large = loop.kind == ZU_LOOP_LARGE;
    const uint64_t feedback = Field(word0, 0, large ? 8 : 7);
    const uint64_t reference = Field(word0, 8, 5);
    const uint64_t output = Field(word0, 16, 5);
    if ((RegRead(ZuClockPllStatus(loop)) & kLocked) == 0 || reference == 0 || output == 0) {
        return ZU_CLK_FAIL_CORE_LOOP;
    }
    // A small PLL has no word 1: the next address belongs to its neighbour. Zero selects the
    // integer formula.
    const uint32_t word1 = large ? RegRead(ZuClockPllWord0(loop) + 4) : 0;
    // 16 MHz with F 25, fraction 0x800000, R 1 and O 4 gives 16 x 25.5 / 4 = 102 MHz. Input and
    // scaled feedback are each below 2^32, so the product fits 64 bits; shifting last keeps the
    // fraction until the end.
    if ((word1 & ZU_BIT31) != 0) {
        *f = *f * ((feedback << 24) + Field(word1, 0, 24)) / (reference * output) >> 24;
    } else {
        *f = *f * feedback / reference / output;
    }
    return 0;
}

}  // namespace

extern "C" uint32_t Zu_Clock_CoreFrequency(const ZuClockProfile* profile, uint32_t* hzOut) {
    *hzOut = 0;
    const uint32_t root0 = RegRead(ZuRootSelect(0));
    uint64_t f = ZU_CLK_MAIN_OSC_HZ;
    // An unconfigured root 0 means reset clocking: 8 MHz, with no path and no root divider
    // applied.
    if ((root0 & ZU_CLK_ROOT_CONFIGURED) == 0) {
        if ((RegRead(ZU_CLK_MAIN_OSC) & ZU_BIT31) == 0) {
            return ZU_CLK_FAIL_CORE_MAIN_OSC;
        }
    } else {
        const uint32_t path = Field(root0, 0, 4);
        if (path > profile->highestPath) {
            return ZU_CLK_FAIL_CORE_PATH;
        }
        uint32_t source = 0;
        if (Zu_SysClk_GetPathSourceFrequency(path, &source) != ZU_CLK_OK) {
            return ZU_CLK_FAIL_CORE_SOURCE;
        }
        f = source;
        const uint32_t result =
            path == 0 ? FllOutput(&f) : PllOutput(ZuClockPathLoop(profile->variant, path), &f);
        if (result != 0) {
            return result;
        }
        // The divider code is a power of two, so it serves as the shift: code 3 divides by 8.
        f >>= Field(root0, 4, 2);
    }
    f /= Field(RegRead(ZU_CPU_DIVIDER_CORE), 8, 8) + 1u;
    f /= Field(RegRead(ZU_CPU_DIVIDER_BUS), 8, 8) + 1u;
    *hzOut = static_cast<uint32_t>(f);
    return 0;
}

extern "C" uint32_t Zu_Clock_SetVariables(const ZuClockProfile* profile) {
    switch (profile->clockVariables) {
        case ZU_CLK_VARS_DELAY_MHZ:
            zu_delayFreqMhz = profile->fixedMhz;
            return 0;
        case ZU_CLK_VARS_FIXED:
            Zu_SetDelayClock(profile->fixedMhz * 1000000u);
            return 0;
        default:
            break;
    }
    Zu_SysClk_InitPathSourceTable();
    uint32_t hz = 0;
    const uint32_t result = Zu_Clock_CoreFrequency(profile, &hz);
    // On failure both variables keep their earlier values.
    if (result != 0) {
        return result;
    }
    SystemCoreClock = hz;
    // Rounded up, so delays come out long rather than short: 66,400,000 Hz gives 67. The 8-bit
    // variable holds at most 255 MHz.
    zu_delayFreqMhz = static_cast<uint8_t>((hz + 999999u) / 1000000u);
    return 0;
}
