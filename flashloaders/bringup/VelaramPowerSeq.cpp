// velaram-powerseq-init: the power-sequenced board. The five-large-PLL clock tree with its control
// group brought up through boot-ROM system calls, the power-sequence pins driven before the SMIF
// is touched, SMIF1 reset and clocked at 400 MHz with its delay line, the VelaRAM's reset pin
// (4.2) held low for 50 ms once the block runs, the VelaRAM at 0xC0000000 with latency code 2
// (CR0 0x8F2F), both caches on and merging switched on at the end, which is a breakpoint loop.
// A CR0 mismatch halts with 0xB5; a failed system call halts with its own code (0xB6..0xB8).
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/PowerSeqControlGroup.h"
#include "flashloaders/bringup/VelaRamBoard.h"
#include "flashloaders/common/FlashAlgorithm.h"

namespace {

constexpr uint32_t kPowerPinCount = 8;
constexpr uint32_t kPinCount = 13;

constexpr ZuPowerPin Power(uint32_t port, uint8_t pin, uint8_t drive) {
    return {ZuGpioPort(port), pin, 0, drive, 0};
}

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin, uint8_t hsiom = 27, uint8_t drive = 14) {
    return {ZuGpioPort(port), pin, hsiom, {0, 0}, drive};
}

}  // namespace

extern "C" {
// Driven in this order; 1.3 goes high after all eight.
const ZuPowerPin zu_powerSeqPins[kPowerPinCount] = {
    Power(1, 2, 14), Power(5, 1, 14), Power(5, 2, 14), Power(5, 3, 14),
    Power(6, 0, 8),  Power(6, 1, 8),  Power(7, 6, 8),  Power(1, 3, 14)};
// Clock 18.1, data strobe 17.4, selects 19.2 and 19.5, data 19.0, 19.3, 17.1, 17.2, 17.0, 17.3,
// 19.1, 19.4, and the VelaRAM's reset 4.2 as a plain output.
const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    Pin(18, 1), Pin(17, 4, 27, 11), Pin(19, 2, 27, 10), Pin(19, 5, 27, 10), Pin(19, 0),
    Pin(19, 3), Pin(17, 1),         Pin(17, 2),         Pin(17, 0),         Pin(17, 3),
    Pin(19, 1), Pin(19, 4),         Pin(4, 2, 0, 10)};
const SmifBlockConfig smifConfig = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                    0x03, 0x03, 0x01, 0x01, 0x00};
// The frequency is the retune target, stored by Init before use.
ZuSmifDllConfig smifDllConfig = {0, 0x03, 0x06, 0x02, 0x00};
ZuVelaBusDeviceConfig smifDevVBSramCfg = {
    .readCommandByte = 0xA0,  // memory, linear burst
    .writeCommandByte = 0x20,
    .mergeOn = 0,  // switched on at the end
    .mergeTimeoutCode = 0,
    .transferTimeoutOn = 0,
    .transferTimeout = 10000,
    .windowBase = 0xC0000000,
    .windowMask = 0xFF800000,
    .latencyCode = 2,
    .memoryKind = ZU_VB_KIND_RAM,
};
}

namespace {

constexpr ZuVelaRamBoard kBoard = {
    .block = SMIF1_BASE,
    .clockRoot = 0x40261264,  // root 9
    .window = 0xC0000000,
    .controlKept = ZU_VELARAM_CONTROL_KEPT,
    .controlSet = ZuVelaRamControlSet(smifConfig),
    .mismatchCode = 0xB5,
    .end = ZU_VELARAM_END_CACHES_ON | ZU_VELARAM_END_CACHES_BIT30 | ZU_VELARAM_END_WAIT_IDLE,
    .form = ZU_VELABUS_FORM_C,
    .blockReset = 1,
    .controlStyle = ZU_VELARAM_CONTROL_MASKED,
    .target1F = ZU_VELARAM_1F_NONE,
    .delayLine = 1,
    .waitReady = 1,
    .slotBits28 = 1,
    .check = ZU_VELARAM_CHECK_COMPARE,
    .powerOnPort = 1,
    .powerOnPin = 3,
    .pinField60 = 4,
    .pulsePort = 4,
    .pulsePin = 2,
    .pulseHoldMs = 50,
    .interruptBits = 0x4000,
    .mergeAtEnd = 0xA,  // merge on, time-out code 2
};

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    ZuVelaRamBoardParts parts = {};
    parts.profile = &zuClocksVelaramPowerSeq;
    parts.group = &Zu_PowerSeq_ControlGroup;
    parts.powerPins = zu_powerSeqPins;
    parts.powerPinCount = kPowerPinCount;
    parts.pins = smifPortCfg;
    parts.pinCount = kPinCount;
    parts.config = &smifDevVBSramCfg;
    parts.smifConfig = &smifConfig;
    parts.dll = &smifDllConfig;
    return static_cast<int>(Zu_VelaRam_BoardInit(kBoard, parts));
}
