// The FlashDevice record of both VelaFlash images.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/velabus/VelaFlashLoader.h"

// 0x4000000 bytes in sectors of 0x40000 make 256 equal sectors, each of them 512 pages of 0x200
// bytes.
FLASH_DEVICE = UniformFlashDevice({
    .name = "Orlanto VelaBus",
    .type = FLASH_DEV_ONCHIP,
    .address = 0x60000000,
    .size = 0x4000000,
    .page = VELAFLASH_PAGE_SIZE,
    .sector = VELAFLASH_SECTOR_SIZE,
    .programTimeoutMs = 1000,
    .eraseTimeoutMs = 120000,
});
