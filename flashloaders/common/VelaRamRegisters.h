// A VelaRAM's two 16-bit configuration registers, reached through the memory window: while the
// slot's command byte selects the register space, the word at window + 2 x index is the register
// of that word index. The routines switch the command byte in place and restore it, touching
// nothing else of the slot; both caches must be off while they run.
#pragma once

#include "flashloaders/common/Freestanding.h"

constexpr uint16_t ZU_VELARAM_CR0 = 0x800;  // word index of configuration register 0
constexpr uint16_t ZU_VELARAM_CR1 = 0x801;  // ... and of configuration register 1

// Command bytes of the register space (VelaBus command/address byte): a write, which has no
// latency phase; a read in a wrapped or a linear burst, which waits the configured latency.
constexpr uint8_t ZU_VELARAM_REG_WRITE = 0x60;
constexpr uint8_t ZU_VELARAM_REG_READ_WRAPPED = 0xC0;
constexpr uint8_t ZU_VELARAM_REG_READ_LINEAR = 0xE0;

// CR0 constants: bits 7:4 always carry the latency code of the slot set-up, the other bits are
// the image's. The initialisers write 0xFF0C | code << 4 (and CR1 = 1), the board images
// 0x8F0F | code << 4.
constexpr uint16_t ZU_VELARAM_CR0_INITIALISER = 0xFF0C;
constexpr uint16_t ZU_VELARAM_CR0_BOARD = 0x8F0F;
constexpr uint16_t ZU_VELARAM_CR1_VALUE = 0x0001;

constexpr uint16_t ZuVelaRamCr0(uint16_t constantBits, uint8_t latencyCode) {
    return static_cast<uint16_t>((constantBits & ~0xF0u) | (latencyCode & 0xFu) << 4);
}

extern "C" {
// One 16-bit store of `value` to register `index` of the memory behind the slot, with the write
// latency switched off for it. Returns 0.
uint32_t ZU_SMIF_WriteVELARAM_REG(uint32_t slotBase, uint16_t index, uint16_t value);
// One 16-bit load of register `index` with `readCommandByte` (ZU_VELARAM_REG_READ_*) as the
// slot's read command; the read latency stays as configured. Returns 0.
uint32_t ZU_SMIF_ReadVELARAM_REG(uint32_t slotBase, uint16_t index, uint16_t* result,
                                 uint8_t readCommandByte);
}
