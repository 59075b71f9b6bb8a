// Entry points the buffered dual-quad loaders share: UnInit, EraseSector, EraseChip and
// ProgramPage. The window, the descriptor's size and the failure codes come from the image's
// build options. Every call starts with an empty command buffer, and every call that switched to
// command mode switches back to memory mode before it returns, also after a failure.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/nor/QuadNor.h"

namespace {

constexpr uint32_t kCommandMode = 0;
constexpr uint32_t kMemoryMode = 1;
constexpr uint32_t kWindowEnd = QUAD_NOR_WINDOW + QUAD_NOR_DEVICE_SIZE;

bool Ok(uint32_t status) {
    return status == SMIF_OK;
}

// The addresses the descriptor covers; a range ending past them is refused as above.
int CheckWindow(uint32_t adr, uint32_t size, int below, int above) {
    if (adr < QUAD_NOR_WINDOW) {
        return below;
    }
    if (adr >= kWindowEnd || size > kWindowEnd - adr) {
        return above;
    }
    return 0;
}

// Window offset A is device address A / 2 in both memories.
uint32_t DeviceAddress(uint32_t adr) {
    return (adr - QUAD_NOR_WINDOW) / 2;
}

// Back to memory mode; an earlier failure keeps its code.
int Finish(int failed, int memoryModeFailed) {
    const uint32_t status = smifbuf::SetModeWithBusyCheck(kMemoryMode);
    if (failed != 0) {
        return failed;
    }
    return Ok(status) ? 0 : memoryModeFailed;
}

int Wait(uint32_t boundUs, int failed) {
    return WaitDeviceBecomesReady(QUAD_NOR_WAIT_LATENCY, ZU_PROTOCOL_QUAD, boundUs) ==
                   QUAD_NOR_READY
               ? 0
               : failed;
}

// Each erase and program first waits until the memories have finished what an earlier call
// left running (one whose wait ran out): a busy memory ignores the write enable and the command,
// and the wait after them would then find it ready with nothing done.
int SectorErase(uint32_t deviceAddress) {
    if (Wait(zu_quadNorEraseWaitUs, QUAD_NOR_ERASE_WAIT) != 0) {
        return QUAD_NOR_ERASE_WAIT;
    }
    if (!Ok(QUAD_NOR_WRITE_ENABLE_NAME(ZU_PROTOCOL_QUAD))) {
        return QUAD_NOR_ERASE_WRITE_ENABLE;
    }
    if (!Ok(smifbuf::Zu_SMIF_TX_CmdAddrDum(QUAD_NOR_BOTH, ZU_PROTOCOL_QUAD, QUAD_NOR_SECTOR_ERASE,
                                           0, nullptr, 0, deviceAddress, 0)) ||
        !Ok(smifbuf::Zu_SMIF_PUSH_TX_Command(ZU_SMIF_RELEASE_ENTRY))) {
        return QUAD_NOR_ERASE_COMMAND;
    }
    return Wait(zu_quadNorEraseWaitUs, QUAD_NOR_ERASE_WAIT);
}

int ChipErase(void) {
    if (Wait(zu_quadNorChipWaitUs, QUAD_NOR_CHIP_WAIT) != 0) {
        return QUAD_NOR_CHIP_WAIT;
    }
    if (!Ok(QUAD_NOR_WRITE_ENABLE_NAME(ZU_PROTOCOL_QUAD))) {
        return QUAD_NOR_CHIP_WRITE_ENABLE;
    }
    if (!Ok(smifbuf::Zu_SMIF_TX_CMD(ZU_PROTOCOL_QUAD, QUAD_NOR_CHIP_ERASE))) {
        return QUAD_NOR_CHIP_COMMAND;
    }
    return Wait(zu_quadNorChipWaitUs, QUAD_NOR_CHIP_WAIT);
}

// One page program of whole byte pairs (each memory takes one byte of every pair).
int ProgramPairs(uint32_t adr, uint32_t size, const uint8_t* buf) {
    if (Wait(zu_quadNorProgramWaitUs, QUAD_NOR_PROGRAM_WAIT) != 0) {
        return QUAD_NOR_PROGRAM_WAIT;
    }
    if (!Ok(QUAD_NOR_WRITE_ENABLE_NAME(ZU_PROTOCOL_QUAD))) {
        return QUAD_NOR_PROGRAM_WRITE_ENABLE;
    }
    if (!Ok(QuadNorSendPage(DeviceAddress(adr), size, buf))) {
        return QUAD_NOR_PROGRAM_SEND;
    }
    return Wait(zu_quadNorProgramWaitUs, QUAD_NOR_PROGRAM_WAIT);
}

}  // namespace

IMAGE_ENTRY int UnInit(uint32_t fnc) {
    (void)fnc;
    return 0;
}

IMAGE_ENTRY int EraseSector(uint32_t adr) {
    smifbuf::Zu_SMIF_DropHeldEntries();
    const int refused = CheckWindow(adr, 1, QUAD_NOR_ERASE_BELOW, QUAD_NOR_ERASE_ABOVE);
    if (refused != 0) {
        return refused;
    }
    if (!Ok(smifbuf::SetModeWithBusyCheck(kCommandMode))) {
        return QUAD_NOR_ERASE_COMMAND_MODE;
    }
    return Finish(SectorErase(DeviceAddress(adr)), QUAD_NOR_ERASE_MEMORY_MODE);
}

IMAGE_ENTRY int EraseChip(void) {
    smifbuf::Zu_SMIF_DropHeldEntries();
    if (!Ok(smifbuf::SetModeWithBusyCheck(kCommandMode))) {
        return QUAD_NOR_CHIP_COMMAND_MODE;
    }
    return Finish(ChipErase(), QUAD_NOR_CHIP_MEMORY_MODE);
}

IMAGE_ENTRY int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    smifbuf::Zu_SMIF_DropHeldEntries();
    const int refused = CheckWindow(adr, sz, QUAD_NOR_PROGRAM_BELOW, QUAD_NOR_PROGRAM_ABOVE);
    if (refused != 0) {
        return refused;
    }
    // Window byte pairs are split across the two memories: a page cannot start inside one.
    if ((adr & 1) != 0) {
        return QUAD_NOR_PROGRAM_ODD_ADDRESS;
    }
    if (sz == 0) {
        return 0;  // nothing to write: no transaction at all
    }
    if (buf == nullptr) {
        return QUAD_NOR_PROGRAM_SEND;  // the data phase would refuse it
    }
    if (!Ok(smifbuf::SetModeWithBusyCheck(kCommandMode))) {
        return QUAD_NOR_PROGRAM_COMMAND_MODE;
    }
    const uint32_t pairs = sz & ~1u;
    int failed = pairs != 0 ? ProgramPairs(adr, pairs, buf) : 0;
    if (failed == 0 && (sz & 1) != 0) {
        // The last byte goes with an erased byte beside it, which leaves that byte as it was.
        const uint8_t last[2] = {buf[sz - 1], 0xFF};
        failed = ProgramPairs(adr + pairs, sizeof last, last);
    }
    return Finish(failed, QUAD_NOR_PROGRAM_MEMORY_MODE);
}
