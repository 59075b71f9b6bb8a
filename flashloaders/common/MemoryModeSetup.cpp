// Memory-mode set-up of one device slot: the slot registers from resolved commands, and the
// first-generation entry point that resolves them from the context's own latency table.
#include "flashloaders/common/MemoryModeSlot.h"
#include "flashloaders/common/Registers.h"

namespace {

// 512 MiB less one, added to the window base to get the last address a region may reach.
constexpr uint32_t kWindowSpan = 0x1FFFFFFF;  // last offset of a block's memory window
constexpr uint32_t kThreeByteLimit = 0xFFFFFF;

// The address length a region needs: four bytes once it is larger than 16 MiB.
uint8_t NeededLength(uint32_t regionMask) {
    // Negating the mask gives the region size. Mask 0xFF800000 gives 0x800000 (8 MiB) and three
    // bytes; 0xFF000000 gives 0x1000000, which is above the limit, so a region of exactly 16 MiB
    // already takes four.
    const uint32_t size = 0u - regionMask;
    return size > kThreeByteLimit ? ZU_EXMEM_ADDR_4 : ZU_EXMEM_ADDR_3;
}

uint32_t Sequence(uint8_t width, uint8_t ddr) {
    return (uint32_t{width} & 3) << SMIF_WIDTH_SHIFT | (uint32_t{ddr} & 1) << SMIF_DDR_SHIFT;
}

// Works on the value read from DEV_CONTROL, so bits not named here survive. A disabled merge or
// total time-out loses its enable bit but keeps its old count. With merge enabled and mergeTimeout
// 3, bits 12..15 become 0xB.
uint32_t ControlValue(uint32_t control, uint32_t flags, const SmifDeviceConfig& cfg) {
    control &= ~(FieldMask(8, 2) | FieldMask(4, 1));
    control |= ((flags >> ZU_EXMEM_FLAG_LINES_SHIFT) & 3) << 8;
    if (cfg.mergeEnable != 0) {
        control &= ~FieldMask(12, 3);
        control |= FieldMask(15, 1) | (uint32_t{cfg.mergeTimeout} & 7) << 12;
    } else {
        control &= ~FieldMask(15, 1);
    }
    if (cfg.totalTimeoutEnable != 0) {
        control &= ~FieldMask(16, 14);
        control |= FieldMask(30, 1) | (uint32_t{cfg.totalTimeout} & 0x3FFF) << 16;
    } else {
        control &= ~FieldMask(30, 1);
    }
    return control;
}

// Two quad memories side by side form eight data lines, so dual-quad overrides the table's width
// and keeps its data rate.
uint32_t DataValue(const ExMemDataType& data, bool dualQuad) {
    return Sequence(dualQuad ? SMIF_WIDTH_OCTAL : data.width, data.ddr);
}

// Writes the phases of a memory-mode read from the resolved table rows. The address length is not
// part of it; ZuExMemSetUpSlot puts that in DEV_ADDR_CONTROL.
void WriteReadSequence(uint32_t slot, const ExMemResolved& r, uint16_t modeValue, bool dualQuad) {
    const SmifCmdCtl cmd = {r.command->opcode, r.cmd->width, r.cmd->ddr, r.cmd->presence};
    Zu_SMIF_SetReadCmdCtl(slot, &cmd);
    RegWrite(slot + READ_ADDR, Sequence(r.addr->width, r.addr->ddr));
    const SmifCmdCtl mode = {static_cast<uint16_t>(modeValue & 0xFF), r.mode->width, r.mode->ddr,
                             r.mode->presence};
    Zu_SMIF_SetReadModeCtl(slot, &mode);
    const SmifReadDummyCtl dummy = {r.cycles, r.dummy->presence};
    Zu_SMIF_SetReadDummyCtl(slot, &dummy);
    RegWrite(slot + READ_DATA, DataValue(*r.data, dualQuad));
    // The CRC and boundary settings are passed as zeroed records, so that values from an earlier
    // set-up do not stay in the slot.
    const SmifReadCrcCtl crc = {};
    Zu_SMIF_SetReadCrcCtl(slot, &crc);
    const SmifReadBoundCtl bound = {};
    Zu_SMIF_SetReadBoundCtl(slot, &bound);
}

// The write counterpart of WriteReadSequence; its dummy phase also carries flagD, and WRITE_AUX is
// cleared.
void WriteWriteSequence(uint32_t slot, const ExMemResolved& w, uint16_t modeValue, bool dualQuad) {
    const SmifCmdCtl cmd = {w.command->opcode, w.cmd->width, w.cmd->ddr, w.cmd->presence};
    Zu_SMIF_SetWriteCmdCtl(slot, &cmd);
    RegWrite(slot + WRITE_ADDR, Sequence(w.addr->width, w.addr->ddr));
    const SmifCmdCtl mode = {static_cast<uint16_t>(modeValue & 0xFF), w.mode->width, w.mode->ddr,
                             w.mode->presence};
    Zu_SMIF_SetWriteModeCtl(slot, &mode);
    const SmifWriteDummyCtl dummy = {w.cycles, w.dummy->flagD, w.dummy->presence};
    Zu_SMIF_SetWriteDummyCtl(slot, &dummy);
    RegWrite(slot + WRITE_DATA, DataValue(*w.data, dualQuad));
    RegWrite(slot + WRITE_AUX, 0);
}

bool TablesPresent(const ExMemTables& t) {
    return t.cmdTypes != nullptr && t.addrTypes != nullptr && t.modeTypes != nullptr &&
           t.dummyTypes != nullptr && t.dataTypes != nullptr && t.commands != nullptr;
}

// First generation: dummy cycles from the context's own latency table (row, latency code).
bool ResolveWithTable(const ExMemTables& t, uint32_t commands, uint32_t latencyCodes,
                      uint32_t index, uint32_t latencyCode, ExMemResolved& r) {
    // ZuExMemResolve must come first: it fills r.dummy, which the row check reads. The latency
    // code is held to the family's own count as well as to the array width.
    if (!ZuExMemResolve(t, commands, index, r) || latencyCode >= latencyCodes ||
        latencyCode >= ZU_EXMEM_LATENCY_CODES || r.dummy->row >= ZU_EXMEM_LATENCY_ROWS) {
        return false;
    }
    // Quad read command 12 (0xEB) has dummy type 5, so latency code 2 reads row 5 and gives 5
    // cycles.
    r.cycles = t.latency[r.dummy->row][latencyCode];
    return true;
}

}  // namespace

