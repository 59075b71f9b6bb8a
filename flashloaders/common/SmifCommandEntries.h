// How a command with its parameter bytes becomes command-queue entries, shared by the driver
// that writes them straight to CMD_QUEUE_PUSH and the buffered one that holds them in RAM until
// the transaction is complete. `push(entry)` returns a status; a failed push ends the call.
#pragma once

#include "flashloaders/common/SmifDriver.h"

// Parameter bytes go through an 8-bit index.
constexpr uint32_t ZU_SMIF_MAX_PARAM_BYTES = 255;

template <typename Push>
uint32_t ZuSmifPushCommandBytes(uint16_t cmd, bool twoByteCmd, uint8_t width, uint8_t ddr,
                                uint8_t slaveMask, bool last, Push& push) {
    if (!twoByteCmd) {
        return push(SmifEntry(SMIF_ENTRY_BYTE, cmd & 0xFFu, width, ddr, last, slaveMask));
    }
    if (SmifIsOctalDdr(width, ddr)) {
        return push(SmifEntry(SMIF_ENTRY_BYTE, cmd, width, ddr, last, slaveMask));
    }
    const uint32_t status = push(
        SmifEntry(SMIF_ENTRY_BYTE, static_cast<uint32_t>(cmd >> 8), width, ddr, false, slaveMask));
    if (status != SMIF_OK) {
        return status;
    }
    return push(SmifEntry(SMIF_ENTRY_BYTE, cmd & 0xFFu, width, ddr, last, slaveMask));
}

// The checks, the command entries and the parameter loop of Zu_SMIF_TransmitCommand: a
// parameter entry goes in only while the hardware queue has room, and every pass of the loop is
// one step of the time-out budget `timeoutUs` (0: none).
template <typename Push>
uint32_t ZuSmifQueueCommand(uint32_t base, uint16_t cmd, uint8_t twoByteCmd, uint8_t cmdWidth,
                            uint8_t cmdDdr, const uint8_t* param, uint32_t paramSize,
                            uint8_t paramWidth, uint8_t paramDdr, uint8_t slaveMask,
                            uint8_t lastCmd, uint32_t timeoutUs, Push push) {
    const bool pairs = SmifIsOctalDdr(paramWidth, paramDdr);
    if ((paramSize > 0 && param == nullptr) || paramSize > ZU_SMIF_MAX_PARAM_BYTES ||
        (pairs && paramSize % 2 != 0)) {
        return SMIF_ERR_BAD_PARAM;
    }
    if (SmifCommandQueueLevel(base) > SMIF_QUEUE_DEPTH - 1) {
        return SMIF_ERR_QUEUE_FULL;
    }
    uint32_t status = ZuSmifPushCommandBytes(cmd, twoByteCmd != 0, cmdWidth, cmdDdr, slaveMask,
                                             paramSize == 0 && lastCmd != 0, push);
    if (status != SMIF_OK) {
        return status;
    }

    uint32_t counter = timeoutUs;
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
            const uint32_t pushed =
                push(SmifEntry(SMIF_ENTRY_BYTE, payload, paramWidth, paramDdr, last, slaveMask));
            if (pushed != SMIF_OK) {
                return pushed;
            }
            index = static_cast<uint8_t>(index + step);
        }
        status = Zu_SMIF_TimeoutRun(&counter);
    }
    return status;
}
