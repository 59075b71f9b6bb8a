// A program (write) command sent in command mode from the memory description tables.
#include "flashloaders/common/MemoryDescription.h"

namespace {

constexpr uint32_t kThreeByteLimit = 0xFFFFFF;

// Address bytes, most significant first; 0 when the address does not fit the length code.
uint32_t AddressBytes(uint8_t length, uint32_t address, uint8_t* bytes) {
    const uint32_t count = length == ZU_EXMEM_ADDR_4 ? 4 : 3;
    if (count == 3 && address > kThreeByteLimit) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(address >> (8 * (count - 1 - i)));
    }
    return count;
}

}  // namespace

extern "C" uint32_t Zu_SMIF_MMIO_Program_ExMem(uint32_t base, uint8_t slaveMask,
                                               uint32_t writeCommand, uint32_t address,
                                               uint32_t size, const uint8_t* buffer,
                                               uint8_t nonBlocking, uint32_t writeLatencyCode,
                                               uint32_t modeValue, const SmifDeviceContext* context,
                                               SmifContext* transferContext) {
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    const ExMemTables& t = context->write;
    if (t.cmdTypes == nullptr || t.addrTypes == nullptr || t.modeTypes == nullptr ||
        t.dummyTypes == nullptr || t.dataTypes == nullptr || t.commands == nullptr ||
        writeCommand >= context->writeCommands || writeLatencyCode >= context->writeLatencyCodes) {
        return SMIF_ERR_BAD_PARAM;
    }
    const ExMemCommand& command = t.commands[writeCommand];
    const ExMemCmdType& cmd = t.cmdTypes[command.cmdType];
    const ExMemAddrType& addr = t.addrTypes[command.addrType];
    const ExMemModeType& mode = t.modeTypes[command.modeType];
    const ExMemDummyType& dummy = t.dummyTypes[command.dummyType];
    const ExMemDataType& data = t.dataTypes[command.dataType];
    if (cmd.presence == 0 || dummy.row >= ZU_EXMEM_LATENCY_ROWS) {
        return SMIF_ERR_BAD_PARAM;
    }
    uint8_t addressBytes[4];
    const uint32_t count = AddressBytes(addr.length, address, addressBytes);
    if (count == 0) {
        return SMIF_ERR_BAD_PARAM;
    }

    const uint8_t twoByte = (command.opcode >> 8) != 0 ? 1 : 0;
    uint32_t status =
        Zu_SMIF_TransmitCommand(base, command.opcode, twoByte, cmd.width, cmd.ddr, addressBytes,
                                count, addr.width, addr.ddr, slaveMask, 0, transferContext);
    if (status != SMIF_OK) {
        return status;
    }
    if (mode.presence != 0) {
        status =
            Zu_SMIF_TransmitCommand(base, static_cast<uint16_t>(modeValue & 0xFF), 0, mode.width,
                                    mode.ddr, nullptr, 0, 0, 0, slaveMask, 0, transferContext);
        if (status != SMIF_OK) {
            return status;
        }
    }
    if (dummy.presence != 0) {
        const uint8_t cycles = t.latency[dummy.row][writeLatencyCode];
        if (cycles != 0) {
            status = Zu_SMIF_SendDummyCycles(base, dummy.width, dummy.ddr, dummy.flagA, dummy.flagB,
                                             dummy.flagC, dummy.flagD, cycles);
            if (status != SMIF_OK) {
                return status;
            }
        }
    }
    // Two memories side by side take a quad data phase as one octal one.
    const uint8_t width =
        (slaveMask & 3) == 3 && data.width == SMIF_WIDTH_QUAD ? SMIF_WIDTH_OCTAL : data.width;
    if (nonBlocking != 0) {
        return Zu_SMIF_TransmitData(base, buffer, size, width, data.ddr, slaveMask, nullptr,
                                    transferContext);
    }
    return Zu_SMIF_TransmitDataBlocking(base, buffer, size, width, data.ddr, slaveMask,
                                        transferContext);
}
