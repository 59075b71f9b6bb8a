// tarnel-dq-smif0-loader: two Tarnel memories in dual-quad on SMIF0, window 0x60000000.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/nor/TarnelCommands.h"
#include "flashloaders/nor/TarnelImage.h"

namespace {
constexpr uint8_t kRouting = 0x17;
constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin, uint32_t drive) {
    return {ZuGpioPort(port), pin, kRouting, {0, 0}, drive};
}
constexpr uint16_t kQuadOutputRead = 7;  // 0x6C with four address bytes
constexpr uint32_t kWindow = 0x60000000;
}  // namespace

extern "C" {
const ZuSmifPinRecord smifPortCfg[TARNEL_PIN_COUNT] = {
    Pin(24, 1, 0xE), Pin(24, 2, 0xE), Pin(24, 3, 0xA), Pin(7, 0, 0xA),
    Pin(25, 0, 0xE), Pin(25, 1, 0xE), Pin(25, 2, 0xE), Pin(25, 3, 0xE),
    Pin(7, 5, 0xE),  Pin(8, 0, 0xE),  Pin(8, 1, 0xE),  Pin(8, 2, 0xE)};

const SmifBlockConfig smifConfig = {1, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0};

// Lives in PrgData: Init completes the read command and the window before use.
SmifDeviceConfig smifDevDualQuadCfg = {kQuadOutputRead, 0, 1, 0, 3, 0, 1, 0, 1, 0, 1000, 0,
                                       0xFC000000,      1, 0};

const SmifDeviceConfig* TarnelDeviceConfig(void) {
    smifDevDualQuadCfg.readCommand = kQuadOutputRead;
    smifDevDualQuadCfg.windowAddress = kWindow;
    return &smifDevDualQuadCfg;
}
}

FLASH_DEVICE = UniformFlashDevice({
    .name = "Orlanto VavaZedoDAV",
    .type = FLASH_DEV_ONCHIP,
    .address = 0x60000000,
    .size = TARNEL_DEVICE_SIZE,
    .page = TARNEL_PAGE_SIZE,
    .sector = TARNEL_SECTOR_SIZE,
    .programTimeoutMs = TARNEL_PROGRAM_TIMEOUT_MS,
    .eraseTimeoutMs = TARNEL_ERASE_TIMEOUT_MS,
});
