// VelaFlash command cycles: each is one 16-bit store to a word offset of the window.
#include "flashloaders/velabus/VelaFlash.h"

namespace {

void Cycle(ZuVbWindow window, uint32_t wordOffset, uint16_t value) {
    window[wordOffset] = value;
}

void Unlock(ZuVbWindow window) {
    Cycle(window, ZU_VBFLASH_UNLOCK1, ZU_VBFLASH_UNLOCK1_VALUE);
    Cycle(window, ZU_VBFLASH_UNLOCK2, ZU_VBFLASH_UNLOCK2_VALUE);
}

// The six cycles of an erase, the last one naming what to erase.
void Erase(ZuVbWindow window, uint32_t wordOffset, uint16_t command) {
    Unlock(window);
    Cycle(window, ZU_VBFLASH_UNLOCK1, ZU_VBFLASH_ERASE_SETUP);
    Unlock(window);
    Cycle(window, wordOffset, command);
}

}  // namespace

extern "C" void ZU_SMIF_VbFlash_SectorEraseCmd(ZuVbWindow window, uint32_t wordOffset) {
    Erase(window, wordOffset, ZU_VBFLASH_SECTOR_ERASE);
}

extern "C" void ZU_SMIF_VbFlash_ChipEraseCmd(ZuVbWindow window) {
    Erase(window, ZU_VBFLASH_UNLOCK1, ZU_VBFLASH_CHIP_ERASE);
}

extern "C" void ZU_SMIF_VbFlash_WriteToBufferCmd(ZuVbWindow window, uint32_t wordOffset) {
    Unlock(window);
    Cycle(window, wordOffset, ZU_VBFLASH_WRITE_TO_BUFFER);
}

extern "C" void ZU_SMIF_VbFlash_LoadConfig(ZuVbWindow window, uint16_t value) {
    Unlock(window);
    Cycle(window, ZU_VBFLASH_UNLOCK1, ZU_VBFLASH_LOAD_CONFIG);
    Cycle(window, 0, value);
}

extern "C" uint16_t ZU_SMIF_VbFlash_ReadConfig(ZuVbWindow window) {
    Unlock(window);
    Cycle(window, ZU_VBFLASH_UNLOCK1, ZU_VBFLASH_READ_CONFIG);
    return window[0];
}
