// Broken on purpose: a descriptor with the wrong version and no end entry in its sector list.
#include "flashloaders/common/FlashAlgorithm.h"

namespace {
constexpr FlashDeviceRecord Broken() {
    FlashDeviceRecord record = UniformFlashDevice({
        .name = "Broken",
        .type = FLASH_DEV_EXTSPI,
        .address = 0x60000000,
        .size = 0x100000,
        .page = 0x100,
        .sector = 0x10000,
        .programTimeoutMs = 100,
        .eraseTimeoutMs = 1000,
    });
    record.Vers = 0x0100;
    record.sectors[1] = {0x1000, 0x80000};
    return record;
}
}  // namespace

FLASH_DEVICE = Broken();

namespace {
uint32_t calls = 0;  // every image has variables
}

IMAGE_ENTRY int Init(uint32_t, uint32_t, uint32_t) {
    return static_cast<int>(++calls);
}