// Checks the window and address lengths, then writes the slot registers. A null `write` leaves the
// write sequence registers untouched.
uint32_t ZuExMemSetUpSlot(uint32_t slotBase, uint32_t flags, const SmifDeviceConfig& cfg,
                          const ExMemResolved& read, const ExMemResolved* write) {
    const uint32_t windowBase = ZU_SMIF_GetXIP_Address(slotBase);
    // Subtracting 1 and the mask is the same as adding the size less one: a window at 0x60000000
    // with mask 0xFF000000 ends at 0x60FFFFFF.
    if (windowBase == ZU_SMIF_NO_WINDOW || cfg.windowAddress < windowBase ||
        cfg.windowAddress - 1 - cfg.regionMask > windowBase + kWindowSpan) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint8_t needed = NeededLength(cfg.regionMask);
    if (read.addr->length < needed) {
        return SMIF_ERR_BAD_PARAM;
    }
    // DEV_ADDR_CONTROL holds one length for both directions, so the write command must use the
    // same one as the read command.
    if (write != nullptr &&
        (write->addr->length < needed || write->addr->length != read.addr->length)) {
        return SMIF_ERR_BAD_PARAM;
    }

    const bool dualQuad = (flags & ZU_EXMEM_FLAG_DUAL_QUAD) != 0;
    const uint32_t control = slotBase + DEV_CONTROL;
    RegWrite(control, ControlValue(RegRead(control), flags, cfg));
    // The low eight address bits are dropped, so the window starts on a 256-byte boundary.
    RegWrite(slotBase + DEV_BASE, cfg.windowAddress & ~0xFFu);
    RegWrite(slotBase + DEV_MASK, cfg.regionMask);
    RegWrite(slotBase + DEV_ADDR_CONTROL,
             (uint32_t{read.addr->length} & 7) | (dualQuad ? 1u << 8 : 0));
    WriteReadSequence(slotBase, read, cfg.readModeValue, dualQuad);
    if (write != nullptr) {
        RegSetBits(control, 1u << 0);
        WriteWriteSequence(slotBase, *write, cfg.writeModeValue, dualQuad);
    }
    // Keep this last: bit 31 is set once the other slot registers hold their new values.
    RegSetBits(control, 1u << 31);
    return SMIF_OK;
}

extern "C" uint32_t Zu_SMIF_InitXIPModeForExMem(uint32_t slotBase, uint32_t flags,
                                                const SmifDeviceConfig* devConfig,
                                                const SmifDeviceContext* context) {
    // Both directions need their tables, even when the configuration leaves writes disabled.
    if (context == nullptr || devConfig == nullptr || !TablesPresent(context->read) ||
        !TablesPresent(context->write)) {
        return SMIF_ERR_BAD_PARAM;
    }
    const SmifDeviceConfig& cfg = *devConfig;
    ExMemResolved r = {};
    if (!ResolveWithTable(context->read, context->readCommands, context->readLatencyCodes,
                          cfg.readCommand, cfg.readLatencyCode, r)) {
        return SMIF_ERR_BAD_PARAM;
    }
    ExMemResolved w = {};
    const bool writes = cfg.writeEnable != 0;
    // With writes disabled, the write command and its latency code are not looked at, so they may
    // hold out-of-range values. Both directions are resolved before ZuExMemSetUpSlot runs, so a
    // bad index leaves the slot as it was.
    if (writes &&
        !ResolveWithTable(context->write, context->writeCommands, context->writeLatencyCodes,
                          cfg.writeCommand, cfg.writeLatencyCode, w)) {
        return SMIF_ERR_BAD_PARAM;
    }
    return ZuExMemSetUpSlot(slotBase, flags, cfg, r, writes ? &w : nullptr);
}
