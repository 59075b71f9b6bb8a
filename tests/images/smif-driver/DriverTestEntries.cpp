// Entry points that expose the shared driver and bring-up code to the host, one per function.
// Calls with more than four arguments take the address of an argument block: 32-bit words the
// host writes into RAM. Every SMIF transfer uses the image's own transfer context.
#include "flashloaders/common/ClockPaths.h"
#include "flashloaders/common/ClockVariables.h"
#include "flashloaders/common/Delay.h"
#include "flashloaders/common/FlashAlgorithm.h"
#include "flashloaders/common/Gpio.h"
#include "flashloaders/common/SmifDriver.h"
#include "flashloaders/common/SmifModeSwitch.h"
#include "flashloaders/common/Watchdog.h"

namespace {

SmifContext smifContext = {};

uint8_t U8(uint32_t value) {
    return static_cast<uint8_t>(value);
}

template <typename T>
T* Pointer(uint32_t address) {
    return reinterpret_cast<T*>(address);
}

void Nothing() {}

}  // namespace

IMAGE_ENTRY int Init(uint32_t, uint32_t, uint32_t) {
    SystemInit();
    return 0;
}

IMAGE_ENTRY int UnInit(uint32_t) {
    return 0;
}

// --- Transfer context -----------------------------------------------------------------------

IMAGE_ENTRY void T_SetTimeout(uint32_t us) {
    smifContext.timeoutUs = us;
}

// out: txBuffer, txRemaining, rxBuffer, rxRemaining, transferState, timeoutUs, dataRate,
// dataWidth, txDoneCallback set, rxDoneCallback set.
IMAGE_ENTRY void T_ReadContext(uint32_t* out) {
    out[0] = reinterpret_cast<uint32_t>(smifContext.txBuffer);
    out[1] = smifContext.txRemaining;
    out[2] = reinterpret_cast<uint32_t>(smifContext.rxBuffer);
    out[3] = smifContext.rxRemaining;
    out[4] = smifContext.transferState;
    out[5] = smifContext.timeoutUs;
    out[6] = smifContext.dataRate;
    out[7] = smifContext.dataWidth;
    out[8] = smifContext.txDoneCallback != nullptr;
    out[9] = smifContext.rxDoneCallback != nullptr;
}

// --- Block ----------------------------------------------------------------------------------

// config: address of a configuration record, 0 for none; context 0 passes no context.
IMAGE_ENTRY uint32_t T_Init(uint32_t base, uint32_t config, uint32_t timeoutUs, uint32_t context) {
    return Zu_SMIF_Init(base, Pointer<const SmifBlockConfig>(config), timeoutUs,
                        context != 0 ? &smifContext : nullptr);
}

IMAGE_ENTRY void T_DeInit(uint32_t base) {
    Zu_SMIF_DeInit(base);
}

IMAGE_ENTRY void T_Enable(uint32_t base) {
    Zu_SMIF_Enable(base, &smifContext);
}

IMAGE_ENTRY uint32_t T_SetMode(uint32_t base, uint32_t mode) {
    return Zu_SMIF_SetMode(base, mode);
}

// The mode switch bound to SMIF0.
IMAGE_ENTRY uint32_t T_SetModeWithBusyCheck(uint32_t mode) {
    return SetModeWithBusyCheck(mode);
}

IMAGE_ENTRY uint32_t T_CacheDisable(uint32_t base, uint32_t which) {
    return Zu_SMIF_CacheDisable(base, which);
}

// --- Transfers ------------------------------------------------------------------------------

// a: base, cmd, twoByteCmd, cmdWidth, cmdDdr, param, paramSize, paramWidth, paramDdr, slaveMask,
// lastCmd.
IMAGE_ENTRY uint32_t T_TransmitCommand(const uint32_t* a) {
    return Zu_SMIF_TransmitCommand(a[0], static_cast<uint16_t>(a[1]), U8(a[2]), U8(a[3]), U8(a[4]),
                                   Pointer<const uint8_t>(a[5]), a[6], U8(a[7]), U8(a[8]), U8(a[9]),
                                   U8(a[10]), &smifContext);
}

