// A program (write) command sent in command mode from the first-generation memory description
// tables, straight to the hardware queue.
#include "flashloaders/common/MemoryProgramSteps.h"

namespace {

// Turns a write request into command, address, mode, dummy and data entries on the hardware queue.
// DirectDriver is the adapter ZuExMemProgram calls for each phase, adding the block base and
// transfer context the driver functions need. The entry point first resolves the record and its
// dummy cycles from the write tables, so a bad index or latency code is refused before anything is
// queued.
struct DirectDriver {
    uint32_t base;
    uint8_t nonBlocking;
    SmifContext* context;

    uint32_t Command(uint16_t opcode, uint8_t twoByte, uint8_t width, uint8_t ddr,
                     const uint8_t* params, uint32_t count, uint8_t paramWidth, uint8_t paramDdr,
                     uint8_t slaveMask) {
        return Zu_SMIF_TransmitCommand(base, opcode, twoByte, width, ddr, params, count, paramWidth,
                                       paramDdr, slaveMask, 0, context);
    }
    uint32_t Dummy(uint8_t width, uint8_t ddr, uint8_t flags, uint32_t cycles) {
        // Undoes the packing in ZuExMemProgram, flagA in bit 0 up to flagD in bit 3: flags 9
        // arrives as 1, 0, 0, 1.
        return Zu_SMIF_SendDummyCycles(base, width, ddr, flags & 1, (flags >> 1) & 1,
                                       (flags >> 2) & 1, (flags >> 3) & 1, cycles);
    }
    uint32_t Data(const uint8_t* buffer, uint32_t size, uint8_t width, uint8_t ddr,
                  uint8_t slaveMask) {
        if (nonBlocking != 0) {
            return Zu_SMIF_TransmitData(base, buffer, size, width, ddr, slaveMask, nullptr,
                                        context);
        }
        return Zu_SMIF_TransmitDataBlocking(base, buffer, size, width, ddr, slaveMask, context);
    }
};

}  // namespace

extern "C" uint32_t Zu_SMIF_MMIO_Program_ExMem(uint32_t base, uint8_t slaveMask,
                                               uint32_t writeCommand, uint32_t address,
                                               uint32_t size, const uint8_t* buffer,
                                               uint8_t nonBlocking, uint32_t writeLatencyCode,
                                               uint32_t modeValue, const SmifDeviceContext* context,
                                               SmifContext* transferContext) {
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    const ExMemTables& t = context->write;
    ExMemResolved w = {};
    // ZuExMemResolve has to come first: w.dummy is null until it succeeds, and the short-circuit
    // keeps the row test from reading through it. The latency code must lie below both the
    // context's count and the array bound. The row is checked even for a record without a dummy
    // phase.
    if (!ZuExMemResolve(t, context->writeCommands, writeCommand, w) ||
        writeLatencyCode >= context->writeLatencyCodes ||
        writeLatencyCode >= ZU_EXMEM_LATENCY_CODES || w.dummy->row >= ZU_EXMEM_LATENCY_ROWS) {
        return SMIF_ERR_BAD_PARAM;
    }
    // ZuExMemResolve left cycles at 0. A looked-up 0 makes ZuExMemProgram skip the dummy phase.
    w.cycles = t.latency[w.dummy->row][writeLatencyCode];
    DirectDriver driver = {base, nonBlocking, transferContext};
    return ZuExMemProgram(driver, w, slaveMask, address, size, buffer, modeValue);
}
