// Init of the VelaRAM board images, one flow for all four.
#include "flashloaders/bringup/VelaRamBoard.h"

#include "flashloaders/bringup/ClockBringUp.h"
#include "flashloaders/common/Breakpoint.h"
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/Registers.h"
#include "flashloaders/common/VelaRamRegisters.h"

extern "C" {
uint32_t zu_velaRamWaitPolls = 100000;
// The block's transfer context, cleared by the set-up (nothing here transfers through it).
SmifContext smifContext = {};
}

namespace {

constexpr uint32_t kTransferTimeoutUs = 1000;
constexpr uint32_t kBothCaches = 3;
constexpr uint32_t kStateReady = 1u << 0;
constexpr uint32_t kSlotRegister28 = 0x28;
constexpr uint32_t kSlotRegister2C = 0x2C;
constexpr uint32_t kCacheBit30 = 1u << 30;
constexpr uint32_t kClockRootEnable = 1u << 31;
constexpr uint32_t kBlockInterrupts = 0x7C0;  // the block's interrupt causes, beside IRQ_MASK
constexpr uint32_t kMergeShift = 12;          // DEV_CONTROL bits 15:12: merge on, time-out code
constexpr uint32_t kCyclesPerMsPerMhz = 1000;

uint32_t Slot(const ZuVelaRamBoard& board) {
    return board.block + SMIF_SLOT1;
}

// The image's hand-over with `code` in R0: a breakpoint loop, or a breakpoint and a return.
uint32_t Stop(const ZuVelaRamBoard& board, uint32_t code) {
    if ((board.end & ZU_VELARAM_END_RETURN) == 0) {
        Zu_BreakpointLoop(code);
    }
    return Zu_Breakpoint(code);
}

// Polls SMIF_STATE until (value & mask) == expected, at most zu_velaRamWaitPolls times.
bool WaitState(const ZuVelaRamBoard& board, uint32_t mask, uint32_t expected) {
    for (uint32_t polls = zu_velaRamWaitPolls; polls != 0; --polls) {
        if ((RegRead(board.block + SMIF_STATE) & mask) == expected) {
            return true;
        }
    }
    return false;
}

void InvalidateCaches(uint32_t block) {
    RegSetBits(block + CACHE_A_COMMAND, SMIF_CACHE_INVALIDATE);
    RegSetBits(block + CACHE_B_COMMAND, SMIF_CACHE_INVALIDATE);
}

void CachesOn(uint32_t block, uint32_t bit) {
    RegSetBits(block + CACHE_A_CONTROL, bit);
    RegSetBits(block + CACHE_B_CONTROL, bit);
}

void SetControl(const ZuVelaRamBoard& board, const SmifBlockConfig* smifConfig) {
    if (board.controlStyle == ZU_VELARAM_CONTROL_INIT) {
        (void)Zu_SMIF_Init(board.block, smifConfig, kTransferTimeoutUs, &smifContext);
        return;
    }
    RegClearBits(board.block + IRQ_MASK, SMIF_IRQ_TX_REQUEST | SMIF_IRQ_RX_REQUEST);
    const uint32_t control = board.block + SMIF_CONTROL;
    RegWrite(control, (RegRead(control) & board.controlKept) | board.controlSet);
}

// The memory's reset pin held low for the board's time (SysTick counts core cycles; a timer
// that never counts is polled at least as long, so the hold is never shorter), then released.
void PulseResetPin(const ZuVelaRamBoard& board) {
    const uint32_t port = ZuGpioPort(board.pulsePort);
    Zu_GPIO_Drive(port, board.pulsePin, 0);
    const uint64_t cycles =
        uint64_t{SystemCoreClock / 1000000u} * kCyclesPerMsPerMhz * board.pulseHoldMs;
    (void)Zu_SysTick_DelayCoreCycle(cycles);
    Zu_GPIO_Drive(port, board.pulsePin, 1);
}

// Step 6: the block, enabled, with both caches off. 0 or a failure code.
uint32_t StartBlock(const ZuVelaRamBoard& board, const SmifBlockConfig* smifConfig,
                    ZuSmifDllConfig* dll, uint32_t smifHz) {
    smifContext = SmifContext{};
    SetControl(board, smifConfig);
    if (board.target1F == ZU_VELARAM_1F_BLOCK_30) {
        RegSetField(board.block + ZU_SMIF_VB_BLOCK_30, 0, 8, ZU_SMIF_VB_BLOCK_30_VALUE);
    } else if (board.target1F == ZU_VELARAM_1F_SLOT_2C) {
        RegSetField(Slot(board) + kSlotRegister2C, 0, 8, ZU_SMIF_VB_BLOCK_30_VALUE);
    }
    if (board.delayLine != 0) {
        dll->frequencyHz = smifHz;
        (void)Zu_SMIF_SetDelayLine(board.block, dll);
    }
    RegSetBits(board.block + SMIF_CONTROL, SMIF_CONTROL_ENABLE);
    if (board.waitReady != 0 && !WaitState(board, kStateReady, kStateReady)) {
        return VELARAM_BOARD_SMIF_TIMEOUT;
    }
    if (board.pulseHoldMs != 0) {
        PulseResetPin(board);
    }
    if (board.interruptBits != 0) {
        RegWrite(board.block + kBlockInterrupts, board.interruptBits);
        RegWrite(board.block + IRQ_MASK, board.interruptBits);
    }
    if (board.controlStyle != ZU_VELARAM_CONTROL_INIT) {
        InvalidateCaches(board.block);
        RegClearBits(board.block + CACHE_A_CONTROL, SMIF_CACHE_ENABLE);
        RegClearBits(board.block + CACHE_B_CONTROL, SMIF_CACHE_ENABLE);
    }
    return 0;
}

// Step 7: slot 1 for the VelaRAM; the plain image sets it up on both sides of switching the
// caches off. 0 or the refusal.
uint32_t SetUpSlot(const ZuVelaRamBoard& board, ZuVelaBusDeviceConfig* config) {
    config->windowBase = board.window;
    uint32_t status = Zu_SMIF_InitDeviceVelaBusForm(Slot(board), config, board.form);
    if (board.controlStyle == ZU_VELARAM_CONTROL_INIT) {
        (void)Zu_SMIF_CacheDisable(board.block, kBothCaches);
        status |= Zu_SMIF_InitDeviceVelaBusForm(Slot(board), config, board.form);
    }
    return status == SMIF_OK ? 0 : VELARAM_BOARD_WINDOW_REFUSED;
}

uint16_t ReadCr0(const ZuVelaRamBoard& board) {
    uint16_t value = 0;
    (void)ZU_SMIF_ReadVELARAM_REG(Slot(board), ZU_VELARAM_CR0, &value, ZU_VELARAM_REG_READ_LINEAR);
    return value;
}

// Steps 9 and 10: CR0 written and checked as the image does. 0, or the mismatch code.
uint32_t ProgramCr0(const ZuVelaRamBoard& board, uint8_t latencyCode) {
    const uint32_t slot = Slot(board);
    if (board.check == ZU_VELARAM_CHECK_READ_BACK) {
        (void)ZU_SMIF_WriteVELARAM_REG(slot, ZU_VELARAM_CR0,
                                       ZuVelaRamCr0(ZU_VELARAM_CR0_INITIALISER, latencyCode));
        (void)ZU_SMIF_WriteVELARAM_REG(slot, ZU_VELARAM_CR1, ZU_VELARAM_CR1_VALUE);
        // Left in the frame for the person at the debugger; nothing here judges them.
        volatile uint16_t cr0 = 0;
        volatile uint16_t cr1 = 0;
        uint16_t value = 0;
        (void)ZU_SMIF_ReadVELARAM_REG(slot, ZU_VELARAM_CR0, &value, ZU_VELARAM_REG_READ_WRAPPED);
        cr0 = value;
        (void)ZU_SMIF_ReadVELARAM_REG(slot, ZU_VELARAM_CR1, &value, ZU_VELARAM_REG_READ_WRAPPED);
        cr1 = value;
        (void)cr0;
        (void)cr1;
        return 0;
    }
    const uint16_t cr0 = ZuVelaRamCr0(ZU_VELARAM_CR0_BOARD, latencyCode);
    (void)ZU_SMIF_WriteVELARAM_REG(slot, ZU_VELARAM_CR0, cr0);
    if (board.check == ZU_VELARAM_CHECK_HALT_FIRST) {
        (void)Zu_Breakpoint(0);
    }
    if (ReadCr0(board) == cr0) {
        return 0;
    }
    (void)Zu_Breakpoint(board.mismatchCode);
    return board.mismatchCode;
}

// Step 11 up to the hand-over. 0 or a failure code.
uint32_t Finish(const ZuVelaRamBoard& board) {
    const uint16_t end = board.end;
    if ((end & ZU_VELARAM_END_WAIT_IDLE_FIRST) != 0 && !WaitState(board, SMIF_STATE_BUSY, 0)) {
        return VELARAM_BOARD_SMIF_TIMEOUT;
    }
    if ((end & ZU_VELARAM_END_INVALIDATE) != 0) {
        InvalidateCaches(board.block);
    }
    if ((end & ZU_VELARAM_END_CACHES_ON) != 0) {
        CachesOn(board.block, SMIF_CACHE_ENABLE);
    }
    if ((end & ZU_VELARAM_END_CACHES_BIT30) != 0) {
        CachesOn(board.block, kCacheBit30);
    }
    if (board.mergeAtEnd != 0) {
        RegSetField(Slot(board) + DEV_CONTROL, kMergeShift, 4, board.mergeAtEnd);
    }
    if ((end & ZU_VELARAM_END_WAIT_IDLE) != 0 && !WaitState(board, SMIF_STATE_BUSY, 0)) {
        return VELARAM_BOARD_SMIF_TIMEOUT;
    }
    if ((end & ZU_VELARAM_END_MEMORY_MODE) != 0) {
        RegSetBits(board.block + SMIF_CONTROL, SMIF_CONTROL_MODE);
    }
    return 0;
}

}  // namespace