// a: base, buffer, size, width, ddr, slaveMask.
IMAGE_ENTRY uint32_t T_TransmitBlocking(const uint32_t* a) {
    return Zu_SMIF_TransmitDataBlocking(a[0], Pointer<const uint8_t>(a[1]), a[2], U8(a[3]),
                                        U8(a[4]), U8(a[5]), &smifContext);
}

IMAGE_ENTRY uint32_t T_ReceiveBlocking(const uint32_t* a) {
    return Zu_SMIF_ReceiveDataBlocking(a[0], Pointer<uint8_t>(a[1]), a[2], U8(a[3]), U8(a[4]),
                                       U8(a[5]), &smifContext);
}

// a: base, buffer, size, width, ddr, slaveMask, with callback (0/1).
IMAGE_ENTRY uint32_t T_TransmitData(const uint32_t* a) {
    return Zu_SMIF_TransmitData(a[0], Pointer<const uint8_t>(a[1]), a[2], U8(a[3]), U8(a[4]),
                                U8(a[5]), a[6] != 0 ? Nothing : nullptr, &smifContext);
}

IMAGE_ENTRY uint32_t T_ReceiveData(const uint32_t* a) {
    return Zu_SMIF_ReceiveData(a[0], Pointer<uint8_t>(a[1]), a[2], U8(a[3]), U8(a[4]), U8(a[5]),
                               a[6] != 0 ? Nothing : nullptr, &smifContext);
}

// a: base, width, ddr, flag20, flag21, flag22, flag23, cycles.
IMAGE_ENTRY uint32_t T_SendDummy(const uint32_t* a) {
    return Zu_SMIF_SendDummyCycles(a[0], U8(a[1]), U8(a[2]), U8(a[3]), U8(a[4]), U8(a[5]), U8(a[6]),
                                   a[7]);
}

// Runs time-out steps on `counter` until one fails or `steps` ran; returns the number of steps
// that succeeded, and the failing status in the high byte (0xB2 for a time-out).
IMAGE_ENTRY uint32_t T_TimeoutRun(uint32_t counter, uint32_t steps) {
    uint32_t done = 0;
    while (done < steps) {
        if (Zu_SMIF_TimeoutRun(&counter) != SMIF_OK) {
            return done | 0xB2000000u;
        }
        ++done;
    }
    return done;
}

// --- Look-ups and sequence registers --------------------------------------------------------

IMAGE_ENTRY uint32_t T_Lookup(uint32_t which, uint32_t base, uint32_t mask) {
    switch (which) {
        case 0:
            return ZU_SMIF_GetDeviceNumber(base);
        case 1:
            return Zu_SMIF_GetNoOfDevice(base);
        case 2:
            return Zu_SMIF_GetNoOfDeviceFromSlave(base, U8(mask));
        case 3:
            return ZU_SMIF_GetSlaveNumber(base, U8(mask));
        case 4:
            return ZU_SMIF_GetXIP_Address(base);
        case 5:
            return ZU_SMIF_GetXIP_Mask(base);
        case 6:
            return Zu_SMIF_PackBytesArray(Pointer<const uint8_t>(base));
        case 7:
            return Zu_SMIF_Reverse4ByteEndian(base);
        default:
            return 0xDEADBEEF;
    }
}

