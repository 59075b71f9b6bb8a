// velaram-smif1-166mhz-init: the five-large-PLL board, SMIF1 reset and clocked at 166 MHz with
// its delay line, the VelaRAM at 0x84000000 with latency code 1 (CR0 0x8F1F); both caches on at
// the end, which is a breakpoint loop. A CR0 mismatch halts with 0xA1.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/VelaRamBoard.h"
#include "flashloaders/common/FlashAlgorithm.h"

namespace {

constexpr uint32_t kPinCount = 13;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin, uint8_t hsiom = 27, uint8_t drive = 14) {
    return {ZuGpioPort(port), pin, hsiom, {0, 0}, drive};
}

}  // namespace

extern "C" {
const SmifBlockConfig smifConfig = {0x01, 0x06, 0x01, 0x00, 0x01, 0x00,
                                    0x03, 0x01, 0x01, 0x00, 0x00};
// The frequency is the retune target, stored by Init before use.
ZuSmifDllConfig smifDllConfig = {0, 0x03, 0x06, 0x02, 0x01};
ZuVelaBusDeviceConfig smifDevVBSramCfg = {
    .readCommandByte = 0xA0,  // memory, linear burst
    .writeCommandByte = 0x20,
    .mergeOn = 1,
    .mergeTimeoutCode = 3,
    .transferTimeoutOn = 0,
    .transferTimeout = 1000,
    .windowBase = 0x84000000,
    .windowMask = 0xFF800000,
    .latencyCode = 1,
    .memoryKind = ZU_VB_KIND_RAM,
};
const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    Pin(27, 1), Pin(27, 0, 0, 6), Pin(26, 4), Pin(28, 2, 27, 10), Pin(28, 5, 27, 10),
    Pin(28, 0), Pin(28, 3),       Pin(26, 1), Pin(26, 2),         Pin(26, 0),
    Pin(26, 3), Pin(28, 1),       Pin(28, 4)};
}

namespace {

constexpr ZuVelaRamBoard kBoard = {
    .block = SMIF1_BASE,
    .clockRoot = 0x40261264,  // root 9
    .window = 0x84000000,
    .controlKept = ZU_VELARAM_CONTROL_KEPT,
    .controlSet = ZuVelaRamControlSet(smifConfig),
    .mismatchCode = 0xA1,
    .end = ZU_VELARAM_END_CACHES_ON | ZU_VELARAM_END_CACHES_BIT30 | ZU_VELARAM_END_WAIT_IDLE,
    .form = ZU_VELABUS_FORM_C,
    .blockReset = 1,
    .controlStyle = ZU_VELARAM_CONTROL_MASKED,
    .target1F = ZU_VELARAM_1F_NONE,
    .delayLine = 1,
    .waitReady = 1,
    .slotBits28 = 1,
    .check = ZU_VELARAM_CHECK_COMPARE,
};

}  // namespace

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    ZuVelaRamBoardParts parts = {};
    parts.profile = &zuClocksVelaramSmif1At166;
    parts.pins = smifPortCfg;
    parts.pinCount = kPinCount;
    parts.config = &smifDevVBSramCfg;
    parts.smifConfig = &smifConfig;
    parts.dll = &smifDllConfig;
    return static_cast<int>(Zu_VelaRam_BoardInit(kBoard, parts));
}
