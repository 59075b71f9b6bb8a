// Data phases: the transmit and receive count entries and the blocking loops that keep the
// 8-byte queues busy with the widest push and pop registers the fill level allows.
#include "flashloaders/common/SmifDataPhase.h"

#include "flashloaders/common/Registers.h"

// Runs the data phase of a transaction: a count entry announces the length in the command queue,
// then the bytes pass through the transmit or receive queue. All four entry points share
// ZuSmifCheckDataPhase and push the count entry only after it succeeds. The blocking pair then
// moves the bytes in ZuSmifSendQueued or ZuSmifReceiveQueued, polling the fill level under the
// time-out budget. The other pair records the transfer in the context, unmasks the queue's
// interrupt request and returns without moving a byte.
uint32_t ZuSmifCheckDataPhase(uint32_t base, const void* buffer, uint32_t size, uint8_t width,
                              uint8_t ddr, uint32_t& countMinusOne) {
    if (buffer == nullptr || size == 0) {
        return SMIF_ERR_BAD_PARAM;
    }
    if (SmifCommandQueueLevel(base) > SMIF_QUEUE_DEPTH - 1) {
        return SMIF_ERR_QUEUE_FULL;
    }
    // Octal DDR moves byte pairs: the count is the number of pairs.
    const bool pairs = SmifIsOctalDdr(width, ddr);
    if (pairs && size % 2 != 0) {
        return SMIF_ERR_BAD_PARAM;
    }
    // 512 bytes in octal DDR are 256 pairs, stored as 255; in other modes they are stored as 511.
    const uint32_t count = pairs ? size / 2 : size;
    if (count > SMIF_ENTRY_MAX_COUNT) {
        return SMIF_ERR_BAD_PARAM;  // would not fit the 16-bit count field
    }
    countMinusOne = count - 1;
    return SMIF_OK;
}

