// Descriptor of the driver test image, so the layout check sees a complete flash algorithm.
#include "flashloaders/common/FlashAlgorithm.h"

FLASH_DEVICE = UniformFlashDevice({
    .name = "Driver test",
    .type = FLASH_DEV_EXTSPI,
    .address = 0x60000000,
    .size = 0x100000,
    .page = 0x100,
    .sector = 0x10000,
    .programTimeoutMs = 100,
    .eraseTimeoutMs = 1000,
});
