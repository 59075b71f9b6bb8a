/*
 * Stores 32-bit registers by word address and serves byte, halfword and word accesses to them. Bus
 * accesses go through Read and Write, which apply access rights, masks and handlers; Peek and Poke
 * reach the stored value directly, so handlers can use them without triggering each other.
 */
#include "sim/board/RegisterFile.h"

#include <utility>

namespace boardsim {

namespace {

uint32_t LaneMask(unsigned size) {
    // Size 4 is handled apart because shifting a 32-bit value by 32 is undefined.
    return size >= 4 ? 0xFFFFFFFFu : ((1u << (size * 8)) - 1);
}

unsigned LaneShift(uint32_t address) {
    return (address & 3) * 8;
}

}  // namespace

RegisterFile::Register& RegisterFile::Define(uint32_t address, std::string name,
                                             uint32_t resetValue, Access access) {
    // Defining a word again resets name, value and access but keeps its handlers and writable
    // mask.
    Register& reg = registers[address & ~3u];
    reg.name = std::move(name);
    reg.value = resetValue;
    reg.access = access;
    return reg;
}

bool RegisterFile::Contains(uint32_t address) const {
    return registers.count(address & ~3u) != 0;
}

RegisterFile::Register* RegisterFile::Find(uint32_t address) {
    auto it = registers.find(address & ~3u);
    return it == registers.end() ? nullptr : &it->second;
}

const RegisterFile::Register* RegisterFile::Find(uint32_t address) const {
    auto it = registers.find(address & ~3u);
    return it == registers.end() ? nullptr : &it->second;
}

uint32_t RegisterFile::Peek(uint32_t address) const {
    const Register* reg = Find(address);
    return reg ? reg->value : 0;
}

void RegisterFile::Poke(uint32_t address, uint32_t value) {
    if (Register* reg = Find(address)) {
        reg->value = value;
    }
}

bool RegisterFile::Read(BusAccess& access) {
    Register* reg = Find(access.address);
    if (!reg) {
        return false;
    }
    if (reg->access == WriteOnly) {
        // Returning true with a fault says that the address is owned but the access refused.
        access.fault = reg->name + " is write-only";
        return true;
    }
    uint32_t word = reg->onRead ? reg->onRead() : reg->value;
    access.value = (word >> LaneShift(access.address)) & LaneMask(access.size);
    return true;
}

bool RegisterFile::Write(BusAccess& access) {
    Register* reg = Find(access.address);
    if (!reg) {
        return false;
    }
    if (reg->access == ReadOnly) {
        access.fault = reg->name + " is read-only";
        return true;
    }
    uint32_t lanes = LaneMask(access.size) << LaneShift(access.address);
    uint32_t incoming = (access.value << LaneShift(access.address)) & lanes;
    uint32_t oldValue = reg->value;
    uint32_t changeable = lanes & reg->writableMask;
    // Writing byte 0xAA at offset 1 of 0x11223344 gives 0x1122AA44 if the mask allows all bits.
    uint32_t newValue = (oldValue & ~changeable) | (incoming & changeable);
    reg->value = newValue;
    if (reg->onWrite) {
        // The handler gets the whole merged word, already stored, so it can still replace it with
        // Poke.
        reg->onWrite(oldValue, newValue);
    }
    return true;
}

}  // namespace boardsim
