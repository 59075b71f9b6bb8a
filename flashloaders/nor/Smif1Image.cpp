// tarnel-dq-smif1-loader: two Tarnel memories in dual-quad on SMIF1, window 0x80000000.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/nor/TarnelCommands.h"
#include "flashloaders/nor/TarnelImage.h"

namespace {
constexpr uint8_t kRouting = 0x1B;
constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin, uint32_t drive) {
    return {ZuGpioPort(port), pin, kRouting, {0, 0}, drive};
}
}  // namespace

extern "C" {
const ZuSmifPinRecord smifPortCfg[TARNEL_PIN_COUNT] = {
    Pin(27, 1, 0xE), Pin(26, 4, 0xE), Pin(28, 2, 0xA), Pin(28, 5, 0xA),
    Pin(28, 0, 0xE), Pin(28, 3, 0xE), Pin(26, 1, 0xE), Pin(26, 2, 0xE),
    Pin(26, 0, 0xE), Pin(26, 3, 0xE), Pin(28, 1, 0xE), Pin(28, 4, 0xE)};

const SmifBlockConfig smifConfig = {1, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};

// Quad I/O read 0xEC (read command 14) at latency code 1, quad page program 0x34 (write
// command 3), 64 MiB region at the SMIF1 window.
const SmifDeviceConfig smifDevDualQuadCfg = {14, 0, 1,    0,          3,          0, 1, 0,
                                             1,  0, 1000, 0x80000000, 0xFC000000, 1, 0};

const SmifDeviceConfig* TarnelDeviceConfig(void) {
    return &smifDevDualQuadCfg;
}
}

// The region the memory-mode set-up maps is what the descriptor declares.
static_assert(0u - 0xFC000000u == TARNEL_DEVICE_SIZE);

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
