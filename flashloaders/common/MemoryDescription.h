// A serial NOR memory family described as data: phase types, command records and latency
// tables, gathered in a context; memory-mode set-up of a device slot from a device configuration
// record, and a program command sent in command mode from the same tables.
#pragma once

#include "flashloaders/common/SmifDriver.h"

// The octal NOR tables (memory kind 1) are carried only by builds that ask for them.
#ifndef ZU_EXMEM_OCTAL_TABLES
#define ZU_EXMEM_OCTAL_TABLES 0
#endif

constexpr uint8_t ZU_EXMEM_KIND_QUAD = 0;
constexpr uint8_t ZU_EXMEM_KIND_OCTAL = 1;

// Address length codes: three or four address bytes.
constexpr uint8_t ZU_EXMEM_ADDR_3 = 2;
constexpr uint8_t ZU_EXMEM_ADDR_4 = 3;

constexpr uint32_t ZU_EXMEM_LATENCY_ROWS = 16;
constexpr uint32_t ZU_EXMEM_LATENCY_CODES = 16;

struct ExMemCmdType {
    uint8_t width;
    uint8_t ddr;
    uint8_t presence;  // 0 no command byte (continuous read), 1 one byte, 2 two bytes
};

struct ExMemAddrType {
    uint8_t width;
    uint8_t ddr;
    uint8_t length;  // ZU_EXMEM_ADDR_3 or ZU_EXMEM_ADDR_4
};

struct ExMemModeType {
    uint8_t width;
    uint8_t ddr;
    uint8_t presence;
};

struct ExMemDummyType {
    uint8_t row;  // line of the latency table
    uint8_t width;
    uint8_t ddr;
    uint8_t presence;
    uint8_t flagA;  // flags A..D: bits 20..23 of a dummy entry; D also WRITE_DUMMY bit 17
    uint8_t flagB;
    uint8_t flagC;
    uint8_t flagD;
};

struct ExMemDataType {
    uint8_t width;
    uint8_t ddr;
};

struct ExMemCommand {
    uint16_t opcode;  // a one-byte opcode has a zero high byte
    uint8_t cmdType;
    uint8_t addrType;
    uint8_t modeType;
    uint8_t dummyType;
    uint8_t dataType;
};

typedef uint8_t ExMemLatencyTable[ZU_EXMEM_LATENCY_ROWS][ZU_EXMEM_LATENCY_CODES];

// Tables of one direction (read or write).
struct ExMemTables {
    const ExMemCmdType* cmdTypes;
    const ExMemAddrType* addrTypes;
    const ExMemModeType* modeTypes;
    const ExMemDummyType* dummyTypes;
    ExMemLatencyTable latency;
    const ExMemDataType* dataTypes;
    const ExMemCommand* commands;
};

// Memory description context (`smifDeviceContext`), filled by Zu_SMIF_InitExMemContext.
struct SmifDeviceContext {
    ExMemTables read;
    ExMemTables write;
    uint32_t readLatencyCodes;
    uint32_t writeLatencyCodes;
    uint32_t readCommands;
    uint32_t writeCommands;
    uint8_t kind;
};

// Device configuration record (28 bytes).
struct SmifDeviceConfig {
    uint16_t readCommand;    // index into the read command records
    uint16_t readModeValue;  // low byte sent in the mode phase
    uint8_t writeEnable;     // configure the write sequence, allow memory-mode writes
    uint8_t reserved0;
    uint16_t writeCommand;
    uint16_t writeModeValue;
    uint8_t mergeEnable;         // DEV_CONTROL bit 15
    uint8_t mergeTimeout;        // DEV_CONTROL bits 12..14
    uint8_t totalTimeoutEnable;  // DEV_CONTROL bit 30
    uint8_t reserved1;
    uint16_t totalTimeout;   // DEV_CONTROL bits 16..29
    uint32_t windowAddress;  // DEV_BASE
    uint32_t regionMask;     // DEV_MASK; its two's complement is the region size
    uint8_t readLatencyCode;
    uint8_t writeLatencyCode;
};
static_assert(sizeof(SmifDeviceConfig) == 28);

// Slot set-up flags.
constexpr uint32_t ZU_EXMEM_FLAG_DUAL_QUAD = 1u << 1;
constexpr uint32_t ZU_EXMEM_FLAG_LINES_SHIFT = 4;  // bits 4..5: data-line select

extern "C" {
// Fills the context with the tables of memory kind 0 (quad NOR) or 1 (octal NOR, builds with
// ZU_EXMEM_OCTAL_TABLES); any other kind is refused.
uint32_t Zu_SMIF_InitExMemContext(uint32_t kind, SmifDeviceContext* context);
// Programs one device slot for memory mode; every refusal comes before any slot register is
// written.
uint32_t Zu_SMIF_InitXIPModeForExMem(uint32_t slotBase, uint32_t flags,
                                     const SmifDeviceConfig* devConfig,
                                     const SmifDeviceContext* context);
// Sends one write command with its address, mode and dummy phases and `size` data bytes.
uint32_t Zu_SMIF_MMIO_Program_ExMem(uint32_t base, uint8_t slaveMask, uint32_t writeCommand,
                                    uint32_t address, uint32_t size, const uint8_t* buffer,
                                    uint8_t nonBlocking, uint32_t writeLatencyCode,
                                    uint32_t modeValue, const SmifDeviceContext* context,
                                    SmifContext* transferContext);
}
