// ombr-dq-loader: two Ombr NOR memories (part QOLDEN) in dual-quad on SMIF1, window 0x80000000.
// Init runs the SMIF1 clock at 160 MHz with the interface's delay-locked loop set up for it,
// writes the status and four configuration registers of both memories in one command, then
// compares them register by register; afterwards everything is all-quad with four-byte
// addresses.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/nor/QuadNor.h"

namespace {

constexpr uint8_t kKind = 1;
constexpr uint32_t kPinCount = 13;
constexpr uint32_t kSlot0Flags = 0x0A;
constexpr uint32_t kSlot1Flags = 0x2A;
constexpr uint32_t kReadCommand = 31;         // 0xEC: quad command, address, mode byte and data
constexpr uint32_t kClockRoot9 = 0x40261264;  // the SMIF1 clock root; bit 31 enables it
constexpr uint32_t kControlKeep = 0xFC08FFFE;
constexpr uint32_t kStateReady = 1u << 0;
constexpr uint32_t kReadyPolls = 100000;
constexpr uint32_t kWriteRegisters = 0x01;  // status register 1, configuration registers 1..4
constexpr uint32_t kScratchRegister = 0x800010;
constexpr uint8_t kScratchValue = 0xAA;
constexpr uint8_t kRegisterLatency = 1;  // latency code of register and status reads

// Init failures (the clock bring-up returns its own codes, 701..744).
constexpr int kDelayLineBand = 200;
constexpr int kNotReady = 215;
constexpr int kResetRefused = 161;
constexpr int kSingleWriteRefused = 162;
constexpr int kQuadWriteRefused = 163;
constexpr int kScratchWriteEnable = 164;
constexpr int kScratchWrite = 165;
constexpr int kScratchWait = 166;
constexpr int kQuadWriteWait = 167;
constexpr int kScratchMemory1 = 315;
constexpr int kScratchMemory2 = 320;
constexpr int kSlot0Refused = 325;
constexpr int kSlot1Refused = 326;
constexpr int kMemoryModeFailed = 327;

// What the one register write puts into status register 1 and configuration registers 1..4.
constexpr uint8_t kRegisterValues[5] = {0x00, 0x00, 0xC9, 0x78, 0x00};

// Configuration registers 1..4 as each memory must read them back, with the codes for memory 1
// and memory 2.
struct RegisterCheck {
    uint32_t reg;
    uint8_t value;
    int memory1;
    int memory2;
};

constexpr RegisterCheck kRegisterChecks[] = {
    {0x800002, 0x00, 267, 272},
    {0x800003, 0xC9, 278, 283},
    {0x800004, 0x78, 289, 294},
    {0x800005, 0x00, 300, 305},
};

// Delay-locked loop: target frequency, then four bytes for its register fields.
struct DllConfig {
    uint32_t frequency;
    uint8_t bytes[4];
};

// Dummy cycles per latency code.
const uint8_t kOctalReadLatency[16] = {5, 6, 8, 10, 12, 14, 16, 18, 20, 22, 23, 24, 25, 26, 27, 28};
const uint8_t kRegisterType1[4] = {0, 1, 1, 2};
const uint8_t kRegisterType2[4] = {0, 0, 1, 2};
const uint8_t kRegisterType3[4] = {3, 4, 5, 6};

// Memory-mode reads: other reads (identity) on dummy row 0, octal reads on row 1.
ZuLatencyTable readLatencyList[2] = {};

}  // namespace

