// Data phases of the buffered layer: the count entry closes the held transaction and hands it
// to the hardware, then the blocking loops move the bytes; and the read and write transactions
// built on them.
#include "flashloaders/common/SmifBuffered.h"
#include "flashloaders/common/SmifDataPhase.h"

#if ZU_SMIF_BUFFERED

namespace {

// Closes a transaction held in RAM with a count entry and then moves its data bytes in a blocking
// loop. The read and write transactions check the request, let Zu_SMIF_TX_CmdAddrDum hold the
// command, address and dummy entries, and finish with the matching data phase. They share the
// buffer of held entries, which is emptied when a transaction starts and again when a data phase
// is refused.
constexpr uint32_t kBase = ZU_SMIF_BLOCK;
constexpr uint8_t kBothSlots = 3;

// The count entry, with the checks of a data phase; on failure the transaction is discarded.
uint32_t PushCount(uint32_t kind, const void* buffer, uint32_t size, uint8_t width, uint8_t ddr,
                   uint8_t slaveMask) {
    uint32_t countMinusOne = 0;
    const uint32_t status = ZuSmifCheckDataPhase(kBase, buffer, size, width, ddr, countMinusOne);
    if (status != SMIF_OK) {
        smifbuf::Zu_SMIF_DropHeldEntries();
        return status;
    }
    // The true argument sets the last bit, so this push hands over everything held so far, from
    // the command to this count. The byte loops may start only once it has succeeded.
    return smifbuf::Zu_SMIF_PUSH_TX_Command(
        SmifEntry(kind, countMinusOne, width, ddr, true, slaveMask));
}

// What a data phase of the protocol accepts; checked before a transaction is opened.
bool DataFits(const void* buffer, uint32_t size, uint32_t protocol) {
    // Octal DDR moves bytes in pairs, so 7 bytes are refused there and 8 pass; under
    // ZU_PROTOCOL_QUAD both sizes pass.
    const bool pairs = SmifIsOctalDdr(ZuProtocolWidth(protocol), ZuProtocolDdr(protocol));
    return buffer != nullptr && size != 0 && !(pairs && size % 2 != 0);
}

}  // namespace

namespace smifbuf {

ZU_SMIF_LAYER uint32_t Zu_SMIF_TransmitDataBlocking(const uint8_t* buffer, uint32_t size,
                                                    uint8_t width, uint8_t ddr) {
    const uint32_t status = PushCount(SMIF_ENTRY_TX_COUNT, buffer, size, width, ddr, kBothSlots);
    if (status != SMIF_OK) {
        return status;
    }
    return ZuSmifSendQueued(kBase, buffer, size, SmifIsOctalDdr(width, ddr),
                            smifContext.transfer.timeoutUs);
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_ReceiveDataBlocking(uint8_t* buffer, uint32_t size, uint8_t width,
                                                   uint8_t ddr, uint8_t slaveMask) {
    const uint32_t status = PushCount(SMIF_ENTRY_RX_COUNT, buffer, size, width, ddr, slaveMask);
    if (status != SMIF_OK) {
        return status;
    }
    return ZuSmifReceiveQueued(kBase, buffer, size, smifContext.transfer.timeoutUs);
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_TX_READ(uint8_t slaveMask, uint32_t protocol, uint32_t command,
                                       uint8_t fourByteAddress, uint32_t address, uint8_t* buffer,
                                       uint32_t size, uint8_t latencyCode) {
    // Needed although Zu_SMIF_TX_CmdAddrDum drops entries too: the refusals below return before
    // that call and would otherwise leave an abandoned transaction held.
    Zu_SMIF_DropHeldEntries();
    const ZuLatencyTable* table = nullptr;
    // A latency index of 0 passes with table still null, and the fixed dummy cycles of the command
    // word then apply.
    if (!DataFits(buffer, size, protocol) || !ZuCommandLatencyTable(command, table)) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint32_t status =
        Zu_SMIF_TX_CmdAddrDum(slaveMask, protocol, command, ZuCommandFixedDummy(command), table,
                              fourByteAddress, address, latencyCode);
    if (status != SMIF_OK) {
        return status;
    }
    // Command and data phases share the protocol's one width and DDR setting.
    return Zu_SMIF_ReceiveDataBlocking(buffer, size, ZuProtocolWidth(protocol),
                                       ZuProtocolDdr(protocol), slaveMask);
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_TX_WRITE(uint32_t protocol, uint32_t command,
                                        uint8_t fourByteAddress, uint32_t address,
                                        const uint8_t* buffer, uint32_t size) {
    Zu_SMIF_DropHeldEntries();
    const ZuLatencyTable* table = nullptr;
    if (!DataFits(buffer, size, protocol) || !ZuCommandLatencyTable(command, table)) {
        return SMIF_ERR_BAD_PARAM;
    }
    // There is no latency code parameter here: if the command word names a table, code 0 picks its
    // first entry, otherwise the fixed dummy cycles count.
    const uint32_t status =
        Zu_SMIF_TX_CmdAddrDum(kBothSlots, protocol, command, ZuCommandFixedDummy(command), table,
                              fourByteAddress, address, 0);
    if (status != SMIF_OK) {
        return status;
    }
    return Zu_SMIF_TransmitDataBlocking(buffer, size, ZuProtocolWidth(protocol),
                                        ZuProtocolDdr(protocol));
}

}  // namespace smifbuf

#endif
