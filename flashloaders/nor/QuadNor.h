// The dual-quad loaders built on the buffered command layer (tarvis-dq-loader, ombr-dq-loader):
// what they share. Two register-configured quad NOR memories sit side by side on the image's
// SMIF block (slot 0 on data lines 0..3, slot 1 on 4..7); after Init both speak all-quad
// commands (protocol ZU_PROTOCOL_QUAD) with four-byte addresses. The image's build options name
// the block, the window, the descriptor values and the failure codes (QUAD_NOR_*).
#pragma once

#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/MemoryDescription2.h"

constexpr uint8_t QUAD_NOR_MEMORY_1 = 1;
constexpr uint8_t QUAD_NOR_MEMORY_2 = 2;
constexpr uint8_t QUAD_NOR_BOTH = 3;
constexpr uint32_t QUAD_NOR_PROTOCOLS = 4;  // protocol indexes of the per-protocol lists

// Status register bits.
constexpr uint8_t QUAD_NOR_STATUS_BUSY = 0x01;
constexpr uint8_t QUAD_NOR_STATUS_ERASE_ERROR = 0x20;
constexpr uint8_t QUAD_NOR_STATUS_PROGRAM_ERROR = 0x40;

// Command words the two families share.
constexpr uint32_t QUAD_NOR_SECTOR_ERASE = 0x000400DC;  // four address bytes
constexpr uint32_t QUAD_NOR_CHIP_ERASE = 0x60;
constexpr uint32_t QUAD_NOR_RESET_ENABLE = 0x66;
constexpr uint32_t QUAD_NOR_RESET = 0x99;
constexpr uint32_t QUAD_NOR_READ_ANY_REGISTER = 0x00280065;
constexpr uint32_t QUAD_NOR_WRITE_ANY_REGISTER = 0x00080071;
constexpr uint32_t QUAD_NOR_PAGE_WRITE_COMMAND = 3;  // write record 3: 0x12, all quad

// Results of the ready wait.
constexpr uint32_t QUAD_NOR_READY = 0;
constexpr uint32_t QUAD_NOR_ERROR_BIT = 1;   // erase or program error reported
constexpr uint32_t QUAD_NOR_STILL_BUSY = 2;  // busy after the time bound, or status unreadable

// The memory description tables both families share (memory kind 2 and 1): the phase types,
// the write records and the latency tables every image has.
extern const ExMemCmdType quadNorReadCmdTypes[];
extern const ExMemAddrType quadNorReadAddrTypes[];
extern const ExMemModeType quadNorReadModeTypes[];
extern const ExMemDummyType quadNorReadDummyTypes[];
extern const ExMemDataType quadNorReadDataTypes[];
extern const ExMemCmdType quadNorWriteCmdTypes[];
extern const ExMemAddrType quadNorWriteAddrTypes[];
extern const ExMemModeType quadNorWriteModeTypes[];
extern const ExMemDummyType quadNorWriteDummyTypes[];
extern const ExMemDataType quadNorWriteDataTypes[];
extern const ExMemCommand quadNorWriteCommands[];
constexpr uint32_t QUAD_NOR_WRITE_COMMANDS_TARVIS = 4;
constexpr uint32_t QUAD_NOR_WRITE_COMMANDS_OMBR = 6;
constexpr uint32_t QUAD_NOR_READ_LATENCY_CODES = 16;
constexpr uint32_t QUAD_NOR_WRITE_LATENCY_CODES = 1;
extern const uint8_t quadNorIdentityLatency[16];  // latency code n: n dummy cycles
extern const uint8_t quadNorWriteLatency[1];

extern "C" {
// What each image supplies: its per-protocol command lists (0: the protocol has no such
// command), its pins.
extern const uint32_t quadNorWriteEnableCommands[QUAD_NOR_PROTOCOLS];
extern const uint32_t quadNorReadStatusCommands[QUAD_NOR_PROTOCOLS];
extern const ZuSmifPinRecord smifPortCfg[];

// How long each wait lasts at most, in microseconds of real time: the descriptor's time-out of
// the step plus a quarter (ProgramPage: toProg; EraseSector: toErase; EraseChip: 480 s, more
// than a whole part takes; a register write or a reset: twice toProg), and the transfer
// time-out of one driver call (toProg). Variables, so that a test can shorten them.
extern uint32_t zu_quadNorProgramWaitUs;
extern uint32_t zu_quadNorEraseWaitUs;
extern uint32_t zu_quadNorChipWaitUs;
extern uint32_t zu_quadNorRegisterWaitUs;
extern uint32_t zu_quadNorTransferUs;

// Write enable of the protocol, to both memories.
uint32_t QUAD_NOR_WRITE_ENABLE_NAME(uint32_t protocol);
// Polls memory 1, then memory 2, with the protocol's status read until neither is busy, each for
// at most boundUs of real time. An erase or program error bit ends the wait at once.
uint32_t WaitDeviceBecomesReady(uint8_t latencyCode, uint32_t protocol, uint32_t boundUs);
}

// The block set-up the images share: SMIF_CONTROL = 0x300 (and the delay-locked loop register
// cleared when asked), queue controls, interrupt mask and both slots cleared, the transfer
// context cleared with a time-out of zu_quadNorTransferUs, interrupt requests off.
void QuadNorResetBlock(bool clearDelayLine);
// Slot 0 on data lines 0..3, slot 1 on lines 4..7, then the block enabled. Memory-mode writes
// stay off: the slots never get a write sequence.
void QuadNorEnableBlock(void);
// Fills smifDevice0Context: the shared phase types and write records, the image's read records,
// its read latency list and the write latency list.
void QuadNorFillContext(uint8_t kind, const ExMemCommand* readCommands, uint32_t readCount,
                        const ZuLatencyTable* readLatency, uint32_t readLatencyRows,
                        uint32_t writeCount);
// Write enable, a write-any-register transaction of one byte to both memories; 0 or the
// status of the refused step (*step: 1 write enable, 2 register write).
uint32_t QuadNorWriteRegister(uint32_t protocol, uint32_t command, uint8_t fourByteAddress,
                              uint32_t reg, uint8_t value, uint32_t& step);
// Page program of whole byte pairs from write record 3 at device address `address`.
uint32_t QuadNorSendPage(uint32_t address, uint32_t size, const uint8_t* buffer);