extern "C" {
// Per-protocol command lists (protocol index 0..3).
const uint32_t quadNorWriteEnableCommands[QUAD_NOR_PROTOCOLS] = {0x06, 0x06, 0x00100606,
                                                                 0x00100606};
const uint32_t quadNorReadStatusCommands[QUAD_NOR_PROTOCOLS] = {0x00400005, 0x00400005, 0x00740505,
                                                                0x00740505};

// 38 read records: opcode, command, address, mode, dummy and data types.
const ExMemCommand ombrReadCommands[38] = {
    {0x03, 1, 0, 0, 0, 0}, {0x13, 1, 1, 0, 0, 0}, {0x0B, 1, 0, 1, 1, 0},   {0x0C, 1, 1, 1, 1, 0},
    {0xBB, 1, 2, 2, 2, 1}, {0xBC, 1, 3, 2, 2, 1}, {0x00, 1, 2, 2, 2, 1},   {0x00, 1, 3, 2, 2, 1},
    {0x6B, 1, 0, 0, 3, 2}, {0x6C, 1, 1, 0, 3, 2}, {0xEB, 1, 4, 3, 3, 2},   {0xEC, 1, 5, 3, 3, 2},
    {0xED, 1, 6, 4, 4, 3}, {0xEE, 1, 7, 4, 4, 3}, {0xEB, 2, 4, 3, 3, 2},   {0xEC, 2, 5, 3, 3, 2},
    {0x00, 0, 4, 3, 3, 2}, {0x00, 0, 5, 3, 3, 2}, {0xED, 2, 6, 4, 4, 3},   {0xED, 2, 7, 4, 4, 3},
    {0x00, 0, 6, 4, 4, 3}, {0x00, 0, 7, 4, 4, 3}, {0xECEC, 3, 8, 0, 5, 4}, {0xEEEE, 4, 9, 0, 6, 5},
    {0x6B, 1, 0, 0, 7, 2}, {0x6C, 1, 1, 0, 7, 2}, {0xEB, 1, 4, 3, 7, 2},   {0xEC, 1, 5, 3, 7, 2},
    {0xED, 1, 6, 4, 8, 3}, {0xEE, 1, 7, 4, 8, 3}, {0xEB, 2, 4, 3, 7, 2},   {0xEC, 2, 5, 3, 7, 2},
    {0x00, 0, 4, 3, 7, 2}, {0x00, 0, 5, 3, 7, 2}, {0xED, 2, 6, 4, 8, 3},   {0xED, 2, 7, 4, 8, 3},
    {0x00, 0, 6, 4, 8, 3}, {0x00, 0, 7, 4, 8, 3}};

const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    {ZuGpioPort(27), 1, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(27), 0, 0x00, {0, 0}, 0x6},
    {ZuGpioPort(26), 4, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(28), 2, 0x1B, {0, 0}, 0xA},
    {ZuGpioPort(28), 5, 0x1B, {0, 0}, 0xA}, {ZuGpioPort(28), 0, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(28), 3, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(26), 1, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(26), 2, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(26), 0, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(26), 3, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(28), 1, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(28), 4, 0x1B, {0, 0}, 0xE}};

// Merge on (time-out code 3), total time-out on (5000), 128 MiB region, read latency code 9;
// memory-mode writes off. Init stores the read command and the window.
SmifDeviceConfig smifDev0Cfg = {0, 0, 0, 0, 3, 0, 1, 3, 1, 0, 5000, 0, 0xF8000000, 9, 0};

DllConfig dll_cfg = {160000000, {1, 6, 0, 0}};

uint32_t Zu_SMIF_OMBR_ReadAnyVolatileRegister(uint8_t slaveMask, uint8_t* out, uint32_t reg) {
    return smifbuf::Zu_SMIF_TX_READ(slaveMask, ZU_PROTOCOL_QUAD, QUAD_NOR_READ_ANY_REGISTER, 1, reg,
                                    out, 1, kRegisterLatency);
}

