// Delay-line band rule of the SMIF block.
#include "flashloaders/common/DelayLine.h"

#include "flashloaders/common/Registers.h"

namespace {

constexpr uint32_t kBandTops[] = {180000000, 266000000, 333000000, 400000000};
constexpr uint32_t kLowestHz = 160000000;
// Zero bits are the ones Zu_SMIF_SetDelayLine rewrites (1:0, 5:4, 11:8, 21:20, 23 and 31) plus bit
// 22, which ends up 0.
constexpr uint32_t kKept = 0x7F0FF0CC;
constexpr uint32_t kEnable = 1u << 23;

}  // namespace

extern "C" uint32_t Zu_SMIF_DelayLineBand(uint32_t frequencyHz) {
    if (frequencyHz < kLowestHz) {
        return ZU_SMIF_NO_BAND;
    }
    for (uint32_t band = 0; band < sizeof kBandTops / sizeof kBandTops[0]; ++band) {
        // The tops ascend and are inclusive, so the first match is the band: 200 MHz fails 180
        // MHz, fits 266 MHz and gives 1.
        if (frequencyHz <= kBandTops[band]) {
            return band;
        }
    }
    return ZU_SMIF_NO_BAND;
}

extern "C" uint32_t Zu_SMIF_SetDelayLine(uint32_t blockBase, const ZuSmifDllConfig* config) {
    const uint32_t band = Zu_SMIF_DelayLineBand(config->frequencyHz);
    if (band == ZU_SMIF_NO_BAND) {
        return band;
    }
    const uint32_t reg = blockBase + ZU_SMIF_DELAY_LINE;
    // Each record field is masked to its width so that a larger byte cannot spill into its
    // neighbours; the band is already 0..3.
    const uint32_t value = (RegRead(reg) & kKept) | band | (config->field4 & 3u) << 4 |
                           (config->field5 & 0xFu) << 8 | (config->field6 & 3u) << 20 | kEnable |
                           (config->field7 & 1u) << 31;
    RegWrite(reg, value);
    return band;
}
