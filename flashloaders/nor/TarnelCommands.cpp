// Command helpers and the ready wait of the Tarnel memories.
#include "flashloaders/nor/TarnelCommands.h"

#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Delay.h"

namespace {

// A time-out plus a quarter, in microseconds.
constexpr uint32_t Bound(uint32_t milliseconds) {
    return milliseconds * 1000 + milliseconds * 250;
}

// Pause after each status poll that finds a memory busy (nominal microseconds of the delay).
constexpr uint32_t kPollPauseUs = 10;
// Core cycles one pass of the delay loop takes at least on the Cortex-M0 running from RAM
// (ldr, cmp, bne, ldr, subs, str, b): the nominal microsecond of Zu_SysLib_DelayUs lasts about
// twelve real ones. The wait counts this real cost, so it never gives up before its bound.
constexpr uint32_t kDelayPassCycles = 12;

}  // namespace

extern "C" {
uint32_t zu_tarnelProgramWaitUs = Bound(TARNEL_PROGRAM_TIMEOUT_MS);
uint32_t zu_tarnelEraseWaitUs = Bound(TARNEL_ERASE_TIMEOUT_MS);
uint32_t zu_tarnelChipWaitUs = Bound(4 * TARNEL_ERASE_TIMEOUT_MS);
uint32_t zu_tarnelRegisterWaitUs = Bound(2 * TARNEL_PROGRAM_TIMEOUT_MS);
}

namespace {

uint32_t Command(uint32_t base, uint8_t opcode, const uint8_t* param, uint32_t paramSize,
                 uint8_t slaveMask, uint8_t last, SmifContext* context) {
    return Zu_SMIF_TransmitCommand(base, opcode, 0, SMIF_WIDTH_SINGLE, SMIF_SDR, param, paramSize,
                                   SMIF_WIDTH_SINGLE, SMIF_SDR, slaveMask, last, context);
}

uint32_t ReadRegister(uint32_t base, uint8_t opcode, uint8_t slaveMask, uint8_t* value,
                      SmifContext* context) {
    const uint32_t status = Command(base, opcode, nullptr, 0, slaveMask, 0, context);
    if (status != SMIF_OK) {
        return status;
    }
    return Zu_SMIF_ReceiveDataBlocking(base, value, 1, SMIF_WIDTH_SINGLE, SMIF_SDR, slaveMask,
                                       context);
}

// Polls that fill `boundUs` of real time when each one costs at least a pause.
uint32_t PollsFor(uint32_t boundUs) {
    uint32_t coreMhz = SystemCoreClock / 1000000;
    coreMhz = coreMhz != 0 ? coreMhz : 1;
    uint32_t pauseUs = kPollPauseUs * zu_delayFreqMhz * kDelayPassCycles / coreMhz;
    pauseUs = pauseUs != 0 ? pauseUs : 1;
    return boundUs / pauseUs + 1;
}

uint32_t WaitOne(uint32_t base, uint8_t memory, bool stopOnError, uint32_t boundUs,
                 SmifContext* context) {
    const uint32_t polls = PollsFor(boundUs);
    for (uint32_t poll = 0; poll < polls; ++poll) {
        uint8_t status = 0;
        if (Zu_SMIF_Tarnel_ReadStatusRegister1(base, memory, &status, context) != SMIF_OK) {
            return TARNEL_STILL_BUSY;  // a memory that cannot be read is not known to be ready
        }
        if ((status & TARNEL_STATUS_BUSY) == 0) {
            return TARNEL_READY;
        }
        if (stopOnError &&
            (status & (TARNEL_STATUS_ERASE_ERROR | TARNEL_STATUS_PROGRAM_ERROR)) != 0) {
            return TARNEL_ERROR_BIT;
        }
        Zu_SysLib_DelayUs(kPollPauseUs);
    }
    return TARNEL_STILL_BUSY;
}

}  // namespace

extern "C" uint32_t Zu_SMIF_Tarnel_WriteEnable(uint32_t base, uint8_t slaveMask,
                                               SmifContext* context) {
    return Command(base, TARNEL_WRITE_ENABLE, nullptr, 0, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_SoftwareReset(uint32_t base, uint8_t slaveMask,
                                                 SmifContext* context) {
    return Command(base, TARNEL_SOFTWARE_RESET, nullptr, 0, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_ChipErase(uint32_t base, uint8_t slaveMask,
                                             SmifContext* context) {
    return Command(base, TARNEL_CHIP_ERASE, nullptr, 0, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_BulkErase(uint32_t base, uint8_t slaveMask,
                                             SmifContext* context) {
    return Zu_SMIF_Tarnel_ChipErase(base, slaveMask, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_WriteStatusAndConfigRegister(uint32_t base, uint8_t slaveMask,
                                                                uint8_t status, uint8_t config,
                                                                SmifContext* context) {
    const uint8_t param[2] = {status, config};
    return Command(base, TARNEL_WRITE_STATUS_CONFIG, param, 2, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_WriteVDLR(uint32_t base, uint8_t slaveMask, uint8_t pattern,
                                             SmifContext* context) {
    return Command(base, TARNEL_WRITE_DATA_LEARNING, &pattern, 1, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_SectorErase(uint32_t base, uint8_t slaveMask, uint32_t address,
                                               SmifContext* context) {
    const bool four = address >= TARNEL_FOUR_BYTE_FROM;
    const uint8_t param[4] = {static_cast<uint8_t>(address >> 24),
                              static_cast<uint8_t>(address >> 16),
                              static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address)};
    return Command(base, four ? TARNEL_SECTOR_ERASE_4 : TARNEL_SECTOR_ERASE_3,
                   four ? param : param + 1, four ? 4 : 3, slaveMask, 1, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_ReadStatusRegister1(uint32_t base, uint8_t slaveMask,
                                                       uint8_t* value, SmifContext* context) {
    return ReadRegister(base, TARNEL_READ_STATUS_1, slaveMask, value, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_ReadConfigurationRegister(uint32_t base, uint8_t slaveMask,
                                                             uint8_t* value, SmifContext* context) {
    return ReadRegister(base, TARNEL_READ_CONFIG_1, slaveMask, value, context);
}

extern "C" uint32_t Zu_SMIF_Tarnel_ModeBitReset(uint32_t base, uint8_t slaveMask,
                                                SmifContext* context) {
    // Eight address and two mode nibbles of a four-byte continuous read, all ones: it ends
    // there, before the memory would drive anything.
    const uint8_t ones[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    return Zu_SMIF_TransmitCommand(base, TARNEL_MODE_BIT_RESET, 0, SMIF_WIDTH_QUAD, SMIF_SDR, ones,
                                   sizeof ones, SMIF_WIDTH_QUAD, SMIF_SDR, slaveMask, 1, context);
}

extern "C" uint32_t WaitDeviceBecomesReady(uint32_t base, uint8_t slaveMask, bool stopOnError,
                                           uint32_t boundUs, SmifContext* context) {
    if ((slaveMask & TARNEL_MEMORY_1) != 0) {
        const uint32_t result = WaitOne(base, TARNEL_MEMORY_1, stopOnError, boundUs, context);
        if (result != TARNEL_READY) {
            return result;
        }
    }
    if ((slaveMask & TARNEL_MEMORY_2) != 0) {
        return WaitOne(base, TARNEL_MEMORY_2, stopOnError, boundUs, context);
    }
    return TARNEL_READY;
}
