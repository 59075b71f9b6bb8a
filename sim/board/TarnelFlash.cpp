#include "sim/board/TarnelFlash.h"

#include <algorithm>
#include <cstdio>

namespace boardsim {

namespace {

constexpr LineFormat Single{0, false};
constexpr LineFormat Quad{2, false};

// Mode bits of a quad I/O read whose upper nibble is this keep the memory in continuous read.
constexpr uint8_t ContinuousModeNibble = 0xA;

// Address bits are taken from the first eight nibbles of a continuous-read burst, the mode bits
// from the next two.
constexpr unsigned BurstAddressNibbles = 8;
constexpr unsigned BurstHeaderNibbles = 10;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

bool IsQuadIoRead(uint16_t opcode) {
    return opcode == TarnelFlash::QuadIoRead3 || opcode == TarnelFlash::QuadIoRead4;
}

}  // namespace

TarnelFlash::TarnelFlash(TarnelFlashOptions opts)
    : options(std::move(opts)),
      contents(options.size, 0xFF),
      status(static_cast<uint8_t>(options.status & 0x9C)),
      config(options.config) {
    // A memory smaller than a sector or a page has a single one of each.
    options.sectorSize = std::min(options.sectorSize, options.size);
    options.pageSize = std::min(options.pageSize, options.size);
}

void TarnelFlash::SetRegisters(uint8_t status1, uint8_t config1) {
    status = static_cast<uint8_t>(status1 & 0x9C);
    config = config1;
}

unsigned TarnelFlash::ReadDummyCycles(uint8_t opcode, unsigned latencyCode) {
    // Dummy cycles per latency code 0..3, from the memory's timing table.
    static const uint8_t fast[4] = {8, 8, 8, 0};
    static const uint8_t quadIo[4] = {4, 4, 5, 1};
    switch (opcode) {
        case FastRead3:
        case FastRead4:
        case QuadOutRead3:
        case QuadOutRead4:
            return fast[latencyCode & 3];
        case QuadIoRead3:
        case QuadIoRead4:
            return quadIo[latencyCode & 3];
        default:
            return 0;
    }
}

uint8_t TarnelFlash::Status() const {
    return static_cast<uint8_t>(status | errors | (writeEnabled ? StatusWriteEnabled : 0) |
                                (Busy() ? StatusBusy : 0));
}

bool TarnelFlash::NeedsQuad(uint8_t opcode) const {
    switch (opcode) {
        case QuadProgram3:
        case QuadProgram4:
        case QuadOutRead3:
        case QuadOutRead4:
        case QuadIoRead3:
        case QuadIoRead4:
            return true;
        default:
            return false;
    }
}

bool TarnelFlash::Layout(uint16_t command, LineFormat format, CommandLayout& layout,
                         std::string& whyNot) {
    if (!(format == Single)) {
        whyNot = "command sent in " + DescribeFormat(format) + ", the memory takes 1S commands";
        return false;
    }
    const uint8_t opcode = static_cast<uint8_t>(command);
    const bool readsDuringBusy = opcode == ReadStatus1 || opcode == ReadConfig1 ||
                                 opcode == ClearStatus || opcode == SoftwareReset;
    if (Busy() && !readsDuringBusy) {
        whyNot = "memory busy";
        return false;
    }
    if (NeedsQuad(opcode) && !(config & ConfigQuad)) {
        whyNot = "quad command while the quad enable bit is clear";
        return false;
    }
    using Data = CommandLayout::Data;
    auto read = [&](unsigned addressBytes, LineFormat addressFormat, bool mode,
                    LineFormat dataFormat) {
        layout.addressBytes = addressBytes;
        layout.addressFormat = addressFormat;
        layout.hasMode = mode;
        layout.modeFormat = addressFormat;
        layout.dummyCycles = ReadDummyCycles(opcode, LatencyCode());
        layout.data = Data::In;
        layout.dataFormat = dataFormat;
    };
    auto write = [&](unsigned addressBytes, LineFormat dataFormat) {
        layout.addressBytes = addressBytes;
        layout.addressFormat = Single;
        layout.data = Data::Out;
        layout.dataFormat = dataFormat;
    };
    switch (opcode) {
        case WriteEnable:
        case WriteDisable:
        case ClearStatus:
        case SoftwareReset:
        case ChipErase:
        case ChipErase2:
            return true;
        case SectorErase3:
        case SectorErase4:
            layout.addressBytes = opcode == SectorErase3 ? 3 : 4;
            layout.addressFormat = Single;
            return true;
        case ReadStatus1:
        case ReadConfig1:
            read(0, Single, false, Single);
            return true;
        case WriteStatusConfig:
        case WriteDataLearning:
            write(0, Single);
            return true;
        case Read3:
        case FastRead3:
            read(3, Single, false, Single);
            return true;
        case Read4:
        case FastRead4:
            read(4, Single, false, Single);
            return true;
        case QuadOutRead3:
        case QuadOutRead4:
            read(opcode == QuadOutRead3 ? 3 : 4, Single, false, Quad);
            return true;
        case QuadIoRead3:
        case QuadIoRead4:
            read(opcode == QuadIoRead3 ? 3 : 4, Quad, true, Quad);
            return true;
        case Program3:
        case QuadProgram3:
            write(3, opcode == Program3 ? Single : Quad);
            return true;
        case Program4:
        case QuadProgram4:
            write(4, opcode == Program4 ? Single : Quad);
            return true;
        default:
            whyNot = "unknown command";
            return false;
    }
}

uint8_t TarnelFlash::DataIn(const MemoryTransaction& transaction, unsigned index) {
    switch (transaction.command) {
        case ReadStatus1: {
            const uint8_t value = Status();
            if (busyLeft > 0) {
                --busyLeft;
            }
            return value;
        }
        case ReadConfig1:
            return config;
        default:
            return contents[(transaction.address + index) & (options.size - 1)];
    }
}

void TarnelFlash::Fail(MemoryTransaction& transaction, uint8_t errorBit, const std::string& why) {
    // The part reports the failure in status register 1 and stays busy until it is cleared.
    errors = static_cast<uint8_t>(errors | errorBit);
    errorHeld = true;
    wasBusy = true;
    writeEnabled = false;
    transaction.ignored = true;
    transaction.reason = why;
}

bool TarnelFlash::Writable(MemoryTransaction& transaction, uint32_t address, uint8_t errorBit) {
    if (!writeEnabled) {
        transaction.ignored = true;
        transaction.reason = "write enable not set";
        return false;
    }
    const uint32_t sector = address / options.sectorSize;
    if ((status & StatusProtection) != 0) {
        Fail(transaction, errorBit, "block protection bits set");
        return false;
    }
    if (options.protectedSectors.count(sector) != 0) {
        Fail(transaction, errorBit, "sector " + std::to_string(sector) + " is protected");
        return false;
    }
    return true;
}

void TarnelFlash::StartBusy() {
    writeEnabled = false;
    busyLeft = options.busyPolls;
    wasBusy = true;
}

void TarnelFlash::Program(MemoryTransaction& transaction) {
    const uint32_t address = transaction.address & (options.size - 1);
    if (!Writable(transaction, address, StatusProgramError)) {
        return;
    }
    if (options.programError) {
        Fail(transaction, StatusProgramError, "program failed (injected fault)");
        return;
    }
    // A page program wraps inside its page and can only clear bits.
    const uint32_t page = address & ~(options.pageSize - 1);
    for (size_t i = 0; i < transaction.dataOut.size(); ++i) {
        const uint32_t at = page + static_cast<uint32_t>((address - page + i) % options.pageSize);
        contents[at] &= transaction.dataOut[i];
    }
    StartBusy();
}

void TarnelFlash::Erase(MemoryTransaction& transaction) {
    const bool chip = transaction.command == ChipErase || transaction.command == ChipErase2;
    const uint32_t address = chip ? 0 : transaction.address & (options.size - 1);
    if (!Writable(transaction, address, StatusEraseError)) {
        return;
    }
    if (chip && !options.protectedSectors.empty()) {
        Fail(transaction, StatusEraseError, "chip erase with protected sectors");
        return;
    }
    if (options.eraseError) {
        Fail(transaction, StatusEraseError, "erase failed (injected fault)");
        return;
    }
    if (chip) {
        std::fill(contents.begin(), contents.end(), 0xFF);
    } else {
        const uint32_t sector = address & ~(options.sectorSize - 1);
        std::fill_n(contents.begin() + sector, options.sectorSize, 0xFF);
    }
    StartBusy();
}

void TarnelFlash::Execute(MemoryTransaction& transaction) {
    switch (transaction.command) {
        case WriteEnable:
            writeEnabled = true;
            return;
        case WriteDisable:
            writeEnabled = false;
            return;
        case ClearStatus:
            errors = 0;
            errorHeld = false;
            return;
        case SoftwareReset:
            // Aborts a running operation and clears the volatile state; a part stuck busy by
            // a hardware fault stays so.
            writeEnabled = false;
            errors = 0;
            errorHeld = false;
            busyLeft = 0;
            continuous = false;
            return;
        case WriteStatusConfig:
            if (!writeEnabled) {
                transaction.ignored = true;
                transaction.reason = "write enable not set";
                return;
            }
            if (transaction.dataOut.empty()) {
                transaction.ignored = true;
                transaction.reason = "register write without data";
                writeEnabled = false;
                return;
            }
            status = static_cast<uint8_t>(transaction.dataOut[0] & 0x9C);
            if (transaction.dataOut.size() > 1 && !options.configIgnored) {
                config = transaction.dataOut[1];
            }
            StartBusy();
            return;
        case WriteDataLearning:
            if (!transaction.dataOut.empty()) {
                dataLearning = transaction.dataOut.back();
            }
            return;
        case Program3:
        case Program4:
        case QuadProgram3:
        case QuadProgram4:
            Program(transaction);
            return;
        case SectorErase3:
        case SectorErase4:
        case ChipErase:
        case ChipErase2:
            Erase(transaction);
            return;
        default:
            if (IsQuadIoRead(transaction.command) && transaction.hasMode &&
                transaction.mode >> 4 == ContinuousModeNibble) {
                continuous = true;
                ++entries;
            }
            return;  // reads act while the data is clocked
    }
}

// Continuous read: the transaction has no command phase, so the memory cannot tell bytes apart
// by their line format; it counts nibbles on its four lines, and lines nobody drives read 1.
void TarnelFlash::Select() {
    if (!continuous) {
        PhasedMemory::Select();
        return;
    }
    burst = Burst();
    burst.active = true;
}

void TarnelFlash::BurstNibble(uint8_t nibble) {
    if (burst.nibbles < BurstAddressNibbles) {
        burst.address = burst.address << 4 | nibble;
    } else if (burst.nibbles < BurstHeaderNibbles) {
        burst.mode = static_cast<uint8_t>(burst.mode << 4 | nibble);
    } else {
        ++burst.dummy;  // anything clocked in after the mode bits counts as dummy clocks
    }
    ++burst.nibbles;
}

void TarnelFlash::Receive(uint8_t value, LineFormat format) {
    if (!burst.active) {
        PhasedMemory::Receive(value, format);
        return;
    }
    const unsigned lines = 1u << std::min<unsigned>(format.width, 2);
    const unsigned clocks = 8 / lines;
    const uint8_t undriven = static_cast<uint8_t>(0xF & ~((1u << lines) - 1));
    for (unsigned clock = 0; clock < clocks; ++clock) {
        const unsigned shift = 8 - lines * (clock + 1);
        const unsigned bits = (unsigned{value} >> shift) & ((1u << lines) - 1);
        BurstNibble(static_cast<uint8_t>(undriven | bits));
    }
}

void TarnelFlash::Dummy(unsigned cycles, LineFormat format) {
    if (!burst.active) {
        PhasedMemory::Dummy(cycles, format);
        return;
    }
    for (unsigned i = 0; i < cycles; ++i) {
        BurstNibble(0xF);
    }
}

uint8_t TarnelFlash::Send(LineFormat format) {
    if (!burst.active) {
        return PhasedMemory::Send(format);
    }
    const bool staying =
        burst.nibbles >= BurstHeaderNibbles && burst.mode >> 4 == ContinuousModeNibble;
    if (!staying || burst.broken) {
        return 0xFF;  // the memory has left continuous read or lost the burst: lines float
    }
    const unsigned expected = ReadDummyCycles(QuadIoRead4, LatencyCode());
    if (burst.dummy != expected || !(format == Quad)) {
        burst.broken = true;
        Diagnose(Name() + ": continuous read at " + Hex(burst.address) +
                 " ignored: " + std::to_string(burst.dummy) + " dummy cycles, expected " +
                 std::to_string(expected) + ", data in " + DescribeFormat(format));
        return 0xFF;
    }
    return contents[(burst.address + burst.dataIndex++) & (options.size - 1)];
}

void TarnelFlash::BurstEnd() {
    burst.active = false;
    if (burst.nibbles < BurstHeaderNibbles) {
        Diagnose(Name() + ": continuous-read burst released before its mode bits");
        return;
    }
    if (burst.mode >> 4 != ContinuousModeNibble) {
        continuous = false;
        ++exits;
    }
}

void TarnelFlash::Deselect() {
    if (burst.active) {
        BurstEnd();
        return;
    }
    PhasedMemory::Deselect();
}

}  // namespace boardsim
