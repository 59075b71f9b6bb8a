/*
 * Drives flash reads and writes from one set of command tables in two ways: as slot registers that
 * shape memory-mode accesses, and as transactions sent phase by phase in command mode.
 * Zu_SMIF_InitDeviceForTarnel checks a device record, then fills the slot's control, window and
 * sequence registers. The command-mode read and program share SendCommand for opcode and address,
 * then add their own phases. Nothing here switches between the two modes, sends a write enable or
 * waits for a busy memory, so the caller has to do that around these calls.
 */
#include "flashloaders/nor/XipSequence.h"

#include "flashloaders/common/Registers.h"

namespace {

constexpr uint32_t kWindowFirst = 0x60000000;
constexpr uint32_t kWindowLast = 0x67FFFFFF;
constexpr uint32_t kThreeByteLimit = 0xFFFFFF;
constexpr uint32_t kPresent = 1u << SMIF_PRESENCE_SHIFT;

// Packs a width code and a DDR flag into the positions the sequence registers share; both are
// masked so that a larger value does not spill into neighbouring fields.
uint32_t Line(uint8_t width, uint8_t ddr) {
    return (uint32_t{width} & 3) << SMIF_WIDTH_SHIFT | (uint32_t{ddr} & 1) << SMIF_DDR_SHIFT;
}

// Dual quad makes the data phase octal whatever width the record gives, since each memory supplies
// four of the eight lines; the DDR flag still comes from the table.
uint32_t DataValue(const XipLineType& data, uint8_t dualQuad) {
    return Line(dualQuad != 0 ? SMIF_WIDTH_OCTAL : data.width, data.ddr);
}

// Both slots selected take a quad data phase as one octal one.
uint8_t DataWidth(const XipLineType& data, uint8_t slaveMask) {
    // Single and dual widths stay as they are, and so does quad when only one slot is selected.
    return (slaveMask & 3) == 3 && data.width == SMIF_WIDTH_QUAD ? SMIF_WIDTH_OCTAL : data.width;
}

// Stores the address most significant byte first and returns the number of bytes, so the buffer
// needs room for four. 0x01240000 gives 01 24 00 00 with 0xEC; a three-byte opcode drops the top
// byte.
uint32_t AddressBytes(uint8_t opcode, uint32_t address, uint8_t* bytes) {
    const uint32_t count = ZU_SMIF_GetAddrByteFromCmd(opcode) == 3 ? 4 : 3;
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(address >> (8 * (count - 1 - i)));
    }
    return count;
}

uint32_t SendCommand(uint32_t base, uint8_t slaveMask, const XipCommand& command, uint32_t address,
                     SmifContext* context) {
    uint8_t bytes[4];
    const uint32_t count = AddressBytes(command.opcode, address, bytes);
    const XipModeType& cmd = *XipCommandType();
    const XipLineType& addr = *XipLine(command.addrType);
    return Zu_SMIF_TransmitCommand(base, command.opcode, 0, cmd.width, cmd.ddr, bytes, count,
                                   addr.width, addr.ddr, slaveMask, 0, context);
}

// Bits not handled here keep the value read from the register. Starting from 0, flags 0x2A with
// merging on (time-out 0) and a total time-out of 1000 give 0x43E88201: 2 in bits 9:8, 1000 in
// bits 29:16, and bits 0, 15 and 30 set.
uint32_t ControlValue(uint32_t control, uint32_t flags, const XipDeviceRecord& r) {
    control &= ~(FieldMask(8, 2) | FieldMask(4, 1));
    control |= ((flags >> 4) & 3) << 8 | 1u << 0;
    if (r.mergeEnable != 0) {
        // The new time-out is ORed in, so the old field is cleared first; with the feature off
        // only its enable bit is cleared and the old time-out stays.
        control &= ~FieldMask(12, 3);
        control |= FieldMask(15, 1) | (uint32_t{r.mergeTimeout} & 7) << 12;
    } else {
        control &= ~FieldMask(15, 1);
    }
    if (r.totalTimeoutEnable != 0) {
        control &= ~FieldMask(16, 14);
        control |= FieldMask(30, 1) | (uint32_t{r.totalTimeout} & 0x3FFF) << 16;
    } else {
        control &= ~FieldMask(30, 1);
    }
    return control;
}

}  // namespace

