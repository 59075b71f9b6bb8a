// Peripheral register access. Register addresses are plain constants; every field update is a
// read-modify-write that leaves the other bits of the register as they were.
#pragma once

#include "flashloaders/common/Freestanding.h"

inline uint32_t RegRead(uint32_t address) {
    return *reinterpret_cast<volatile uint32_t*>(address);
}

inline void RegWrite(uint32_t address, uint32_t value) {
    *reinterpret_cast<volatile uint32_t*>(address) = value;
}

// Mask of a field of `width` bits starting at bit `shift`.
constexpr uint32_t FieldMask(uint32_t shift, uint32_t width) {
    return (width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u)) << shift;
}

// Replaces one field; value is cut to the field's width.
inline void RegSetField(uint32_t address, uint32_t shift, uint32_t width, uint32_t value) {
    const uint32_t mask = FieldMask(shift, width);
    RegWrite(address, (RegRead(address) & ~mask) | ((value << shift) & mask));
}

inline void RegSetBits(uint32_t address, uint32_t bits) {
    RegWrite(address, RegRead(address) | bits);
}

inline void RegClearBits(uint32_t address, uint32_t bits) {
    RegWrite(address, RegRead(address) & ~bits);
}