namespace {

uint32_t Level(uint32_t base, uint32_t offset) {
    return RegRead(SmifReg(base, offset)) & SMIF_LEVEL_MASK;
}

uint32_t Min(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

// Little-endian packing, first byte in bits 0..7; byte loads, so any buffer alignment works.
uint32_t Pack(const uint8_t* bytes, uint32_t n) {
    uint32_t value = 0;
    // Runs from the last byte down so that the first ends lowest: 0x11, 0x22 becomes 0x2211.
    // Unpack is the inverse.
    for (uint32_t i = n; i > 0; --i) {
        value = value << 8 | bytes[i - 1];
    }
    return value;
}

void Unpack(uint32_t value, uint8_t* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// One register write: which push register to use and how many bytes it takes.
struct PushStep {
    uint32_t offset;
    uint32_t bytes;
};

// Pushes `n` (>= 2) bytes' worth with the widest registers: 2-3 one halfword, 4-5 one word,
// 6-7 a word and a halfword, 8 two words. Returns the bytes written.
uint32_t PushWidest(uint32_t base, const uint8_t* data, uint32_t n) {
    PushStep steps[2] = {};
    uint32_t count = 0;
    // An odd n leaves one byte unsent: 7 writes 4 + 2 and returns 6. The caller advances by the
    // returned count, not by n.
    if (n >= 8) {
        steps[count++] = {TX_PUSH_4, 4};
        steps[count++] = {TX_PUSH_4, 4};
    } else if (n >= 6) {
        steps[count++] = {TX_PUSH_4, 4};
        steps[count++] = {TX_PUSH_2, 2};
    } else if (n >= 4) {
        steps[count++] = {TX_PUSH_4, 4};
    } else {
        steps[count++] = {TX_PUSH_2, 2};
    }
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        RegWrite(SmifReg(base, steps[i].offset), Pack(data + written, steps[i].bytes));
        written += steps[i].bytes;
    }
    return written;
}

// Pops `n` (>= 1) bytes with the widest registers: 4 per word while 4 or more are wanted (at
// most two), then a halfword and a byte as needed.
uint32_t PopWidest(uint32_t base, uint8_t* data, uint32_t n) {
    uint32_t read = 0;
    // Unlike the push side, this takes exactly n bytes up to 8; 7 is read as 4 + 2 + 1. The caller
    // must have seen n bytes in the queue, since the level is not checked here.
    if (n >= 8) {
        Unpack(RegRead(SmifReg(base, RX_POP_4)), data, 4);
        Unpack(RegRead(SmifReg(base, RX_POP_4)), data + 4, 4);
        return 8;
    }
    if (n >= 4) {
        Unpack(RegRead(SmifReg(base, RX_POP_4)), data, 4);
        read = 4;
    }
    if (n - read >= 2) {
        Unpack(RegRead(SmifReg(base, RX_POP_2)), data + read, 2);
        read += 2;
    }
    if (n - read == 1) {
        data[read] = static_cast<uint8_t>(RegRead(SmifReg(base, RX_POP_1)));
        read += 1;
    }
    return read;
}

}  // namespace

// The outer loop spends one time-out step per pass, while the inner loop refills as long as room
// keeps appearing, without touching the budget. Completion means the last byte has entered the
// queue, not that it has left the interface.
uint32_t ZuSmifSendQueued(uint32_t base, const uint8_t* buffer, uint32_t size, bool pairs,
                          uint32_t timeoutUs) {
    uint32_t status = SMIF_OK;
    uint8_t state = SMIF_SEND_BUSY;
    const uint8_t* next = buffer;
    uint32_t remaining = size;
    uint32_t counter = timeoutUs;
    while (state == SMIF_SEND_BUSY && status != SMIF_ERR_TIMEOUT) {
        uint32_t level = Level(base, TX_QUEUE_LEVEL);
        // The masked level can read up to 15, so the comparison with the depth keeps the
        // subtraction from wrapping to a huge room figure. Limiting by what remains stops pushes
        // past the end of the buffer.
        uint32_t n = Min(level >= SMIF_QUEUE_DEPTH ? 0 : SMIF_QUEUE_DEPTH - level, remaining);
        while (n > 0) {
            uint32_t written = 0;
            if (n == 1) {
                // With 7 entries filled and 5 bytes left, n is 1; breaking out spends a time-out
                // step and lets the queue drain until a wider push fits.
                if (remaining != 1) {
                    break;  // a lone byte goes only at the very end; wait for more room
                }
                RegWrite(SmifReg(base, pairs ? TX_PUSH_1_PAIRED : TX_PUSH_1), *next);
                written = 1;
            } else {
                written = PushWidest(base, next, n);
            }
            next += written;
            remaining -= written;
            level = Level(base, TX_QUEUE_LEVEL);
            n = Min(level >= SMIF_QUEUE_DEPTH ? 0 : SMIF_QUEUE_DEPTH - level, remaining);
        }
        if (remaining == 0) {
            RegClearBits(SmifReg(base, IRQ_MASK), SMIF_IRQ_TX_REQUEST);
            state = SMIF_SEND_COMPLETE;
        }
        status = Zu_SMIF_TimeoutRun(&counter);
    }
    return status;
}

// Mirrors the send loop, but pops a single byte whenever just one is there, as a byte pop is
// allowed at any point.
uint32_t ZuSmifReceiveQueued(uint32_t base, uint8_t* buffer, uint32_t size, uint32_t timeoutUs) {
    uint32_t status = SMIF_OK;
    uint8_t state = SMIF_RECEIVE_BUSY;
    uint8_t* next = buffer;
    uint32_t remaining = size;
    uint32_t counter = timeoutUs;
    while (state == SMIF_RECEIVE_BUSY && status != SMIF_ERR_TIMEOUT) {
        // Capping at what remains keeps surplus queue content out of the caller's buffer.
        uint32_t n = Min(Level(base, RX_QUEUE_LEVEL), remaining);
        while (n > 0) {
            const uint32_t read = PopWidest(base, next, n);
            next += read;
            remaining -= read;
            n = Min(Level(base, RX_QUEUE_LEVEL), remaining);
        }
        if (remaining == 0) {
            RegClearBits(SmifReg(base, IRQ_MASK), SMIF_IRQ_RX_REQUEST);
            state = SMIF_RECEIVE_COMPLETE;
        }
        status = Zu_SMIF_TimeoutRun(&counter);
    }
    return status;
}

// Starts a transmission and returns. The context keeps the buffer pointer, not a copy, so the
// buffer must stay valid and unchanged until the transfer is over.
extern "C" uint32_t Zu_SMIF_TransmitData(uint32_t base, const uint8_t* buffer, uint32_t size,
                                         uint8_t width, uint8_t ddr, uint8_t slaveMask,
                                         SmifDoneCallback callback, SmifContext* context) {
    uint32_t countMinusOne = 0;
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint32_t status = ZuSmifCheckDataPhase(base, buffer, size, width, ddr, countMinusOne);
    if (status != SMIF_OK) {
        return status;
    }
    // The count entry carries the last flag, so the data phase closes the transaction; command and
    // address entries must already be queued.
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH),
             SmifEntry(SMIF_ENTRY_TX_COUNT, countMinusOne, width, ddr, true, slaveMask));
    context->txBuffer = buffer;
    context->txRemaining = size;
    context->txDoneCallback = callback;
    context->transferState = SMIF_SEND_BUSY;
    context->dataRate = ddr;
    context->dataWidth = width;
    // Unmasked last, because the request may fire at once and the context has to be complete by
    // then.
    RegSetBits(SmifReg(base, IRQ_MASK), SMIF_IRQ_TX_REQUEST);
    return SMIF_OK;
}

