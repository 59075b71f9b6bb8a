// The memory families known to the context: quad NOR (kind 0) and octal NOR (kind 1).
#include "flashloaders/common/MemoryDescription.h"

#include <string.h>

namespace {

// The rows below are positional initializers: a change in the field order of the ExMem structs
// changes what each row means.
constexpr uint8_t S = SMIF_WIDTH_SINGLE;
constexpr uint8_t D = SMIF_WIDTH_DUAL;
constexpr uint8_t Q = SMIF_WIDTH_QUAD;
constexpr uint8_t O = SMIF_WIDTH_OCTAL;
constexpr uint8_t A3 = ZU_EXMEM_ADDR_3;
constexpr uint8_t A4 = ZU_EXMEM_ADDR_4;

// Quad NOR, reads.
const ExMemCmdType quadReadCmd[] = {{S, 0, 1}, {S, 0, 0}};
// Commands refer to these rows by position. Even rows take three address bytes and odd rows four,
// so a new row belongs at the end.
const ExMemAddrType quadReadAddr[] = {{S, 0, A3}, {S, 0, A4}, {D, 0, A3}, {D, 0, A4},
                                      {Q, 0, A3}, {Q, 0, A4}, {S, 1, A3}, {S, 1, A4},
                                      {D, 1, A3}, {D, 1, A4}, {Q, 1, A3}, {Q, 1, A4}};
// Row 0 has presence 0 and serves the commands without a mode phase.
const ExMemModeType quadReadMode[] = {{S, 0, 0}, {S, 0, 1}, {D, 0, 1}, {Q, 0, 1},
                                      {S, 1, 1}, {D, 1, 1}, {Q, 1, 1}};
// Entry n names latency row n, so a command's dummy type also selects its line in quadReadLatency.
// Keep the two tables in step.
const ExMemDummyType quadReadDummy[] = {
    {0, S, 0, 1, 0, 0, 0, 0}, {1, S, 0, 1, 0, 0, 0, 0}, {2, S, 0, 1, 0, 0, 0, 0},
    {3, S, 0, 1, 0, 0, 0, 0}, {4, S, 0, 1, 0, 0, 0, 0}, {5, S, 0, 1, 0, 0, 0, 0},
    {6, S, 0, 1, 0, 0, 0, 0}, {7, S, 0, 1, 0, 0, 0, 0}, {8, S, 0, 1, 0, 0, 0, 0}};
// Example of a command row resolved through these tables: {0xEB, 0, 4, 3, 5, 2} sends one command
// byte on a single line, a three-byte address and the mode byte on four lines, waits the cycles of
// latency row 5 and reads data on four lines. A device configuration selects a command by its
// position in the list, so inserting a row in the middle would shift the meaning of stored
// readCommand values.
const ExMemDataType quadReadData[] = {{S, 0}, {D, 0}, {Q, 0}, {S, 1}, {D, 1}, {Q, 1}};
// Pairs differ only in the command type: the second sends no command byte.
const ExMemCommand quadReadCommands[] = {
    {0x03, 0, 0, 0, 0, 0},  {0x13, 0, 1, 0, 0, 0},  {0x0B, 0, 0, 0, 1, 0},  {0x0C, 0, 1, 0, 1, 0},
    {0x3B, 0, 0, 0, 2, 1},  {0x3C, 0, 1, 0, 2, 1},  {0x6B, 0, 0, 0, 3, 2},  {0x6C, 0, 1, 0, 3, 2},
    {0xBB, 0, 2, 2, 4, 1},  {0xBB, 1, 2, 2, 4, 1},  {0xBC, 0, 3, 2, 4, 1},  {0xBC, 1, 3, 2, 4, 1},
    {0xEB, 0, 4, 3, 5, 2},  {0xEB, 1, 4, 3, 5, 2},  {0xEC, 0, 5, 3, 5, 2},  {0xEC, 1, 5, 3, 5, 2},
    {0xED, 0, 10, 6, 8, 5}, {0xED, 1, 10, 6, 8, 5}, {0xEE, 0, 11, 6, 8, 5}, {0xEE, 1, 11, 6, 8, 5},
    {0x0D, 0, 6, 4, 6, 3},  {0x0D, 1, 6, 4, 6, 3},  {0x0E, 0, 7, 4, 6, 3},  {0x0E, 1, 7, 4, 6, 3},
    {0xBD, 0, 8, 5, 7, 4},  {0xBD, 1, 8, 5, 7, 4},  {0xBE, 0, 9, 5, 7, 4},  {0xBE, 1, 9, 5, 7, 4}};
// Dummy cycles by row and latency code 0..3.
const uint8_t quadReadLatency[9][4] = {{0, 0, 0, 0}, {8, 8, 8, 0}, {8, 8, 8, 0},
                                       {8, 8, 8, 0}, {0, 1, 2, 0}, {4, 4, 5, 1},
                                       {2, 4, 5, 1}, {4, 5, 6, 2}, {6, 7, 8, 3}};

// Quad NOR, writes.
const ExMemCmdType quadWriteCmd[] = {{S, 0, 1}};
const ExMemAddrType quadWriteAddr[] = {{S, 0, A3}, {S, 0, A4}};
const ExMemModeType quadWriteMode[] = {{S, 0, 0}};
// Presence 0, together with the zeroed write latency table, gives quad writes no dummy cycles.
const ExMemDummyType quadWriteDummy[] = {{0, S, 0, 0, 0, 0, 0, 0}};
const ExMemDataType quadWriteData[] = {{S, 0}, {Q, 0}};
// The position in this list is the writeCommand index of the device configuration, so existing
// rows must keep their places.
const ExMemCommand quadWriteCommands[] = {{0x02, 0, 0, 0, 0, 0},
                                          {0x12, 0, 1, 0, 0, 0},
                                          {0x32, 0, 0, 0, 0, 1},
                                          {0x34, 0, 1, 0, 0, 1},
                                          {0x38, 0, 0, 0, 0, 1}};

// Number of valid latency codes, which is also the row width of quadReadLatency. ResolveWithTable
// refuses a code at or above it.
constexpr uint32_t kQuadReadLatencyCodes = 4;
constexpr uint32_t kQuadWriteLatencyCodes = 1;

// Points the context at the constant tables but copies the latency values into it, because
// ExMemTables holds that table by value.
uint32_t FillQuad(SmifDeviceContext* c) {
    c->read.cmdTypes = quadReadCmd;
    c->read.addrTypes = quadReadAddr;
    c->read.modeTypes = quadReadMode;
    c->read.dummyTypes = quadReadDummy;
    // The context's rows are 16 codes wide and the source rows 4, so the rows are copied one at a
    // time; a single block copy would put row 1 into columns 4..7 of row 0. Clearing first leaves
    // the unused rows and codes at 0.
    memset(c->read.latency, 0, sizeof c->read.latency);
    for (uint32_t row = 0; row < 9; ++row) {
        memcpy(c->read.latency[row], quadReadLatency[row], kQuadReadLatencyCodes);
    }
    c->read.dataTypes = quadReadData;
    c->read.commands = quadReadCommands;
    c->write.cmdTypes = quadWriteCmd;
    c->write.addrTypes = quadWriteAddr;
    c->write.modeTypes = quadWriteMode;
    c->write.dummyTypes = quadWriteDummy;
    memset(c->write.latency, 0, sizeof c->write.latency);
    c->write.dataTypes = quadWriteData;
    c->write.commands = quadWriteCommands;
    c->readLatencyCodes = kQuadReadLatencyCodes;
    c->writeLatencyCodes = kQuadWriteLatencyCodes;
    // The counts are taken from the arrays, so they follow when rows are added; they bound the
    // command index during resolution.
    c->readCommands = sizeof quadReadCommands / sizeof quadReadCommands[0];
    c->writeCommands = sizeof quadWriteCommands / sizeof quadWriteCommands[0];
    c->kind = ZU_EXMEM_KIND_QUAD;
    return SMIF_OK;
}

#if ZU_EXMEM_OCTAL_TABLES
// Octal NOR: the same command types serve reads and writes.
const ExMemCmdType octalCmd[] = {{S, 0, 1}, {O, 0, 2}, {O, 1, 2}};
// Reads and writes number their address types differently: index 1 is a single-line address here
// but an eight-line one in octalWriteAddr.
const ExMemAddrType octalReadAddr[] = {{S, 0, A3}, {S, 0, A4}, {O, 0, A4}, {O, 1, A4}};
const ExMemAddrType octalWriteAddr[] = {{S, 0, A4}, {O, 0, A4}, {O, 1, A4}};
const ExMemModeType octalMode[] = {{S, 0, 0}};
// The first field is not the entry's own index here: entries 0 and 1 share latency row 0, and
// entries 2 and 3 share row 1.
const ExMemDummyType octalReadDummy[] = {{0, S, 0, 0, 0, 0, 0, 0},
                                         {0, S, 0, 1, 0, 0, 0, 1},
                                         {1, O, 0, 1, 0, 0, 0, 1},
                                         {1, O, 1, 1, 0, 0, 0, 1}};
const ExMemDummyType octalWriteDummy[] = {{0, S, 0, 0, 0, 0, 0, 0}};
const ExMemDataType octalData[] = {{S, 0}, {O, 0}, {O, 1}};
// The two-byte opcodes pair with command types 1 and 2, which send both bytes; the one-byte
// opcodes use type 0.
const ExMemCommand octalReadCommands[] = {
    {0x03, 0, 0, 0, 0, 0}, {0x03, 0, 1, 0, 0, 0},   {0x13, 0, 1, 0, 0, 0},  {0x0B, 0, 0, 0, 1, 0},
    {0x0B, 0, 1, 0, 1, 0}, {0xECEC, 1, 2, 0, 2, 1}, {0xEEEE, 2, 3, 0, 3, 2}};
const ExMemCommand octalWriteCommands[] = {
    {0x12, 0, 0, 0, 0, 0}, {0x1212, 1, 1, 0, 0, 1}, {0x1212, 2, 2, 0, 0, 2}};
// Row 0 gives as many cycles as the code itself, while row 1 has its own scale. Command 0xEEEE at
// latency code 4 uses dummy type 3, hence row 1, and waits 12 cycles.
const uint8_t octalReadLatency[2][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 23, 24, 25, 26, 27, 28}};

