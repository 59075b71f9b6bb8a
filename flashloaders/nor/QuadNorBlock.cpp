// SMIF block set-up and memory description context of the buffered dual-quad loaders.
#include "flashloaders/common/DelayBudget.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/nor/QuadNor.h"

namespace {

constexpr uint32_t kBase = ZU_SMIF_BLOCK;
constexpr uint32_t kDelayLineControl = 0x008;
constexpr uint32_t kSlot1Lines = 2;  // data lines 4..7

// The context built in QuadNorFillContext keeps a pointer to this row, so it needs static storage.
// It stays empty until that function binds it.
ZuLatencyTable writeLatencyList[1] = {};

// `slot` is the register offset of the slot (SMIF_SLOT0 or SMIF_SLOT1), not the number 0 or 1.
void ClearSlot(uint32_t slot) {
    RegWrite(SmifReg(kBase, slot + DEV_CONTROL), 0);
}

}  // namespace

void QuadNorResetBlock(bool clearDelayLine) {
    // The block goes off before its queues and slots change, and stays off until
    // QuadNorEnableBlock sets the enable bit.
    RegWrite(SmifReg(kBase, SMIF_CONTROL), SMIF_CONTROL_DISABLED);
    if (clearDelayLine) {
        RegWrite(SmifReg(kBase, kDelayLineControl), 0);
    }
    RegWrite(SmifReg(kBase, TX_QUEUE_CONTROL), 0);
    RegWrite(SmifReg(kBase, RX_QUEUE_CONTROL), 0);
    RegWrite(SmifReg(kBase, IRQ_MASK), 0);
    ClearSlot(SMIF_SLOT0);
    ClearSlot(SMIF_SLOT1);
    // This wipes the whole context including the time-out, so the time-out must be set after it. A
    // changed zu_quadNorTransferUs takes effect only at the next call.
    smifContext = {};
    // Zero would let a transfer wait for ever: a driver call gets the program time-out.
    smifContext.transfer.timeoutUs = Zu_DelaysFor(zu_quadNorTransferUs, 1);
    RegClearBits(SmifReg(kBase, IRQ_MASK), SMIF_IRQ_TX_REQUEST | SMIF_IRQ_RX_REQUEST);
}

void QuadNorEnableBlock(void) {
    RegWrite(SmifReg(kBase, SMIF_SLOT0 + DEV_CONTROL), 0);
    // The line selection starts at bit 8: 2 << 8 writes 0x200. Both slots get their lines before
    // the block is enabled.
    RegWrite(SmifReg(kBase, SMIF_SLOT1 + DEV_CONTROL), kSlot1Lines << 8);
    RegSetBits(SmifReg(kBase, SMIF_CONTROL), SMIF_CONTROL_ENABLE);
}

void QuadNorFillContext(uint8_t kind, const ExMemCommand* readCommands, uint32_t readCount,
                        const ZuLatencyTable* readLatency, uint32_t readLatencyRows,
                        uint32_t writeCount) {
    smifbuf::ZuBindLatencyTable(writeLatencyList[0], quadNorWriteLatency,
                                sizeof quadNorWriteLatency);
    // Only pointers are stored from here on, so the caller's read records and latency rows must
    // outlive the context.
    SmifDeviceContext2& c = smifDevice0Context;
    c.read.cmdTypes = quadNorReadCmdTypes;
    c.read.addrTypes = quadNorReadAddrTypes;
    c.read.modeTypes = quadNorReadModeTypes;
    c.read.dummyTypes = quadNorReadDummyTypes;
    // Field by field: a braced pair holding an address becomes a constant block of link-time
    // addresses.
    c.read.latency.tables = readLatency;
    c.read.latency.count = readLatencyRows;
    c.read.dataTypes = quadNorReadDataTypes;
    c.read.commands = readCommands;
    c.write.cmdTypes = quadNorWriteCmdTypes;
    c.write.addrTypes = quadNorWriteAddrTypes;
    c.write.modeTypes = quadNorWriteModeTypes;
    c.write.dummyTypes = quadNorWriteDummyTypes;
    c.write.latency.tables = writeLatencyList;
    c.write.latency.count = 1;
    c.write.dataTypes = quadNorWriteDataTypes;
    c.write.commands = quadNorWriteCommands;
    c.readLatencyCodes = QUAD_NOR_READ_LATENCY_CODES;
    c.writeLatencyCodes = QUAD_NOR_WRITE_LATENCY_CODES;
    c.readCommands = readCount;
    // QuadNorSendPage asks for write record 3, so this must be at least 4. Tarvis passes exactly
    // that, Ombr 6.
    c.writeCommands = writeCount;
    c.kind = kind;
}
