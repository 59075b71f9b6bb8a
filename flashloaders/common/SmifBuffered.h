// The buffered command layer: a second build of the SMIF driver bound to one block
// (ZU_SMIF_BLOCK) and one transfer context. Command-queue entries are held in RAM and handed to
// the hardware in one burst once the transaction is complete (an entry with the last bit, or a
// release entry), so a transaction reaches the command queue without gaps. Memory commands are
// named by a protocol word (how they are sent) and a command word (what is sent).
//
// A transaction is never left half held: every error exit of the layer discards the entries it
// holds, and so does the start of every transaction, so nothing abandoned is sent in front of
// the next one. The layer is compiled into images that set ZU_SMIF_BUFFERED.
#pragma once

#include "flashloaders/common/SmifDriver.h"

#ifndef ZU_SMIF_BUFFERED
#define ZU_SMIF_BUFFERED 0
#endif

// Protocol word: bits 0..7 protocol index (selects the opcode variant in the family's
// per-protocol command lists), bits 8..15 DDR, bits 16..23 width code of the command, address,
// dummy and data phases, bit 24 two-byte commands.
constexpr uint32_t ZU_PROTOCOL_SINGLE = 0;      // index 0, single width: after a reset
constexpr uint32_t ZU_PROTOCOL_QUAD = 0x20001;  // index 1, quad, SDR, one-byte commands

constexpr uint8_t ZuProtocolIndex(uint32_t protocol) {
    return static_cast<uint8_t>(protocol & 0xFF);
}
constexpr uint8_t ZuProtocolDdr(uint32_t protocol) {
    return static_cast<uint8_t>((protocol >> 8) & 0xFF) != 0 ? 1 : 0;
}
constexpr uint8_t ZuProtocolWidth(uint32_t protocol) {
    return static_cast<uint8_t>((protocol >> 16) & 0xFF);
}
constexpr uint8_t ZuProtocolTwoByte(uint32_t protocol) {
    return static_cast<uint8_t>((protocol >> 24) & 1);
}

// Command word: bits 0..15 opcode; 16..18 address bytes (0, 3 or 4); bit 19 the address length
// is chosen per call (4 with the caller's four-byte flag, else 3); bit 20 dummy flag D (bit 23 of
// the dummy entry); 21..23 index into the image's latency table list (0: none); 24..31 fixed
// dummy cycles, used when there is no latency table.
constexpr uint32_t ZU_CMD_ADDRESS_SHIFT = 16;
constexpr uint32_t ZU_CMD_ADDRESS_BY_CALL = 1u << 19;
constexpr uint32_t ZU_CMD_DUMMY_FLAG_D = 1u << 20;
constexpr uint32_t ZU_CMD_LATENCY_SHIFT = 21;
constexpr uint32_t ZU_CMD_FIXED_DUMMY_SHIFT = 24;

constexpr uint16_t ZuCommandOpcode(uint32_t command) {
    return static_cast<uint16_t>(command & 0xFFFF);
}
constexpr uint32_t ZuCommandLatencyIndex(uint32_t command) {
    return (command >> ZU_CMD_LATENCY_SHIFT) & 7;
}
constexpr uint8_t ZuCommandFixedDummy(uint32_t command) {
    return static_cast<uint8_t>(command >> ZU_CMD_FIXED_DUMMY_SHIFT);
}

// A byte table of dummy cycles per latency code, referred to by its run-time address (Init
// stores it; the image's link-time addresses are never used).
struct ZuLatencyTable {
    const uint8_t* cycles;
    uint32_t codes;  // entries of the table
};

// A list of latency tables, indexed by a command word's latency index or a dummy type's row.
struct ZuLatencyList {
    const ZuLatencyTable* tables;
    uint32_t count;
};

constexpr uint32_t ZU_SMIF_CMD_BUFFER_ENTRIES = 64;
constexpr uint32_t ZU_SMIF_RELEASE_ENTRY = SMIF_ENTRY_RELEASE << 24;

// The transfer context of the driver followed by the number of entries held in RAM.
struct SmifBufferedContext {
    SmifContext transfer;
    uint32_t heldEntries;
};

