// Memory-mode set-up of one device slot from a resolved read (and optionally write) command:
// the part both generations of the memory description share. Each generation resolves its
// commands from its own tables and latency look-up, then hands them here.
#pragma once

#include "flashloaders/common/MemoryDescription.h"

// A command record with its phase types looked up, and the dummy cycles it needs.
struct ExMemResolved {
    const ExMemCommand* command;
    const ExMemCmdType* cmd;
    const ExMemAddrType* addr;
    const ExMemModeType* mode;
    const ExMemDummyType* dummy;
    const ExMemDataType* data;
    uint8_t cycles;
};

// Looks up command `index` of one direction's tables (anything with the members cmdTypes,
// addrTypes, modeTypes, dummyTypes, dataTypes and commands); false when a table is missing or
// the index lies outside the `count` records. The dummy cycles are left to the caller.
template <typename Tables>
bool ZuExMemResolve(const Tables& t, uint32_t count, uint32_t index, ExMemResolved& r) {
    if (t.cmdTypes == nullptr || t.addrTypes == nullptr || t.modeTypes == nullptr ||
        t.dummyTypes == nullptr || t.dataTypes == nullptr || t.commands == nullptr ||
        index >= count) {
        return false;
    }
    r.command = &t.commands[index];
    r.cmd = &t.cmdTypes[r.command->cmdType];
    r.addr = &t.addrTypes[r.command->addrType];
    r.mode = &t.modeTypes[r.command->modeType];
    r.dummy = &t.dummyTypes[r.command->dummyType];
    r.data = &t.dataTypes[r.command->dataType];
    r.cycles = 0;
    return true;
}

// Refuses (SMIF_ERR_BAD_PARAM, before any slot register is written) a window below the slot's
// block window, a region reaching past it, a read command with fewer address bytes than the
// region needs, and a write command (`write` non-null: memory-mode writes) that needs more or
// has another address length than the read; otherwise programs DEV_CONTROL, DEV_BASE, DEV_MASK,
// DEV_ADDR_CONTROL, the read sequence, the write sequence when given, and enables the slot.
uint32_t ZuExMemSetUpSlot(uint32_t slotBase, uint32_t flags, const SmifDeviceConfig& cfg,
                          const ExMemResolved& read, const ExMemResolved* write);
