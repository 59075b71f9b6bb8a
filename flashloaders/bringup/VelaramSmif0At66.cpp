// velaram-smif0-66mhz-init: the one-large-PLL board, whose SMIF0 region ends at 0x1FFFFFFF;
// SMIF0 clocked at 66 MHz, the VelaRAM at 0x1C000000 with latency code 15 (CR0 0x8FFF); both
// caches on at the end, which is a breakpoint loop. A CR0 mismatch halts with 0x95.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/VelaRamBoard.h"
#include "flashloaders/common/FlashAlgorithm.h"

namespace {

constexpr uint32_t kPinCount = 12;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 27, {0, 0}, 14};
}

constexpr ZuVelaRamBoard kBoard = {
    .block = SMIF0_BASE,
    .clockRoot = 0x40261254,  // root 5
    .window = 0x1C000000,
    .controlKept = 0xFC08800E,
    .controlSet = 0x00706131,
    .mismatchCode = 0x95,
    .end = ZU_VELARAM_END_INVALIDATE | ZU_VELARAM_END_CACHES_ON,
    .form = ZU_VELABUS_FORM_C,
    .blockReset = 0,
    .controlStyle = ZU_VELARAM_CONTROL_MASKED,
    .target1F = ZU_VELARAM_1F_SLOT_2C,
    .delayLine = 0,
    .waitReady = 0,
    .slotBits28 = 0,
    .check = ZU_VELARAM_CHECK_COMPARE,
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
    .windowBase = 0x1C000000,
    .windowMask = 0xFF800000,
    .latencyCode = 15,
    .memoryKind = ZU_VB_KIND_RAM,
};
const ZuSmifPinRecord smifPortCfg[kPinCount] = {Pin(9, 2), Pin(9, 3), Pin(8, 1), Pin(8, 0),
                                                Pin(9, 1), Pin(9, 0), Pin(8, 7), Pin(8, 6),
                                                Pin(8, 5), Pin(8, 4), Pin(8, 3), Pin(8, 2)};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    ZuVelaRamBoardParts parts = {};
    parts.profile = &zuClocksVelaramSmif0At66;
    parts.pins = smifPortCfg;
    parts.pinCount = kPinCount;
    parts.config = &smifDevVBSramCfg;
    return static_cast<int>(Zu_VelaRam_BoardInit(kBoard, parts));
}
