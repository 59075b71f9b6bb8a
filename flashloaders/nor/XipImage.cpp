// tarnel-dq-xip-loader: two Tarnel memories in dual-quad on SMIF0, left in continuous read.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/nor/TarnelBringUp.h"
#include "flashloaders/nor/TarnelCommands.h"
#include "flashloaders/nor/XipTables.h"

namespace {
constexpr uint8_t kRouting = 0x17;
constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, kRouting, {0, 0}, 0xE};
}
}  // namespace

extern "C" {
extern XipDeviceRecord smifDevRecord;

const ZuSmifPinRecord smifPortCfg[TARNEL_PIN_COUNT] = {
    Pin(24, 1), Pin(24, 2), Pin(24, 3), Pin(7, 3),  Pin(25, 0), Pin(25, 1),
    Pin(25, 2), Pin(25, 3), Pin(8, 2),  Pin(11, 0), Pin(11, 1), Pin(11, 2)};

const SmifBlockConfig smifConfig = {1, 1, 0xFF, 0, 0, 0, 0, 0, 0, 0};

// Init completes the window, the read opcode and the mode byte.
XipDeviceRecord smifDevRecord = {0x6C, 0,          0x34,       1, 0,        1,
                                 1000, 0x60000000, 0xFC000000, 1, {0, 0, 0}};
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
