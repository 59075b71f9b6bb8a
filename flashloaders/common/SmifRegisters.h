// Register map of the serial memory interface (SMIF): blocks, device slots, memory windows.
#pragma once

#include "flashloaders/common/Freestanding.h"

// Blocks and their memory windows.
constexpr uint32_t SMIF0_BASE = 0x40420000;
constexpr uint32_t SMIF1_BASE = 0x40430000;
constexpr uint32_t SMIF_SLOT0 = 0x800;  // slot register bases, offsets from the block base
constexpr uint32_t SMIF_SLOT1 = 0x880;
constexpr uint32_t SMIF_SLOT_STRIDE = 0x80;
constexpr uint32_t SMIF0_XIP_ADDRESS = 0x60000000;
constexpr uint32_t SMIF1_XIP_ADDRESS = 0x80000000;
constexpr uint32_t SMIF_XIP_MASK = 0xE0000000;
constexpr uint32_t SMIF_SLOTS_PER_BLOCK = 2;

// Block registers, offsets from the block base.
constexpr uint32_t SMIF_CONTROL = 0x000;
constexpr uint32_t SMIF_STATE = 0x004;
constexpr uint32_t CMD_QUEUE_LEVEL = 0x044;
constexpr uint32_t CMD_QUEUE_PUSH = 0x050;
constexpr uint32_t TX_QUEUE_CONTROL = 0x080;
constexpr uint32_t TX_QUEUE_LEVEL = 0x084;
constexpr uint32_t TX_PUSH_1 = 0x090;
constexpr uint32_t TX_PUSH_2 = 0x094;
constexpr uint32_t TX_PUSH_4 = 0x098;
constexpr uint32_t TX_PUSH_1_PAIRED = 0x09C;
constexpr uint32_t RX_QUEUE_CONTROL = 0x0C0;
constexpr uint32_t RX_QUEUE_LEVEL = 0x0C4;
constexpr uint32_t RX_POP_1 = 0x0D0;
constexpr uint32_t RX_POP_2 = 0x0D4;
constexpr uint32_t RX_POP_4 = 0x0D8;
constexpr uint32_t CACHE_A_CONTROL = 0x100;
constexpr uint32_t CACHE_A_COMMAND = 0x108;
constexpr uint32_t CACHE_B_CONTROL = 0x180;
constexpr uint32_t CACHE_B_COMMAND = 0x188;
constexpr uint32_t IRQ_MASK = 0x7C8;

constexpr uint32_t SMIF_CONTROL_MODE = 1u << 0;  // 1 memory mode, 0 command mode
constexpr uint32_t SMIF_CONTROL_ENABLE = 1u << 31;
constexpr uint32_t SMIF_CONTROL_DISABLED = 0x300;  // what Zu_SMIF_DeInit leaves
constexpr uint32_t SMIF_STATE_BUSY = 1u << 31;
constexpr uint32_t SMIF_LEVEL_MASK = 0xF;
constexpr uint32_t SMIF_QUEUE_DEPTH = 8;  // command, transmit and receive queues alike
constexpr uint32_t SMIF_CACHE_ENABLE = 1u << 31;
constexpr uint32_t SMIF_CACHE_INVALIDATE = 1u << 0;
constexpr uint32_t SMIF_IRQ_TX_REQUEST = 1u << 0;
constexpr uint32_t SMIF_IRQ_RX_REQUEST = 1u << 1;

// Device-slot registers, offsets from the slot base.
constexpr uint32_t DEV_CONTROL = 0x00;
constexpr uint32_t DEV_BASE = 0x08;
constexpr uint32_t DEV_MASK = 0x0C;
constexpr uint32_t DEV_ADDR_CONTROL = 0x20;
constexpr uint32_t READ_CMD = 0x40;
constexpr uint32_t READ_ADDR = 0x44;
constexpr uint32_t READ_MODE = 0x48;
constexpr uint32_t READ_DUMMY = 0x4C;
constexpr uint32_t READ_DATA = 0x50;
constexpr uint32_t READ_CRC = 0x54;
constexpr uint32_t READ_BOUND = 0x58;
constexpr uint32_t WRITE_CMD = 0x60;
constexpr uint32_t WRITE_ADDR = 0x64;
constexpr uint32_t WRITE_MODE = 0x68;
constexpr uint32_t WRITE_DUMMY = 0x6C;
constexpr uint32_t WRITE_DATA = 0x70;
constexpr uint32_t WRITE_AUX = 0x74;

// Field positions shared by the sequence registers and the command-queue entries.
constexpr uint32_t SMIF_WIDTH_SHIFT = 16;
constexpr uint32_t SMIF_DDR_SHIFT = 18;
constexpr uint32_t SMIF_PRESENCE_SHIFT = 30;
