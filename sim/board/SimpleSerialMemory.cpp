/*
 * Describes a serial NOR memory as a table of opcodes, which the base class receives in the
 * constructor and which the overrides here complete. They supply the dummy cycle counts, the
 * register contents and the refusal of register writes. Layout and Execute share one flag, so a
 * reset passes only when the command executed just before it was the enable.
 */
#include "sim/board/SimpleSerialMemory.h"

#include <iterator>

namespace boardsim {

namespace {

constexpr uint8_t StatusRegister = 0;
constexpr uint8_t IdRegister = 1;
// Groups of dummy cycles, not counts: the table names a group and DummyCycles looks up its count
// in the options at each call, so a changed option takes effect without touching the table.
enum : uint8_t { Fast, QuadIo };

constexpr uint8_t S = 0;
constexpr uint8_t Q = 2;
constexpr uint8_t X = NorNoDummy;
using A = NorAction;

// opcode, action, address bytes and width, mode byte, dummy group, data width, register, flags
const NorCommand Commands[] = {
    {0x02, A::Program, 3, S, false, X, S, 0, 0},
    {0x03, A::ReadArray, 3, S, false, X, S, 0, 0},
    {0x04, A::WriteDisable, 0, S, false, X, S, 0, 0},
    {0x05, A::ReadRegister, 0, S, false, X, S, StatusRegister, NorWhileBusy},
    {0x06, A::WriteEnable, 0, S, false, X, S, 0, 0},
    {0x0B, A::ReadArray, 3, S, false, Fast, S, 0, 0},
    {0x0C, A::ReadArray, 4, S, false, Fast, S, 0, 0},
    {0x12, A::Program, 4, S, false, X, S, 0, 0},
    {0x13, A::ReadArray, 4, S, false, X, S, 0, 0},
    {0x32, A::Program, 3, S, false, X, Q, 0, 0},
    {0x34, A::Program, 4, S, false, X, Q, 0, 0},
    {0x60, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0x66, A::NoOperation, 0, S, false, X, S, 0, 0},  // reset enable, armed in Execute
    {0x6B, A::ReadArray, 3, S, false, Fast, Q, 0, 0},
    {0x6C, A::ReadArray, 4, S, false, Fast, Q, 0, 0},
    {0x99, A::SoftwareReset, 0, S, false, X, S, 0, NorWhileBusy},
    {0x9F, A::ReadRegister, 0, S, false, X, S, IdRegister, 0},
    {0xC7, A::EraseChip, 0, S, false, X, S, 0, 0},
    {0xD8, A::EraseSector, 3, S, false, X, S, 0, 0},
    {0xDC, A::EraseSector, 4, S, false, X, S, 0, 0},
    {0xEB, A::ReadArray, 3, Q, true, QuadIo, Q, 0, 0},
    {0xEC, A::ReadArray, 4, Q, true, QuadIo, Q, 0, 0},
    {0xF0, A::SoftwareReset, 0, S, false, X, S, 0, NorWhileBusy},
};

}  // namespace

// The base is initialised before the member, so opts.size is read before opts is moved from.
SimpleSerialMemory::SimpleSerialMemory(SimpleSerialMemoryOptions opts)
    : SerialNor(Commands, std::size(Commands), NorStatusBits(), opts.size),
      options(std::move(opts)) {}

unsigned SimpleSerialMemory::DummyCycles(const NorCommand& command) const {
    return command.dummy == Fast ? options.fastReadDummy : options.quadIoDummy;
}

uint8_t SimpleSerialMemory::RegisterByte(uint8_t reg, unsigned index) const {
    if (reg == IdRegister) {
        // Highest byte first, repeating after three: with 0x00C22018, indexes 0, 1, 2 and 3 give
        // C2, 20, 18 and C2 again.
        return static_cast<uint8_t>(options.jedecId >> (8 * (2 - index % 3)));
    }
    return Status();
}

bool SimpleSerialMemory::WriteRegisters(uint8_t, const std::vector<uint8_t>&, std::string& whyNot) {
    whyNot = "no writable register";
    return false;
}

bool SimpleSerialMemory::Layout(uint16_t command, CommandLayout& layout, std::string& whyNot) {
    // The reset needs its enable right before it.
    if (command == Reset && !resetEnabled) {
        resetEnabled = false;
        whyNot = "reset without reset enable";
        return false;
    }
    return SerialNor::Layout(command, layout, whyNot);
}

void SimpleSerialMemory::Execute(MemoryTransaction& transaction) {
    // Set by 0x66 and cleared by any other executed command, the reset included, so each enable is
    // good for one reset.
    resetEnabled = transaction.command == ResetEnable;
    SerialNor::Execute(transaction);
}

}  // namespace boardsim
