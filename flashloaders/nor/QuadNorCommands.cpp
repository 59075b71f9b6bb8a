// Commands of the register-configured quad NOR memories over the buffered layer: write enable
// by protocol, the bounded ready wait, a register write, and the page program.
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/DelayBudget.h"
#include "flashloaders/common/MemoryProgramSteps.h"
#include "flashloaders/nor/QuadNor.h"

namespace {

// A time-out plus a quarter, in microseconds.
constexpr uint32_t Bound(uint32_t milliseconds) {
    // 4000 ms gives 4,000,000 + 1,000,000 = 5,000,000 us. The result fits 32 bits up to 3,435,973
    // ms; the chip erase's 480,000 ms gives 600,000,000.
    return milliseconds * 1000 + milliseconds * 250;
}

// Pause after each status poll that finds a memory busy (nominal microseconds of the delay).
constexpr uint32_t kPollPauseUs = 10;
// Longer than a whole part takes to erase.
constexpr uint32_t kChipEraseMs = 480000;

// Returns 0 both for a protocol outside the list and for one whose entry is 0, so callers cannot
// tell the two apart.
uint32_t ListCommand(const uint32_t* list, uint32_t protocol) {
    const uint32_t index = ZuProtocolIndex(protocol);
    return index < QUAD_NOR_PROTOCOLS ? list[index] : 0;
}

uint32_t WaitOne(uint8_t memory, uint8_t latencyCode, uint32_t protocol, uint32_t boundUs) {
    const uint32_t command = ListCommand(quadNorReadStatusCommands, protocol);
    // The time bound becomes a number of polls, each followed by a 10 us pause. With zero polls
    // the loop is skipped and the memory counts as still busy.
    const uint32_t polls = Zu_DelaysFor(boundUs, kPollPauseUs);
    for (uint32_t poll = 0; poll < polls; ++poll) {
        uint8_t status = 0;
        if (smifbuf::Zu_SMIF_TX_READ(memory, protocol, command, 0, 0, &status, 1, latencyCode) !=
            SMIF_OK) {
            return QUAD_NOR_STILL_BUSY;  // a memory that cannot be read is not known to be ready
        }
        // Errors are tested before the busy bit, so a status of 0x21 (erase error and busy) ends
        // the wait at once instead of running to the bound.
        if ((status & (QUAD_NOR_STATUS_ERASE_ERROR | QUAD_NOR_STATUS_PROGRAM_ERROR)) != 0) {
            return QUAD_NOR_ERROR_BIT;
        }
        if ((status & QUAD_NOR_STATUS_BUSY) == 0) {
            return QUAD_NOR_READY;
        }
        Zu_SysLib_DelayUs(kPollPauseUs);
    }
    return QUAD_NOR_STILL_BUSY;
}

// The buffered layer as the driver of a program command.
struct BufferedDriver {
    uint32_t Command(uint16_t opcode, uint8_t twoByte, uint8_t width, uint8_t ddr,
                     const uint8_t* params, uint32_t count, uint8_t paramWidth, uint8_t paramDdr,
                     uint8_t slaveMask) {
        return smifbuf::Zu_SMIF_TransmitCommand(opcode, twoByte, width, ddr, params, count,
                                                paramWidth, paramDdr, slaveMask);
    }
    uint32_t Dummy(uint8_t width, uint8_t ddr, uint8_t flags, uint32_t cycles) {
        // The entry needs one free place in the queue. When there is none, the entries held so far
        // are dropped too, so that a half-built command cannot run into the next one.
        if (SmifCommandQueueLevel(ZU_SMIF_BLOCK) > SMIF_QUEUE_DEPTH - 1) {
            smifbuf::Zu_SMIF_DropHeldEntries();
            return SMIF_ERR_QUEUE_FULL;
        }
        // The entry holds the cycle count less one: 8 cycles are sent as 7. `cycles` must be at
        // least 1, since 0 would wrap round.
        return smifbuf::Zu_SMIF_PUSH_TX_Command(
            SmifEntry(SMIF_ENTRY_DUMMY, cycles - 1, width, ddr, false, flags));
    }
    uint32_t Data(const uint8_t* buffer, uint32_t size, uint8_t width, uint8_t ddr, uint8_t) {
        return smifbuf::Zu_SMIF_TransmitDataBlocking(buffer, size, width, ddr);
    }
};

}  // namespace

extern "C" {
uint32_t zu_quadNorProgramWaitUs = Bound(QUAD_NOR_PROGRAM_TIMEOUT_MS);
uint32_t zu_quadNorEraseWaitUs = Bound(QUAD_NOR_ERASE_TIMEOUT_MS);
uint32_t zu_quadNorChipWaitUs = Bound(kChipEraseMs);
uint32_t zu_quadNorRegisterWaitUs = Bound(2 * QUAD_NOR_PROGRAM_TIMEOUT_MS);
uint32_t zu_quadNorTransferUs = Bound(QUAD_NOR_PROGRAM_TIMEOUT_MS);
}

extern "C" uint32_t QUAD_NOR_WRITE_ENABLE_NAME(uint32_t protocol) {
    return smifbuf::Zu_SMIF_TX_CMD(protocol, ListCommand(quadNorWriteEnableCommands, protocol));
}

extern "C" uint32_t WaitDeviceBecomesReady(uint8_t latencyCode, uint32_t protocol,
                                           uint32_t boundUs) {
    // Each memory gets the full bound, so a call can last about twice boundUs. If memory 1 fails,
    // its result is returned and memory 2 is not polled.
    const uint32_t first = WaitOne(QUAD_NOR_MEMORY_1, latencyCode, protocol, boundUs);
    if (first != QUAD_NOR_READY) {
        return first;
    }
    return WaitOne(QUAD_NOR_MEMORY_2, latencyCode, protocol, boundUs);
}

uint32_t QuadNorWriteRegister(uint32_t protocol, uint32_t command, uint8_t fourByteAddress,
                              uint32_t reg, uint8_t value, uint32_t& step) {
    // `step` is set before each action, so after a failure it names the refused one. It is 2 on
    // success as well, so test the return value first. There is no ready wait here; that is left
    // to the caller.
    step = 1;
    uint32_t status = QUAD_NOR_WRITE_ENABLE_NAME(protocol);
    if (status != SMIF_OK) {
        return status;
    }
    step = 2;
    return smifbuf::Zu_SMIF_TX_WRITE(protocol, command, fourByteAddress, reg, &value, 1);
}

uint32_t QuadNorSendPage(uint32_t address, uint32_t size, const uint8_t* buffer) {
    // Entries left from an earlier command would otherwise go out ahead of this one.
    smifbuf::Zu_SMIF_DropHeldEntries();
    const SmifDeviceContext2& context = smifDevice0Context;
    ExMemResolved w = {};
    // Turns the record's table indexes into the widths and opcode of each phase, using the context
    // QuadNorFillContext filled. If that fails, nothing has been sent.
    if (!smifbuf::ZuExMemResolve2(context.write, context.writeCommands, context.writeLatencyCodes,
                                  QUAD_NOR_PAGE_WRITE_COMMAND, smifDev0Cfg.writeLatencyCode, w)) {
        return SMIF_ERR_BAD_PARAM;
    }
    BufferedDriver driver;
    // Both memories get the same command and address and share the data: 512 bytes at window
    // offset 0x200 go to device address 0x100, 256 bytes in each. ProgramPairs sends the write
    // enable before this and waits for the end afterwards.
    return ZuExMemProgram(driver, w, QUAD_NOR_BOTH, address, size, buffer, 0);
}
