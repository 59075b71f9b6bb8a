// velaflash-smif1-loader: a VelaFlash on SMIF1 slot 0, its 16 MiB window at Init's address. The
// window must lie in SMIF1's region on a 16 MiB boundary: anything else is refused before the
// first register access, so the image never writes into a window the slot does not map.
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/VelaBusDevice.h"
#include "flashloaders/common/Watchdog.h"
#include "flashloaders/velabus/VelaFlashLoader.h"

extern "C" {
// Defined below; the block set-up uses it.
extern const SmifBlockConfig smifConfig;
}

namespace {

constexpr uint32_t kBlock = SMIF1_BASE;
constexpr uint32_t kSlot = SMIF1_BASE + SMIF_SLOT0;
constexpr uint32_t kClockRoot = 0x40261268;  // root 10, the SMIF's clock
constexpr uint32_t kClockRootEnable = 1u << 31;
constexpr uint32_t kClockRootDivider8 = 3;
constexpr uint32_t kWindowMask = 0xFF000000;  // 16 MiB
constexpr uint32_t kTransferTimeoutUs = 1000;
constexpr uint8_t kLatencyCode = 0;
constexpr uint16_t kConfigBits = 0x8E0B;
constexpr uint32_t kPinCount = 12;

constexpr ZuSmifPinRecord Pin(uint32_t port, uint8_t pin) {
    return {ZuGpioPort(port), pin, 0x1B, {0, 0}, 0xE};
}

// Inside SMIF1's region and on a boundary of the window's size, as the slot maps it.
bool WindowFits(uint32_t adr) {
    const uint32_t regionEnd = SMIF1_XIP_ADDRESS + ~SMIF_XIP_MASK;
    const uint32_t end = adr - 1u - kWindowMask;
    return adr >= SMIF1_XIP_ADDRESS && (adr & ~kWindowMask) == 0 && end >= adr &&
           end <= regionEnd;
}

void StartBlock(SmifContext* context) {
    (void)Zu_SMIF_Init(kBlock, &smifConfig, kTransferTimeoutUs, context);
    RegSetField(kBlock + ZU_SMIF_VB_BLOCK_30, 0, 8, ZU_SMIF_VB_BLOCK_30_VALUE);
    RegClearBits(kBlock + CACHE_A_CONTROL, SMIF_CACHE_ENABLE);
    RegClearBits(kBlock + CACHE_B_CONTROL, SMIF_CACHE_ENABLE);
    Zu_SMIF_Enable(kBlock, context);
}

}  // namespace

extern "C" {
const ZuSmifPinRecord smifPortCfg[kPinCount] = {
    Pin(27, 1), Pin(26, 4), Pin(28, 2), Pin(28, 5), Pin(28, 0), Pin(28, 3),
    Pin(26, 1), Pin(26, 2), Pin(26, 0), Pin(26, 3), Pin(28, 1), Pin(28, 4)};

// Memory mode from the start (byte 8).
const SmifBlockConfig smifConfig = {1, 6, 1, 0, 0, 0, 0, 0, 1, 0, 0};
}

IMAGE_ENTRY int Init(uint32_t adr, uint32_t clk, uint32_t fnc) {
    (void)clk;
    (void)fnc;
    g_base_addr = 0;
    if (!WindowFits(adr)) {
        return VELAFLASH_WINDOW_REFUSED;
    }
    SystemInit();
    Zu_WDT_Disable();
    RegSetBits(kClockRoot, kClockRootEnable);
    RegSetField(kClockRoot, 4, 2, kClockRootDivider8);
    SmifPortInit(smifPortCfg, kPinCount);
    SmifContext context = {};
    StartBlock(&context);
    const ZuVelaBusDeviceConfig device = {
        .readCommandByte = ZU_VB_READ,  // memory array, wrapped burst
        .writeCommandByte = 0,
        .mergeOn = 1,
        .mergeTimeoutCode = 0,
        .transferTimeoutOn = 1,
        .transferTimeout = 1000,
        .windowBase = adr,
        .windowMask = kWindowMask,
        .latencyCode = kLatencyCode,
        .memoryKind = ZU_VB_KIND_FLASH,
    };
    if (Zu_SMIF_InitDeviceVelaBus(kSlot, &device) != SMIF_OK) {
        return VELAFLASH_WINDOW_REFUSED;
    }
    const auto window = reinterpret_cast<ZuVbWindow>(adr);
    const uint16_t config = ZuVbFlashConfigValue(kConfigBits, kLatencyCode);
    ZU_SMIF_VbFlash_LoadConfig(window, config);
    if (ZU_SMIF_VbFlash_ReadConfig(window) != config) {
        return VELAFLASH_CONFIG_MISMATCH;
    }
    g_base_addr = adr;
    return 0;
}
