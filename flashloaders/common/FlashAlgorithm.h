// The flash-algorithm frame shared by every image: the device descriptor record the host reads
// from the DevDscr section, and the entry points it calls. Results are 0 for success and a small
// number distinct per failure point otherwise.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint16_t FLASH_DRV_VERS = 0x0101;  // descriptor version of every image
constexpr uint16_t FLASH_DEV_ONCHIP = 1;     // on-chip style device
constexpr uint16_t FLASH_DEV_EXTSPI = 5;     // external SPI device
constexpr uint32_t FLASH_SECTOR_END = 0xFFFFFFFF;
constexpr uint32_t FLASH_SECTOR_SLOTS = 512;

struct FlashSector {
    uint32_t szSector;    // sector size from AddrSector up to the next entry
    uint32_t AddrSector;  // offset from DevAdr
};

// Host-visible layout, 4256 bytes little-endian; natural alignment gives every offset.
struct FlashDeviceRecord {
    uint16_t Vers;
    char DevName[128];
    uint16_t DevType;
    uint32_t DevAdr;
    uint32_t szDev;
    uint32_t szPage;
    uint32_t Res;
    uint8_t valEmpty;
    uint8_t reserved[3];
    uint32_t toProg;   // ms for one ProgramPage call
    uint32_t toErase;  // ms for one EraseSector call
    FlashSector sectors[FLASH_SECTOR_SLOTS];
};

static_assert(sizeof(FlashDeviceRecord) == 4256);
static_assert(offsetof(FlashDeviceRecord, DevType) == 130);
static_assert(offsetof(FlashDeviceRecord, DevAdr) == 132);
static_assert(offsetof(FlashDeviceRecord, valEmpty) == 148);
static_assert(offsetof(FlashDeviceRecord, toProg) == 152);
static_assert(offsetof(FlashDeviceRecord, sectors) == 160);

struct FlashGeometry {
    const char* name;
    uint16_t type;
    uint32_t address;
    uint32_t size;
    uint32_t page;
    uint32_t sector;
    uint32_t programTimeoutMs;
    uint32_t eraseTimeoutMs;
};

// The descriptor of a device with one uniform sector size, as every image has. Evaluated at
// compile time, so the record is plain constant data.
constexpr FlashDeviceRecord UniformFlashDevice(const FlashGeometry& g) {
    FlashDeviceRecord record{};
    record.Vers = FLASH_DRV_VERS;
    for (size_t i = 0; i + 1 < sizeof(record.DevName) && g.name[i] != '\0'; ++i) {
        record.DevName[i] = g.name[i];
    }
    record.DevType = g.type;
    record.DevAdr = g.address;
    record.szDev = g.size;
    record.szPage = g.page;
    record.valEmpty = 0xFF;
    record.toProg = g.programTimeoutMs;
    record.toErase = g.eraseTimeoutMs;
    record.sectors[0] = {g.sector, 0};
    record.sectors[1] = {FLASH_SECTOR_END, FLASH_SECTOR_END};
    return record;
}

// Defines the image's descriptor:  FLASH_DEVICE = UniformFlashDevice({...});
#define FLASH_DEVICE                                       \
    extern "C" __attribute__((visibility("default"), used, \
                              section("DevDscr"))) constexpr FlashDeviceRecord FlashDevice

// Entry points (AAPCS). Init-only images define Init alone.
extern "C" {
int Init(uint32_t adr, uint32_t clk, uint32_t fnc) __attribute__((visibility("default")));
int UnInit(uint32_t fnc) __attribute__((visibility("default")));
int EraseSector(uint32_t adr) __attribute__((visibility("default")));
int EraseChip(void) __attribute__((visibility("default")));
int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf)
    __attribute__((visibility("default")));
}
