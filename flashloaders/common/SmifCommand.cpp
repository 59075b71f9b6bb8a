// Command-queue traffic: command and parameter bytes, dummy cycles, and the time-out step that
// bounds every polling loop of the driver.
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/SmifDriver.h"

namespace {

// Parameter bytes go through an 8-bit index.
constexpr uint32_t kMaxParamBytes = 255;

void PushEntry(uint32_t base, uint32_t entry) {
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH), entry);
}

void PushCommandEntries(uint32_t base, uint16_t cmd, bool twoByteCmd, uint8_t width, uint8_t ddr,
                        uint8_t slaveMask, bool last) {
    if (!twoByteCmd) {
        PushEntry(base, SmifEntry(SMIF_ENTRY_BYTE, cmd & 0xFFu, width, ddr, last, slaveMask));
    } else if (SmifIsOctalDdr(width, ddr)) {
        PushEntry(base, SmifEntry(SMIF_ENTRY_BYTE, cmd, width, ddr, last, slaveMask));
    } else {
        PushEntry(base, SmifEntry(SMIF_ENTRY_BYTE, cmd >> 8, width, ddr, false, slaveMask));
        PushEntry(base, SmifEntry(SMIF_ENTRY_BYTE, cmd & 0xFFu, width, ddr, last, slaveMask));
    }
}

}  // namespace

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
    const bool pairs = SmifIsOctalDdr(paramWidth, paramDdr);
    if (context == nullptr || (paramSize > 0 && param == nullptr) || paramSize > kMaxParamBytes ||
        (pairs && paramSize % 2 != 0)) {
        return SMIF_ERR_BAD_PARAM;
    }
    if (SmifCommandQueueLevel(base) > SMIF_QUEUE_DEPTH - 1) {
        return SMIF_ERR_QUEUE_FULL;
    }
    PushCommandEntries(base, cmd, twoByteCmd != 0, cmdWidth, cmdDdr, slaveMask,
                       paramSize == 0 && lastCmd != 0);

    uint32_t counter = context->timeoutUs;
    uint32_t status = SMIF_OK;
    uint8_t index = 0;
    while (index < paramSize) {
        if (status == SMIF_ERR_TIMEOUT) {
            return status;
        }
        if (SmifCommandQueueLevel(base) <= SMIF_QUEUE_DEPTH - 1) {
            const uint32_t step = pairs ? 2 : 1;
            const bool last = index + step >= paramSize && lastCmd != 0;
            const uint32_t payload =
                pairs ? (uint32_t{param[index]} << 8 | param[index + 1]) : param[index];
            PushEntry(base,
                      SmifEntry(SMIF_ENTRY_BYTE, payload, paramWidth, paramDdr, last, slaveMask));
            index = static_cast<uint8_t>(index + step);
        }
        status = Zu_SMIF_TimeoutRun(&counter);
    }
    return status;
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
    PushEntry(base, SmifEntry(SMIF_ENTRY_DUMMY, cycles - 1, width, ddr, false, flags));
    return SMIF_OK;
}
