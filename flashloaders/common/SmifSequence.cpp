// Memory-mode sequence registers of a device slot: one register per writer, fields cut to
// their widths.
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifDriver.h"

namespace {

// Packs each sequence record into one 32-bit word and writes it whole to the register at the slot
// base plus a fixed offset, so earlier contents are replaced, not merged. Command and mode records
// share one packer, read and write dummy records another. An oversized value loses its upper bits
// without an error, and the record pointer must be valid.
uint32_t CmdCtlValue(const SmifCmdCtl& ctl) {
    return uint32_t{ctl.value} | (uint32_t{ctl.width} & 3) << SMIF_WIDTH_SHIFT |
           (uint32_t{ctl.ddr} & 1) << SMIF_DDR_SHIFT |
           (uint32_t{ctl.presence} & 3) << SMIF_PRESENCE_SHIFT;
}

// Dummy cycles are stored as cycles - 1; no cycles means no dummy phase at all.
uint32_t DummyValue(uint8_t cycles, uint8_t presence) {
    // Without this case 0 - 1 would wrap and the mask would leave 0x1F, the code for 32 cycles.
    if (cycles == 0) {
        return 0;
    }
    return ((uint32_t{cycles} - 1) & 0x1F) | (uint32_t{presence} & 3) << SMIF_PRESENCE_SHIFT;
}

}  // namespace

extern "C" void Zu_SMIF_SetReadCmdCtl(uint32_t slotBase, const SmifCmdCtl* ctl) {
    RegWrite(slotBase + READ_CMD, CmdCtlValue(*ctl));
}

extern "C" void Zu_SMIF_SetWriteCmdCtl(uint32_t slotBase, const SmifCmdCtl* ctl) {
    RegWrite(slotBase + WRITE_CMD, CmdCtlValue(*ctl));
}

extern "C" void Zu_SMIF_SetReadModeCtl(uint32_t slotBase, const SmifCmdCtl* ctl) {
    RegWrite(slotBase + READ_MODE, CmdCtlValue(*ctl));
}

extern "C" void Zu_SMIF_SetWriteModeCtl(uint32_t slotBase, const SmifCmdCtl* ctl) {
    RegWrite(slotBase + WRITE_MODE, CmdCtlValue(*ctl));
}

extern "C" void Zu_SMIF_SetReadDummyCtl(uint32_t slotBase, const SmifReadDummyCtl* ctl) {
    RegWrite(slotBase + READ_DUMMY, DummyValue(ctl->cycles, ctl->presence));
}

extern "C" void Zu_SMIF_SetWriteDummyCtl(uint32_t slotBase, const SmifWriteDummyCtl* ctl) {
    // Bit 17 is added outside the shared packer, so a set flag is written even with zero cycles.
    RegWrite(slotBase + WRITE_DUMMY,
             (uint32_t{ctl->flag} & 1) << 17 | DummyValue(ctl->cycles, ctl->presence));
}

extern "C" void Zu_SMIF_SetReadCrcCtl(uint32_t slotBase, const SmifReadCrcCtl* ctl) {
    // Bit 29 has no record field and is written as 0.
    RegWrite(slotBase + READ_CRC,
             uint32_t{ctl->value} | uint32_t{ctl->byte} << 16 | (uint32_t{ctl->field2} & 3) << 24 |
                 (uint32_t{ctl->bit26} & 1) << 26 | (uint32_t{ctl->bit27} & 1) << 27 |
                 (uint32_t{ctl->bit28} & 1) << 28 | (uint32_t{ctl->bit30} & 1) << 30 |
                 (uint32_t{ctl->bit31} & 1) << 31);
}

extern "C" void Zu_SMIF_SetReadBoundCtl(uint32_t slotBase, const SmifReadBoundCtl* ctl) {
    uint32_t value = (uint32_t{ctl->field16} & 3) << 16 | (uint32_t{ctl->field20} & 3) << 20 |
                     (uint32_t{ctl->bit28} & 1) << 28;
    // A zero count drops bit 31 too, but not the other fields. Count 5 with field20 = 1 and bit31
    // = 1 gives 0x80100004.
    if (ctl->count != 0) {
        value |= ((uint32_t{ctl->count} - 1) & 0x1F) | (uint32_t{ctl->bit31} & 1) << 31;
    }
    RegWrite(slotBase + READ_BOUND, value);
}
