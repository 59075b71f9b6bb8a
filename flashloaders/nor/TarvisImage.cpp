// tarvis-dq-loader: two Tarvis quad NOR memories in dual-quad on SMIF0, window 0x60000000.
// Init brings up the clock tree, then configures both memories through their volatile
// registers: all-quad commands, four-byte addresses, latency code 2.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/nor/QuadNor.h"

namespace {

constexpr uint8_t kKind = 2;
constexpr uint32_t kPinCount = 13;
constexpr uint32_t kSlot0Flags = 0x0A;
constexpr uint32_t kSlot1Flags = 0x2A;
constexpr uint32_t kReadCommand = 15;  // 0xEC: quad command, address, mode byte and data
constexpr uint32_t kRegionMask = 0xFC000000;
constexpr uint32_t kControlKeep = 0xFC08800E;
constexpr uint32_t kControlSet = 0xF01130;

// Init failures (the clock bring-up returns its own codes, 701..744).
constexpr int kResetSingleRefused = 221;
constexpr int kResetQuadRefused = 222;
constexpr int kSlot0Refused = 281;
constexpr int kSlot1Refused = 282;
constexpr int kMemoryModeFailed = 283;

constexpr uint8_t S = 0, Q = 1;  // protocol of a step: single or quad

// One register write of Init and the check of what each memory reads back. `after` is the
// protocol the memories speak once the value is in (the wait and the read use it); each step
// has five codes from `code`: write enable refused, write refused, wait failed, memory 1 and
// memory 2 not as required (a failed read counts as not as required).
struct RegisterStep {
    uint32_t reg;
    uint8_t value;
    uint8_t protocol;
    uint8_t after;
    uint8_t checkMask;
    int code;
};

constexpr RegisterStep kRegisterSteps[] = {
    {0x800002, 0x00, S, S, 0x02, 231},  // quad bit clear
    {0x800003, 0xC2, S, Q, 0xCF, 241},  // all-quad commands, four-byte addresses, latency 2
    {0x800004, 0x0A, Q, Q, 0x02, 251}, {0x800005, 0x10, Q, Q, 0x10, 261},
    {0x800010, 0xAA, Q, Q, 0xFF, 271},
};

uint32_t Protocol(uint8_t step) {
    return step == Q ? ZU_PROTOCOL_QUAD : ZU_PROTOCOL_SINGLE;
}

// Memory-mode reads use the identity latency table (row 0 of the context's read list).
ZuLatencyTable readLatencyList[1] = {};

}  // namespace

extern "C" {
// Per-protocol command lists (protocol index 0..3; none for 2 and 3).
const uint32_t quadNorReadStatusCommands[QUAD_NOR_PROTOCOLS] = {0x05, 0x05, 0, 0};
const uint32_t quadNorWriteEnableCommands[QUAD_NOR_PROTOCOLS] = {0x06, 0x06, 0, 0};
const uint32_t tarvisReadAnyCommands[QUAD_NOR_PROTOCOLS] = {QUAD_NOR_READ_ANY_REGISTER,
                                                            QUAD_NOR_READ_ANY_REGISTER, 0, 0};
const uint32_t tarvisWriteAnyCommands[QUAD_NOR_PROTOCOLS] = {QUAD_NOR_WRITE_ANY_REGISTER,
                                                             QUAD_NOR_WRITE_ANY_REGISTER, 0, 0};

// 22 read records: opcode, command, address, mode, dummy and data types.
const ExMemCommand tarvisReadCommands[22] = {
    {0x03, 1, 0, 0, 0, 0}, {0x13, 1, 1, 0, 0, 0}, {0x0B, 1, 0, 0, 1, 0}, {0x0C, 1, 1, 0, 1, 0},
    {0xBB, 1, 2, 2, 2, 1}, {0xBC, 1, 3, 2, 2, 1}, {0x00, 1, 2, 2, 2, 1}, {0x00, 1, 3, 2, 2, 1},
    {0x6B, 1, 0, 0, 3, 2}, {0x6C, 1, 1, 0, 3, 2}, {0xEB, 1, 4, 3, 3, 2}, {0xEC, 1, 5, 3, 3, 2},
    {0xED, 1, 6, 4, 4, 3}, {0xEE, 1, 7, 4, 4, 3}, {0xEB, 2, 4, 3, 3, 2}, {0xEC, 2, 5, 3, 3, 2},
    {0x00, 0, 4, 3, 3, 2}, {0x00, 0, 5, 3, 3, 2}, {0xED, 2, 6, 4, 4, 3}, {0xED, 2, 7, 4, 4, 3},
    {0x00, 0, 6, 4, 4, 3}, {0x00, 0, 7, 4, 4, 3}};

const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    {ZuGpioPort(24), 1, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(24), 0, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(23), 4, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(25), 2, 0x1B, {0, 0}, 0xA},
    {ZuGpioPort(25), 5, 0x1B, {0, 0}, 0xA}, {ZuGpioPort(25), 0, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(25), 3, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(23), 1, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(23), 2, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(23), 0, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(23), 3, 0x1B, {0, 0}, 0xE}, {ZuGpioPort(25), 1, 0x1B, {0, 0}, 0xE},
    {ZuGpioPort(25), 4, 0x1B, {0, 0}, 0xE}};

