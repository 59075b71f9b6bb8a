#include "sim/board/SimpleSerialMemory.h"

#include <algorithm>

namespace boardsim {

namespace {

constexpr LineFormat Single{0, false};
constexpr LineFormat Quad{2, false};

}  // namespace

SimpleSerialMemory::SimpleSerialMemory(SimpleSerialMemoryOptions opts)
    : options(std::move(opts)), contents(options.size, 0xFF), stuckBusy(options.stuckBusy) {}

uint8_t SimpleSerialMemory::Status() const {
    return static_cast<uint8_t>((Busy() ? StatusBusy : 0) |
                                (writeEnabled ? StatusWriteEnabled : 0));
}

bool SimpleSerialMemory::Layout(uint16_t command, LineFormat format, CommandLayout& layout,
                                std::string& whyNot) {
    if (!(format == Single)) {
        whyNot = "command sent in " + DescribeFormat(format) + ", the memory takes 1S commands";
        return false;
    }
    if (Busy() && command != ReadStatus) {
        whyNot = "memory busy";
        return false;
    }
    using Data = CommandLayout::Data;
    auto read = [&](unsigned addressBytes, LineFormat addressFormat, bool mode, unsigned dummy,
                    LineFormat dataFormat) {
        layout.addressBytes = addressBytes;
        layout.addressFormat = addressFormat;
        layout.hasMode = mode;
        layout.modeFormat = addressFormat;
        layout.dummyCycles = dummy;
        layout.data = Data::In;
        layout.dataFormat = dataFormat;
    };
    switch (command) {
        case WriteEnable:
        case WriteDisable:
        case ResetEnable:
        case Reset:
        case SoftReset:
        case ChipErase:
        case ChipErase2:
            return true;
        case ReadStatus:
        case ReadId:
            read(0, Single, false, 0, Single);
            return true;
        case Read3:
        case Read4:
            read(command == Read3 ? 3 : 4, Single, false, 0, Single);
            return true;
        case FastRead3:
        case FastRead4:
            read(command == FastRead3 ? 3 : 4, Single, false, options.fastReadDummy, Single);
            return true;
        case QuadOutRead3:
        case QuadOutRead4:
            read(command == QuadOutRead3 ? 3 : 4, Single, false, options.fastReadDummy, Quad);
            return true;
        case QuadIoRead3:
        case QuadIoRead4:
            read(command == QuadIoRead3 ? 3 : 4, Quad, true, options.quadIoDummy, Quad);
            return true;
        case Program3:
        case Program4:
        case QuadProgram3:
        case QuadProgram4:
            layout.addressBytes = (command == Program3 || command == QuadProgram3) ? 3 : 4;
            layout.addressFormat = Single;
            layout.data = Data::Out;
            layout.dataFormat = (command == Program3 || command == Program4) ? Single : Quad;
            return true;
        case SectorErase3:
        case SectorErase4:
            layout.addressBytes = command == SectorErase3 ? 3 : 4;
            layout.addressFormat = Single;
            return true;
        default:
            whyNot = "unknown command";
            return false;
    }
}

uint8_t SimpleSerialMemory::DataIn(const MemoryTransaction& transaction, unsigned index) {
    switch (transaction.command) {
        case ReadStatus: {
            uint8_t status = Status();
            if (busyLeft > 0) {
                --busyLeft;
            }
            return status;
        }
        case ReadId:
            return static_cast<uint8_t>(options.jedecId >> (8 * (2 - index % 3)));
        default:
            return contents[(transaction.address + index) & (options.size - 1)];
    }
}

bool SimpleSerialMemory::RequireWritable(MemoryTransaction& transaction, uint32_t address) {
    if (!writeEnabled) {
        transaction.ignored = true;
        transaction.reason = "write enable not set";
        return false;
    }
    if (options.protectedSectors.count(address / options.sectorSize)) {
        transaction.ignored = true;
        transaction.reason =
            "sector " + std::to_string(address / options.sectorSize) + " is protected";
        writeEnabled = false;
        return false;
    }
    return true;
}

void SimpleSerialMemory::StartBusy() {
    writeEnabled = false;
    busyLeft = options.busyPolls;
    wasBusy = true;
}

void SimpleSerialMemory::Execute(MemoryTransaction& transaction) {
    bool resetArmed = resetEnabled;
    resetEnabled = false;
    uint32_t address = transaction.address & (options.size - 1);
    switch (transaction.command) {
        case WriteEnable:
            writeEnabled = true;
            return;
        case WriteDisable:
            writeEnabled = false;
            return;
        case ResetEnable:
            resetEnabled = true;
            return;
        case Reset:
            if (!resetArmed) {
                transaction.ignored = true;
                transaction.reason = "reset without reset enable";
                return;
            }
            [[fallthrough]];
        case SoftReset:
            writeEnabled = false;
            return;
        case Program3:
        case Program4:
        case QuadProgram3:
        case QuadProgram4: {
            if (!RequireWritable(transaction, address)) {
                return;
            }
            // A page program wraps inside its page and can only clear bits.
            uint32_t page = address & ~(options.pageSize - 1);
            for (size_t i = 0; i < transaction.dataOut.size(); ++i) {
                uint32_t at = page + static_cast<uint32_t>((address - page + i) % options.pageSize);
                contents[at] &= transaction.dataOut[i];
            }
            StartBusy();
            return;
        }
        case SectorErase3:
        case SectorErase4: {
            if (!RequireWritable(transaction, address)) {
                return;
            }
            uint32_t sector = address & ~(options.sectorSize - 1);
            std::fill_n(contents.begin() + sector, options.sectorSize, 0xFF);
            StartBusy();
            return;
        }
        case ChipErase:
        case ChipErase2:
            if (!options.protectedSectors.empty()) {
                writeEnabled = false;
                transaction.ignored = true;
                transaction.reason = "chip erase with protected sectors";
                return;
            }
            if (!RequireWritable(transaction, 0)) {
                return;
            }
            std::fill(contents.begin(), contents.end(), 0xFF);
            StartBusy();
            return;
        default:
            return;  // reads act while the data is clocked
    }
}

}  // namespace boardsim
