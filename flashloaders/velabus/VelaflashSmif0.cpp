// velaflash-smif0-loader: a VelaFlash on SMIF0 slot 0 at the fixed 64 MiB window 0x60000000,
// after the board's full clock-tree bring-up with the SMIF's path retuned to 64 MHz. Init's
// address is not used: every command cycle and every offset refers to the fixed window.
#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/bringup/ClockProfiles.h"
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/VelaBusDevice.h"
#include "flashloaders/velabus/VelaFlashLoader.h"

extern "C" {
// Defined below; the block set-up clears it.
extern SmifContext smifContext;
}

namespace {

constexpr uint32_t kBlock = SMIF0_BASE;
constexpr uint32_t kSlot = SMIF0_BASE + SMIF_SLOT0;
constexpr uint32_t kWindow = SMIF0_XIP_ADDRESS;
constexpr uint16_t kConfigBits = 0xFE0B;
constexpr uint32_t kPinCount = 13;
// SMIF_CONTROL: the fields kept, and those set (memory mode among them).
constexpr uint32_t kControlKept = 0xFC08800E;
constexpr uint32_t kControlSet = 0x00206131;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 0x1B, {0, 0}, 0xE};
}

void StartBlock(void) {
    smifContext = SmifContext{};
    RegClearBits(kBlock + IRQ_MASK, SMIF_IRQ_TX_REQUEST | SMIF_IRQ_RX_REQUEST);
    RegWrite(kBlock + SMIF_CONTROL, (RegRead(kBlock + SMIF_CONTROL) & kControlKept) | kControlSet);
    RegSetField(kBlock + ZU_SMIF_VB_BLOCK_30, 0, 8, ZU_SMIF_VB_BLOCK_30_VALUE);
    RegSetBits(kBlock + SMIF_CONTROL, SMIF_CONTROL_ENABLE);
    RegSetBits(kBlock + CACHE_A_COMMAND, SMIF_CACHE_INVALIDATE);
    RegSetBits(kBlock + CACHE_B_COMMAND, SMIF_CACHE_INVALIDATE);
    RegClearBits(kBlock + CACHE_A_CONTROL, SMIF_CACHE_ENABLE);
    RegClearBits(kBlock + CACHE_B_CONTROL, SMIF_CACHE_ENABLE);
}

}  // namespace

extern "C" {
SmifContext smifContext = {};

// The memory: linear bursts, latency code 5, the whole 64 MiB (windowBase set by Init).
ZuVelaBusDeviceConfig smifDevVBFlashCfg = {
    .readCommandByte = ZU_VB_READ | ZU_VB_LINEAR_BURST,
    .writeCommandByte = ZU_VB_LINEAR_BURST,
    .mergeOn = 0,
    .mergeTimeoutCode = 0,
    .transferTimeoutOn = 0,
    .transferTimeout = 50,
    .windowBase = 0,
    .windowMask = 0xFC000000,
    .latencyCode = 5,
    .memoryKind = ZU_VB_KIND_FLASH,
};

const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    Pin(24, 1), Pin(24, 0), Pin(23, 4), Pin(25, 2), Pin(25, 5), Pin(25, 0), Pin(25, 3),
    Pin(23, 1), Pin(23, 2), Pin(23, 0), Pin(23, 3), Pin(25, 1), Pin(25, 4)};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)adr;
    (void)clk;
    (void)fnc;
    g_base_addr = 0;
    uint32_t clocks = Zu_Clock_BringUp(&zuClocksVelaflashSmif0, nullptr);
    if (clocks == 0) {
        clocks = Zu_Clock_Retune(&zuClocksVelaflashSmif0);
    }
    if (clocks != 0) {
        return static_cast<int>(clocks);
    }
    SmifPortInit(smifPortCfg, kPinCount);
    StartBlock();
    smifDevVBFlashCfg.windowBase = kWindow;
    if (Zu_SMIF_InitDeviceVelaBus(kSlot, &smifDevVBFlashCfg) != SMIF_OK) {
        return VELAFLASH_WINDOW_REFUSED;
    }
    const auto window = reinterpret_cast<ZuVbWindow>(kWindow);
    const uint16_t config = ZuVbFlashConfigValue(kConfigBits, smifDevVBFlashCfg.latencyCode);
    ZU_SMIF_VbFlash_LoadConfig(window, config);
    if (ZU_SMIF_VbFlash_ReadConfig(window) != config) {
        return VELAFLASH_CONFIG_MISMATCH;
    }
    g_base_addr = kWindow;
    return 0;
}
