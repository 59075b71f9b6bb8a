// The VelaFlash operations: a command sequence, the status poll, and the result from the status
// word. A poll that runs out of time is a failure of its own, whatever the last word said.
#include "flashloaders/velabus/VelaFlash.h"

extern "C" {
// The descriptor's time-outs (toErase 120 s, toProg 1 s) and a quarter more; a chip erase of
// the 256 sectors of a 64 MiB memory gets twenty minutes.
uint32_t zu_vbFlashEraseBudgetMs = 150000;
uint32_t zu_vbFlashChipEraseBudgetMs = 1200000;
uint32_t zu_vbFlashProgramBudgetMs = 1250;
}

namespace {

bool Ready(uint16_t status) {
    return (status & ZU_VBFLASH_STATUS_READY) != 0;
}

uint32_t EraseResult(uint16_t status) {
    if (!Ready(status)) {
        return ZU_VBFLASH_NOT_READY;
    }
    if ((status & ZU_VBFLASH_STATUS_PROTECTED) != 0) {
        return ZU_VBFLASH_PROTECTED;
    }
    if ((status & ZU_VBFLASH_STATUS_ERASE_ERROR) != 0) {
        return ZU_VBFLASH_ERASE_ERROR;
    }
    return ZU_VBFLASH_DONE;
}

uint32_t ProgramResult(uint16_t status) {
    if (!Ready(status)) {
        return ZU_VBFLASH_NOT_READY;
    }
    if ((status & ZU_VBFLASH_STATUS_PROTECTED) != 0) {
        return ZU_VBFLASH_PROTECTED;
    }
    if ((status & ZU_VBFLASH_STATUS_PROGRAM_ERROR) != 0) {
        return ZU_VBFLASH_PROGRAM_ERROR;
    }
    return ZU_VBFLASH_DONE;
}

// The data words, one 16-bit store each in ascending order. A source at an even address is read
// in 16-bit loads; at an odd one byte by byte (a 16-bit load there faults on this core).
void StoreWords(ZuVbWindow to, uint32_t words, const uint8_t* source) {
    if ((reinterpret_cast<uintptr_t>(source) & 1u) == 0) {
        const auto* from = static_cast<const uint16_t*>(__builtin_assume_aligned(source, 2));
        for (uint32_t k = 0; k < words; ++k) {
            to[k] = from[k];
        }
        return;
    }
    for (uint32_t k = 0; k < words; ++k) {
        to[k] = static_cast<uint16_t>(source[2 * k] | source[2 * k + 1] << 8);
    }
}

}  // namespace

extern "C" uint32_t ZU_SMIF_VbFlash_SectorEraseOp(ZuVbWindow window, uint32_t wordOffset) {
    ZU_SMIF_VbFlash_SectorEraseCmd(window, wordOffset);
    return EraseResult(ZU_SMIF_VbFlash_Poll(window, wordOffset, zu_vbFlashEraseBudgetMs));
}

// A chip erase leaves protected sectors as they were: the protection bit makes it a failure too.
extern "C" uint32_t ZU_SMIF_VbFlash_ChipEraseOp(ZuVbWindow window) {
    ZU_SMIF_VbFlash_ChipEraseCmd(window);
    return EraseResult(ZU_SMIF_VbFlash_Poll(window, 0, zu_vbFlashChipEraseBudgetMs));
}

extern "C" uint32_t ZU_SMIF_VbFlash_WriteBufferProgramOp(ZuVbWindow window, uint32_t wordOffset,
                                                          uint32_t size, const uint8_t* source) {
    const uint32_t words = (size + 1) / 2;
    if (words == 0) {
        return ZU_VBFLASH_DONE;
    }
    ZU_SMIF_VbFlash_WriteToBufferCmd(window, wordOffset);
    const uint32_t sector = wordOffset & ~(ZU_VBFLASH_SECTOR_WORDS - 1);
    window[sector] = static_cast<uint16_t>(words - 1);
    const uint32_t whole = size / 2;
    StoreWords(window + wordOffset, whole, source);
    if (whole != words) {
        window[wordOffset + whole] = static_cast<uint16_t>(0xFF00u | source[size - 1]);
    }
    window[wordOffset] = ZU_VBFLASH_PROGRAM_BUFFER;
    return ProgramResult(
        ZU_SMIF_VbFlash_Poll(window, wordOffset + words - 1, zu_vbFlashProgramBudgetMs));
}
