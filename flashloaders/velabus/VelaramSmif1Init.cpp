// velaram-smif1-init: a VelaRAM on SMIF1 slot 1, its 8 MiB window at Init's address (inside
// SMIF1's region 0x80000000..0x9FFFFFFF), after the full SystemInit and SMIF clock root 10.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/velabus/VelaRamInit.h"

namespace {

constexpr uint32_t kPinCount = 12;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 0x1B, {0, 0}, 0xE};
}

constexpr ZuVelaRamInitBoard kBoard = {
    .block = SMIF1_BASE,
    .clockRoot = 0x40261268,  // root 10
    .cachesOffFirst = 0,
};

}  // namespace

extern "C" {
// Between the marker words of PrgData, with the clock variables.
SmifBlockConfig smifConfig = {1, 6, 1, 0, 0, 0, 0, 0, 1, 0, 0};
ZuSmifPinRecord smifPortCfg[kPinCount] = {Pin(27, 1), Pin(26, 4), Pin(28, 2), Pin(28, 5),
                                          Pin(28, 0), Pin(28, 3), Pin(26, 1), Pin(26, 2),
                                          Pin(26, 0), Pin(26, 3), Pin(28, 1), Pin(28, 4)};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)clk;
    (void)fnc;
    return static_cast<int>(
        Zu_VelaRam_Initialise(adr, kBoard, smifPortCfg, kPinCount, &smifConfig));
}
