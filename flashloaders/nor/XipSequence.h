// Memory-mode set-up and command-mode transactions of the continuous-read image, driven by its
// own tables (XipTables.h).
#pragma once

#include "flashloaders/nor/XipTables.h"

extern "C" {
// Flags bit 1 selects dual quad; bits 5:4 go to bits 9:8 of the slot's control register, so 0x0A
// and 0x2A differ only there.
uint32_t Zu_SMIF_InitDeviceForTarnel(uint32_t slotBase, uint32_t flags,
                                     const XipDeviceRecord* record);
void ZU_SMIF_SetXIPReadSequence(uint32_t slotBase, uint8_t opcode, uint8_t modeByte,
                                uint32_t dummyCycles, uint8_t dualQuad);
void ZU_SMIF_SetXIPWriteSequence(uint32_t slotBase, uint8_t opcode, uint8_t dualQuad);
// The address is the device's own: half the window offset when both memories share the data.
uint32_t Zu_SMIF_Tarnel_Read(uint32_t base, uint8_t slaveMask, uint8_t opcode, uint32_t address,
                             uint32_t size, uint8_t* buffer, uint8_t latencyCode, uint8_t modeByte,
                             uint8_t nonBlocking, SmifContext* context);
// Needs a write enable sent just before, and a wait for ready afterwards.
uint32_t Zu_SMIF_Tarnel_Program(uint32_t base, uint8_t slaveMask, uint8_t opcode, uint32_t address,
                                uint32_t size, const uint8_t* buffer, uint8_t nonBlocking,
                                SmifContext* context);
}
