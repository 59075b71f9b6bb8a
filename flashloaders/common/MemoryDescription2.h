// Second-generation memory description: the phase types and command records of the first
// generation, but the context refers to lists of latency tables (indexed by a dummy type's row)
// instead of holding copies, and the memory-mode set-up is bound to the image's context and
// device configuration (`smifDevice0Context`, `smifDev0Cfg`). Init fills the context field by
// field with run-time addresses, so it works wherever the image is loaded.
#pragma once

#include "flashloaders/common/MemoryDescription.h"
#include "flashloaders/common/SmifBuffered.h"

// Tables of one direction (read or write).
struct ExMemTables2 {
    const ExMemCmdType* cmdTypes;
    const ExMemAddrType* addrTypes;
    const ExMemModeType* modeTypes;
    const ExMemDummyType* dummyTypes;
    ZuLatencyList latency;  // by dummy row
    const ExMemDataType* dataTypes;
    const ExMemCommand* commands;
};

struct SmifDeviceContext2 {
    ExMemTables2 read;
    ExMemTables2 write;
    uint32_t readLatencyCodes;
    uint32_t writeLatencyCodes;
    uint32_t readCommands;
    uint32_t writeCommands;
    uint8_t kind;
};

#if ZU_SMIF_BUFFERED

extern "C" {
extern SmifDeviceContext2 smifDevice0Context;
// The image's device configuration; the image defines it and changes fields of it at run time.
extern SmifDeviceConfig smifDev0Cfg;
}

struct ExMemResolved;

namespace smifbuf {

// Resolves command `index` of one direction and its dummy cycles: the latency list's table for
// the dummy row, at `latencyCode`. False for anything outside the tables.
bool ZuExMemResolve2(const ExMemTables2& t, uint32_t commands, uint32_t latencyCodes,
                     uint32_t index, uint32_t latencyCode, ExMemResolved& r);

// Memory-mode set-up of one device slot from smifDevice0Context and smifDev0Cfg (flags as for
// the first generation: bit 1 dual-quad, bits 4..5 data-line select). Dummy cycles are the
// latency list's table for the dummy row at the configured latency code. Every refusal
// (SMIF_ERR_BAD_PARAM) comes before any slot register is written.
uint32_t Zu_SMIF_InitXIPModeForExMem(uint32_t slotBase, uint32_t flags);

}  // namespace smifbuf

#endif
