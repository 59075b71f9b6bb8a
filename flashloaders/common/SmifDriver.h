// Register-level driver of the serial memory interface. Functions take the block (or slot)
// register base first and return a status code (SmifTypes.h) where they return anything. Bad
// arguments, a full command queue and a busy block are refused before any register is written.
#pragma once

#include "flashloaders/common/SmifTypes.h"

extern "C" {

// Block set-up and modes.
uint32_t Zu_SMIF_Init(uint32_t base, const SmifBlockConfig* config, uint32_t timeoutUs,
                      SmifContext* context);
void Zu_SMIF_DeInit(uint32_t base);
void Zu_SMIF_Enable(uint32_t base, SmifContext* context);
uint32_t Zu_SMIF_SetMode(uint32_t base, uint32_t mode);
uint32_t Zu_SMIF_CacheDisable(uint32_t base, uint32_t which);  // 1 cache A, 2 cache B, 3 both

// Command mode transfers.
uint32_t Zu_SMIF_TransmitCommand(uint32_t base, uint16_t cmd, uint8_t twoByteCmd, uint8_t cmdWidth,
                                 uint8_t cmdDdr, const uint8_t* param, uint32_t paramSize,
                                 uint8_t paramWidth, uint8_t paramDdr, uint8_t slaveMask,
                                 uint8_t lastCmd, SmifContext* context);
uint32_t Zu_SMIF_TransmitData(uint32_t base, const uint8_t* buffer, uint32_t size, uint8_t width,
                              uint8_t ddr, uint8_t slaveMask, SmifDoneCallback callback,
                              SmifContext* context);
uint32_t Zu_SMIF_TransmitDataBlocking(uint32_t base, const uint8_t* buffer, uint32_t size,
                                      uint8_t width, uint8_t ddr, uint8_t slaveMask,
                                      SmifContext* context);
uint32_t Zu_SMIF_ReceiveData(uint32_t base, uint8_t* buffer, uint32_t size, uint8_t width,
                             uint8_t ddr, uint8_t slaveMask, SmifDoneCallback callback,
                             SmifContext* context);
uint32_t Zu_SMIF_ReceiveDataBlocking(uint32_t base, uint8_t* buffer, uint32_t size, uint8_t width,
                                     uint8_t ddr, uint8_t slaveMask, SmifContext* context);
uint32_t Zu_SMIF_SendDummyCycles(uint32_t base, uint8_t width, uint8_t ddr, uint8_t flag20,
                                 uint8_t flag21, uint8_t flag22, uint8_t flag23, uint32_t cycles);
// One step of a driver call's time-out budget; *counter 0 never runs out.
uint32_t Zu_SMIF_TimeoutRun(uint32_t* counter);

// Byte order helpers.
uint32_t Zu_SMIF_PackBytesArray(const uint8_t* bytes);
uint32_t Zu_SMIF_Reverse4ByteEndian(uint32_t value);

// Block and slot look-ups. An address that is neither a block base nor a slot base is refused:
// 0 slots, ZU_SMIF_NO_DEVICE, ZU_SMIF_NO_WINDOW, mask 0.
uint32_t ZU_SMIF_GetDeviceNumber(uint32_t base);
uint32_t Zu_SMIF_GetNoOfDevice(uint32_t slotBase);
uint32_t Zu_SMIF_GetNoOfDeviceFromSlave(uint32_t base, uint8_t slaveMask);
uint32_t ZU_SMIF_GetSlaveNumber(uint32_t base, uint8_t slaveMask);
uint32_t ZU_SMIF_GetXIP_Address(uint32_t base);
uint32_t ZU_SMIF_GetXIP_Mask(uint32_t base);

// Slot sequence writers (memory mode), one register each.
void Zu_SMIF_SetReadCmdCtl(uint32_t slotBase, const SmifCmdCtl* ctl);
void Zu_SMIF_SetWriteCmdCtl(uint32_t slotBase, const SmifCmdCtl* ctl);
void Zu_SMIF_SetReadModeCtl(uint32_t slotBase, const SmifCmdCtl* ctl);
void Zu_SMIF_SetWriteModeCtl(uint32_t slotBase, const SmifCmdCtl* ctl);
void Zu_SMIF_SetReadDummyCtl(uint32_t slotBase, const SmifReadDummyCtl* ctl);
void Zu_SMIF_SetWriteDummyCtl(uint32_t slotBase, const SmifWriteDummyCtl* ctl);
void Zu_SMIF_SetReadCrcCtl(uint32_t slotBase, const SmifReadCrcCtl* ctl);
void Zu_SMIF_SetReadBoundCtl(uint32_t slotBase, const SmifReadBoundCtl* ctl);

}  // extern "C"

// Register of a block (or slot) by offset.
inline uint32_t SmifReg(uint32_t base, uint32_t offset) {
    return base + offset;
}

inline uint32_t SmifCommandQueueLevel(uint32_t base) {
    return *reinterpret_cast<volatile uint32_t*>(base + CMD_QUEUE_LEVEL) & SMIF_LEVEL_MASK;
}
