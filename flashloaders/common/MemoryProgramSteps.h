// The phases of a program (write) command sent in command mode from a resolved write record,
// shared by the first-generation driver and the buffered layer. The driver is a parameter: any
// object with
//   Command(opcode, twoByte, width, ddr, params, paramCount, paramWidth, paramDdr, slaveMask)
//   Dummy(width, ddr, flags (bits 20..23 of the entry), cycles)
//   Data(buffer, size, width, ddr, slaveMask)
// each returning a status.
#pragma once

#include "flashloaders/common/MemoryModeSlot.h"

// Address bytes, most significant first; 0 when the address does not fit the length code.
inline uint32_t ZuExMemAddressBytes(uint8_t length, uint32_t address, uint8_t* bytes) {
    const uint32_t count = length == ZU_EXMEM_ADDR_4 ? 4 : 3;
    if (count == 3 && address > 0xFFFFFF) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(address >> (8 * (count - 1 - i)));
    }
    return count;
}

// Command with address, mode phase when the record has one (modeValue's low byte as a one-byte
// command in the mode width), dummy phase when the record has one and w.cycles is not 0, then
// the data; a quad data phase to both slots goes out as one octal one. Refused with
// SMIF_ERR_BAD_PARAM before anything is queued: a record without a command byte, an address
// longer than its length code.
template <typename Driver>
uint32_t ZuExMemProgram(Driver& driver, const ExMemResolved& w, uint8_t slaveMask, uint32_t address,
                        uint32_t size, const uint8_t* buffer, uint32_t modeValue) {
    if (w.cmd->presence == 0) {
        return SMIF_ERR_BAD_PARAM;
    }
    uint8_t addressBytes[4];
    const uint32_t count = ZuExMemAddressBytes(w.addr->length, address, addressBytes);
    if (count == 0) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint16_t opcode = w.command->opcode;
    uint32_t status = driver.Command(opcode, (opcode >> 8) != 0 ? 1 : 0, w.cmd->width, w.cmd->ddr,
                                     addressBytes, count, w.addr->width, w.addr->ddr, slaveMask);
    if (status != SMIF_OK) {
        return status;
    }
    if (w.mode->presence != 0) {
        status = driver.Command(static_cast<uint16_t>(modeValue & 0xFF), 0, w.mode->width,
                                w.mode->ddr, nullptr, 0, 0, 0, slaveMask);
        if (status != SMIF_OK) {
            return status;
        }
    }
    if (w.dummy->presence != 0 && w.cycles != 0) {
        const uint8_t flags =
            static_cast<uint8_t>((w.dummy->flagA & 1) | (w.dummy->flagB & 1) << 1 |
                                 (w.dummy->flagC & 1) << 2 | (w.dummy->flagD & 1) << 3);
        status = driver.Dummy(w.dummy->width, w.dummy->ddr, flags, w.cycles);
        if (status != SMIF_OK) {
            return status;
        }
    }
    // Two memories side by side take a quad data phase as one octal one.
    const uint8_t width =
        (slaveMask & 3) == 3 && w.data->width == SMIF_WIDTH_QUAD ? SMIF_WIDTH_OCTAL : w.data->width;
    return driver.Data(buffer, size, width, w.data->ddr, slaveMask);
}
