// velaram-smif0-64mhz-init: the two-large-PLL board, SMIF0 clocked at 64 MHz, the VelaRAM at
// 0x64000000 with latency code 15 (CR0 0x8FFF). It halts right after the CR0 write (R0 = 0),
// checks CR0 when resumed, and ends in memory mode with the caches off: a halt with R0 = 0, then
// a return of 0. A CR0 mismatch halts with 0x94 and Init returns 0x94.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/VelaRamBoard.h"
#include "flashloaders/common/FlashAlgorithm.h"

namespace {

constexpr uint32_t kPinCount = 13;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 23, {0, 0}, 14};
}
// A table entry without a port: skipped.
constexpr ZuSmifPinRecord kNoPin = {0, 0, 0, {0, 0}, 0};

constexpr ZuVelaRamBoard kBoard = {
    .block = SMIF0_BASE,
    .clockRoot = 0x40261258,  // root 6
    .window = 0x64000000,
    .controlKept = 0xFE08800E,
    .controlSet = 0x00706131,
    .mismatchCode = 0x94,
    .end = ZU_VELARAM_END_WAIT_IDLE_FIRST | ZU_VELARAM_END_INVALIDATE | ZU_VELARAM_END_MEMORY_MODE |
           ZU_VELARAM_END_RETURN,
    .form = ZU_VELABUS_FORM_C,
    .blockReset = 0,
    .controlStyle = ZU_VELARAM_CONTROL_MASKED,
    .target1F = ZU_VELARAM_1F_BLOCK_30,
    .delayLine = 0,
    .waitReady = 0,
    .slotBits28 = 0,
    .check = ZU_VELARAM_CHECK_HALT_FIRST,
};

}  // namespace

extern "C" {
ZuVelaBusDeviceConfig smifDevVBSramCfg = {
    .readCommandByte = 0xA0,  // memory, linear burst
    .writeCommandByte = 0x20,
    .mergeOn = 0,
    .mergeTimeoutCode = 0,
    .transferTimeoutOn = 0,
    .transferTimeout = 1000,
    .windowBase = 0x64000000,
    .windowMask = 0xFF800000,
    .latencyCode = 15,
    .memoryKind = ZU_VB_KIND_RAM,
};
const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    Pin(24, 1), kNoPin,     Pin(24, 2), Pin(24, 3), Pin(24, 4), Pin(25, 0), Pin(25, 1),
    Pin(25, 2), Pin(25, 3), Pin(25, 4), Pin(25, 5), Pin(25, 6), Pin(25, 7)};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    ZuVelaRamBoardParts parts = {};
    parts.profile = &zuClocksVelaramSmif0At64;
    parts.pins = smifPortCfg;
    parts.pinCount = kPinCount;
    parts.config = &smifDevVBSramCfg;
    return static_cast<int>(Zu_VelaRam_BoardInit(kBoard, parts));
}
