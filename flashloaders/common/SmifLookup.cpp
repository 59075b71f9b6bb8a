// Block and slot look-ups over the fixed block table, and byte-order helpers.
#include "flashloaders/common/SmifDriver.h"

namespace {

// Which block an address belongs to: 0 or 1, -1 when it is neither a block base nor one of the
// block's slot bases.
int BlockOf(uint32_t base) {
    const uint32_t blocks[] = {SMIF0_BASE, SMIF1_BASE};
    for (int block = 0; block < 2; ++block) {
        const uint32_t b = blocks[block];
        if (base == b || base == b + SMIF_SLOT0 || base == b + SMIF_SLOT1) {
            return block;
        }
    }
    return -1;
}

}  // namespace

extern "C" uint32_t ZU_SMIF_GetDeviceNumber(uint32_t base) {
    return BlockOf(base) < 0 ? 0 : SMIF_SLOTS_PER_BLOCK;
}

extern "C" uint32_t Zu_SMIF_GetNoOfDevice(uint32_t slotBase) {
    const int block = BlockOf(slotBase);
    if (block < 0 || (slotBase & 0xFFF) == 0) {
        return ZU_SMIF_NO_DEVICE;  // not a slot base
    }
    const uint32_t slot = (slotBase & 0xFFF) == SMIF_SLOT0 ? 0 : 1;
    return static_cast<uint32_t>(block) * SMIF_SLOTS_PER_BLOCK + slot;
}

extern "C" uint32_t Zu_SMIF_GetNoOfDeviceFromSlave(uint32_t base, uint8_t slaveMask) {
    const int block = BlockOf(base);
    if (block < 0) {
        return ZU_SMIF_NO_DEVICE;
    }
    for (uint32_t slot = 0; slot < SMIF_SLOTS_PER_BLOCK; ++slot) {
        if ((slaveMask >> slot) & 1) {
            return static_cast<uint32_t>(block) * SMIF_SLOTS_PER_BLOCK + slot;
        }
    }
    return ZU_SMIF_NO_DEVICE;  // no slot of this block selected
}

extern "C" uint32_t ZU_SMIF_GetSlaveNumber(uint32_t base, uint8_t slaveMask) {
    (void)base;
    return (slaveMask & 1u) + ((slaveMask >> 1) & 1u);
}

extern "C" uint32_t ZU_SMIF_GetXIP_Address(uint32_t base) {
    switch (BlockOf(base)) {
        case 0:
            return SMIF0_XIP_ADDRESS;
        case 1:
            return SMIF1_XIP_ADDRESS;
        default:
            return ZU_SMIF_NO_WINDOW;
    }
}

extern "C" uint32_t ZU_SMIF_GetXIP_Mask(uint32_t base) {
    return BlockOf(base) < 0 ? 0 : SMIF_XIP_MASK;
}

extern "C" uint32_t Zu_SMIF_PackBytesArray(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}

extern "C" uint32_t Zu_SMIF_Reverse4ByteEndian(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}