#if ZU_SMIF_BUFFERED

#ifndef ZU_SMIF_BLOCK
#error "the buffered command layer needs ZU_SMIF_BLOCK"
#endif
#ifndef ZU_SMIF_LATENCY_LIST_SIZE
#error "the buffered command layer needs ZU_SMIF_LATENCY_LIST_SIZE (entries of cmdLatTbls)"
#endif

extern "C" {
extern uint32_t TxCmdBuf[ZU_SMIF_CMD_BUFFER_ENTRIES];
extern SmifBufferedContext smifContext;
// The image's latency table list; entry 0 is "no table". Init fills it.
extern ZuLatencyTable cmdLatTbls[ZU_SMIF_LATENCY_LIST_SIZE];
// How often the mode switch reads the busy flag before it gives up; a variable so a test can
// shorten it.
extern uint32_t zu_smifBusyReads;
// Time-out steps of a hand-over to the hardware queue when the context has no time-out.
extern uint32_t zu_smifHandOverSteps;
}

// Layer functions keep their own symbols (no inlining, no specialised copies): tests call them.
#define ZU_SMIF_LAYER __attribute__((noipa))

namespace smifbuf {

// Appends an entry to the command buffer; an entry with the last bit or a release entry hands
// the whole transaction to the hardware. A 65th entry is refused (SMIF_ERR_BAD_PARAM) and the
// transaction discarded; a hardware queue that never makes room ends with SMIF_ERR_TIMEOUT.
uint32_t Zu_SMIF_PUSH_TX_Command(uint32_t entry);
// Discards whatever an abandoned transaction left in the buffer.
void Zu_SMIF_DropHeldEntries(void);

uint32_t Zu_SMIF_TransmitCommand(uint16_t cmd, uint8_t twoByteCmd, uint8_t cmdWidth, uint8_t cmdDdr,
                                 const uint8_t* param, uint32_t paramSize, uint8_t paramWidth,
                                 uint8_t paramDdr, uint8_t slaveMask);
// The send selects both slots.
uint32_t Zu_SMIF_TransmitDataBlocking(const uint8_t* buffer, uint32_t size, uint8_t width,
                                      uint8_t ddr);
uint32_t Zu_SMIF_ReceiveDataBlocking(uint8_t* buffer, uint32_t size, uint8_t width, uint8_t ddr,
                                     uint8_t slaveMask);

// Command, address and dummy phases of one transaction; nothing is released.
uint32_t Zu_SMIF_TX_CmdAddrDum(uint8_t slaveMask, uint32_t protocol, uint32_t command,
                               uint8_t fixedDummy, const ZuLatencyTable* latencyTable,
                               uint8_t fourByteAddress, uint32_t address, uint8_t latencyCode);
// A command without data to both slots, closed by a release entry.
uint32_t Zu_SMIF_TX_CMD(uint32_t protocol, uint32_t command);
uint32_t Zu_SMIF_TX_READ(uint8_t slaveMask, uint32_t protocol, uint32_t command,
                         uint8_t fourByteAddress, uint32_t address, uint8_t* buffer, uint32_t size,
                         uint8_t latencyCode);
uint32_t Zu_SMIF_TX_WRITE(uint32_t protocol, uint32_t command, uint8_t fourByteAddress,
                          uint32_t address, const uint8_t* buffer, uint32_t size);

// Stores a latency table's run-time address and length. A call per table: assigning a list of
// them in one go lets the compiler build it from a constant block of link-time addresses.
void ZuBindLatencyTable(ZuLatencyTable& slot, const uint8_t* cycles, uint32_t codes);

// The latency table a command word names in cmdLatTbls (null for index 0); false when the index
// lies outside the list or Init has not stored the table.
bool ZuCommandLatencyTable(uint32_t command, const ZuLatencyTable*& table);

// Waits (bounded) while the block is busy, invalidates both caches, writes the mode bit.
// SMIF_ERR_BUSY when the block stayed busy.
uint32_t SetModeWithBusyCheck(uint32_t mode);

}  // namespace smifbuf

#endif
