// Entry points of the Tarnel loaders built on the memory description tables (SMIF0 and SMIF1
// images). The block, window and failure codes come from the image's build options.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/MemoryDescription.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifModeSwitch.h"
#include "flashloaders/nor/TarnelCommands.h"
#include "flashloaders/nor/TarnelImage.h"

extern "C" {
SmifDeviceContext smifDeviceContext = {};
}

namespace {

constexpr uint32_t kBase = ZU_SMIF_BLOCK;
constexpr uint32_t kCommandMode = 0;
constexpr uint32_t kMemoryMode = 1;
constexpr uint32_t kSlot0Flags = 0x0A;
constexpr uint32_t kSlot1Flags = 0x2A;
constexpr uint32_t kWriteCommand = 3;  // 0x34, quad page program with four address bytes
constexpr uint32_t kWindowEnd = TARNEL_WINDOW_FIRST + TARNEL_DEVICE_SIZE;

// Init failures.
constexpr int kInitContext = 171;
constexpr int kInitSlots = 268;       // memory-mode set-up refused
constexpr int kInitMemoryMode = 270;  // the block would not switch to memory mode
constexpr TarnelInitCodes kInitCodes = {246, {257, 261}, {256, 260}, {258, 262}, true};

// The addresses the descriptor covers; a range ending past them is refused as above.
int CheckWindow(uint32_t adr, uint32_t size, int below, int above) {
    if (adr < TARNEL_WINDOW_FIRST) {
        return below;
    }
    if (adr >= kWindowEnd || size > kWindowEnd - adr) {
        return above;
    }
    return 0;
}

uint32_t DeviceAddress(uint32_t adr) {
    return (adr - TARNEL_WINDOW_FIRST) / 2;
}

bool Ok(uint32_t status) {
    return status == SMIF_OK;
}

bool Ready(uint32_t boundUs) {
    return WaitDeviceBecomesReady(kBase, TARNEL_BOTH, true, boundUs, &smifContext) == TARNEL_READY;
}

// Everything an erase does between the two mode switches. A memory still busy with an earlier
// operation (one whose call ended on a failure) would ignore the write enable and the command
// while its write-enable latch still shows set: the wait comes first.
int EraseSteps(bool chip, uint32_t deviceAddress, int writeEnableFailed, int commandFailed,
               int waitFailed) {
    const uint32_t bound = chip ? zu_tarnelChipWaitUs : zu_tarnelEraseWaitUs;
    if (!Ready(bound)) {
        return waitFailed;
    }
    if (!Ok(Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext))) {
        return writeEnableFailed;
    }
    const uint32_t sent =
        chip ? Zu_SMIF_Tarnel_ChipErase(kBase, TARNEL_BOTH, &smifContext)
             : Zu_SMIF_Tarnel_SectorErase(kBase, TARNEL_BOTH, deviceAddress, &smifContext);
    if (!Ok(sent)) {
        return commandFailed;
    }
    return Ready(bound) ? 0 : waitFailed;
}

