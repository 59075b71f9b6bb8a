// Command-queue traffic: command and parameter bytes, dummy cycles, and the time-out step that
// bounds every polling loop of the driver.
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifCommandEntries.h"

namespace {

// Turns command bytes, parameters and dummy cycles into entries written to the hardware command
// queue, and supplies the budget step that polling loops count down. Zu_SMIF_TransmitCommand
// passes a push lambda to ZuSmifQueueCommand, which does the checks and the splitting, while
// Zu_SMIF_SendDummyCycles builds its single entry itself. PushEntry does not look at the fill
// level, so room must be established before it runs.
void PushEntry(uint32_t base, uint32_t entry) {
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH), entry);
}

}  // namespace

// A budget of 1 reports the time-out on its first step and leaves 0 behind, which the next call
// reads as "no limit". A loop must therefore stop at the first SMIF_ERR_TIMEOUT.
extern "C" uint32_t Zu_SMIF_TimeoutRun(uint32_t* counter) {
    if (*counter == 0) {
        return SMIF_OK;
    }
    if (ZU_SMIF_TIMEOUT_STEP_SPINS != 0) {
        volatile uint32_t spin = ZU_SMIF_TIMEOUT_STEP_SPINS;
        while (spin != 0) {
            spin = spin - 1;
        }
    } else {
        Zu_SysLib_DelayUs(1);
    }
    *counter -= 1;
    return *counter == 0 ? SMIF_ERR_TIMEOUT : SMIF_OK;
}

extern "C" uint32_t Zu_SMIF_TransmitCommand(uint32_t base, uint16_t cmd, uint8_t twoByteCmd,
                                            uint8_t cmdWidth, uint8_t cmdDdr, const uint8_t* param,
                                            uint32_t paramSize, uint8_t paramWidth,
                                            uint8_t paramDdr, uint8_t slaveMask, uint8_t lastCmd,
                                            SmifContext* context) {
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    auto push = [base](uint32_t entry) {
        PushEntry(base, entry);
        return SMIF_OK;
    };
    return ZuSmifQueueCommand(base, cmd, twoByteCmd, cmdWidth, cmdDdr, param, paramSize, paramWidth,
                              paramDdr, slaveMask, lastCmd, context->timeoutUs, push);
}

extern "C" uint32_t Zu_SMIF_SendDummyCycles(uint32_t base, uint8_t width, uint8_t ddr,
                                            uint8_t flag20, uint8_t flag21, uint8_t flag22,
                                            uint8_t flag23, uint32_t cycles) {
    if (cycles == 0 || cycles > SMIF_ENTRY_MAX_COUNT) {
        return SMIF_ERR_BAD_PARAM;
    }
    if (SmifCommandQueueLevel(base) > SMIF_QUEUE_DEPTH - 1) {
        return SMIF_ERR_QUEUE_FULL;
    }
    const uint8_t flags = static_cast<uint8_t>((flag20 & 1) | (flag21 & 1) << 1 |
                                               (flag22 & 1) << 2 | (flag23 & 1) << 3);
    // The entry stores the count less one, so 8 cycles go in as 7; the four flags take the
    // argument that carries the slave mask in byte entries.
    PushEntry(base, SmifEntry(SMIF_ENTRY_DUMMY, cycles - 1, width, ddr, false, flags));
    return SMIF_OK;
}
