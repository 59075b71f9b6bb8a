/* A minimal flash algorithm for one serial NOR memory on slot 0 of the first serial memory
   interface: plain single-line commands in command mode, plain reads in memory mode. It drives
   the interface registers directly, so it tests the board, not the shared driver. */
#include <stdint.h>

#pragma GCC visibility push(hidden)

#define SMIF 0x40420000u
#define REG(offset) (*(volatile uint32_t*)(SMIF + (offset)))
#define SLOT0(offset) REG(0x800u + (offset))
#define WINDOW 0x60000000u
#define DEVICE_SIZE 0x100000u
#define SECTOR_SIZE 0x10000u
#define PAGE_SIZE 0x100u

/* The interface's clock root 6, and the pin routing of its clock (P24.1), select 0 (P24.3) and
   data lines 0 and 1 (P25.0, P25.1). */
#define CLOCK_ROOT_6 (*(volatile uint32_t*)0x40261258u)
/* Each port has 16 bytes, one per pin: ROUTING(24, 1) is the byte at 0x40300181. */
#define ROUTING(port, pin) (*(volatile uint8_t*)(0x40300000u + (port)*0x10u + (pin)))
#define SMIF0_ROUTING 0x17u

#define SELECT_SLOT0 (1u << 20)
#define LAST (1u << 19)
#define KIND_TX (1u << 24)
#define KIND_RX (2u << 24)
#define BUSY_POLLS 100000u

/* Set at the end of Init; the erase and program entries return 9 while it is 0. */
static uint32_t initDone = 0;

static void Push(uint32_t entry) {
    while ((REG(0x44) & 0xF) > 7) {
    }
    REG(0x50) = entry;
}

static void Command(uint8_t code, uint32_t last) {
    Push(code | SELECT_SLOT0 | (last ? LAST : 0));
}

/* Sends the address high byte first (0x012345 goes out as 01 23 45) and leaves the transaction
   open; the caller must close it with a release entry or a data entry marked LAST. */
static void CommandWithAddress(uint8_t code, uint32_t address) {
    Command(code, 0);
    Command((uint8_t)(address >> 16), 0);
    Command((uint8_t)(address >> 8), 0);
    Command((uint8_t)address, 0);
}

static uint8_t ReadStatus(void) {
    Command(0x05, 0);
    /* The count field holds the number of bytes less one, so 0 asks for a single status byte. */
    Push(0 | SELECT_SLOT0 | LAST | KIND_RX);
    while ((REG(0xC4) & 0xF) == 0) {
    }
    return (uint8_t)REG(0xD0);
}

/* Bit 0 of the status is the memory's busy flag; the result is 0 once it clears and 1 after
   BUSY_POLLS reads. */
static int WaitReady(void) {
    for (uint32_t i = 0; i < BUSY_POLLS; ++i) {
        if (!(ReadStatus() & 1)) {
            return 0;
        }
    }
    return 1;
}

/* Waits for the interface to go idle before it changes the mode, so queued commands are finished
   first. */
static void SetMode(uint32_t memoryMode) {
    while (REG(0x04) & 0x80000000u) {
    }
    REG(0x00) = (REG(0x00) & ~1u) | memoryMode;
    REG(0x108) = 1;
    REG(0x188) = 1;
}

#pragma GCC visibility pop

#define ENTRY __attribute__((visibility("default")))

ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    CLOCK_ROOT_6 |= 0x80000000u;
    ROUTING(24, 1) = SMIF0_ROUTING;
    ROUTING(24, 3) = SMIF0_ROUTING;
    ROUTING(25, 0) = SMIF0_ROUTING;
    ROUTING(25, 1) = SMIF0_ROUTING;
    REG(0x00) = 0x80000000u;
    SLOT0(0x08) = WINDOW;
    /* For 1 MiB the mask is 0xFFF00000, so the upper 12 address bits select the window. */
    SLOT0(0x0C) = ~(DEVICE_SIZE - 1);
    SLOT0(0x20) = 2;
    SLOT0(0x40) = 0x03u | (1u << 30);
    SLOT0(0x44) = 0;
    SLOT0(0x48) = 0;
    SLOT0(0x4C) = 0;
    SLOT0(0x50) = 0;
    SLOT0(0x00) = 0x80000000u;
    SetMode(1);
    initDone = 1;
    return 0;
}

ENTRY int UnInit(uint32_t fnc) {
    (void)fnc;
    return 0;
}

ENTRY int EraseSector(uint32_t adr) {
    if (!initDone) {
        return 9;
    }
    /* The unsigned subtraction covers both ends: an address below WINDOW wraps to a huge offset,
       so 0x5FFFFFFF gives 0xFFFFFFFF and is refused. */
    if (adr - WINDOW >= DEVICE_SIZE) {
        return 1;
    }
    SetMode(0);
    /* Write enable must be a transaction of its own, because the memory takes it only when the
       select is released; without it the erase is ignored. */
    Command(0x06, 1);
    CommandWithAddress(0xD8, adr - WINDOW);
    Push(SELECT_SLOT0 | (4u << 24)); /* release entry closes the transaction */
    int busy = WaitReady();
    SetMode(1);
    return busy ? 2 : 0;
}

ENTRY int EraseChip(void) {
    if (!initDone) {
        return 9;
    }
    SetMode(0);
    Command(0x06, 1);
    Command(0x60, 1);
    int busy = WaitReady();
    SetMode(1);
    return busy ? 2 : 0;
}

ENTRY int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    if (!initDone) {
        return 9;
    }
    if (adr - WINDOW >= DEVICE_SIZE || sz == 0 || sz > PAGE_SIZE) {
        return 1;
    }
    SetMode(0);
    Command(0x06, 1);
    CommandWithAddress(0x02, adr - WINDOW);
    /* A full page of 256 bytes is sent as count 0xFF. A size of 0 would wrap and spill into the
       other fields, which the check above prevents. */
    Push((sz - 1) | SELECT_SLOT0 | LAST | KIND_TX);
    for (uint32_t i = 0; i < sz; ++i) {
        while ((REG(0x84) & 0xF) >= 8) {
        }
        REG(0x90) = buf[i];
    }
    int busy = WaitReady();
    SetMode(1);
    return busy ? 3 : 0;
}

struct FlashSector {
    uint32_t size;
    uint32_t address;
};

struct FlashDevice {
    uint16_t Vers;
    char DevName[128];
    uint16_t DevType;
    uint32_t DevAdr;
    uint32_t szDev;
    uint32_t szPage;
    uint32_t Res;
    uint8_t valEmpty;
    uint8_t reserved[3];
    uint32_t toProg;
    uint32_t toErase;
    struct FlashSector sectors[512];
};

/* Programming tools look for this descriptor by its section, and the used attribute keeps it
   although no code refers to it. One size and address pair describes all 16 sectors of 64 KiB; the
   all-ones pair ends the list. */
ENTRY __attribute__((section("DevDscr"), used)) const struct FlashDevice FlashDevice = {
    0x0101,      "Board test memory",
    5,           WINDOW,
    DEVICE_SIZE, PAGE_SIZE,
    0,           0xFF,
    {0, 0, 0},   100,
    1000,        {{SECTOR_SIZE, 0}, {0xFFFFFFFFu, 0xFFFFFFFFu}}};