// Merge on (time-out code 2), total time-out off, read latency code 2; memory-mode writes off.
// Init stores the read command, the window and the region mask.
SmifDeviceConfig smifDev0Cfg = {0, 0, 0, 0, 1, 0, 1, 2, 0, 0, 1000, 0, 0, 2, 0};

uint32_t Zu_SMIF_Tarvis_ReadAnyRegister(uint8_t slaveMask, uint8_t* out, uint32_t reg,
                                        uint8_t fourByteAddress, uint8_t latencyCode,
                                        uint32_t protocol) {
    const uint32_t index = ZuProtocolIndex(protocol);
    const uint32_t command = index < QUAD_NOR_PROTOCOLS ? tarvisReadAnyCommands[index] : 0;
    return smifbuf::Zu_SMIF_TX_READ(slaveMask, protocol, command, fourByteAddress, reg, out, 1,
                                    latencyCode);
}

// The latency table list and the context's latency lists at their run-time addresses.
void TarvisBindLatencyTables(void) {
    using smifbuf::ZuBindLatencyTable;
    ZuBindLatencyTable(cmdLatTbls[0], nullptr, 0);
    ZuBindLatencyTable(cmdLatTbls[1], quadNorIdentityLatency, sizeof quadNorIdentityLatency);
    ZuBindLatencyTable(readLatencyList[0], quadNorIdentityLatency, sizeof quadNorIdentityLatency);
}
}

