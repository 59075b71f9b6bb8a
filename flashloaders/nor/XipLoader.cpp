// Entry points of tarnel-dq-xip-loader: the memories stay in continuous read between calls;
// each erase and program leaves it, works in command mode and enters it again.
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifModeSwitch.h"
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
constexpr uint32_t kModeSwitchAddress = 0x1240000;

// Failure codes.
constexpr int kFailed = 1;        // erase error reported, or the program transaction failed
constexpr int kModeRefused = 2;   // a switch between command and memory mode failed
constexpr int kStillBusy = 3;     // a memory still busy after the wait's bound
constexpr int kProgramError = 4;  // program error reported
constexpr int kSlotRefused = 5;   // Init: memory-mode set-up refused (window outside SMIF0)
constexpr int kWriteEnable = 6;   // the write enable could not be sent
constexpr int kEraseCommand = 7;  // the erase command could not be sent
constexpr int kOutside = 8;       // address outside the window Init mapped
constexpr int kOddAddress = 9;    // ProgramPage at an odd address
constexpr TarnelInitCodes kInitCodes = {kStillBusy, {10, 10}, {11, 12}, {11, 12}, false};

uint32_t ModeRead(uint8_t modeByte) {
    uint8_t scratch[4];
    return Zu_SMIF_Tarnel_Read(kBase, TARNEL_BOTH, kQuadIoRead, kModeSwitchAddress, sizeof scratch,
                               scratch, TARNEL_LATENCY_CODE, modeByte, 0, &smifContext);
}

// A quad I/O read whose mode byte puts both memories into continuous read, then memory mode.
uint32_t SetXIP_mode(void) {
    const uint32_t status = ModeRead(kEnterContinuous);
    if (status != SMIF_OK) {
        return status;
    }
    return SetModeWithBusyCheck(1);
}

// Command mode, then the memories out of continuous read. They expect address and mode bits,
// not a command: a read command sent now would be clocked in as address bits, and the memories
// would drive their data while the interface still sends.
uint32_t SetMMIO_mode(void) {
    const uint32_t status = SetModeWithBusyCheck(0);
    if (status != SMIF_OK) {
        return status;
    }
    return Zu_SMIF_Tarnel_ModeBitReset(kBase, TARNEL_BOTH, &smifContext);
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

// The region memory mode maps (the window Init was given, rounded down to the region size):
// the interface reads offset A of it at device address A / 2, so erase and program do too.
uint32_t RegionBase(void) {
    return smifDevRecord.windowAddress & smifDevRecord.regionMask;
}

bool InWindow(uint32_t adr, uint32_t size) {
    const uint32_t offset = adr - RegionBase();
    return adr >= RegionBase() && offset < TARNEL_DEVICE_SIZE &&
           size <= TARNEL_DEVICE_SIZE - offset;
}

uint32_t DeviceAddress(uint32_t adr) {
    return (adr - RegionBase()) / 2;
}

// The wait for both memories, as a result: an error bit reported while busy, or still busy.
int Wait(uint32_t boundUs, int errorBit) {
    const uint32_t waited = WaitDeviceBecomesReady(kBase, TARNEL_BOTH, true, boundUs, &smifContext);
    return waited == TARNEL_ERROR_BIT ? errorBit : waited != TARNEL_READY ? kStillBusy : 0;
}

// A memory still busy with an earlier operation (one whose call ended on a failure) would
// ignore the write enable and the command while its write-enable latch still shows set: each
// operation first waits for the memories.
int EraseSteps(bool chip, uint32_t adr) {
    const uint32_t bound = chip ? zu_tarnelChipWaitUs : zu_tarnelEraseWaitUs;
    const int before = Wait(bound, kFailed);
    if (before != 0) {
        return before;
    }
    if (Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext) != SMIF_OK) {
        return kWriteEnable;
    }
    const uint32_t sent =
        chip ? Zu_SMIF_Tarnel_BulkErase(kBase, TARNEL_BOTH, &smifContext)
             : Zu_SMIF_Tarnel_SectorErase(kBase, TARNEL_BOTH, DeviceAddress(adr), &smifContext);
    if (sent != SMIF_OK) {
        return kEraseCommand;
    }
    const int waited = Wait(bound, kFailed);
    if (waited == kFailed || (BothStatus() & TARNEL_STATUS_ERASE_ERROR) != 0) {
        return kFailed;
    }
    return waited;
}

int Erase(bool chip, uint32_t adr) {
    if (!chip && !InWindow(adr, 1)) {
        return kOutside;
    }
    if (SetMMIO_mode() != SMIF_OK) {
        return kModeRefused;
    }
    return Finish(EraseSteps(chip, adr));
}

// One page program of whole byte pairs (each memory takes one byte of every pair), once the
// memories have finished what an earlier call left running.
int ProgramPairs(uint32_t adr, uint32_t sz, const uint8_t* buf) {
    const int before = Wait(zu_tarnelProgramWaitUs, kProgramError);
    if (before != 0) {
        return before;
    }
    if (Zu_SMIF_Tarnel_WriteEnable(kBase, TARNEL_BOTH, &smifContext) != SMIF_OK) {
        return kWriteEnable;
    }
    if (Zu_SMIF_Tarnel_Program(kBase, TARNEL_BOTH, kQuadProgram, DeviceAddress(adr), sz, buf, 0,
                               &smifContext) != SMIF_OK) {
        return kFailed;
    }
    return Wait(zu_tarnelProgramWaitUs, kProgramError);
}

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)clk;
    (void)fnc;
    const TarnelBlock block = {kBase, kClockRoot6};
    TarnelStartClocksAndPins(block, smifPortCfg);
    TarnelStartBlock(block, &smifConfig);
    (void)Zu_SMIF_CacheDisable(kBase, 3);
    const int configured = TarnelConfigureMemories(kBase, kInitCodes);
    if (configured != 0) {
        return configured;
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
    if (!InWindow(adr, sz)) {
        return kOutside;
    }
    if ((adr & 1) != 0) {
        return kOddAddress;
    }
    if (SetMMIO_mode() != SMIF_OK) {
        return kModeRefused;
    }
    const uint32_t pairs = sz & ~1u;
    int result = pairs != 0 ? ProgramPairs(adr, pairs, buf) : 0;
    if (result == 0 && (sz & 1) != 0) {
        // The last byte goes with an erased byte beside it, which leaves that byte as it was.
        const uint8_t last[2] = {buf[sz - 1], 0xFF};
        result = ProgramPairs(adr + pairs, sizeof last, last);
    }
    return Finish(result);
}
