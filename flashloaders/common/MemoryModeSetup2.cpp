// Memory-mode set-up of a device slot from the second-generation context: the commands are
// resolved from the image's tables and their dummy cycles from the latency list, then the slot
// is programmed as in the first generation.
#include "flashloaders/common/MemoryDescription2.h"
#include "flashloaders/common/MemoryModeSlot.h"

#if ZU_SMIF_BUFFERED

extern "C" {
SmifDeviceContext2 smifDevice0Context = {};
}

namespace smifbuf {

bool ZuExMemResolve2(const ExMemTables2& t, uint32_t commands, uint32_t latencyCodes,
                     uint32_t index, uint32_t latencyCode, ExMemResolved& r) {
    if (!ZuExMemResolve(t, commands, index, r) || latencyCode >= latencyCodes) {
        return false;
    }
    if (r.dummy->presence == 0) {
        return true;  // no dummy phase, no table needed
    }
    const uint32_t row = r.dummy->row;
    if (t.latency.tables == nullptr || row >= t.latency.count) {
        return false;
    }
    const ZuLatencyTable& table = t.latency.tables[row];
    if (table.cycles == nullptr || latencyCode >= table.codes) {
        return false;
    }
    r.cycles = table.cycles[latencyCode];
    return true;
}

ZU_SMIF_LAYER uint32_t Zu_SMIF_InitXIPModeForExMem(uint32_t slotBase, uint32_t flags) {
    const SmifDeviceContext2& context = smifDevice0Context;
    const SmifDeviceConfig& cfg = smifDev0Cfg;
    ExMemResolved read = {};
    if (!ZuExMemResolve2(context.read, context.readCommands, context.readLatencyCodes,
                         cfg.readCommand, cfg.readLatencyCode, read)) {
        return SMIF_ERR_BAD_PARAM;
    }
    ExMemResolved write = {};
    const bool writes = cfg.writeEnable != 0;
    if (writes && !ZuExMemResolve2(context.write, context.writeCommands, context.writeLatencyCodes,
                                   cfg.writeCommand, cfg.writeLatencyCode, write)) {
        return SMIF_ERR_BAD_PARAM;
    }
    return ZuExMemSetUpSlot(slotBase, flags, cfg, read, writes ? &write : nullptr);
}

}  // namespace smifbuf

#endif