// Receive counterpart of Zu_SMIF_TransmitData: the buffer is not filled on return and must outlive
// the transfer.
extern "C" uint32_t Zu_SMIF_ReceiveData(uint32_t base, uint8_t* buffer, uint32_t size,
                                        uint8_t width, uint8_t ddr, uint8_t slaveMask,
                                        SmifDoneCallback callback, SmifContext* context) {
    uint32_t countMinusOne = 0;
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    const uint32_t status = ZuSmifCheckDataPhase(base, buffer, size, width, ddr, countMinusOne);
    if (status != SMIF_OK) {
        return status;
    }
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH),
             SmifEntry(SMIF_ENTRY_RX_COUNT, countMinusOne, width, ddr, true, slaveMask));
    context->rxBuffer = buffer;
    context->rxRemaining = size;
    context->rxDoneCallback = callback;
    context->transferState = SMIF_RECEIVE_BUSY;
    context->dataRate = ddr;
    context->dataWidth = width;
    // As in the transmit case, the request is enabled only once the context describes the
    // transfer.
    RegSetBits(SmifReg(base, IRQ_MASK), SMIF_IRQ_RX_REQUEST);
    return SMIF_OK;
}

extern "C" uint32_t Zu_SMIF_TransmitDataBlocking(uint32_t base, const uint8_t* buffer,
                                                 uint32_t size, uint8_t width, uint8_t ddr,
                                                 uint8_t slaveMask, SmifContext* context) {
    uint32_t countMinusOne = 0;
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    uint32_t status = ZuSmifCheckDataPhase(base, buffer, size, width, ddr, countMinusOne);
    if (status != SMIF_OK) {
        return status;
    }
    // The size is announced before any byte is queued; the send loop below then supplies exactly
    // that many.
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH),
             SmifEntry(SMIF_ENTRY_TX_COUNT, countMinusOne, width, ddr, true, slaveMask));

    // A private context: the caller's one only lends its time-out budget.
    return ZuSmifSendQueued(base, buffer, size, SmifIsOctalDdr(width, ddr), context->timeoutUs);
}

// Returns after the polling loop ends, on completion or time-out. On a time-out the buffer may be
// only partly filled.
extern "C" uint32_t Zu_SMIF_ReceiveDataBlocking(uint32_t base, uint8_t* buffer, uint32_t size,
                                                uint8_t width, uint8_t ddr, uint8_t slaveMask,
                                                SmifContext* context) {
    uint32_t countMinusOne = 0;
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    uint32_t status = ZuSmifCheckDataPhase(base, buffer, size, width, ddr, countMinusOne);
    if (status != SMIF_OK) {
        return status;
    }
    RegWrite(SmifReg(base, CMD_QUEUE_PUSH),
             SmifEntry(SMIF_ENTRY_RX_COUNT, countMinusOne, width, ddr, true, slaveMask));

    // No pairs argument is needed: octal DDR affects only the count entry, and the bytes are
    // popped the same way in either case.
    return ZuSmifReceiveQueued(base, buffer, size, context->timeoutUs);
}
