// velaram-smif0-64mhz-plain-init: the two-large-PLL board with its interrupt lines, SMIF0 at
// 64 MHz set up by Zu_SMIF_Init, the VelaRAM at 0x64000000 with latency code 0 through slot
// set-up form B: CR0 0xFF0C and CR1 1 written and read back unchecked; a halt with R0 = 0, then
// a return of 0.
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/bringup/VelaRamBoard.h"
#include "flashloaders/common/FlashAlgorithm.h"

namespace {

constexpr uint32_t kPinCount = 12;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 23, {0, 0}, 14};
}

constexpr ZuVelaRamBoard kBoard = {
    .block = SMIF0_BASE,
    .clockRoot = 0x40261258,  // root 6
    .window = 0x64000000,
    .controlKept = 0,
    .controlSet = 0,
    .mismatchCode = 0,
    .end = ZU_VELARAM_END_RETURN,
    .form = ZU_VELABUS_FORM_B,
    .blockReset = 0,
    .controlStyle = ZU_VELARAM_CONTROL_INIT,
    .target1F = ZU_VELARAM_1F_BLOCK_30,
    .delayLine = 0,
    .waitReady = 0,
    .slotBits28 = 0,
    .check = ZU_VELARAM_CHECK_READ_BACK,
};

}  // namespace

extern "C" {
const SmifBlockConfig smifConfig = {0x01, 0x06, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00};
ZuVelaBusDeviceConfig smifDevVBSramCfg = {
    .readCommandByte = 0x80,  // memory, wrapped burst
    .writeCommandByte = 0x00,
    .mergeOn = 1,
    .mergeTimeoutCode = 0,
    .transferTimeoutOn = 1,
    .transferTimeout = 1000,
    .windowBase = 0x64000000,
    .windowMask = 0xFF800000,
    .latencyCode = 0,
    .memoryKind = ZU_VB_KIND_RAM,
};
const ZuSmifPinRecord smifPortCfg[kPinCount] = {Pin(7, 0), Pin(7, 1),  Pin(7, 2),  Pin(7, 3),
                                                Pin(7, 4), Pin(7, 5),  Pin(8, 0),  Pin(8, 1),
                                                Pin(8, 2), Pin(11, 0), Pin(11, 1), Pin(11, 2)};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    ZuVelaRamBoardParts parts = {};
    parts.profile = &zuClocksVelaramSmif0At64Plain;
    parts.pins = smifPortCfg;
    parts.pinCount = kPinCount;
    parts.config = &smifDevVBSramCfg;
    parts.smifConfig = &smifConfig;
    return static_cast<int>(Zu_VelaRam_BoardInit(kBoard, parts));
}
