/*
 * Models a quad NOR part whose behaviour follows registers kept in two maps, a non-volatile copy
 * and a volatile copy, both keyed by register offset. The opcode table goes to SerialNor, which
 * handles the array, the write latch and busy time, and calls back into the hooks here for widths,
 * dummy cycles, register access and protection. The hooks read the volatile copy, so a register
 * write changes how later commands are laid out. OnReset overwrites the volatile copy with the
 * non-volatile one, at construction and on a software reset.
 */
#include "sim/board/RegisterNorFlash.h"

#include <cstdio>
#include <iterator>

namespace boardsim {

namespace {

using R = RegisterNorRegister;

// Register groups of the opcode table: the status register, a register by address, the
// registers of the write-registers command.
constexpr uint8_t StatusGroup = 0;
constexpr uint8_t ByAddress = 1;
constexpr uint8_t WriteRegistersGroup = 2;

// Dummy-cycle groups: the latency code; one in all-quad mode for a register read.
enum : uint8_t { Latency, RegisterRead };

// Width codes count lines as a power of two: 1 << 0 is one line, 1 << 2 is four.
constexpr uint8_t S = 0;
constexpr uint8_t Q = 2;
constexpr uint8_t X = NorNoDummy;
using A = NorAction;

// opcode, action, address bytes and width, mode byte, dummy group, data width, register, flags.
// Three address bytes become four in four-byte address mode; in all-quad mode every phase is
// on four lines.
const NorCommand Commands[] = {
    {0x01, A::WriteRegister, 0, S, false, X, S, WriteRegistersGroup, 0},
    {0x02, A::Program, 3, S, false, X, S, 0, 0},
    {0x03, A::ReadArray, 3, S, false, X, S, 0, 0},
    {0x04, A::WriteDisable, 0, S, false, X, S, 0, 0},
    {0x05, A::ReadRegister, 0, S, false, X, S, StatusGroup, NorWhileBusy},
    {0x06, A::WriteEnable, 0, S, false, X, S, 0, 0},
    {0x0B, A::ReadArray, 3, S, false, Latency, S, 0, 0},
    {0x0C, A::ReadArray, 4, S, false, Latency, S, 0, 0},
    {0x12, A::Program, 4, S, false, X, S, 0, 0},
    {0x13, A::ReadArray, 4, S, false, X, S, 0, 0},
    {0x30, A::ClearStatus, 0, S, false, X, S, 0, NorWhileBusy},
    {0x60, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0x65, A::ReadRegister, 3, S, false, RegisterRead, S, ByAddress, NorWhileBusy},
    {0x66, A::NoOperation, 0, S, false, X, S, 0, NorWhileBusy},  // reset enable
    {0x6B, A::ReadArray, 3, S, false, Latency, Q, 0, NorNeedsQuad},
    {0x6C, A::ReadArray, 4, S, false, Latency, Q, 0, NorNeedsQuad},
    {0x71, A::WriteRegister, 3, S, false, X, S, ByAddress, 0},
    {0x99, A::SoftwareReset, 0, S, false, X, S, 0, NorWhileBusy},
    {0xC7, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0xD8, A::EraseSector, 3, S, false, X, S, 0, 0},
    {0xDC, A::EraseSector, 4, S, false, X, S, 0, 0},
    {0xEB, A::ReadArray, 3, Q, true, Latency, Q, 0, NorNeedsQuad},
    {0xEC, A::ReadArray, 4, Q, true, Latency, Q, 0, NorNeedsQuad},
};

// The registers the part has, in the order the write-registers command fills them first.
constexpr R Known[] = {R::Status1, R::Config1, R::Config2, R::Config3, R::Config4, R::DataLearning};
// DataLearning is left out, so it can only be written by address.
constexpr R WriteRegistersOrder[] = {R::Status1, R::Config1, R::Config2, R::Config3, R::Config4};

// Single width, three-byte addresses, latency code 8 when nothing else was programmed.
constexpr uint8_t Config2Default = 0x08;
// Only bits 2 to 4 (0x1C) of status register 1 are stored; busy, write enable and the error bits
// are merged in from the base on each status read.
constexpr uint8_t Status1Writable = RegisterNorFlash::StatusProtection;

uint8_t Offset(R reg) {
    return static_cast<uint8_t>(reg);
}

// Busy, write enable and errorHoldsBusy keep their defaults, so a failed operation sets its error
// bit without leaving the part busy.
NorStatusBits RegisterNorStatusBits() {
    NorStatusBits bits;
    bits.eraseError = RegisterNorFlash::StatusEraseError;
    bits.programError = RegisterNorFlash::StatusProgramError;
    return bits;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

}  // namespace

// The sizes must stay powers of two, because the base wraps addresses with size - 1 and finds a
// sector or page start by masking.
RegisterNorOptions::RegisterNorOptions(RegisterNorFamily which) : family(which) {
    size = which == RegisterNorFamily::Ombr ? 0x4000000 : 0x2000000;
    sectorSize = 0x40000;
    pageSize = 512;
    nonVolatile[Offset(R::Config2)] = Config2Default;
}

// The base is constructed before the options member, so opts.size is read before opts is moved
// from.
RegisterNorFlash::RegisterNorFlash(RegisterNorOptions opts)
    : SerialNor(Commands, std::size(Commands), RegisterNorStatusBits(), opts.size),
      options(std::move(opts)) {
    // Gives every known register an entry, 0 when unlisted. Locate takes a missing key to mean
    // that no such register exists, and the at() lookups throw on one.
    for (R reg : Known) {
        const auto found = options.nonVolatile.find(Offset(reg));
        nonVolatileRegisters[Offset(reg)] = found != options.nonVolatile.end() ? found->second : 0;
    }
    nonVolatileRegisters[Offset(R::Status1)] &= Status1Writable;
    OnReset();
}

std::string RegisterNorFlash::Name() const {
    return options.family == RegisterNorFamily::Ombr ? "Ombr memory" : "Tarvis memory";
}

// The stored bits and the dynamic bits do not overlap, so OR is enough: protection 0x0C with the
// write latch set reads 0x0E.
uint8_t RegisterNorFlash::Status() const {
    return static_cast<uint8_t>(Volatile(R::Status1) | DynamicStatus());
}

uint8_t RegisterNorFlash::Volatile(RegisterNorRegister reg) const {
    return volatileRegisters.at(Offset(reg));
}

uint8_t RegisterNorFlash::NonVolatile(RegisterNorRegister reg) const {
    return nonVolatileRegisters.at(Offset(reg));
}

bool RegisterNorFlash::AllQuad() const {
    return (Volatile(R::Config2) & Config2AllQuad) != 0;
}

bool RegisterNorFlash::FourByteAddresses() const {
    return (Volatile(R::Config2) & Config2FourByte) != 0;
}

unsigned RegisterNorFlash::LatencyCode() const {
    return Volatile(R::Config2) & 0x0F;
}

LineFormat RegisterNorFlash::CommandFormat() const {
    return {AllQuad() ? Q : S, false};
}

bool RegisterNorFlash::Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) {
    if (command == WriteRegs && options.family != RegisterNorFamily::Ombr) {
        whyNot = "unknown command";
        return false;
    }
    // The reset needs its enable right before it.
    if (command == Reset && !resetEnabled) {
        // Execute sets resetEnabled on 0x66 and clears it on any other command it is given, so a
        // command carried out in between cancels the enable.
        whyNot = "reset without reset enable";
        return false;
    }
    // The base must fill the layout from the table first, since the steps below only widen what it
    // set.
    if (!SerialNor::Layout(command, layout, whyNot)) {
        return false;
    }
    // A read by 0x03 grows from three address bytes to four here; 0x13 already has four, and 0x06
    // with none stays without.
    if (layout.addressBytes == 3 && FourByteAddresses()) {
        layout.addressBytes = 4;
    }
    if (AllQuad()) {
        layout.addressFormat = {Q, false};
        layout.modeFormat = {Q, false};
        layout.dataFormat = {Q, false};
    }
    return true;
}

// The base asks only for commands that have a dummy group, so whatever is not a register read uses
// the latency code. With Config2 at 0x48, 0x0B takes 8 cycles and 0x65 takes 1.
unsigned RegisterNorFlash::DummyCycles(const NorCommand& command) const {
    if (command.dummy == RegisterRead) {
        return AllQuad() ? 1 : 0;
    }
    return LatencyCode();
}

// Address 0x800003 gives volatile offset 3 and 0x000003 the non-volatile one. On failure offset is
// left untouched, though isVolatile is already set.
bool RegisterNorFlash::Locate(uint32_t address, uint8_t& offset, bool& isVolatile) const {
    isVolatile = address >= VolatileBase;
    const uint32_t at = isVolatile ? address - VolatileBase : address;
    // The range test must come before the narrowing cast, or 0x103 would pass as offset 3. Both
    // maps hold the same keys, so looking in the volatile one answers for either space.
    if (at > 0xFF || volatileRegisters.count(static_cast<uint8_t>(at)) == 0) {
        return false;
    }
    offset = static_cast<uint8_t>(at);
    return true;
}

uint8_t RegisterNorFlash::DataIn(const MemoryTransaction& transaction, unsigned index) {
    if (transaction.command != ReadAnyRegister) {
        return SerialNor::DataIn(transaction, index);
    }
    uint8_t offset = 0;
    bool isVolatile = false;
    if (!Locate(transaction.address, offset, isVolatile)) {
        // Reported for the first byte only, so a long read leaves one diagnostic; each byte still
        // reads FF.
        if (index == 0) {
            Diagnose(Name() + ": no register at " + Hex(transaction.address) + " to read");
        }
        return 0xFF;
    }
    // The volatile status is assembled live, so polling it by address shows busy and error bits;
    // the non-volatile copy holds protection bits alone.
    if (offset == Offset(R::Status1)) {
        return isVolatile ? Status() : nonVolatileRegisters.at(offset);
    }
    return isVolatile ? volatileRegisters.at(offset) : nonVolatileRegisters.at(offset);
}

uint8_t RegisterNorFlash::RegisterByte(uint8_t, unsigned) const {
    return Status();  // the status read; register reads by address go through DataIn
}

void RegisterNorFlash::Execute(MemoryTransaction& transaction) {
    // WriteRegisters receives only the register group, so the address has to be stored before the
    // base runs the command.
    registerAddress = transaction.address;
    resetEnabled = transaction.command == ResetEnable;
    SerialNor::Execute(transaction);
}

void RegisterNorFlash::WriteVolatile(uint8_t offset, uint8_t value) {
    if (offset == Offset(R::Status1)) {
        value &= Status1Writable;
    }
    // Stuck bits take the old cell value and the others the new one. Writing 0x48 over 0x08 with
    // 0x40 stuck leaves 0x08, so all-quad mode never switches on.
    const auto fault = options.stuckBits.find(VolatileBase + offset);
    const uint8_t keep = fault != options.stuckBits.end() ? fault->second : 0;
    uint8_t& cell = volatileRegisters[offset];
    cell = static_cast<uint8_t>((value & ~keep) | (cell & keep));
}

// The non-volatile copy takes the value regardless of stuck bits, which affect only the volatile
// write.
void RegisterNorFlash::WriteBoth(uint8_t offset, uint8_t value) {
    nonVolatileRegisters[offset] =
        offset == Offset(R::Status1) ? static_cast<uint8_t>(value & Status1Writable) : value;
    WriteVolatile(offset, value);
}

bool RegisterNorFlash::WriteRegisters(uint8_t group, const std::vector<uint8_t>& data,
                                      std::string& whyNot) {
    if (group == WriteRegistersGroup) {
        // Checked before anything is written, so a refused command leaves all registers as they
        // were. Fewer bytes are fine: two bytes set Status1 and Config1 and leave the rest alone.
        if (data.size() > std::size(WriteRegistersOrder)) {
            whyNot = "more data than registers";
            return false;
        }
        for (size_t i = 0; i < data.size(); ++i) {
            WriteBoth(Offset(WriteRegistersOrder[i]), data[i]);
        }
        return true;
    }
    uint8_t offset = 0;
    bool isVolatile = false;
    if (!Locate(registerAddress, offset, isVolatile)) {
        whyNot = "no register at " + Hex(registerAddress);
        return false;
    }
    if (data.size() != 1) {
        whyNot = "a register write takes one byte";
        return false;
    }
    if (isVolatile) {
        WriteVolatile(offset, data[0]);
    } else {
        // A write to the non-volatile address also updates the volatile copy, so it takes effect
        // without a reset.
        WriteBoth(offset, data[0]);
    }
    return true;
}

bool RegisterNorFlash::QuadEnabled() const {
    return AllQuad() || (Volatile(R::Config1) & Config1Quad) != 0;
}

std::string RegisterNorFlash::Protection(uint32_t address) const {
    // Any one of the three protection bits guards the whole array, whatever the address; the
    // sector list is consulted only when all are clear.
    if ((Volatile(R::Status1) & StatusProtection) != 0) {
        return "block protection bits set";
    }
    return SerialNor::Protection(address);
}

void RegisterNorFlash::OnReset() {
    // Values written to the volatile copy alone are lost here, including the all-quad and
    // four-byte address bits.
    volatileRegisters = nonVolatileRegisters;
}

}  // namespace boardsim
