// velaram-smif0-init: a VelaRAM on SMIF0 slot 1, its 8 MiB window at Init's address (inside
// 0x60000000..0x67FFFFFF), after the short SystemInit and SMIF clock root 6.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/velabus/VelaRamInit.h"

namespace {

constexpr uint32_t kPinCount = 12;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 0x17, {0, 0}, 0xE};
}

constexpr ZuVelaRamInitBoard kBoard = {
    .block = SMIF0_BASE,
    .clockRoot = 0x40261258,  // root 6
    .cachesOffFirst = 1,
};

const ZuSmifPinRecord smifPortCfg[kPinCount] = {Pin(24, 1), Pin(24, 2), Pin(24, 3), Pin(7, 3),
                                                Pin(25, 0), Pin(25, 1), Pin(25, 2), Pin(25, 3),
                                                Pin(8, 2),  Pin(11, 0), Pin(11, 1), Pin(11, 2)};

// The ten-byte record of this image.
const SmifBlockConfig smifConfig = {1, 6, 1, 0, 0, 0, 0, 0, 1, 0};

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)clk;
    (void)fnc;
    return static_cast<int>(
        Zu_VelaRam_Initialise(adr, kBoard, smifPortCfg, kPinCount, &smifConfig));
}
