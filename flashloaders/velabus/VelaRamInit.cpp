// Init of the VelaRAM initialisers, one flow for both.
#include "flashloaders/velabus/VelaRamInit.h"

#include "flashloaders/common/Breakpoint.h"
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/VelaBusDevice.h"
#include "flashloaders/common/VelaRamRegisters.h"
#include "flashloaders/common/Watchdog.h"

namespace {

constexpr uint32_t kClockRootEnable = 1u << 31;
constexpr uint32_t kClockRootDivider8 = 3;
constexpr uint32_t kTransferTimeoutUs = 1000;
constexpr uint32_t kWindowMask = 0xFF800000;  // 8 MiB
// Goes both into the slot's latencyCode and, through ZuVelaRamCr0, into CR0, so controller and
// memory are told the same latency; change it here, not at one of the two uses.
constexpr uint8_t kLatencyCode = 0;
constexpr uint32_t kBothCaches = 3;

// The enable comes last, after the cache and register 0x30 settings. The status of Zu_SMIF_Init is
// discarded, so the slot set-up follows whatever it returned.
void StartBlock(const ZuVelaRamInitBoard& board, const SmifBlockConfig* config,
                SmifContext* context) {
    (void)Zu_SMIF_Init(board.block, config, kTransferTimeoutUs, context);
    if (board.cachesOffFirst != 0) {
        (void)Zu_SMIF_CacheDisable(board.block, kBothCaches);
    }
    RegSetField(board.block + ZU_SMIF_VB_BLOCK_30, 0, 8, ZU_SMIF_VB_BLOCK_30_VALUE);
    if (board.cachesOffFirst == 0) {
        RegClearBits(board.block + CACHE_A_CONTROL, SMIF_CACHE_ENABLE);
        RegClearBits(board.block + CACHE_B_CONTROL, SMIF_CACHE_ENABLE);
    }
    Zu_SMIF_Enable(board.block, context);
}

}  // namespace

// The order matters: clock root and pins come before the block is started, the block before its
// slot, and the slot before CR0 and CR1, which are reached through it. adr is not checked here;
// the slot set-up judges it, and its refusal is the only failure reported.
uint32_t Zu_VelaRam_Initialise(uint32_t adr, const ZuVelaRamInitBoard& board,
                               const ZuSmifPinRecord* pins, uint32_t pinCount,
                               const SmifBlockConfig* config) {
    SystemInit();
    Zu_WDT_Disable();
    RegSetBits(board.clockRoot, kClockRootEnable);
    RegSetField(board.clockRoot, 4, 2, kClockRootDivider8);
    SmifPortInit(pins, pinCount);
    SmifContext context = {};
    StartBlock(board, config, &context);
    const ZuVelaBusDeviceConfig device = {
        .readCommandByte = ZU_VB_READ,  // memory array, wrapped burst
        .writeCommandByte = 0,          // memory array, wrapped burst
        .mergeOn = 1,
        .mergeTimeoutCode = 0,
        .transferTimeoutOn = 1,
        .transferTimeout = 1000,
        .windowBase = adr,
        .windowMask = kWindowMask,
        .latencyCode = kLatencyCode,
        .memoryKind = ZU_VB_KIND_RAM,
    };
    const uint32_t slot = board.block + SMIF_SLOT1;
    if (Zu_SMIF_InitDeviceVelaBus(slot, &device) != SMIF_OK) {
        return Zu_Breakpoint(VELARAM_WINDOW_REFUSED);
    }
    (void)ZU_SMIF_WriteVELARAM_REG(slot, ZU_VELARAM_CR0,
                                   ZuVelaRamCr0(ZU_VELARAM_CR0_INITIALISER, kLatencyCode));
    (void)ZU_SMIF_WriteVELARAM_REG(slot, ZU_VELARAM_CR1, ZU_VELARAM_CR1_VALUE);
    // Left in the frame of Init for the person at the debugger; nothing here judges them.
    volatile uint16_t cr0 = 0;
    volatile uint16_t cr1 = 0;
    uint16_t value = 0;
    (void)ZU_SMIF_ReadVELARAM_REG(slot, ZU_VELARAM_CR0, &value, ZU_VELARAM_REG_READ_WRAPPED);
    // Copied out before the next read reuses value; volatile keeps the stores although no code
    // depends on them.
    cr0 = value;
    (void)ZU_SMIF_ReadVELARAM_REG(slot, ZU_VELARAM_CR1, &value, ZU_VELARAM_REG_READ_WRAPPED);
    cr1 = value;
    (void)cr0;
    (void)cr1;
    // 0 says only that the slot took the window: the statuses of the CR0 and CR1 accesses are
    // discarded above.
    return Zu_Breakpoint(0);
}
