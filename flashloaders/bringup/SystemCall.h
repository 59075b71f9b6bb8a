// Boot-ROM system calls through an inter-processor (IPC) channel: the request goes into a
// structure in the image's RAM, the channel carries its address to the boot ROM, and the boot
// ROM releases the channel's lock once it has served the request and written its status into
// the structure's first word. Every wait is bounded and every failure has a code of its own.
#pragma once

#include "flashloaders/common/Freestanding.h"

// IPC channels: channel n at base + stride x n.
constexpr uint32_t ZU_IPC_BASE = 0x40220000;
constexpr uint32_t ZU_IPC_STRIDE = 0x20;
constexpr uint32_t ZU_IPC_ACQUIRE = 0x00;      // read: bit 31 set when the channel was obtained
constexpr uint32_t ZU_IPC_NOTIFY = 0x08;       // write 1: hand the request to the boot ROM
constexpr uint32_t ZU_IPC_DATA0 = 0x0C;        // address of the request
constexpr uint32_t ZU_IPC_DATA1 = 0x10;        // address of a parameter block
constexpr uint32_t ZU_IPC_LOCK_STATUS = 0x1C;  // bit 31 while the request is being served
// Bits 11:8: the bus master of the core that reads it.
constexpr uint32_t ZU_CPUSS_IDENTITY = 0x40200000;

// Requests of the power-sequenced board (first word; the other three are zero).
constexpr uint32_t ZU_SROM_GROUP_CHECK = 0x1600000C;
constexpr uint32_t ZU_SROM_GROUP_CONFIGURE = 0x15001086;
constexpr uint32_t ZU_SROM_GROUP_ENABLE = 0x11010002;

// Failure codes (the image halts with them): the channel could not be acquired; the boot ROM did
// not release the lock within the bound; the boot ROM answered with an error status (0xFxxxxxxx
// in the request's first word).
constexpr uint32_t ZU_SROM_FAIL_CHANNEL = 0xB6;
constexpr uint32_t ZU_SROM_FAIL_NO_ANSWER = 0xB7;
constexpr uint32_t ZU_SROM_FAIL_ERROR = 0xB8;

extern "C" {
// Lock-status polls before a request counts as unanswered: a system call, and the group
// configuration request. Tests may shrink them.
extern uint32_t zu_sromCallPolls;
extern uint32_t zu_sromGroupPolls;
// The request as handed over, a parameter block, and the word data word 1 names otherwise.
extern uint32_t g_scratch[4];
extern uint32_t g_scratch2[4];
extern uint32_t dummy;

// Base of the IPC channel of the running core: bus master 0 -> channel 0, 14 -> channel 1,
// any other -> channel 2.
uint32_t Zu_Srom_Channel(void);
// Hands the request (first word; the rest zero) to the boot ROM with data word 1 naming
// `parameters`, waiting at most `polls` for the answer. 0 or a ZU_SROM_FAIL_* code.
uint32_t Zu_Srom_Request(uint32_t request, uint32_t* parameters, uint32_t polls);
// A system call: data word 1 names `dummy`, the wait is zu_sromCallPolls.
uint32_t Zu_Srom_CallApi(uint32_t request);
}