// which: 0 read cmd, 1 write cmd, 2 read mode, 3 write mode, 4 read dummy, 5 write dummy,
// 6 read CRC, 7 read bound; record: address of the writer's record.
IMAGE_ENTRY void T_SetSequence(uint32_t which, uint32_t slotBase, uint32_t record) {
    switch (which) {
        case 0:
            Zu_SMIF_SetReadCmdCtl(slotBase, Pointer<const SmifCmdCtl>(record));
            break;
        case 1:
            Zu_SMIF_SetWriteCmdCtl(slotBase, Pointer<const SmifCmdCtl>(record));
            break;
        case 2:
            Zu_SMIF_SetReadModeCtl(slotBase, Pointer<const SmifCmdCtl>(record));
            break;
        case 3:
            Zu_SMIF_SetWriteModeCtl(slotBase, Pointer<const SmifCmdCtl>(record));
            break;
        case 4:
            Zu_SMIF_SetReadDummyCtl(slotBase, Pointer<const SmifReadDummyCtl>(record));
            break;
        case 5:
            Zu_SMIF_SetWriteDummyCtl(slotBase, Pointer<const SmifWriteDummyCtl>(record));
            break;
        case 6:
            Zu_SMIF_SetReadCrcCtl(slotBase, Pointer<const SmifReadCrcCtl>(record));
            break;
        case 7:
            Zu_SMIF_SetReadBoundCtl(slotBase, Pointer<const SmifReadBoundCtl>(record));
            break;
        default:
            break;
    }
}

// --- Bring-up -------------------------------------------------------------------------------

IMAGE_ENTRY void T_WdtUnlock(void) {
    Zu_WDT_Unlock();
}

IMAGE_ENTRY void T_WdtDisable(void) {
    Zu_WDT_Disable();
}

IMAGE_ENTRY void T_SystemInit(void) {
    SystemInit();
}

// out: SystemCoreClock, zu_delayFreqHz, zu_delayFreqKhz, zu_delayFreqMhz, zu_delay32kMs,
// zu_Hfclk0FreqHz, zu_PeriClkFreqHz.
IMAGE_ENTRY void T_ReadClockVars(uint32_t* out) {
    out[0] = SystemCoreClock;
    out[1] = zu_delayFreqHz;
    out[2] = zu_delayFreqKhz;
    out[3] = zu_delayFreqMhz;
    out[4] = zu_delay32kMs;
    out[5] = zu_Hfclk0FreqHz;
    out[6] = zu_PeriClkFreqHz;
}

IMAGE_ENTRY void T_SetDelayClock(uint32_t hz) {
    Zu_SetDelayClock(hz);
}

IMAGE_ENTRY uint32_t T_GpioPinInit(uint32_t port, uint32_t pin, uint32_t config) {
    return Zu_GPIO_Pin_Init(port, pin, Pointer<const ZuGpioPinConfig>(config));
}

IMAGE_ENTRY void T_SetHsiom(uint32_t port, uint32_t pin, uint32_t value) {
    Zu_GPIO_SetHSIOM(port, pin, value);
}

IMAGE_ENTRY void T_SmifPortInit(uint32_t table, uint32_t count) {
    SmifPortInit(Pointer<const ZuSmifPinRecord>(table), count);
}

IMAGE_ENTRY void T_DelayUs(uint32_t us) {
    Zu_SysLib_DelayUs(us);
}

IMAGE_ENTRY void T_DelayCycles(uint32_t cycles) {
    Zu_SysLib_DelayCycles(cycles);
}

IMAGE_ENTRY uint32_t T_SysTickDelay(uint32_t low, uint32_t high) {
    return Zu_SysTick_DelayCoreCycle(uint64_t{high} << 32 | low);
}

// A delay that starts while another one is (still) marked as running.
IMAGE_ENTRY uint32_t T_SysTickDelayReentered(uint32_t cycles) {
    isThisBeingCalled = 1;
    const uint32_t status = Zu_SysTick_DelayCoreCycle(cycles);
    isThisBeingCalled = 0;
    return status;
}

IMAGE_ENTRY void T_WaitCoreCycle(void) {
    WaitCoreCycle();
}

IMAGE_ENTRY void T_InitPathSourceTable(void) {
    Zu_SysClk_InitPathSourceTable();
}

IMAGE_ENTRY uint32_t T_PathSourceFrequency(uint32_t path, uint32_t* freqOut) {
    return Zu_SysClk_GetPathSourceFrequency(path, freqOut);
}
