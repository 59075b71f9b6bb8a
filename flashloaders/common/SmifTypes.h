// Values and records of the SMIF driver: status codes, line formats, the command-queue entry
// format, the block configuration record and the transfer context.
#pragma once

#include "flashloaders/common/SmifRegisters.h"

// Status codes of the driver functions.
constexpr uint32_t SMIF_OK = 0;
constexpr uint32_t SMIF_ERR_QUEUE_FULL = 0xB20001;
constexpr uint32_t SMIF_ERR_TIMEOUT = 0xB20002;
constexpr uint32_t SMIF_ERR_BAD_PARAM = 0xB20004;
constexpr uint32_t SMIF_ERR_BUSY = 0xB20006;

// Line widths and data rates.
constexpr uint8_t SMIF_WIDTH_SINGLE = 0;
constexpr uint8_t SMIF_WIDTH_DUAL = 1;
constexpr uint8_t SMIF_WIDTH_QUAD = 2;
constexpr uint8_t SMIF_WIDTH_OCTAL = 3;
constexpr uint8_t SMIF_SDR = 0;
constexpr uint8_t SMIF_DDR = 1;

// What the slot and block look-ups answer for an address outside the block table.
constexpr uint32_t ZU_SMIF_NO_DEVICE = 0xFFFFFFFF;
constexpr uint32_t ZU_SMIF_NO_WINDOW = 0;

// Command-queue entry kinds (bits 24..26).
constexpr uint32_t SMIF_ENTRY_BYTE = 0;
constexpr uint32_t SMIF_ENTRY_TX_COUNT = 1;
constexpr uint32_t SMIF_ENTRY_RX_COUNT = 2;
constexpr uint32_t SMIF_ENTRY_DUMMY = 3;
constexpr uint32_t SMIF_ENTRY_RELEASE = 4;
constexpr uint32_t SMIF_ENTRY_LAST = 1u << 19;
constexpr uint32_t SMIF_ENTRY_MAX_COUNT = 0x10000;  // a 16-bit count field holds count - 1

// One command-queue entry. `select` is the slave-select mask for byte and count entries and the
// four flags for dummy entries (bits 20..23 either way).
constexpr uint32_t SmifEntry(uint32_t kind, uint32_t payload, uint8_t width, uint8_t ddr, bool last,
                             uint8_t select) {
    return (payload & 0xFFFF) | (uint32_t{width} & 3) << SMIF_WIDTH_SHIFT |
           (uint32_t{ddr} & 1) << SMIF_DDR_SHIFT | (last ? SMIF_ENTRY_LAST : 0) |
           (uint32_t{select} & 0xF) << 20 | (kind & 7) << 24;
}

constexpr bool SmifIsOctalDdr(uint8_t width, uint8_t ddr) {
    return width == SMIF_WIDTH_OCTAL && ddr != 0;
}

// Block configuration record (`smifConfig`); each byte is cut to its field in SMIF_CONTROL.
// Byte 10 is applied only in builds with ZU_SMIF_CONFIG_HAS_BIT25.
struct SmifBlockConfig {
    uint8_t bit4;             // bit 4
    uint8_t bits12to14;       // bits 12..14
    uint8_t bit8AndBits5to7;  // 0xFF: bit 8 clear; else bit 8 set, bits 5..7 = value
    uint8_t bit9;             // bit 9 (1 needs byte 1 = 4 or 5 and byte 2 other than 0xFF)
    uint8_t bits10to11;       // bits 10..11
    uint8_t bits16to18;       // bits 16..18
    uint8_t bits20to21;       // bits 20..21
    uint8_t bits22to23;       // bits 22..23
    uint8_t initialMode;      // bit 0
    uint8_t bit24;            // bit 24
#if ZU_SMIF_CONFIG_HAS_BIT25
    uint8_t bit25;  // bit 25
#endif
};

typedef void (*SmifDoneCallback)(void);

// Transfer context (`smifContext`): lives in PrgData for the life of the loaded image.
struct SmifContext {
    const uint8_t* txBuffer;
    uint32_t txRemaining;
    uint8_t* rxBuffer;
    uint32_t rxRemaining;
    uint8_t transferState;  // one of the SMIF_STATE_* values below
    SmifDoneCallback txDoneCallback;
    SmifDoneCallback rxDoneCallback;
    uint32_t timeoutUs;  // time-out steps of about 1 us per driver call; 0 waits forever
    uint8_t dataRate;
    uint8_t dataWidth;
};

constexpr uint8_t SMIF_TRANSFER_IDLE = 0;
constexpr uint8_t SMIF_SEND_COMPLETE = 1;
constexpr uint8_t SMIF_SEND_BUSY = 2;
constexpr uint8_t SMIF_RECEIVE_COMPLETE = 3;
constexpr uint8_t SMIF_RECEIVE_BUSY = 4;

// Records of the slot sequence writers.
struct SmifCmdCtl {  // READ_CMD / WRITE_CMD, READ_MODE / WRITE_MODE
    uint16_t value;
    uint8_t width;
    uint8_t ddr;
    uint8_t presence;  // 0 none, 1 one byte, 2 two bytes
};

struct SmifReadDummyCtl {
    uint8_t cycles;
    uint8_t presence;
};

struct SmifWriteDummyCtl {
    uint8_t cycles;
    uint8_t flag;  // bit 17
    uint8_t presence;
};

struct SmifReadCrcCtl {
    uint16_t value;  // bits 0..15
    uint8_t byte;    // bits 16..23
    uint8_t field2;  // bits 24..25
    uint8_t bit26;
    uint8_t bit27;
    uint8_t bit28;
    uint8_t bit30;
    uint8_t bit31;
};

struct SmifReadBoundCtl {
    uint8_t count;    // bits 0..4 hold count - 1
    uint8_t field16;  // bits 16..17
    uint8_t field20;  // bits 20..21
    uint8_t bit28;
    uint8_t bit31;  // only with a count
};