// One page program of whole byte pairs (each memory takes one byte of every pair), after the
// memories have finished what an earlier call left running (else the page would be ignored).
int ProgramPairs(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    if (!Ready(zu_tarnelProgramWaitUs)) {
        return TARNEL_PROGRAM_WAIT;
    }
    if (!Ok(Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext))) {
        return TARNEL_PROGRAM_WRITE_ENABLE;
    }
    if (!Ok(Zu_SMIF_MMIO_Program_ExMem(kBase, TARNEL_BOTH, kWriteCommand, DeviceAddress(adr), sz,
                                       buf, 0, 0, 0, &smifDeviceContext, &smifContext))) {
        return TARNEL_PROGRAM_SEND;
    }
    return Ready(zu_tarnelProgramWaitUs) ? 0 : TARNEL_PROGRAM_WAIT;
}

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    const TarnelBlock block = {kBase, TARNEL_CLOCK_ROOT_REGISTER};
    TarnelStartClocksAndPins(block, smifPortCfg);
    if (!Ok(Zu_SMIF_InitExMemContext(ZU_EXMEM_KIND_QUAD, &smifDeviceContext))) {
        return kInitContext;
    }
    TarnelStartBlock(block, &smifConfig);
    if (TARNEL_CACHES_OFF) {
        RegClearBits(SmifReg(kBase, CACHE_A_CONTROL), SMIF_CACHE_ENABLE);
        RegClearBits(SmifReg(kBase, CACHE_B_CONTROL), SMIF_CACHE_ENABLE);
    }
    const int configured = TarnelConfigureMemories(kBase, kInitCodes);
    if (configured != 0) {
        return configured;
    }
    const SmifDeviceConfig* config = TarnelDeviceConfig();
    if (!Ok(Zu_SMIF_InitXIPModeForExMem(SmifReg(kBase, SMIF_SLOT0), kSlot0Flags, config,
                                        &smifDeviceContext)) ||
        !Ok(Zu_SMIF_InitXIPModeForExMem(SmifReg(kBase, SMIF_SLOT1), kSlot1Flags, config,
                                        &smifDeviceContext))) {
        return kInitSlots;
    }
    if (!Ok(SetModeWithBusyCheck(kMemoryMode))) {
        return kInitMemoryMode;
    }
    return 0;
}

IMAGE_ENTRY int UnInit(uint32_t fnc) {
    (void)fnc;
    return 0;
}

IMAGE_ENTRY int EraseSector(uint32_t adr) {
    const int refused = CheckWindow(adr, 1, TARNEL_ERASE_BELOW, TARNEL_ERASE_ABOVE);
    if (refused != 0) {
        return refused;
    }
    if (!Ok(SetModeWithBusyCheck(kCommandMode))) {
        return TARNEL_ERASE_COMMAND_MODE;
    }
    const int failed = EraseSteps(false, DeviceAddress(adr), TARNEL_ERASE_WRITE_ENABLE,
                                  TARNEL_ERASE_COMMAND, TARNEL_ERASE_WAIT);
    if (failed != 0) {
        return failed;
    }
    if (!Ok(SetModeWithBusyCheck(kMemoryMode))) {
        return TARNEL_ERASE_MEMORY_MODE;
    }
    return 0;
}

IMAGE_ENTRY int EraseChip(void) {
    if (!Ok(SetModeWithBusyCheck(kCommandMode))) {
        return TARNEL_CHIP_COMMAND_MODE;
    }
    const int failed =
        EraseSteps(true, 0, TARNEL_CHIP_WRITE_ENABLE, TARNEL_CHIP_COMMAND, TARNEL_CHIP_WAIT);
    if (failed != 0) {
        return failed;
    }
    if (!Ok(SetModeWithBusyCheck(kMemoryMode))) {
        return TARNEL_CHIP_MEMORY_MODE;
    }
    return 0;
}

IMAGE_ENTRY int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    const int refused = CheckWindow(adr, sz, TARNEL_PROGRAM_BELOW, TARNEL_PROGRAM_ABOVE);
    if (refused != 0) {
        return refused;
    }
    // Window byte pairs are split across the two memories: a page cannot start inside one.
    if ((adr & 1) != 0) {
        return TARNEL_PROGRAM_ODD_ADDRESS;
    }
    if (!Ok(SetModeWithBusyCheck(kCommandMode))) {
        return TARNEL_PROGRAM_COMMAND_MODE;
    }
    const uint32_t pairs = sz & ~1u;
    int failed = pairs != 0 ? ProgramPairs(adr, pairs, buf) : 0;
    if (failed == 0 && (sz & 1) != 0) {
        // The last byte goes with an erased byte beside it, which leaves that byte as it was.
        const uint8_t last[2] = {buf[sz - 1], 0xFF};
        failed = ProgramPairs(adr + pairs, sizeof last, last);
    }
    if (failed != 0) {
        return failed;
    }
    if (!Ok(SetModeWithBusyCheck(kMemoryMode))) {
        return TARNEL_PROGRAM_MEMORY_MODE;
    }
    return 0;
}