// The latency table list and the context's latency lists at their run-time addresses.
void OmbrBindLatencyTables(void) {
    using smifbuf::ZuBindLatencyTable;
    ZuBindLatencyTable(cmdLatTbls[0], nullptr, 0);
    ZuBindLatencyTable(cmdLatTbls[1], kRegisterType1, sizeof kRegisterType1);
    ZuBindLatencyTable(cmdLatTbls[2], kRegisterType2, sizeof kRegisterType2);
    ZuBindLatencyTable(cmdLatTbls[3], kRegisterType3, sizeof kRegisterType3);
    ZuBindLatencyTable(cmdLatTbls[4], quadNorIdentityLatency, sizeof quadNorIdentityLatency);
    ZuBindLatencyTable(cmdLatTbls[5], kOctalReadLatency, sizeof kOctalReadLatency);
    ZuBindLatencyTable(readLatencyList[0], quadNorIdentityLatency, sizeof quadNorIdentityLatency);
    ZuBindLatencyTable(readLatencyList[1], kOctalReadLatency, sizeof kOctalReadLatency);
}

// Band of the delay-locked loop for dll_cfg's frequency, written into its control register
// (block register 0x008) field by field; false for a frequency outside 160..400 MHz.
bool OmbrSetUpDelayLine(void) {
    const uint32_t f = dll_cfg.frequency;
    uint32_t band = 0;
    if (f < 160000000 || f > 400000000) {
        return false;
    }
    if (f > 333000000) {
        band = 3;
    } else if (f > 266000000) {
        band = 2;
    } else if (f > 180000000) {
        band = 1;
    }
    const uint32_t reg = SmifReg(ZU_SMIF_BLOCK, 0x008);
    uint32_t value = RegRead(reg) & 0x7F0FF0CC;
    value |= band;
    value |= 1u << 23;
    value |= (uint32_t{dll_cfg.bytes[0]} & 3) << 4;
    value |= (uint32_t{dll_cfg.bytes[1]} & 0xF) << 8;
    value |= (uint32_t{dll_cfg.bytes[2]} & 3) << 20;
    value |= uint32_t{dll_cfg.bytes[3]} << 31;
    RegWrite(reg, value);
    return true;
}
}

namespace {

bool Ok(uint32_t status) {
    return status == SMIF_OK;
}

// Write enable, then the one register write of the five bytes, in `protocol`.
bool WriteRegisters(uint32_t protocol) {
    return Ok(Zu_SMIF_OMBR_WriteEnable(protocol)) &&
           Ok(smifbuf::Zu_SMIF_TX_WRITE(protocol, kWriteRegisters, 0, 0, kRegisterValues,
                                        sizeof kRegisterValues));
}

// Each memory's register as required; a failed read counts as a wrong value.
int CheckRegister(uint32_t reg, uint8_t value, int memory1, int memory2) {
    uint8_t read = 0;
    if (!Ok(Zu_SMIF_OMBR_ReadAnyVolatileRegister(QUAD_NOR_MEMORY_1, &read, reg)) || read != value) {
        return memory1;
    }
    if (!Ok(Zu_SMIF_OMBR_ReadAnyVolatileRegister(QUAD_NOR_MEMORY_2, &read, reg)) || read != value) {
        return memory2;
    }
    return 0;
}

bool BlockReady(void) {
    for (uint32_t poll = 0; poll < kReadyPolls; ++poll) {
        if ((RegRead(SmifReg(ZU_SMIF_BLOCK, SMIF_STATE)) & kStateReady) != 0) {
            return true;
        }
    }
    return false;
}

// Steps 6 to 10: reset, the register write in both widths, the checks, the scratch register.
int ConfigureMemories(void) {
    if (!Ok(smifbuf::Zu_SMIF_TX_CMD(ZU_PROTOCOL_SINGLE, QUAD_NOR_RESET_ENABLE)) ||
        !Ok(smifbuf::Zu_SMIF_TX_CMD(ZU_PROTOCOL_SINGLE, QUAD_NOR_RESET))) {
        return kResetRefused;
    }
    // Memories an earlier Init left in all-quad mode ignore the single-width reset and write;
    // memories fresh from power-up switch to all-quad once the write is in. Either way these two
    // waits may end talking to memories in the other width, so their results do not count.
    (void)WaitDeviceBecomesReady(0, ZU_PROTOCOL_SINGLE, zu_quadNorRegisterWaitUs);
    if (!WriteRegisters(ZU_PROTOCOL_SINGLE)) {
        return kSingleWriteRefused;
    }
    (void)WaitDeviceBecomesReady(kRegisterLatency, ZU_PROTOCOL_SINGLE, zu_quadNorRegisterWaitUs);
    if (!WriteRegisters(ZU_PROTOCOL_QUAD)) {
        return kQuadWriteRefused;
    }
    if (WaitDeviceBecomesReady(kRegisterLatency, ZU_PROTOCOL_QUAD, zu_quadNorRegisterWaitUs) !=
        QUAD_NOR_READY) {
        return kQuadWriteWait;
    }
    for (const RegisterCheck& check : kRegisterChecks) {
        const int failed = CheckRegister(check.reg, check.value, check.memory1, check.memory2);
        if (failed != 0) {
            return failed;
        }
    }
    if (!Ok(Zu_SMIF_OMBR_WriteEnable(ZU_PROTOCOL_QUAD))) {
        return kScratchWriteEnable;
    }
    if (!Ok(smifbuf::Zu_SMIF_TX_WRITE(ZU_PROTOCOL_QUAD, QUAD_NOR_WRITE_ANY_REGISTER, 1,
                                      kScratchRegister, &kScratchValue, 1))) {
        return kScratchWrite;
    }
    if (WaitDeviceBecomesReady(kRegisterLatency, ZU_PROTOCOL_QUAD, zu_quadNorRegisterWaitUs) !=
        QUAD_NOR_READY) {
        return kScratchWait;
    }
    return CheckRegister(kScratchRegister, kScratchValue, kScratchMemory1, kScratchMemory2);
}

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    uint32_t clocks = Zu_Clock_BringUp(&zuClocksOmbrDq, nullptr);
    if (clocks == 0) {
        clocks = Zu_Clock_Retune(&zuClocksOmbrDq);
    }
    if (clocks != 0) {
        return static_cast<int>(clocks);
    }
    RegSetBits(kClockRoot9, 1u << 31);
    OmbrBindLatencyTables();
    SmifPortInit(smifPortCfg, kPinCount);
    QuadNorFillContext(kKind, ombrReadCommands, 38, readLatencyList, 2,
                       QUAD_NOR_WRITE_COMMANDS_OMBR);

