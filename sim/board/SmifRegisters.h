// Register offsets and field positions of the serial memory interface block and its slots.
#pragma once

#include <cstdint>

namespace boardsim::smif {

constexpr uint32_t Smif0Base = 0x40420000;
constexpr uint32_t Smif1Base = 0x40430000;
constexpr uint32_t Smif0Window = 0x60000000;
constexpr uint32_t Smif1Window = 0x80000000;
constexpr uint32_t WindowSize = 0x20000000;
constexpr uint32_t LowWindowEnd = 0x1FFFFFFF;   // end of a board's second SMIF0 region
constexpr uint32_t HighWindowEnd = 0xDFFFFFFF;  // end of a board's second SMIF1 region
constexpr uint32_t BlockSize = 0x1000;

// Block registers (offsets from the block base).
constexpr uint32_t Control = 0x000;
constexpr uint32_t State = 0x004;
constexpr uint32_t DllControl = 0x008;  // delay-locked loop of the read data path
// A block setting whose bits 7:0 the VelaBus images set to 0x1F; what it tunes is not known
// here, so the model only keeps it.
constexpr uint32_t Block30 = 0x030;
constexpr uint32_t CmdQueueLevel = 0x044;
constexpr uint32_t CmdQueuePush = 0x050;
constexpr uint32_t TxQueueControl = 0x080;
constexpr uint32_t TxQueueLevel = 0x084;
constexpr uint32_t TxPush1 = 0x090;
constexpr uint32_t TxPush2 = 0x094;
constexpr uint32_t TxPush4 = 0x098;
constexpr uint32_t TxPush1Paired = 0x09C;
constexpr uint32_t RxQueueControl = 0x0C0;
constexpr uint32_t RxQueueLevel = 0x0C4;
constexpr uint32_t RxPop1 = 0x0D0;
constexpr uint32_t RxPop2 = 0x0D4;
constexpr uint32_t RxPop4 = 0x0D8;
constexpr uint32_t CacheAControl = 0x100;
constexpr uint32_t CacheACommand = 0x108;
constexpr uint32_t CacheBControl = 0x180;
constexpr uint32_t CacheBCommand = 0x188;
// Interrupt causes (write 1 to clear) and the mask that lets them through.
constexpr uint32_t IrqStatus = 0x7C0;
constexpr uint32_t IrqMask = 0x7C8;

constexpr uint32_t ControlMemoryMode = 1u << 0;
constexpr uint32_t ControlEnable = 1u << 31;
constexpr uint32_t StateBusy = 1u << 31;
constexpr uint32_t StateReady = 1u << 0;  // enabled, and its delay-locked loop locked or off
constexpr uint32_t DllEnable = 1u << 23;
constexpr uint32_t DllBandMask = 3;  // bits 1..0: the interface clock's band
constexpr uint32_t CacheEnable = 1u << 31;
constexpr uint32_t CacheInvalidate = 1u << 0;

// Slots (offsets from the block base, then from the slot base).
constexpr uint32_t Slot0 = 0x800;
constexpr uint32_t Slot1 = 0x880;
constexpr uint32_t SlotStride = 0x80;
constexpr uint32_t DevControl = 0x00;
constexpr uint32_t DevBase = 0x08;
constexpr uint32_t DevMask = 0x0C;
constexpr uint32_t DevAddrControl = 0x20;
constexpr uint32_t DevSlot28 = 0x28;  // bits 24, 25 set by the 166 MHz VelaRAM image
constexpr uint32_t DevSlot2C = 0x2C;  // bits 7:0 set to 0x1F by the 66 MHz VelaRAM image
constexpr uint32_t ReadCmd = 0x40;
constexpr uint32_t ReadAddr = 0x44;
constexpr uint32_t ReadMode = 0x48;
constexpr uint32_t ReadDummy = 0x4C;
constexpr uint32_t ReadData = 0x50;
constexpr uint32_t ReadCrc = 0x54;
constexpr uint32_t ReadBound = 0x58;
constexpr uint32_t WriteCmd = 0x60;
constexpr uint32_t WriteAddr = 0x64;
constexpr uint32_t WriteMode = 0x68;
constexpr uint32_t WriteDummy = 0x6C;
constexpr uint32_t WriteData = 0x70;
constexpr uint32_t WriteAux = 0x74;

constexpr uint32_t DevControlWriteEnable = 1u << 0;
constexpr uint32_t DevControlEnable = 1u << 31;
constexpr uint32_t AddrControlDivideByTwo = 1u << 8;
// DEV_ADDR_CONTROL bits 2:0: address bytes - 1; 7 is the VelaBus six-byte command/address phase.
constexpr uint32_t AddrControlSizeMask = 7;
constexpr uint32_t AddrControlVelaBus = 7;

// Command-queue entry fields.
enum class EntryKind : uint8_t { Byte = 0, TxCount = 1, RxCount = 2, Dummy = 3, Release = 4 };
constexpr uint32_t EntryLast = 1u << 19;
inline uint32_t EntryPayload(uint32_t entry) {
    return entry & 0xFFFF;
}
inline uint8_t EntryWidth(uint32_t entry) {
    return static_cast<uint8_t>((entry >> 16) & 3);
}
inline bool EntryDdr(uint32_t entry) {
    return (entry >> 18) & 1;
}
inline bool EntryIsLast(uint32_t entry) {
    return (entry & EntryLast) != 0;
}
inline uint8_t EntrySelect(uint32_t entry) {
    return static_cast<uint8_t>((entry >> 20) & 0xF);
}
inline EntryKind EntryKindOf(uint32_t entry) {
    return static_cast<EntryKind>((entry >> 24) & 7);
}

}  // namespace boardsim::smif
