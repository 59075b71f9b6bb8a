// Commands of the buffered layer: command and parameter entries, the command, address and dummy
// phases named by a protocol word and a command word, and a command closed by a release entry.
#include "flashloaders/common/SmifBuffered.h"
#include "flashloaders/common/SmifCommandEntries.h"

#if ZU_SMIF_BUFFERED

namespace {

constexpr uint32_t kBase = ZU_SMIF_BLOCK;
constexpr uint8_t kBothSlots = 3;
constexpr uint8_t kDummyFlagD = 1u << 3;  // bit 23 of a dummy entry

// Address bytes of a command word: per call (bit 19) or fixed by bits 16..18.
uint32_t AddressBytes(uint32_t command, uint8_t fourByteAddress) {
    if ((command & ZU_CMD_ADDRESS_BY_CALL) != 0) {
        return fourByteAddress != 0 ? 4 : 3;
    }
    return (command >> ZU_CMD_ADDRESS_SHIFT) & 7;
}

}  // namespace

namespace smifbuf {

ZU_SMIF_LAYER uint32_t Zu_SMIF_TransmitCommand(uint16_t cmd, uint8_t twoByteCmd, uint8_t cmdWidth,
                                               uint8_t cmdDdr, const uint8_t* param,
                                               uint32_t paramSize, uint8_t paramWidth,
                                               uint8_t paramDdr, uint8_t slaveMask) {
    auto push = [](uint32_t entry) { return Zu_SMIF_PUSH_TX_Command(entry); };
    const uint32_t status =
        ZuSmifQueueCommand(kBase, cmd, twoByteCmd, cmdWidth, cmdDdr, param, paramSize, paramWidth,
                           paramDdr, slaveMask, 0, smifContext.transfer.timeoutUs, push);
    if (status != SMIF_OK) {
        Zu_SMIF_DropHeldEntries();
    }
    return status;
}

ZU_SMIF_LAYER void ZuBindLatencyTable(ZuLatencyTable& slot, const uint8_t* cycles, uint32_t codes) {
    slot.cycles = cycles;
    slot.codes = codes;
}

ZU_SMIF_LAYER bool ZuCommandLatencyTable(uint32_t command, const ZuLatencyTable*& table) {
    const uint32_t index = ZuCommandLatencyIndex(command);
    table = nullptr;
    if (index == 0) {
        return true;
    }
    if (index >= ZU_SMIF_LATENCY_LIST_SIZE || cmdLatTbls[index].cycles == nullptr) {
        return false;
    }
    table = &cmdLatTbls[index];
    return true;
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_TX_CmdAddrDum(uint8_t slaveMask, uint32_t protocol, uint32_t command,
                                             uint8_t fixedDummy, const ZuLatencyTable* latencyTable,
                                             uint8_t fourByteAddress, uint32_t address,
                                             uint8_t latencyCode) {
    // A transaction starts here: whatever an abandoned one left behind goes first.
    Zu_SMIF_DropHeldEntries();
    const uint32_t count = AddressBytes(command, fourByteAddress);
    if (command == 0 || count > 4) {
        return SMIF_ERR_BAD_PARAM;
    }
    uint32_t cycles = fixedDummy;
    if (latencyTable != nullptr) {
        if (latencyTable->cycles == nullptr || latencyCode >= latencyTable->codes) {
            return SMIF_ERR_BAD_PARAM;
        }
        cycles = latencyTable->cycles[latencyCode];
    }
    // The address, most significant byte first.
    uint8_t bytes[4] = {};
    for (uint32_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(address >> (8 * (count - 1 - i)));
    }
    const uint8_t width = ZuProtocolWidth(protocol);
    const uint8_t ddr = ZuProtocolDdr(protocol);
    uint32_t status = Zu_SMIF_TransmitCommand(ZuCommandOpcode(command), ZuProtocolTwoByte(protocol),
                                              width, ddr, bytes, count, width, ddr, slaveMask);
    if (status != SMIF_OK || cycles == 0) {
        return status;
    }
    if (SmifCommandQueueLevel(kBase) > SMIF_QUEUE_DEPTH - 1) {
        Zu_SMIF_DropHeldEntries();
        return SMIF_ERR_QUEUE_FULL;
    }
    const uint8_t flags = (command & ZU_CMD_DUMMY_FLAG_D) != 0 ? kDummyFlagD : 0;
    return Zu_SMIF_PUSH_TX_Command(
        SmifEntry(SMIF_ENTRY_DUMMY, cycles - 1, width, ddr, false, flags));
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_TX_CMD(uint32_t protocol, uint32_t command) {
    Zu_SMIF_DropHeldEntries();
    const ZuLatencyTable* table = nullptr;
    if (!ZuCommandLatencyTable(command, table)) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint32_t status = Zu_SMIF_TX_CmdAddrDum(kBothSlots, protocol, command,
                                                  ZuCommandFixedDummy(command), table, 0, 0, 0);
    if (status != SMIF_OK) {
        return status;
    }
    // Never skipped: without it the transaction would stay open in front of the next one.
    return Zu_SMIF_PUSH_TX_Command(ZU_SMIF_RELEASE_ENTRY);
}

}  // namespace smifbuf

#endif
