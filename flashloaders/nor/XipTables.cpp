/*
 * Holds the command descriptions as constant tables and answers look-ups by opcode. A caller turns
 * an opcode into an index, fetches that record and follows its type numbers into the line and mode
 * tables; dummy cycles and address length come from the opcode directly. The functions that fetch
 * an entry do not check the index, so the caller must do so.
 */
#include "flashloaders/nor/XipTables.h"

namespace {

// Line types: 0 single, 1 dual, 2 quad, 3..5 the same with DDR.
const XipLineType lineTypes[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
// Mode types: 0 none, 1 single, 2 dual, 3 quad, 4..6 single, dual, quad with DDR.
const XipModeType modeTypes[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {2, 0, 1},
                                 {0, 1, 1}, {1, 1, 1}, {2, 1, 1}};
const XipModeType commandType = {0, 0, 1};

// The last three numbers are the address, mode and data types: 0xEC has 2, 3 and 2, a quad
// address, a quad mode byte and quad data.
const XipCommand readCommands[XIP_READ_COMMANDS] = {
    {0x03, 0, 0, 0, 0}, {0x13, 0, 0, 0, 0}, {0x0B, 0, 0, 0, 0}, {0x0C, 0, 0, 0, 0},
    {0x3B, 0, 0, 0, 1}, {0x3C, 0, 0, 0, 1}, {0x6B, 0, 0, 0, 2}, {0x6C, 0, 0, 0, 2},
    {0xBB, 0, 1, 2, 1}, {0xBC, 0, 1, 2, 1}, {0xEB, 0, 2, 3, 2}, {0xEC, 0, 2, 3, 2},
    {0x0D, 0, 3, 4, 3}, {0x0E, 0, 3, 4, 3}, {0xBD, 0, 4, 5, 4}, {0xBE, 0, 4, 5, 4},
    {0xED, 0, 5, 6, 5}, {0xEE, 0, 5, 6, 5}};

// The order must match the switch in ZU_SMIF_GetWriteCmdInfoNum, and 0x34 must stay at index 4,
// which its default case returns.
const XipCommand writeCommands[XIP_WRITE_COMMANDS] = {{0x02, 0, 0, 0, 0},
                                                      {0x12, 0, 0, 0, 0},
                                                      {0x32, 0, 0, 0, 2},
                                                      {0x38, 0, 0, 0, 2},
                                                      {0x34, 0, 0, 0, 2}};

// Dummy cycles per latency code 0..3 of each read command group.
struct LatencyRow {
    uint8_t opcodes[2];
    uint8_t cycles[4];
};
// A read command added above needs a row here too, or it gets 0 dummy cycles.
const LatencyRow LC_To_DC[] = {
    {{0x03, 0x13}, {0, 0, 0, 0}}, {{0x0B, 0x0C}, {8, 8, 8, 0}}, {{0x3B, 0x3C}, {8, 8, 8, 0}},
    {{0x0D, 0x0E}, {2, 4, 5, 1}}, {{0x6B, 0x6C}, {8, 8, 8, 0}}, {{0xBB, 0xBC}, {0, 1, 2, 0}},
    {{0xBD, 0xBE}, {4, 5, 6, 2}}, {{0xEB, 0xEC}, {4, 4, 5, 1}}, {{0xED, 0xEE}, {6, 7, 8, 3}}};

const uint8_t fourByteOpcodes[] = {0x0C, 0x0E, 0x6C, 0xEC, 0xBC, 0xBE,
                                   0xEE, 0x12, 0x13, 0x34, 0x3C};

}  // namespace

extern "C" uint32_t ZU_SMIF_GetReadCmdInfoNum(uint8_t opcode) {
    for (uint32_t i = 0; i < XIP_READ_COMMANDS; ++i) {
        if (readCommands[i].opcode == opcode) {
            return i;
        }
    }
    // One past the last record, so it must not be passed to XipReadCommand.
    return XIP_READ_COMMANDS;
}

extern "C" uint32_t ZU_SMIF_GetWriteCmdInfoNum(uint8_t opcode) {
    switch (opcode) {
        case 0x02:
            return 0;
        case 0x12:
            return 1;
        case 0x32:
            return 2;
        case 0x38:
            return 3;
        default:
            // Both 0x34 and unknown opcodes end here; callers tell them apart by comparing the
            // record's opcode with their own.
            return 4;
    }
}

extern "C" uint32_t ZU_SMIF_DummyCycleEachReadCmd(uint8_t opcode, uint8_t latencyCode) {
    for (const LatencyRow& row : LC_To_DC) {
        if (row.opcodes[0] == opcode || row.opcodes[1] == opcode) {
            // Only the low two bits count: for 0xEC, codes 1 and 5 both give 4 cycles and code 2
            // gives 5.
            return row.cycles[latencyCode & 3];
        }
    }
    return 0;
}

// An opcode not listed counts as three-byte, so a new four-byte one must join the list or its top
// address byte would be lost.
extern "C" uint8_t ZU_SMIF_GetAddrByteFromCmd(uint8_t opcode) {
    for (uint8_t candidate : fourByteOpcodes) {
        if (candidate == opcode) {
            return 3;
        }
    }
    return 2;
}

extern "C" const XipCommand* XipReadCommand(uint32_t index) {
    return &readCommands[index];
}

extern "C" const XipCommand* XipWriteCommand(uint32_t index) {
    return &writeCommands[index];
}

extern "C" const XipModeType* XipCommandType(void) {
    return &commandType;
}

extern "C" const XipLineType* XipLine(uint8_t type) {
    return &lineTypes[type];
}

extern "C" const XipModeType* XipMode(uint8_t type) {
    return &modeTypes[type];
}
