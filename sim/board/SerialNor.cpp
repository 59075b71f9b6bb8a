/*
 * Carries out NOR commands by looking each opcode up in the family's table. Layout refuses a
 * command or describes its phases, DataIn supplies the bytes of a read, Execute performs the
 * action, and Released settles continuous read from the mode byte. Program, erase and register
 * writes need the write latch, which an accepted operation clears as it starts its busy time. Busy
 * time is a deadline compared with emulated time, while array contents change at once.
 */
#include "sim/board/SerialNor.h"

#include <algorithm>

namespace boardsim {

// The table is kept by pointer, not copied, so it must outlive the memory.
SerialNor::SerialNor(const NorCommand* commands, size_t count, NorStatusBits statusBits,
                     uint32_t size)
    : table(commands), tableSize(count), bits(statusBits), contents(size) {}

const NorCommand* SerialNor::Find(uint16_t opcode) const {
    for (size_t i = 0; i < tableSize; ++i) {
        if (table[i].opcode == opcode) {
            return &table[i];
        }
    }
    return nullptr;
}

// Capped at the array size, so a 0x8000 byte part with the default 0x10000 sector has one sector
// of 0x8000.
uint32_t SerialNor::SectorSize() const {
    return std::min(Options().sectorSize, Options().size);
}

uint32_t SerialNor::PageSize() const {
    return std::min(Options().pageSize, Options().size);
}

// Without a time source the clock reads 0, so an operation with a nonzero duration stays busy
// until a software reset.
bool SerialNor::Busy() const {
    return errorHeld || stuck || NanosecondsNow() < busyUntil;
}

uint8_t SerialNor::DynamicStatus() const {
    return static_cast<uint8_t>(errors | (writeEnabled ? bits.writeEnabled : 0) |
                                (Busy() ? bits.busy : 0));
}

std::string SerialNor::Protection(uint32_t address) const {
    const uint32_t sector = address / SectorSize();
    if (Options().protectedSectors.count(sector) != 0) {
        return "sector " + std::to_string(sector) + " is protected";
    }
    return {};
}

bool SerialNor::KeepsContinuous(uint8_t) const {
    return false;
}

bool SerialNor::ImpliedCommand(uint16_t& command) {
    if (continuousCommand < 0) {
        return false;
    }
    command = static_cast<uint16_t>(continuousCommand);
    return true;
}

bool SerialNor::Layout(uint16_t opcode, CommandLayout& layout, std::string& whyNot) {
    const NorCommand* command = Find(opcode);
    if (!command) {
        whyNot = "unknown command";
        return false;
    }
    // Of the table's commands, only those flagged NorWhileBusy get through here, which keeps
    // status polling and reset usable during an operation.
    if (Busy() && !(command->flags & NorWhileBusy)) {
        whyNot = "memory busy";
        return false;
    }
    if ((command->flags & NorNeedsQuad) && !QuadEnabled()) {
        whyNot = "quad command while quad mode is not enabled";
        return false;
    }
    layout.addressBytes = command->addressBytes;
    layout.addressFormat = {command->addressWidth, false};
    layout.hasMode = command->mode;
    layout.modeFormat = layout.addressFormat;
    // DummyCycles is called only for a real dummy group, so families need not handle NorNoDummy.
    layout.dummyCycles = command->dummy == NorNoDummy ? 0 : DummyCycles(*command);
    layout.dataFormat = {command->dataWidth, false};
    layout.anyLength = (command->flags & NorAnyLength) != 0;
    switch (command->action) {
        case NorAction::ReadArray:
        case NorAction::ReadRegister:
            layout.data = CommandLayout::Data::In;
            break;
        case NorAction::WriteRegister:
        case NorAction::Program:
            layout.data = CommandLayout::Data::Out;
            break;
        default:
            layout.data = CommandLayout::Data::None;
            break;
    }
    return true;
}

uint8_t SerialNor::DataIn(const MemoryTransaction& transaction, unsigned index) {
    const NorCommand* command = Find(transaction.command);
    if (command && command->action == NorAction::ReadRegister) {
        return RegisterByte(command->reg, index);
    }
    // Reads run past the end of the array to its start: with size 0x100000, address 0xFFFFF and
    // index 1 gives 0. The mask relies on a power-of-two size.
    return contents.Get((transaction.address + index) & (Options().size - 1));
}

// Drops the write latch, so a retry needs a new write enable. With an error bit of 0 the failure
// shows only in the transaction's reason.
void SerialNor::Fail(MemoryTransaction& transaction, uint8_t errorBit, const std::string& why) {
    writeEnabled = false;
    transaction.ignored = true;
    transaction.reason = why;
    if (errorBit != 0) {
        // The part reports the failure in its status register.
        errors = static_cast<uint8_t>(errors | errorBit);
        errorHeld = bits.errorHoldsBusy;
    }
}

bool SerialNor::Writable(MemoryTransaction& transaction, uint32_t address, uint8_t errorBit,
                         bool chip) {
    // A missing latch is ignored without an error bit, unlike a protected address, which goes
    // through Fail.
    if (!writeEnabled) {
        transaction.ignored = true;
        transaction.reason = "write enable not set";
        return false;
    }
    std::string why = Protection(address);
    // A chip erase passes address 0, which checks sector 0 alone; any other protected sector must
    // refuse the whole erase too.
    if (chip && why.empty() && !Options().protectedSectors.empty()) {
        why = "chip erase with protected sectors";
    }
    if (!why.empty()) {
        Fail(transaction, errorBit, why);
        return false;
    }
    return true;
}

void SerialNor::StartBusy(uint32_t microseconds) {
    writeEnabled = false;
    // Widened before multiplying, as nanoseconds overflow 32 bits above about 4.29 seconds.
    busyUntil = NanosecondsNow() + uint64_t{microseconds} * 1000;
    stuck = Options().stuckBusy;
}

void SerialNor::WriteRegister(const NorCommand& command, MemoryTransaction& transaction) {
    if (!(command.flags & NorNoWriteEnable) && !writeEnabled) {
        transaction.ignored = true;
        transaction.reason = "write enable not set";
        return;
    }
    std::string whyNot = transaction.dataOut.empty() ? "register write without data" : "";
    if (whyNot.empty() && !WriteRegisters(command.reg, transaction.dataOut, whyNot)) {
        transaction.ignored = true;
    }
    if (!whyNot.empty()) {
        transaction.ignored = true;
        transaction.reason = whyNot;
    }
    // An instant write returns before the latch is touched, so a latch that was set stays set.
    if (command.flags & NorInstant) {
        return;
    }
    // A refused write uses up the latch but starts no busy time.
    if (transaction.ignored) {
        writeEnabled = false;
        return;
    }
    StartBusy(Options().times.registerWrite);
}

void SerialNor::Program(MemoryTransaction& transaction) {
    const uint32_t address = transaction.address & (Options().size - 1);
    if (!Writable(transaction, address, bits.programError, false)) {
        return;
    }
    if (Options().programError) {
        Fail(transaction, bits.programError, "program failed (injected fault)");
        return;
    }
    // A page program wraps inside its page and can only clear bits.
    const uint32_t page = address & ~(PageSize() - 1);
    // With 256-byte pages, four bytes at 0x1FE land at 0x1FE, 0x1FF, 0x100 and 0x101.
    for (size_t i = 0; i < transaction.dataOut.size(); ++i) {
        const uint32_t at = page + static_cast<uint32_t>((address - page + i) % PageSize());
        contents.ClearBits(at, transaction.dataOut[i]);
    }
    StartBusy(Options().times.program);
}

void SerialNor::Erase(const NorCommand& command, MemoryTransaction& transaction) {
    const bool chip = command.action == NorAction::EraseChip;
    const uint32_t address = chip ? 0 : transaction.address & (Options().size - 1);
    if (!Writable(transaction, address, bits.eraseError, chip)) {
        return;
    }
    if (Options().eraseError) {
        Fail(transaction, bits.eraseError, "erase failed (injected fault)");
        return;
    }
    if (chip) {
        contents.Fill(0xFF);
        StartBusy(Options().times.chipErase);
        return;
    }
    // Any address inside the sector selects it: 0x12345 with 0x10000 sectors erases from 0x10000.
    const uint32_t sector = address & ~(SectorSize() - 1);
    contents.Fill(sector, SectorSize(), 0xFF);
    StartBusy(Options().times.sectorErase);
}

void SerialNor::Execute(MemoryTransaction& transaction) {
    const NorCommand* command = Find(transaction.command);
    if (!command) {
        return;
    }
    switch (command->action) {
        case NorAction::WriteEnable:
            writeEnabled = true;
            return;
        case NorAction::WriteDisable:
            writeEnabled = false;
            return;
        case NorAction::ClearStatus:
            errors = 0;
            errorHeld = false;
            return;
        case NorAction::SoftwareReset:
            // Aborts a running operation; a part stuck busy by a fault stays so.
            writeEnabled = false;
            errors = 0;
            errorHeld = false;
            busyUntil = 0;
            continuousCommand = -1;
            // Runs last, after the base state is cleared, so the family reloads its registers with
            // no operation or error pending.
            OnReset();
            return;
        case NorAction::WriteRegister:
            WriteRegister(*command, transaction);
            return;
        case NorAction::Program:
            Program(transaction);
            return;
        case NorAction::EraseSector:
        case NorAction::EraseChip:
            Erase(*command, transaction);
            return;
        default:
            return;  // reads act while the data is clocked
    }
}

void SerialNor::Released(const MemoryTransaction& transaction) {
    const NorCommand* command = Find(transaction.command);
    const bool wasContinuous = continuousCommand >= 0;
    if (command && command->action == NorAction::ReadArray && command->mode &&
        transaction.hasMode && !transaction.ignored) {
        // The mode bits decide as soon as they arrive, whether or not data followed.
        const bool stays = KeepsContinuous(transaction.mode);
        continuousCommand = stays ? command->opcode : -1;
        // Only changes of state count: three reads that keep the mode and a fourth that ends it
        // give one entry and one exit.
        entries += stays && !wasContinuous ? 1 : 0;
        exits += !stays && wasContinuous ? 1 : 0;
        return;
    }
    // Reached when no mode byte decided the matter; continuous read stays as it was and the early
    // release is only recorded.
    if (wasContinuous && transaction.commandBytes == 0) {
        Diagnose(Name() + ": continuous-read transaction released before its mode bits");
    }
}

}  // namespace boardsim
