#include "sim/board/PhasedMemory.h"

#include <cstdio>

namespace boardsim {

unsigned PhasedMemory::CommandBytes(LineFormat) const {
    return 1;
}

bool PhasedMemory::ImpliedCommand(uint16_t&, LineFormat&) {
    return false;
}

void PhasedMemory::Select() {
    if (selected) {
        Diagnose(Name() + ": selected again without a release");
        Deselect();
    }
    selected = true;
    current = MemoryTransaction();
    shape = CommandLayout();
    phase = Phase::Command;
    uint16_t command = 0;
    LineFormat format;
    if (ImpliedCommand(command, format)) {
        current.command = command;
        current.commandFormat = format;
        std::string whyNot;
        if (!Layout(command, format, shape, whyNot)) {
            Ignore(whyNot);
            return;
        }
        phase = Phase::Address;
        Advance();
    }
}

void PhasedMemory::Advance() {
    // Skip the phases the command does not have.
    if (phase == Phase::Address && current.addressBytes == shape.addressBytes) {
        phase = Phase::Mode;
    }
    if (phase == Phase::Mode && (!shape.hasMode || current.hasMode)) {
        phase = Phase::Dummy;
    }
    if (phase == Phase::Dummy && current.dummyCycles == shape.dummyCycles) {
        phase = Phase::Data;
    }
}

void PhasedMemory::Ignore(const std::string& reason) {
    if (phase == Phase::Ignored || current.ignored) {
        return;
    }
    current.ignored = true;
    current.reason = reason;
    phase = Phase::Ignored;
    char text[32];
    std::snprintf(text, sizeof text, "0x%02X", current.command);
    Diagnose(Name() + ": command " + text + " ignored: " + reason);
}

bool PhasedMemory::Check(LineFormat expected, LineFormat actual, const char* what) {
    if (expected == actual) {
        return true;
    }
    Ignore(std::string(what) + " sent in " + DescribeFormat(actual) + ", expected " +
           DescribeFormat(expected));
    return false;
}

void PhasedMemory::Receive(uint8_t value, LineFormat format) {
    switch (phase) {
        case Phase::Idle:
            Diagnose(Name() + ": byte received while not selected");
            return;
        case Phase::Ignored:
            return;
        case Phase::Command: {
            if (current.commandBytes == 0) {
                current.commandFormat = format;
            } else if (!Check(current.commandFormat, format, "second command byte")) {
                return;
            }
            current.command = static_cast<uint16_t>(current.command << 8 | value);
            if (++current.commandBytes < CommandBytes(current.commandFormat)) {
                return;
            }
            std::string whyNot;
            if (!Layout(current.command, current.commandFormat, shape, whyNot)) {
                Ignore(whyNot);
                return;
            }
            phase = Phase::Address;
            Advance();
            return;
        }
        case Phase::Address:
            if (Check(shape.addressFormat, format, "address")) {
                current.address = current.address << 8 | value;
                ++current.addressBytes;
                Advance();
            }
            return;
        case Phase::Mode:
            if (Check(shape.modeFormat, format, "mode byte")) {
                current.mode = value;
                current.hasMode = true;
                Advance();
            }
            return;
        case Phase::Dummy:
            Ignore("data after " + std::to_string(current.dummyCycles) +
                   " dummy cycles, expected " + std::to_string(shape.dummyCycles));
            return;
        case Phase::Data:
            if (shape.data != CommandLayout::Data::Out) {
                Ignore("unexpected byte after the command");
                return;
            }
            if (Check(shape.dataFormat, format, "data")) {
                current.dataOut.push_back(value);
            }
            return;
    }
}

void PhasedMemory::Dummy(unsigned cycles, LineFormat) {
    if (phase == Phase::Ignored || phase == Phase::Idle) {
        return;
    }
    if (phase != Phase::Dummy) {
        Ignore(std::to_string(cycles) + " dummy cycles where none were expected");
        return;
    }
    current.dummyCycles += cycles;
    if (current.dummyCycles > shape.dummyCycles) {
        Ignore(std::to_string(current.dummyCycles) + " dummy cycles, expected " +
               std::to_string(shape.dummyCycles));
        return;
    }
    Advance();
}

uint8_t PhasedMemory::Send(LineFormat format) {
    if (phase == Phase::Data && shape.data == CommandLayout::Data::In) {
        if (!Check(shape.dataFormat, format, "data read")) {
            return 0xFF;
        }
        return DataIn(current, current.dataInCount++);
    }
    if (phase == Phase::Dummy) {
        Ignore("read after " + std::to_string(current.dummyCycles) + " dummy cycles, expected " +
               std::to_string(shape.dummyCycles));
    } else if (phase != Phase::Ignored && phase != Phase::Idle) {
        Ignore("controller read while the memory does not drive data");
    }
    // Nobody drives the lines: they float high.
    return 0xFF;
}

void PhasedMemory::Deselect() {
    if (!selected) {
        return;
    }
    selected = false;
    if (phase == Phase::Command && current.commandBytes == 0) {
        phase = Phase::Idle;  // select and release without a clock
        return;
    }
    if (phase == Phase::Command || phase == Phase::Address || phase == Phase::Mode ||
        phase == Phase::Dummy) {
        Ignore("released before the command was complete");
    }
    if (phase == Phase::Data) {
        Execute(current);
        if (current.ignored) {
            phase = Phase::Data;  // let Ignore report the refusal
            current.ignored = false;
            Ignore(current.reason);
        }
    }
    // Keep at least the latest 65536 transactions: a long verify must not eat the memory.
    constexpr size_t limit = 1u << 16;
    if (log.size() >= 2 * limit) {
        log.erase(log.begin(), log.begin() + static_cast<long>(limit));
    }
    log.push_back(current);
    phase = Phase::Idle;
}

}  // namespace boardsim