// An opcode without a record leaves the read registers as they were. 0xEC with mode byte 0xA5 gets
// an empty command phase, then quad address and quad mode byte.
extern "C" void ZU_SMIF_SetXIPReadSequence(uint32_t slotBase, uint8_t opcode, uint8_t modeByte,
                                           uint32_t dummyCycles, uint8_t dualQuad) {
    const uint32_t index = ZU_SMIF_GetReadCmdInfoNum(opcode);
    if (index >= XIP_READ_COMMANDS) {
        return;
    }
    const XipCommand& command = *XipReadCommand(index);
    const XipModeType& cmd = *XipCommandType();
    const XipModeType& mode = *XipMode(command.modeType);
    // With a mode byte the memory stays in continuous read: no command byte is sent.
    RegWrite(slotBase + READ_CMD,
             modeByte != 0 ? 0 : (opcode | Line(cmd.width, cmd.ddr) | kPresent));
    // With the command phase empty, the memories must already be in continuous read, or they would
    // take the address for a command; SetXIP_mode sends the same mode byte in command mode first.
    RegWrite(slotBase + READ_ADDR,
             Line(XipLine(command.addrType)->width, XipLine(command.addrType)->ddr));
    RegWrite(slotBase + READ_MODE, modeByte | Line(mode.width, mode.ddr) |
                                       (uint32_t{mode.presence} & 3) << SMIF_PRESENCE_SHIFT);
    // The field holds the cycles minus one: 4 cycles become 3. Zero has no such encoding, so it
    // clears the presence bit instead.
    RegWrite(slotBase + READ_DUMMY, dummyCycles != 0 ? ((dummyCycles - 1) & 0x1F) | kPresent : 0);
    RegWrite(slotBase + READ_DATA, DataValue(*XipLine(command.dataType), dualQuad));
    RegWrite(slotBase + READ_CRC, 0);
    RegWrite(slotBase + READ_BOUND, 0);
}

// An unknown opcode would be written with the line types of the last record, so it must be checked
// before the call, as Zu_SMIF_InitDeviceForTarnel does.
extern "C" void ZU_SMIF_SetXIPWriteSequence(uint32_t slotBase, uint8_t opcode, uint8_t dualQuad) {
    const XipCommand& command = *XipWriteCommand(ZU_SMIF_GetWriteCmdInfoNum(opcode));
    const XipModeType& cmd = *XipCommandType();
    const XipModeType& mode = *XipMode(command.modeType);
    RegWrite(slotBase + WRITE_CMD, opcode | Line(cmd.width, cmd.ddr) | kPresent);
    RegWrite(slotBase + WRITE_ADDR, Line(XipLine(command.addrType)->width, 0));
    // Written without the presence bit, since the write records all use mode type 0, which has no
    // mode byte.
    RegWrite(slotBase + WRITE_MODE, Line(mode.width, mode.ddr));
    RegWrite(slotBase + WRITE_DUMMY, 0);
    RegWrite(slotBase + WRITE_DATA, DataValue(*XipLine(command.dataType), dualQuad));
    RegWrite(slotBase + WRITE_AUX, 0);
}

