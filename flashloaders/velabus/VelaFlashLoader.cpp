// Entry points of the VelaFlash images besides Init: window addresses become word offsets from
// g_base_addr, and each operation's result becomes 0 or a failure code.
#include "flashloaders/velabus/VelaFlashLoader.h"

#include "flashloaders/common/FlashAlgorithm.h"

extern "C" {
uint32_t g_base_addr = 0;
}

namespace {

ZuVbWindow Window(uint32_t base) {
    return reinterpret_cast<ZuVbWindow>(base);
}

// Offset of the `size` bytes at adr from the window base, or a failure code.
int WindowOffset(uint32_t adr, uint32_t size, uint32_t& offset) {
    if (g_base_addr == 0) {
        return VELAFLASH_NOT_INITIALISED;
    }
    if (adr < g_base_addr) {
        return VELAFLASH_FAILED;
    }
    offset = adr - g_base_addr;
    if (offset >= VELAFLASH_WINDOW_SIZE || size > VELAFLASH_WINDOW_SIZE - offset) {
        return VELAFLASH_BEYOND;
    }
    return 0;
}

int EntryResult(uint32_t operationResult) {
    return operationResult == ZU_VBFLASH_DONE ? 0 : VELAFLASH_FAILED;
}

}  // namespace

IMAGE_ENTRY int UnInit(uint32_t fnc) {
    (void)fnc;
    return 0;
}

IMAGE_ENTRY int EraseSector(uint32_t adr) {
    uint32_t offset = 0;
    const int refused = WindowOffset(adr, 1, offset);
    if (refused != 0) {
        return refused;
    }
    return EntryResult(ZU_SMIF_VbFlash_SectorEraseOp(Window(g_base_addr), offset / 2));
}

IMAGE_ENTRY int EraseChip(void) {
    if (g_base_addr == 0) {
        return VELAFLASH_NOT_INITIALISED;
    }
    return EntryResult(ZU_SMIF_VbFlash_ChipEraseOp(Window(g_base_addr)));
}

IMAGE_ENTRY int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    uint32_t offset = 0;
    const int refused = WindowOffset(adr, sz, offset);
    if (refused != 0) {
        return refused;
    }
    if (sz == 0) {
        return 0;
    }
    // A word starts at an even address: an odd one would put every byte one place off.
    if ((offset & 1u) != 0) {
        return VELAFLASH_ODD_ADDRESS;
    }
    return EntryResult(
        ZU_SMIF_VbFlash_WriteBufferProgramOp(Window(g_base_addr), offset / 2, sz, buf));
}