uint32_t Zu_VelaRam_BoardInit(const ZuVelaRamBoard& board, const ZuVelaRamBoardParts& parts) {
    uint32_t result = Zu_Clock_BringUp(parts.profile, parts.group);
    if (result != 0) {
        return Stop(board, result);
    }
    // The board's supplies come up in their order before the SMIF is touched.
    if (parts.powerPinCount != 0) {
        Zu_GPIO_PowerPins(parts.powerPins, parts.powerPinCount);
        Zu_GPIO_Drive(ZuGpioPort(board.powerOnPort), board.powerOnPin, 1);
    }
    if (board.blockReset != 0) {
        Zu_SMIF_DeInit(board.block);
        RegWrite(board.block + ZU_SMIF_DELAY_LINE, 0);
    }
    RegSetBits(board.clockRoot, kClockRootEnable);
    result = Zu_Clock_Retune(parts.profile);
    if (result != 0) {
        return Stop(board, result);
    }
    SmifPortInitField60(parts.pins, parts.pinCount, board.pinField60);
    result = StartBlock(board, parts.smifConfig, parts.dll, parts.profile->retuneTargetHz);
    if (result == 0) {
        result = SetUpSlot(board, parts.config);
    }
    if (result != 0) {
        return Stop(board, result);
    }
    if (board.slotBits28 != 0) {
        RegSetBits(Slot(board) + kSlotRegister28, 1u << 24);
        RegSetBits(Slot(board) + kSlotRegister28, 1u << 25);
    }
    result = ProgramCr0(board, parts.config->latencyCode);
    if (result != 0 && board.check == ZU_VELARAM_CHECK_HALT_FIRST) {
        return result;  // the mismatch halt was the hand-over: Init fails
    }
    const uint32_t finish = Finish(board);
    return Stop(board, finish != 0 ? finish : result);
}
