// Phase types, write records and latency tables of the register-configured quad NOR families.
// Tarvis (kind 2) uses the first entries of each table, Ombr (kind 1) all of them; the two
// differ in their read records (each image's own) and latency lists.
#include "flashloaders/nor/QuadNor.h"

namespace {
constexpr uint8_t S = SMIF_WIDTH_SINGLE;
constexpr uint8_t D = SMIF_WIDTH_DUAL;
constexpr uint8_t Q = SMIF_WIDTH_QUAD;
constexpr uint8_t O = SMIF_WIDTH_OCTAL;
constexpr uint8_t A3 = ZU_EXMEM_ADDR_3;
constexpr uint8_t A4 = ZU_EXMEM_ADDR_4;
}  // namespace

// Reads: command types none, single, quad, octal two-byte, octal DDR two-byte.
const ExMemCmdType quadNorReadCmdTypes[] = {{S, 0, 0}, {S, 0, 1}, {Q, 0, 1}, {O, 0, 2}, {O, 1, 2}};
const ExMemAddrType quadNorReadAddrTypes[] = {{S, 0, A3}, {S, 0, A4}, {D, 0, A3}, {D, 0, A4},
                                              {Q, 0, A3}, {Q, 0, A4}, {Q, 1, A3}, {Q, 1, A4},
                                              {O, 0, A4}, {O, 1, A4}};
const ExMemModeType quadNorReadModeTypes[] = {
    {S, 0, 0}, {S, 0, 1}, {D, 0, 1}, {Q, 0, 1}, {Q, 1, 1}};
// {row, width, DDR, presence, flags A..D}
const ExMemDummyType quadNorReadDummyTypes[] = {
    {0, S, 0, 0, 0, 0, 0, 0}, {0, S, 0, 1, 0, 0, 0, 1}, {0, D, 0, 1, 0, 0, 0, 1},
    {0, Q, 0, 1, 0, 0, 0, 1}, {0, Q, 1, 1, 0, 0, 0, 1}, {1, O, 0, 1, 0, 0, 0, 1},
    {1, O, 1, 1, 0, 0, 0, 1}, {0, Q, 0, 1, 0, 0, 1, 1}, {0, Q, 1, 1, 0, 0, 1, 1}};
const ExMemDataType quadNorReadDataTypes[] = {{S, 0}, {D, 0}, {Q, 0}, {Q, 1}, {O, 0}, {O, 1}};

// Writes: command types single, quad, octal two-byte, octal DDR two-byte.
const ExMemCmdType quadNorWriteCmdTypes[] = {{S, 0, 1}, {Q, 0, 1}, {O, 0, 2}, {O, 1, 2}};
const ExMemAddrType quadNorWriteAddrTypes[] = {{S, 0, A3}, {S, 0, A4}, {Q, 0, A3},
                                               {Q, 0, A4}, {O, 0, A4}, {O, 1, A4}};
const ExMemModeType quadNorWriteModeTypes[] = {{S, 0, 0}};
const ExMemDummyType quadNorWriteDummyTypes[] = {{0, S, 0, 0, 0, 0, 0, 0}};
const ExMemDataType quadNorWriteDataTypes[] = {{S, 0}, {Q, 0}, {O, 0}, {O, 1}};
// 0x02 and 0x12 in single and in quad; Ombr also 0x12 0x12 in octal and octal DDR.
const ExMemCommand quadNorWriteCommands[] = {{0x02, 0, 0, 0, 0, 0},   {0x12, 0, 1, 0, 0, 0},
                                             {0x02, 1, 2, 0, 0, 1},   {0x12, 1, 3, 0, 0, 1},
                                             {0x1212, 2, 4, 0, 0, 2}, {0x1212, 3, 5, 0, 0, 3}};

const uint8_t quadNorIdentityLatency[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
const uint8_t quadNorWriteLatency[1] = {0};