namespace {

// Write enable, the write-any-register transaction, the wait in the protocol the memories speak
// afterwards, then the value as each memory reads it back.
int RegisterStepResult(const RegisterStep& step) {
    const uint32_t protocol = Protocol(step.protocol);
    const uint32_t after = Protocol(step.after);
    const uint8_t fourByte = step.protocol == Q ? 1 : 0;
    uint32_t failedStep = 0;
    if (QuadNorWriteRegister(protocol, tarvisWriteAnyCommands[ZuProtocolIndex(protocol)], fourByte,
                             step.reg, step.value, failedStep) != SMIF_OK) {
        return step.code + static_cast<int>(failedStep) - 1;
    }
    if (WaitDeviceBecomesReady(0, after, zu_quadNorRegisterWaitUs) != QUAD_NOR_READY) {
        return step.code + 2;
    }
    // Register reads need one dummy cycle once the memories speak all-quad, none before.
    const uint8_t readFourByte = step.after == Q ? 1 : 0;
    const uint8_t latency = step.after == Q ? 1 : 0;
    const uint8_t memories[2] = {QUAD_NOR_MEMORY_1, QUAD_NOR_MEMORY_2};
    for (int i = 0; i < 2; ++i) {
        uint8_t value = 0;
        if (Zu_SMIF_Tarvis_ReadAnyRegister(memories[i], &value, step.reg, readFourByte, latency,
                                           after) != SMIF_OK ||
            (value & step.checkMask) != (step.value & step.checkMask)) {
            return step.code + 3 + i;
        }
    }
    return 0;
}

// Reset enable and reset to both memories.
bool Reset(uint32_t protocol) {
    return smifbuf::Zu_SMIF_TX_CMD(protocol, QUAD_NOR_RESET_ENABLE) == SMIF_OK &&
           smifbuf::Zu_SMIF_TX_CMD(protocol, QUAD_NOR_RESET) == SMIF_OK;
}

void StartBlock(void) {
    QuadNorResetBlock(false);
    const uint32_t control = SmifReg(ZU_SMIF_BLOCK, SMIF_CONTROL);
    RegWrite(control, (RegRead(control) & kControlKeep) | kControlSet);
    QuadNorEnableBlock();
}

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    uint32_t clocks = Zu_Clock_BringUp(&zuClocksTarvisDq, nullptr);
    if (clocks == 0) {
        clocks = Zu_Clock_Retune(&zuClocksTarvisDq);
    }
    if (clocks != 0) {
        return static_cast<int>(clocks);
    }
    TarvisBindLatencyTables();
    SmifPortInit(smifPortCfg, kPinCount);
    QuadNorFillContext(kKind, tarvisReadCommands, 22, readLatencyList, 1,
                       QUAD_NOR_WRITE_COMMANDS_TARVIS);
    StartBlock();

    // Memories fresh from power-up take the single-width pair; memories an earlier Init left in
    // all-quad mode ignore it and take the quad pair. Either wait may find the memories speaking
    // the other width, so neither result counts; the register checks below do.
    if (!Reset(ZU_PROTOCOL_SINGLE)) {
        return kResetSingleRefused;
    }
    (void)WaitDeviceBecomesReady(0, ZU_PROTOCOL_SINGLE, zu_quadNorRegisterWaitUs);
    if (!Reset(ZU_PROTOCOL_QUAD)) {
        return kResetQuadRefused;
    }
    (void)WaitDeviceBecomesReady(0, ZU_PROTOCOL_QUAD, zu_quadNorRegisterWaitUs);

    for (const RegisterStep& step : kRegisterSteps) {
        const int failed = RegisterStepResult(step);
        if (failed != 0) {
            return failed;
        }
    }

    smifDev0Cfg.writeCommand = QUAD_NOR_PAGE_WRITE_COMMAND;
    smifDev0Cfg.regionMask = kRegionMask;
    smifDev0Cfg.readCommand = kReadCommand;
    smifDev0Cfg.windowAddress = QUAD_NOR_WINDOW;
    if (smifbuf::Zu_SMIF_InitXIPModeForExMem(SmifReg(ZU_SMIF_BLOCK, SMIF_SLOT0), kSlot0Flags) !=
        SMIF_OK) {
        return kSlot0Refused;
    }
    if (smifbuf::Zu_SMIF_InitXIPModeForExMem(SmifReg(ZU_SMIF_BLOCK, SMIF_SLOT1), kSlot1Flags) !=
        SMIF_OK) {
        return kSlot1Refused;
    }
    if (smifbuf::SetModeWithBusyCheck(1) != SMIF_OK) {
        return kMemoryModeFailed;
    }
    return 0;
}

FLASH_DEVICE = UniformFlashDevice({
    .name = "Orlanto VavaZedoDAV",
    .type = FLASH_DEV_ONCHIP,
    .address = QUAD_NOR_WINDOW,
    .size = QUAD_NOR_DEVICE_SIZE,
    .page = 0x200,
    .sector = 0x80000,
    .programTimeoutMs = QUAD_NOR_PROGRAM_TIMEOUT_MS,
    .eraseTimeoutMs = QUAD_NOR_ERASE_TIMEOUT_MS,
});
