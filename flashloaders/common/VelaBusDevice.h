// A memory on the VelaBus (eight lines, double data rate, 16-bit words) behind one SMIF device
// slot: the device configuration record and the routine that programs the slot so that the
// memory is read and written as memory-mapped (XIP) memory. Every VelaBus image uses it, in one
// of three forms (ZuVelaBusForm) that differ in small details of the slot set-up.
#pragma once

#include "flashloaders/common/SmifDriver.h"

// First byte of the 6-byte VelaBus command/address phase, given to the slot as its one-byte
// command: bit 7 read (else write), bit 6 register space (else memory array), bit 5 linear burst
// (else wrapped).
constexpr uint8_t ZU_VB_READ = 0x80;
constexpr uint8_t ZU_VB_REGISTER_SPACE = 0x40;
constexpr uint8_t ZU_VB_LINEAR_BURST = 0x20;

// DEV_ADDR_CONTROL value of a VelaBus slot: the six-byte command/address phase.
constexpr uint32_t ZU_VB_ADDR_CONTROL = 7;

// A block register (offset from the block base) whose bits 7:0 the VelaBus images set to 0x1F
// while they set up the block.
constexpr uint32_t ZU_SMIF_VB_BLOCK_30 = 0x030;
constexpr uint32_t ZU_SMIF_VB_BLOCK_30_VALUE = 0x1F;

// Memory kinds of the configuration record.
constexpr uint8_t ZU_VB_KIND_FLASH = 0;  // no write latency
constexpr uint8_t ZU_VB_KIND_RAM = 1;    // writes wait the read latency too

constexpr uint32_t ZU_VB_LATENCY_CODES = 16;

// VelaBus device configuration record (`smifDevVBFlashCfg`, `smifDevVBSramCfg`, or built on the
// stack), fields in this order.
struct ZuVelaBusDeviceConfig {
    uint8_t readCommandByte;   // command/address byte of memory-mapped reads
    uint8_t writeCommandByte;  // ... and of memory-mapped writes
    uint8_t mergeOn;           // consecutive accesses may merge into one transfer
    uint8_t mergeTimeoutCode;  // 3 bits, used with mergeOn
    uint8_t transferTimeoutOn;
    uint16_t transferTimeout;  // 14 bits, used with transferTimeoutOn
    uint32_t windowBase;       // first address of the memory-mapped window
    uint32_t windowMask;       // window size as a mask: 0xFF000000 = 16 MiB
    uint8_t latencyCode;       // the memory's 4-bit initial-latency code
    uint8_t memoryKind;        // ZU_VB_KIND_FLASH or ZU_VB_KIND_RAM
};

// The three forms of the slot set-up. They program the same dummy counts for every latency code
// the routine accepts; they differ in how the window is checked, whether DEV_BASE is masked,
// where the dummy count comes from, READ_CRC, READ_BOUND, a VelaFlash WRITE_DUMMY, and when the
// slot's write-enable bit is set.
enum ZuVelaBusForm : uint32_t {
    // Window inside the block's region; DEV_BASE masked; dummy count from the latency formula.
    ZU_VELABUS_FORM_A = 0,
    // Window inside 0x60000000..0x67FFFFFF; writes allowed before the merge fields; READ_CRC
    // left alone; a VelaFlash WRITE_DUMMY keeps its other bits.
    ZU_VELABUS_FORM_B = 1,
    // Only the window end checked against the region end (for a window base that is a constant
    // of the image); dummy count from latencyToCycle; READ_BOUND set for a VelaFlash.
    ZU_VELABUS_FORM_C = 2,
};

// The form of Zu_SMIF_InitDeviceVelaBus in an image (its build options may change it).
#ifndef ZU_VELABUS_FORM
#define ZU_VELABUS_FORM ZU_VELABUS_FORM_A
#endif

extern "C" {
// Initial latency of the memory in clocks by latency code (code 13 has none: 0).
extern const uint32_t latencyToCycle[ZU_VB_LATENCY_CODES];

// Dummy clocks the slot inserts for a latency code: the initial latency minus one (the memory
// counts the last command/address clock as the first latency clock).
uint32_t Zu_SMIF_VB_LatencyCodeToCycle(uint32_t code);
// Whether a latency code has a dummy count every form agrees on: 12 (the formula and the table
// disagree), 13 (no latency at all) and codes above 15 do not.
bool Zu_SMIF_VB_LatencyCodeValid(uint32_t code);

// Programs the slot at slotBase for memory-mapped reads and writes of the memory `config`
// describes, in the image's form. Returns SMIF_ERR_BAD_PARAM, writing nothing, for a null
// record, an unknown slot, a latency code without a valid dummy count, or a window that does not
// fit the form's bounds (or wraps past the top of the address space); else SMIF_OK.
uint32_t Zu_SMIF_InitDeviceVelaBus(uint32_t slotBase, const ZuVelaBusDeviceConfig* config);
// The same in a form given at run time.
uint32_t Zu_SMIF_InitDeviceVelaBusForm(uint32_t slotBase, const ZuVelaBusDeviceConfig* config,
                                       uint32_t form);
}