// The octal source rows are already 16 codes wide, so one block copy fills rows 0 and 1 correctly.
uint32_t FillOctal(SmifDeviceContext* c) {
    c->read.cmdTypes = octalCmd;
    c->read.addrTypes = octalReadAddr;
    c->read.modeTypes = octalMode;
    c->read.dummyTypes = octalReadDummy;
    // Only the rows the family has are copied; the rest stays as it was.
    memcpy(c->read.latency, octalReadLatency, sizeof octalReadLatency);
    c->read.dataTypes = octalData;
    c->read.commands = octalReadCommands;
    c->write.cmdTypes = octalCmd;
    c->write.addrTypes = octalWriteAddr;
    c->write.modeTypes = octalMode;
    c->write.dummyTypes = octalWriteDummy;
    // Four bytes are enough: the single write dummy type uses row 0, and writeLatencyCodes of 1
    // admits code 0 alone.
    memset(c->write.latency, 0, 4);
    c->write.dataTypes = octalData;
    c->write.commands = octalWriteCommands;
    c->readLatencyCodes = 16;
    c->writeLatencyCodes = 1;
    c->readCommands = sizeof octalReadCommands / sizeof octalReadCommands[0];
    c->writeCommands = sizeof octalWriteCommands / sizeof octalWriteCommands[0];
    c->kind = ZU_EXMEM_KIND_OCTAL;
    return SMIF_OK;
}
#endif

}  // namespace

// A refused call returns before the context is touched, so its earlier contents remain.
extern "C" uint32_t Zu_SMIF_InitExMemContext(uint32_t kind, SmifDeviceContext* context) {
    if (context == nullptr) {
        return SMIF_ERR_BAD_PARAM;
    }
    if (kind == ZU_EXMEM_KIND_QUAD) {
        return FillQuad(context);
    }
#if ZU_EXMEM_OCTAL_TABLES
    if (kind == ZU_EXMEM_KIND_OCTAL) {
        return FillOctal(context);
    }
#endif
    return SMIF_ERR_BAD_PARAM;
}
