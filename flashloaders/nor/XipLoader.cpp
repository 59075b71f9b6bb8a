// Entry points of tarnel-dq-xip-loader: the memories stay in continuous read between calls;
// each erase and program leaves it, works in command mode and enters it again.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/nor/TarnelBringUp.h"
#include "flashloaders/nor/TarnelCommands.h"
#include "flashloaders/nor/XipSequence.h"

extern "C" {
extern XipDeviceRecord smifDevRecord;
}

namespace {

constexpr uint32_t kBase = SMIF0_BASE;
constexpr uint32_t kClockRoot6 = 0x40261258;
constexpr uint8_t kQuadIoRead = 0xEC;
constexpr uint8_t kQuadProgram = 0x34;
constexpr uint8_t kEnterContinuous = 0xA5;
constexpr uint8_t kLeaveContinuous = 0x00;
constexpr uint32_t kModeSwitchAddress = 0x1240000;
// Reads of the busy flag before a mode switch gives up.
constexpr uint32_t kModeSpins = 1000000;

// Failure codes. Erase errors report 1, a failed program transaction 1; the others mark the
// waits and mode switches that could not complete.
constexpr int kFailed = 1;
constexpr int kModeRefused = 2;
constexpr int kStillBusy = 3;
constexpr int kProgramError = 4;
constexpr int kSlotRefused = 5;

// Spins while the block is busy, then writes the mode bit alone (caches untouched).
uint32_t SetModeWithBusyCheck(uint32_t mode) {
    uint32_t spins = 0;
    while ((RegRead(SmifReg(kBase, SMIF_STATE)) & SMIF_STATE_BUSY) != 0) {
        if (++spins >= kModeSpins) {
            return SMIF_ERR_BUSY;
        }
    }
    RegSetField(SmifReg(kBase, SMIF_CONTROL), 0, 1, mode);
    return SMIF_OK;
}

// A quad I/O read whose mode byte puts both memories into continuous read or takes them out.
uint32_t ModeRead(uint8_t modeByte) {
    uint8_t scratch[4];
    return Zu_SMIF_Tarnel_Read(kBase, TARNEL_BOTH, kQuadIoRead, kModeSwitchAddress, sizeof scratch,
                               scratch, TARNEL_LATENCY_CODE, modeByte, 0, &smifContext);
}

uint32_t SetXIP_mode(void) {
    const uint32_t status = ModeRead(kEnterContinuous);
    if (status != SMIF_OK) {
        return status;
    }
    return SetModeWithBusyCheck(1);
}

uint32_t SetMMIO_mode(void) {
    const uint32_t status = SetModeWithBusyCheck(0);
    if (status != SMIF_OK) {
        return status;
    }
    return ModeRead(kLeaveContinuous);
}

// Status register 1 of both memories, each read on its own: two memories answering on the same
// line at once would hide a bit that only one of them sets.
uint8_t BothStatus(void) {
    uint8_t first = 0;
    uint8_t second = 0;
    (void)Zu_SMIF_Tarnel_ReadStatusRegister1(kBase, TARNEL_MEMORY_1, &first, &smifContext);
    (void)Zu_SMIF_Tarnel_ReadStatusRegister1(kBase, TARNEL_MEMORY_2, &second, &smifContext);
    return static_cast<uint8_t>(first | second);
}

// Back to continuous read; the failure of the operation itself outranks a failed switch.
int Finish(int result) {
    if (SetXIP_mode() != SMIF_OK && result == 0) {
        return kModeRefused;
    }
    return result;
}

int Erase(bool chip, uint32_t adr) {
    if (SetMMIO_mode() != SMIF_OK) {
        return kModeRefused;
    }
    (void)Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext);
    if (chip) {
        (void)Zu_SMIF_Tarnel_BulkErase(kBase, TARNEL_BOTH, &smifContext);
    } else {
        (void)Zu_SMIF_Tarnel_SectorErase(kBase, TARNEL_BOTH, adr / 2, &smifContext);
    }
    const uint32_t waited = WaitDeviceBecomesReady(kBase, TARNEL_BOTH, true, &smifContext);
    const uint8_t status = BothStatus();
    const int result = waited == TARNEL_ERROR_BIT || (status & TARNEL_STATUS_ERASE_ERROR) != 0
                           ? kFailed
                       : waited != TARNEL_READY ? kStillBusy
                                                : 0;
    return Finish(result);
}

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)clk;
    (void)fnc;
    const TarnelBlock block = {kBase, kClockRoot6};
    TarnelStartClocksAndPins(block, smifPortCfg);
    TarnelStartBlock(block, &smifConfig);
    (void)Zu_SMIF_CacheDisable(kBase, 3);
    if (TarnelConfigureMemories(kBase, false) != 0) {
        return kStillBusy;
    }
    smifDevRecord.windowAddress = adr;
    smifDevRecord.readOpcode = kQuadIoRead;
    smifDevRecord.modeByte = kEnterContinuous;
    if (Zu_SMIF_InitDeviceForTarnel(SmifReg(kBase, SMIF_SLOT0), 0x0A, &smifDevRecord) != SMIF_OK ||
        Zu_SMIF_InitDeviceForTarnel(SmifReg(kBase, SMIF_SLOT1), 0x2A, &smifDevRecord) != SMIF_OK) {
        return kSlotRefused;
    }
    if (SetXIP_mode() != SMIF_OK) {
        return kModeRefused;
    }
    return 0;
}

IMAGE_ENTRY int UnInit(uint32_t fnc) {
    (void)fnc;
    return 0;
}

IMAGE_ENTRY int EraseSector(uint32_t adr) {
    return Erase(false, adr);
}

IMAGE_ENTRY int EraseChip(void) {
    return Erase(true, 0);
}

IMAGE_ENTRY int ProgramPage(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    if (SetMMIO_mode() != SMIF_OK) {
        return kModeRefused;
    }
    (void)Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext);
    const uint32_t sent =
        Zu_SMIF_Tarnel_Program(kBase, TARNEL_BOTH, kQuadProgram, adr / 2, sz, buf, 0, &smifContext);
    const uint32_t waited = WaitDeviceBecomesReady(kBase, TARNEL_BOTH, true, &smifContext);
    const int result = sent != SMIF_OK              ? kFailed
                       : waited == TARNEL_ERROR_BIT ? kProgramError
                       : waited != TARNEL_READY     ? kStillBusy
                                                    : 0;
    return Finish(result);
}
