// The continuous-read image's own description of the Tarnel commands: read and write command
// records found by opcode, dummy cycles by latency code, address length by opcode, and the
// device record of its memory-mode set-up.
#pragma once

#include "flashloaders/common/SmifDriver.h"

struct XipCommand {
    uint8_t opcode;
    uint8_t cmdType;
    uint8_t addrType;
    uint8_t modeType;
    uint8_t dataType;
};

struct XipLineType {  // address and data types
    uint8_t width;
    uint8_t ddr;
};

struct XipModeType {
    uint8_t width;
    uint8_t ddr;
    uint8_t presence;
};

// Device record of the memory-mode set-up (20 bytes, in PrgData).
struct XipDeviceRecord {
    uint8_t readOpcode;
    uint8_t modeByte;
    uint8_t writeOpcode;
    uint8_t mergeEnable;
    uint8_t mergeTimeout;
    uint8_t totalTimeoutEnable;
    uint16_t totalTimeout;
    uint32_t windowAddress;
    uint32_t regionMask;
    uint8_t latencyCode;
    uint8_t reserved[3];
};
static_assert(sizeof(XipDeviceRecord) == 20);

constexpr uint32_t XIP_READ_COMMANDS = 18;  // also the "not found" index
constexpr uint32_t XIP_WRITE_COMMANDS = 5;

extern "C" {
uint32_t ZU_SMIF_GetReadCmdInfoNum(uint8_t opcode);
uint32_t ZU_SMIF_GetWriteCmdInfoNum(uint8_t opcode);
uint32_t ZU_SMIF_DummyCycleEachReadCmd(uint8_t opcode, uint8_t latencyCode);
// Address length code of an opcode: 3 for four address bytes, 2 for three.
uint8_t ZU_SMIF_GetAddrByteFromCmd(uint8_t opcode);

// Table look-ups (index below the table size).
const XipCommand* XipReadCommand(uint32_t index);
const XipCommand* XipWriteCommand(uint32_t index);
const XipModeType* XipCommandType(void);
const XipLineType* XipLine(uint8_t type);
const XipModeType* XipMode(uint8_t type);
}
