/*
 * Supplies what is particular to this flash part on top of SerialNor: the command table and status
 * layout go in at construction, and the methods answer for dummy clocks, register contents,
 * protection and continuous read. The stored status byte holds only the writable bits; Status()
 * merges in the changing ones from the base at each call.
 */
#include "sim/board/TarnelFlash.h"

#include <cstdio>
#include <iterator>

namespace boardsim {

namespace {

// Registers.
constexpr uint8_t StatusAndConfig = 0;  // written together; read as status register 1
// These numbers are the model's own keys, not opcodes: the table's register column carries them to
// RegisterByte and WriteRegisters.
constexpr uint8_t Config1 = 1;
constexpr uint8_t DataLearning = 2;

// Dummy-cycle groups, each by latency code 0..3, from the part's timing table.
enum : uint8_t { Fast, DualIo, QuadIo };
// Rows follow the enum's order, so a quad I/O read at latency code 2 waits 5 clocks. X has no row
// here, and DummyCycles does not check, so it must be called only for commands that have a dummy
// group.
constexpr uint8_t DummyByLatency[][4] = {{8, 8, 8, 0}, {0, 1, 2, 0}, {4, 4, 5, 1}};

constexpr uint8_t S = 0;  // single
constexpr uint8_t D = 1;  // dual
constexpr uint8_t Q = 2;  // quad
constexpr uint8_t X = NorNoDummy;
using A = NorAction;

// Mode bits of a dual or quad I/O read whose upper nibble is this keep continuous read.
constexpr uint8_t ContinuousModeNibble = 0xA;

// opcode, action, address bytes and width, mode byte, dummy group, data width, register, flags
const NorCommand Commands[] = {
    {0x01, A::WriteRegister, 0, S, false, X, S, StatusAndConfig, 0},
    {0x02, A::Program, 3, S, false, X, S, 0, 0},
    {0x03, A::ReadArray, 3, S, false, X, S, 0, 0},
    {0x04, A::WriteDisable, 0, S, false, X, S, 0, 0},
    {0x05, A::ReadRegister, 0, S, false, X, S, StatusAndConfig, NorWhileBusy},
    {0x06, A::WriteEnable, 0, S, false, X, S, 0, 0},
    {0x0B, A::ReadArray, 3, S, false, Fast, S, 0, 0},
    {0x0C, A::ReadArray, 4, S, false, Fast, S, 0, 0},
    {0x12, A::Program, 4, S, false, X, S, 0, 0},
    {0x13, A::ReadArray, 4, S, false, X, S, 0, 0},
    {0x30, A::ClearStatus, 0, S, false, X, S, 0, NorWhileBusy},
    {0x32, A::Program, 3, S, false, X, Q, 0, NorNeedsQuad},
    {0x34, A::Program, 4, S, false, X, Q, 0, NorNeedsQuad},
    {0x35, A::ReadRegister, 0, S, false, X, S, Config1, NorWhileBusy},
    {0x38, A::Program, 3, S, false, X, Q, 0, NorNeedsQuad},
    {0x3B, A::ReadArray, 3, S, false, Fast, D, 0, 0},
    {0x3C, A::ReadArray, 4, S, false, Fast, D, 0, 0},
    {0x41, A::ReadRegister, 0, S, false, X, S, DataLearning, 0},
    {0x4A, A::WriteRegister, 0, S, false, X, S, DataLearning, NorNoWriteEnable | NorInstant},
    {0x60, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0x6B, A::ReadArray, 3, S, false, Fast, Q, 0, NorNeedsQuad},
    {0x6C, A::ReadArray, 4, S, false, Fast, Q, 0, NorNeedsQuad},
    {0xBB, A::ReadArray, 3, D, true, DualIo, D, 0, 0},
    {0xBC, A::ReadArray, 4, D, true, DualIo, D, 0, 0},
    {0xC7, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0xD8, A::EraseSector, 3, S, false, X, S, 0, 0},
    {0xDC, A::EraseSector, 4, S, false, X, S, 0, 0},
    {0xEB, A::ReadArray, 3, Q, true, QuadIo, Q, 0, NorNeedsQuad},
    {0xEC, A::ReadArray, 4, Q, true, QuadIo, Q, 0, NorNeedsQuad},
    {0xF0, A::SoftwareReset, 0, S, false, X, S, 0, NorWhileBusy},
    // Mode bit reset: held high on every line it takes a part out of continuous read (there
    // the clocks are address and mode bits); otherwise it does nothing.
    {0xFF, A::NoOperation, 0, S, false, X, S, 0, NorWhileBusy | NorAnyLength},
};

// Because an error holds the part busy, the clear-status and reset commands in the table carry
// NorWhileBusy.
NorStatusBits TarnelStatusBits() {
    NorStatusBits bits;
    bits.eraseError = TarnelFlash::StatusEraseError;
    bits.programError = TarnelFlash::StatusProgramError;
    bits.errorHoldsBusy = true;
    return bits;
}

}  // namespace

// The base takes opts.size before opts is moved from. After that, status and config read the
// options member, which must therefore be declared ahead of them.
TarnelFlash::TarnelFlash(TarnelFlashOptions opts)
    : SerialNor(Commands, std::size(Commands), TarnelStatusBits(), opts.size),
      options(std::move(opts)),
      status(static_cast<uint8_t>(options.status & 0x9C)),
      config(options.config) {}

// Sets both registers directly, so one-time configuration bits can also be cleared here, unlike
// through WriteConfig. The mask 0x9C keeps bits 7, 4, 3 and 2; the other status bits can come only
// from DynamicStatus().
void TarnelFlash::SetRegisters(uint8_t status1, uint8_t config1) {
    status = static_cast<uint8_t>(status1 & 0x9C);
    config = config1;
}

uint8_t TarnelFlash::Status() const {
    return static_cast<uint8_t>(status | DynamicStatus());
}

unsigned TarnelFlash::DummyCycles(const NorCommand& command) const {
    return DummyByLatency[command.dummy][LatencyCode()];
}

// The second argument is ignored, so it has no effect on the value. Status is computed afresh for
// each call, which lets a polling read see it change.
uint8_t TarnelFlash::RegisterByte(uint8_t reg, unsigned) const {
    switch (reg) {
        case Config1:
            return config;
        case DataLearning:
            return dataLearning;
        default:
            return Status();
    }
}

// Needs at least one data byte. One byte changes only the status register; a second one goes to
// the configuration register, unless the options make the part ignore it, and the write still
// reports success. For the data learning register the last byte sent wins.
bool TarnelFlash::WriteRegisters(uint8_t reg, const std::vector<uint8_t>& data, std::string&) {
    if (reg == DataLearning) {
        dataLearning = data.back();
        return true;
    }
    status = static_cast<uint8_t>(data[0] & 0x9C);
    if (data.size() > 1 && !options.configIgnored) {
        WriteConfig(data[1]);
    }
    return true;
}

// One-time bits are ORed with their old value, so they can go from 0 to 1 but not back; the other
// bits take the new value. The diagnostic covers only one-time bits that were still 0, so writing
// the same value again is silent.
void TarnelFlash::WriteConfig(uint8_t value) {
    const auto fresh = static_cast<uint8_t>(value & ConfigOneTime & ~config);
    if (fresh != 0) {
        char text[96];
        std::snprintf(text, sizeof text,
                      ": one-time-programmable configuration bits 0x%02X set for good", fresh);
        Diagnose(Name() + text);
    }
    config = static_cast<uint8_t>((value & ~ConfigOneTime) | ((value | config) & ConfigOneTime));
}

// One set protection bit covers the whole array, as the address is not looked at; with none set
// the base class decides.
std::string TarnelFlash::Protection(uint32_t address) const {
    if ((status & StatusProtection) != 0) {
        return "block protection bits set";
    }
    return SerialNor::Protection(address);
}

// Only the upper nibble counts: 0xA0 and 0xAF both keep the mode, 0xFF ends it.
bool TarnelFlash::KeepsContinuous(uint8_t mode) const {
    return mode >> 4 == ContinuousModeNibble;
}

}  // namespace boardsim
