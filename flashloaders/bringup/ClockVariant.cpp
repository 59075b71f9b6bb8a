// The three microcontroller variants: same register addresses, different numbers of PLLs.
#include "flashloaders/bringup/ClockRegisters.h"

namespace {

// Answers from one table how many PLLs a variant has and where its control group sits. Paths count
// through the large PLLs first, then the small ones, and a path's kind and index together give its
// register addresses.
struct VariantInfo {
    uint8_t largePlls;
    uint8_t smallPlls;
    uint8_t cpuControlWords;
    uint8_t groupSetsBit0;
    uint32_t groupBase;
};

// Indexed by ZuClockVariant, so the rows must keep that order.
constexpr VariantInfo kVariants[3] = {
    {5, 3, 4, 0, 0x402610C0},
    {2, 2, 4, 1, 0x40261028},
    {1, 2, 3, 0, 0},
};

const VariantInfo& Info(uint32_t variant) {
    // Any number above 2 reads row 0 instead of running past the table.
    return kVariants[variant < 3 ? variant : 0];
}

}  // namespace

ZuPathLoop ZuClockPathLoop(uint32_t variant, uint32_t path) {
    const VariantInfo& v = Info(variant);
    if (path >= 1 && path <= v.largePlls) {
        return {ZU_LOOP_LARGE, static_cast<uint8_t>(path - 1)};
    }
    // With two large PLLs, path 3 is small PLL 0 and path 5 has none.
    if (path > v.largePlls && path <= uint32_t{v.largePlls} + v.smallPlls) {
        return {ZU_LOOP_SMALL, static_cast<uint8_t>(path - 1 - v.largePlls)};
    }
    return {ZU_LOOP_NONE, 0};
}

uint32_t ZuClockPllWord0(ZuPathLoop loop) {
    // Callers must rule out ZU_LOOP_NONE first, as it would yield small PLL 0's address.
    return loop.kind == ZU_LOOP_LARGE ? ZU_CLK_LARGE_PLL + 0x10u * loop.index
                                      : ZU_CLK_SMALL_PLL + 4u * loop.index;
}

uint32_t ZuClockPllStatus(ZuPathLoop loop) {
    return loop.kind == ZU_LOOP_LARGE ? ZU_CLK_LARGE_PLL + 0x10u * loop.index + 0xC
                                      : ZU_CLK_SMALL_PLL_STATUS + 4u * loop.index;
}

uint32_t ZuClockCpuControlWords(uint32_t variant) {
    return Info(variant).cpuControlWords;
}

uint32_t ZuClockGroupBase(uint32_t variant) {
    return Info(variant).groupBase;
}

bool ZuClockGroupSetsBit0(uint32_t variant) {
    return Info(variant).groupSetsBit0 != 0;
}
