// The delay-locked loop of a SMIF block's read data path (DLL_CONTROL): enabled with the band of
// the interface clock it runs at, it locks and the block reports ready (SMIF_STATE bit 0); set
// for another band, or without a clock to lock to, it never locks, and the block moves nothing.
// A block outside a board (no environment) has nothing to measure and takes any band.
#include <cstdio>

#include "sim/board/SmifBlock.h"

namespace boardsim {

using namespace smif;

namespace {

// Highest interface clock of each band; band 0 starts at 160 MHz.
constexpr uint64_t BandLowestHz = 160000000;
constexpr uint64_t BandHighestHz[4] = {180000000, 266000000, 333000000, 400000000};

bool InBand(uint32_t band, uint64_t hz) {
    const uint64_t lowest = band == 0 ? BandLowestHz : BandHighestHz[band - 1] + 1;
    return hz >= lowest && hz <= BandHighestHz[band];
}

}  // namespace

bool SmifBlock::DelayLineLocked() const {
    const uint32_t control = Peek(DllControl);
    if (!(control & DllEnable)) {
        return true;
    }
    if (!env) {
        return true;
    }
    const std::optional<uint64_t> hz = env->ClockHz(index);
    return hz && InBand(control & DllBandMask, *hz);
}

bool SmifBlock::DelayLineRunning() {
    if (DelayLineLocked()) {
        dllNoted = false;
        return true;
    }
    if (!dllNoted) {
        dllNoted = true;
        const std::optional<uint64_t> hz = env ? env->ClockHz(index) : std::nullopt;
        char text[160];
        if (hz) {
            std::snprintf(
                text, sizeof text,
                "delay-locked loop set for band %u never locks at %.3f MHz: nothing moves",
                Peek(DllControl) & DllBandMask, static_cast<double>(*hz) / 1e6);
        } else {
            std::snprintf(text, sizeof text,
                          "delay-locked loop enabled without an interface clock: nothing moves");
        }
        Diagnose(text);
    }
    return false;
}

}  // namespace boardsim
