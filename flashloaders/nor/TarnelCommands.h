// Commands of the Tarnel quad NOR memories, sent in command mode to one or both memories of a
// dual-quad pair (slave mask bit 0: memory 1, bit 1: memory 2), and the wait for them to finish.
#pragma once

#include "flashloaders/common/SmifDriver.h"

// Opcodes.
constexpr uint8_t TARNEL_WRITE_ENABLE = 0x06;
constexpr uint8_t TARNEL_SOFTWARE_RESET = 0xF0;
constexpr uint8_t TARNEL_READ_STATUS_1 = 0x05;
constexpr uint8_t TARNEL_READ_CONFIG_1 = 0x35;
constexpr uint8_t TARNEL_WRITE_STATUS_CONFIG = 0x01;
constexpr uint8_t TARNEL_WRITE_DATA_LEARNING = 0x4A;
constexpr uint8_t TARNEL_SECTOR_ERASE_3 = 0xD8;
constexpr uint8_t TARNEL_SECTOR_ERASE_4 = 0xDC;
constexpr uint8_t TARNEL_CHIP_ERASE = 0x60;
constexpr uint8_t TARNEL_MODE_BIT_RESET = 0xFF;

// Status register 1 and configuration register 1.
constexpr uint8_t TARNEL_STATUS_BUSY = 0x01;
constexpr uint8_t TARNEL_STATUS_PROTECTION = 0x1C;
constexpr uint8_t TARNEL_STATUS_ERASE_ERROR = 0x20;
constexpr uint8_t TARNEL_STATUS_PROGRAM_ERROR = 0x40;
constexpr uint8_t TARNEL_CONFIG_QUAD = 0x02;
constexpr uint32_t TARNEL_CONFIG_LATENCY_SHIFT = 6;
constexpr uint8_t TARNEL_CONFIG_LATENCY_MASK = 0xC0;

constexpr uint8_t TARNEL_DATA_LEARNING_PATTERN = 0x34;
constexpr uint32_t TARNEL_FOUR_BYTE_FROM = 0x1000000;  // device addresses that need 0xDC

constexpr uint8_t TARNEL_MEMORY_1 = 1;
constexpr uint8_t TARNEL_MEMORY_2 = 2;
constexpr uint8_t TARNEL_BOTH = 3;

// Results of the ready wait.
constexpr uint32_t TARNEL_READY = 0;
constexpr uint32_t TARNEL_ERROR_BIT = 1;   // erase or program error reported while busy
constexpr uint32_t TARNEL_STILL_BUSY = 2;  // busy after the time bound, or status unreadable

// The descriptor's time-outs, which the bounds of the ready waits follow.
constexpr uint32_t TARNEL_PROGRAM_TIMEOUT_MS = 1000;
constexpr uint32_t TARNEL_ERASE_TIMEOUT_MS = 120000;

extern "C" {
// How long each ready wait lasts at most, in microseconds of real time: the descriptor's
// time-out of the step plus a quarter (ProgramPage: toProg; EraseSector: toErase; EraseChip:
// four times toErase, more than a whole part takes; Init's register write: twice toProg).
// Variables, so that a test can shorten them.
extern uint32_t zu_tarnelProgramWaitUs;
extern uint32_t zu_tarnelEraseWaitUs;
extern uint32_t zu_tarnelChipWaitUs;
extern uint32_t zu_tarnelRegisterWaitUs;

uint32_t Zu_SMIF_Tarnel_WriteEnable(uint32_t base, uint8_t slaveMask, SmifContext* context);
uint32_t Zu_SMIF_Tarnel_SoftwareReset(uint32_t base, uint8_t slaveMask, SmifContext* context);
uint32_t Zu_SMIF_Tarnel_ChipErase(uint32_t base, uint8_t slaveMask, SmifContext* context);
uint32_t Zu_SMIF_Tarnel_BulkErase(uint32_t base, uint8_t slaveMask, SmifContext* context);
uint32_t Zu_SMIF_Tarnel_WriteStatusAndConfigRegister(uint32_t base, uint8_t slaveMask,
                                                     uint8_t status, uint8_t config,
                                                     SmifContext* context);
uint32_t Zu_SMIF_Tarnel_WriteVDLR(uint32_t base, uint8_t slaveMask, uint8_t pattern,
                                  SmifContext* context);
// 0xDC with four address bytes from device address 16 MiB up, else 0xD8 with three.
uint32_t Zu_SMIF_Tarnel_SectorErase(uint32_t base, uint8_t slaveMask, uint32_t address,
                                    SmifContext* context);
uint32_t Zu_SMIF_Tarnel_ReadStatusRegister1(uint32_t base, uint8_t slaveMask, uint8_t* value,
                                            SmifContext* context);
uint32_t Zu_SMIF_Tarnel_ReadConfigurationRegister(uint32_t base, uint8_t slaveMask, uint8_t* value,
                                                  SmifContext* context);
// Ten clocks with every data line high: a memory in continuous read takes them as address and
// mode bits that end it; any other memory as the mode bit reset command, which does nothing.
uint32_t Zu_SMIF_Tarnel_ModeBitReset(uint32_t base, uint8_t slaveMask, SmifContext* context);

// Polls memory 1 (mask bit 0), then memory 2 (mask bit 1) until neither is busy, for at most
// `boundUs` microseconds of real time each. With `stopOnError` a set erase or program error bit
// ends the wait at once (the memory stays busy until the error is cleared).
uint32_t WaitDeviceBecomesReady(uint32_t base, uint8_t slaveMask, bool stopOnError,
                                uint32_t boundUs, SmifContext* context);
}