// All checks come before the first register write, so a refused record leaves the slot unchanged.
extern "C" uint32_t Zu_SMIF_InitDeviceForTarnel(uint32_t slotBase, uint32_t flags,
                                                const XipDeviceRecord* record) {
    if (record == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    const XipDeviceRecord& r = *record;
    // The mask is the negated region size, so the subtraction yields the region's last address:
    // 0x60000000 with mask 0xFC000000 gives 0x63FFFFFF and passes, 0x66000000 gives 0x69FFFFFF and
    // is refused.
    if (r.windowAddress < kWindowFirst || r.windowAddress - 1 - r.regionMask > kWindowLast) {
        return SMIF_ERR_BAD_PARAM;
    }
    // An opcode the tables do not know would leave the sequence unwritten.
    if (ZU_SMIF_GetReadCmdInfoNum(r.readOpcode) >= XIP_READ_COMMANDS ||
        XipWriteCommand(ZU_SMIF_GetWriteCmdInfoNum(r.writeOpcode))->opcode != r.writeOpcode) {
        return SMIF_ERR_BAD_PARAM;
    }
    // These are length codes, not byte counts. A 64 MiB region reaches past 0xFFFFFF and needs
    // code 3, so 0xEC with 0x34 passes and 0xEB would be refused.
    const uint8_t needed = (0u - r.regionMask) > kThreeByteLimit ? 3 : 2;
    const uint8_t readLength = ZU_SMIF_GetAddrByteFromCmd(r.readOpcode);
    const uint8_t writeLength = ZU_SMIF_GetAddrByteFromCmd(r.writeOpcode);
    if (readLength < needed || writeLength < needed) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint8_t dualQuad = (flags & 2) != 0 ? 1 : 0;
    const uint32_t control = slotBase + DEV_CONTROL;
    RegWrite(control, ControlValue(RegRead(control), flags, r));
    RegWrite(slotBase + DEV_BASE, r.windowAddress & ~0xFFu);
    RegWrite(slotBase + DEV_MASK, r.regionMask);
    // One length serves both reads and writes of the slot, hence the longer one; 0xEC and 0x34 in
    // dual quad give 0x103.
    const uint32_t length = readLength > writeLength ? readLength : writeLength;
    RegWrite(slotBase + DEV_ADDR_CONTROL, length | uint32_t{dualQuad} << 8);
    ZU_SMIF_SetXIPReadSequence(slotBase, r.readOpcode, r.modeByte,
                               ZU_SMIF_DummyCycleEachReadCmd(r.readOpcode, r.latencyCode),
                               dualQuad);
    ZU_SMIF_SetXIPWriteSequence(slotBase, r.writeOpcode, dualQuad);
    // Set last, when the window, address length and both sequences are in place.
    RegSetBits(control, 1u << 31);
    return SMIF_OK;
}

// The phases go out as separate driver calls in the order the memory expects them; the first
// failure returns at once and the later phases are not sent.
extern "C" uint32_t Zu_SMIF_Tarnel_Read(uint32_t base, uint8_t slaveMask, uint8_t opcode,
                                        uint32_t address, uint32_t size, uint8_t* buffer,
                                        uint8_t latencyCode, uint8_t modeByte, uint8_t nonBlocking,
                                        SmifContext* context) {
    const uint32_t index = ZU_SMIF_GetReadCmdInfoNum(opcode);
    if (index >= XIP_READ_COMMANDS) {
        return SMIF_ERR_BAD_PARAM;
    }
    const XipCommand& command = *XipReadCommand(index);
    uint32_t status = SendCommand(base, slaveMask, command, address, context);
    if (status != SMIF_OK) {
        return status;
    }
    const XipModeType& mode = *XipMode(command.modeType);
    // The table, not the value, decides whether a mode byte is sent: with 0xEC a mode byte of 0
    // still goes out, because the memory counts those clocks before its dummy cycles.
    if (mode.presence != 0) {
        status = Zu_SMIF_TransmitCommand(base, modeByte, 0, mode.width, mode.ddr, nullptr, 0, 0, 0,
                                         slaveMask, 0, context);
        if (status != SMIF_OK) {
            return status;
        }
    }
    // The latency code must match the one the memories are configured with, or the data would be
    // sampled at the wrong clock.
    const uint32_t cycles = ZU_SMIF_DummyCycleEachReadCmd(opcode, latencyCode);
    if (cycles != 0) {
        status = Zu_SMIF_SendDummyCycles(base, SMIF_WIDTH_SINGLE, SMIF_SDR, 0, 0, 0, 0, cycles);
        if (status != SMIF_OK) {
            return status;
        }
    }
    const XipLineType& data = *XipLine(command.dataType);
    const uint8_t width = DataWidth(data, slaveMask);
    if (nonBlocking != 0) {
        return Zu_SMIF_ReceiveData(base, buffer, size, width, data.ddr, slaveMask, nullptr,
                                   context);
    }
    return Zu_SMIF_ReceiveDataBlocking(base, buffer, size, width, data.ddr, slaveMask, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_Program(uint32_t base, uint8_t slaveMask, uint8_t opcode,
                                           uint32_t address, uint32_t size, const uint8_t* buffer,
                                           uint8_t nonBlocking, SmifContext* context) {
    const XipCommand& command = *XipWriteCommand(ZU_SMIF_GetWriteCmdInfoNum(opcode));
    if (command.opcode != opcode) {
        return SMIF_ERR_BAD_PARAM;  // the last record stands for every unknown opcode
    }
    const uint32_t status = SendCommand(base, slaveMask, command, address, context);
    if (status != SMIF_OK) {
        return status;
    }
    // Data follows the address directly, as the write commands have neither mode byte nor dummy
    // cycles.
    const XipLineType& data = *XipLine(command.dataType);
    const uint8_t width = DataWidth(data, slaveMask);
    if (nonBlocking != 0) {
        return Zu_SMIF_TransmitData(base, buffer, size, width, data.ddr, slaveMask, nullptr,
                                    context);
    }
    return Zu_SMIF_TransmitDataBlocking(base, buffer, size, width, data.ddr, slaveMask, context);
}
