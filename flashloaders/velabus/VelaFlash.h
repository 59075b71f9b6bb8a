// The VelaFlash command set. The flash sits behind a SMIF slot set up for memory-mapped reads and
// writes (VelaBusDevice.h); every command cycle is one 16-bit store to a word offset of the
// window, and reads of the window return array data or, after a status command, the status word.
#pragma once

#include "flashloaders/common/Freestanding.h"

typedef volatile uint16_t* ZuVbWindow;

// Word offsets of the unlock cycles.
constexpr uint32_t ZU_VBFLASH_UNLOCK1 = 0x555;
constexpr uint32_t ZU_VBFLASH_UNLOCK2 = 0x2AA;
// A sector is 0x20000 words (256 KiB).
constexpr uint32_t ZU_VBFLASH_SECTOR_WORDS = 0x20000;

// Command values.
constexpr uint16_t ZU_VBFLASH_UNLOCK1_VALUE = 0xAA;
constexpr uint16_t ZU_VBFLASH_UNLOCK2_VALUE = 0x55;
constexpr uint16_t ZU_VBFLASH_ERASE_SETUP = 0x80;
constexpr uint16_t ZU_VBFLASH_SECTOR_ERASE = 0x30;
constexpr uint16_t ZU_VBFLASH_CHIP_ERASE = 0x10;
constexpr uint16_t ZU_VBFLASH_WRITE_TO_BUFFER = 0x25;
constexpr uint16_t ZU_VBFLASH_PROGRAM_BUFFER = 0x29;
constexpr uint16_t ZU_VBFLASH_READ_STATUS = 0x70;
constexpr uint16_t ZU_VBFLASH_LOAD_CONFIG = 0x38;
constexpr uint16_t ZU_VBFLASH_READ_CONFIG = 0xC7;

// Status word bits.
constexpr uint16_t ZU_VBFLASH_STATUS_READY = 1u << 7;
constexpr uint16_t ZU_VBFLASH_STATUS_ERASE_ERROR = 1u << 5;
constexpr uint16_t ZU_VBFLASH_STATUS_PROGRAM_ERROR = 1u << 4;
constexpr uint16_t ZU_VBFLASH_STATUS_PROTECTED = 1u << 1;

// Results of the operations.
constexpr uint32_t ZU_VBFLASH_DONE = 1;
constexpr uint32_t ZU_VBFLASH_ERASE_ERROR = 9;
constexpr uint32_t ZU_VBFLASH_PROGRAM_ERROR = 10;
constexpr uint32_t ZU_VBFLASH_PROTECTED = 11;
constexpr uint32_t ZU_VBFLASH_NOT_READY = 12;  // the memory never reported ready in time

// The configuration register value the images load: bits 7:4 the latency code.
constexpr uint16_t ZuVbFlashConfigValue(uint16_t constantBits, uint8_t latencyCode) {
    return static_cast<uint16_t>(constantBits | (latencyCode & 0xF) << 4);
}

extern "C" {
// How long the operations wait for the memory to become ready, in milliseconds of the core clock
// (zu_delayFreqMhz). Variables, so that a test can shorten them.
extern uint32_t zu_vbFlashEraseBudgetMs;
extern uint32_t zu_vbFlashChipEraseBudgetMs;
extern uint32_t zu_vbFlashProgramBudgetMs;

// Command cycle sequences.
void ZU_SMIF_VbFlash_SectorEraseCmd(ZuVbWindow window, uint32_t wordOffset);
void ZU_SMIF_VbFlash_ChipEraseCmd(ZuVbWindow window);
void ZU_SMIF_VbFlash_WriteToBufferCmd(ZuVbWindow window, uint32_t wordOffset);
void ZU_SMIF_VbFlash_LoadConfig(ZuVbWindow window, uint16_t value);
uint16_t ZU_SMIF_VbFlash_ReadConfig(ZuVbWindow window);

// Reads the status word at wordOffset until it reports ready, for at most budgetMs. Returns the
// last word read: without the ready bit when the time ran out.
uint16_t ZU_SMIF_VbFlash_Poll(ZuVbWindow window, uint32_t wordOffset, uint32_t budgetMs);

// The operations; each returns one of the results above.
uint32_t ZU_SMIF_VbFlash_SectorEraseOp(ZuVbWindow window, uint32_t wordOffset);
uint32_t ZU_SMIF_VbFlash_ChipEraseOp(ZuVbWindow window);
// Programs `size` bytes from `source` (any alignment) from wordOffset on through the write
// buffer; an odd last byte goes with 0xFF beside it (an erased byte stays as it is). The bytes
// must lie in one write-buffer page of the memory. Nothing to program: ZU_VBFLASH_DONE.
uint32_t ZU_SMIF_VbFlash_WriteBufferProgramOp(ZuVbWindow window, uint32_t wordOffset,
                                               uint32_t size, const uint8_t* source);
}