    QuadNorResetBlock(true);
    RegClearBits(SmifReg(ZU_SMIF_BLOCK, SMIF_CONTROL), ~kControlKeep);
    if (!OmbrSetUpDelayLine()) {
        return kDelayLineBand;
    }
    QuadNorEnableBlock();
    if (!BlockReady()) {
        return kNotReady;
    }

    const int configured = ConfigureMemories();
    if (configured != 0) {
        return configured;
    }
    smifDev0Cfg.readCommand = kReadCommand;
    smifDev0Cfg.windowAddress = QUAD_NOR_WINDOW;
    if (!Ok(smifbuf::Zu_SMIF_InitXIPModeForExMem(SmifReg(ZU_SMIF_BLOCK, SMIF_SLOT0),
                                                 kSlot0Flags))) {
        return kSlot0Refused;
    }
    if (!Ok(smifbuf::Zu_SMIF_InitXIPModeForExMem(SmifReg(ZU_SMIF_BLOCK, SMIF_SLOT1),
                                                 kSlot1Flags))) {
        return kSlot1Refused;
    }
    if (!Ok(smifbuf::SetModeWithBusyCheck(1))) {
        return kMemoryModeFailed;
    }
    return 0;
}

FLASH_DEVICE = UniformFlashDevice({
    .name = "BrisalB1_S1_DQ_QOLDEN",
    .type = FLASH_DEV_EXTSPI,
    .address = QUAD_NOR_WINDOW,
    .size = QUAD_NOR_DEVICE_SIZE,
    .page = 0x400,
    .sector = 0x80000,
    .programTimeoutMs = QUAD_NOR_PROGRAM_TIMEOUT_MS,
    .eraseTimeoutMs = QUAD_NOR_ERASE_TIMEOUT_MS,
});
