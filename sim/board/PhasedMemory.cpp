/*
 * Runs a transaction as a state machine that Select starts, Clock advances and Deselect ends.
 * Incoming bits are gathered into bytes, and each finished byte can move the transaction on to its
 * next phase, following the layout the derived class gives for the command. The derived class
 * supplies read data during the clocks, but its Execute runs only on release, once the whole
 * length is known. Refusals and line mismatches become diagnostics, and the finished transaction
 * goes into the log.
 */
#include "sim/board/PhasedMemory.h"

#include <cstdio>
#include <utility>

#include "sim/board/LogTrim.h"

namespace boardsim {

namespace {

// Lines a phase of this format reads from the controller: IO0 alone at single width.
uint8_t InputLines(LineFormat format) {
    return static_cast<uint8_t>((1u << format.Lines()) - 1);
}

// "IO0", "IO0-IO3", "IO1 IO3"
std::string LinesText(uint8_t mask) {
    // Walks the mask in runs of set bits: 0x0B gives "IO0-IO1 IO3".
    std::string text;
    for (unsigned line = 0; line < 8;) {
        if (!((mask >> line) & 1)) {
            ++line;
            continue;
        }
        unsigned last = line;
        while (last + 1 < 8 && ((mask >> (last + 1)) & 1)) {
            ++last;
        }
        text += (text.empty() ? "" : " ") + std::string("IO") + std::to_string(line);
        if (last > line) {
            text += "-IO" + std::to_string(last);
        }
        line = last + 1;
    }
    return text;
}

}  // namespace

bool PhasedMemory::ImpliedCommand(uint16_t&) {
    return false;
}

void PhasedMemory::Released(const MemoryTransaction&) {}

void PhasedMemory::Select() {
    // The unfinished transaction is released first, so it is still carried out or refused and
    // logged before its state is reset.
    if (phase != Phase::Idle) {
        Diagnose(Name() + ": selected again without a release");
        Deselect();
    }
    current = MemoryTransaction();
    shape = CommandLayout();
    shift = 0;
    shiftBits = 0;
    outBits = 0;
    mismatch = LineMismatch();
    mismatchPhase = Phase::Command;
    phase = Phase::Command;
    uint16_t command = 0;
    // With an implied command the first clock already carries address bits. commandBytes stays 0,
    // and Advance skips the address phase if the layout has none.
    if (ImpliedCommand(command)) {
        current.command = command;
        std::string whyNot;
        if (!Layout(command, shape, whyNot)) {
            Ignore(whyNot);
            return;
        }
        phase = Phase::Address;
        Advance();
    }
}

bool PhasedMemory::BitPhase() const {
    return phase == Phase::Command || phase == Phase::Address || phase == Phase::Mode ||
           phase == Phase::DataOut;
}

LineFormat PhasedMemory::PhaseFormat() const {
    switch (phase) {
        case Phase::Command:
            return CommandFormat();
        case Phase::Address:
            return shape.addressFormat;
        case Phase::Mode:
            return shape.modeFormat;
        default:
            return shape.dataFormat;
    }
}

IoDrive PhasedMemory::Clock(const IoClock& in) {
    if (phase == Phase::Idle) {
        return {};
    }
    ++current.clocks;
    IoDrive out;
    // The output is chosen before Sample can change the phase, so the clock that ends the dummy
    // phase drives nothing and data starts on the following one.
    if (phase == Phase::DataIn) {
        out = DriveData();
    }
    Sample(in);
    return out;
}

void PhasedMemory::Sample(const IoClock& in) {
    // A phase's line mismatches are reported on the first clock after it, or by Deselect if no
    // clock follows.
    if (phase != mismatchPhase) {
        ReportLines();
        mismatchPhase = phase;
    }
    if (BitPhase()) {
        const LineFormat format = PhaseFormat();
        NoteLines(in.driven, format);
        // This may complete a byte and change the phase, so the format is looked up again for the
        // falling edge. On eight lines at double data rate, the rising edge can end the command
        // and the falling edge bring the first address byte.
        Take(in.rising, format);
        // The falling edge counts only in a double-data-rate phase (the one the clock began in
        // or the one it led into).
        if (format.ddr && BitPhase() && PhaseFormat().ddr) {
            Take(in.falling, PhaseFormat());
        }
        return;
    }
    if (phase == Phase::Dummy) {
        ++current.dummyCycles;
        Advance();
        return;
    }
    // One clock too many moves the transaction to Ignored, and Finish then does not execute it.
    if (phase == Phase::Done && !shape.anyLength) {
        Ignore("clocked on after the command");
    }
}

// Bits arrive highest first: on four lines, levels 0x9 and then 0xF make the byte 0x9F. Levels on
// lines outside the format are masked off.
void PhasedMemory::Take(uint8_t levels, LineFormat format) {
    const unsigned lines = format.Lines();
    shift = shift << lines | (levels & InputLines(format));
    shiftBits += lines;
    if (shiftBits >= 8) {
        const auto value = static_cast<uint8_t>(shift);
        shift = 0;
        shiftBits = 0;
        TakeByte(value);
    }
}

void PhasedMemory::TakeByte(uint8_t value) {
    switch (phase) {
        case Phase::Command: {
            current.commandFormat = CommandFormat();
            current.command = static_cast<uint16_t>(current.command << 8 | value);
            // The first byte of a two-byte command ends up in the high half: 0x12 followed by 0x34
            // is looked up as 0x1234.
            if (++current.commandBytes < CommandBytes()) {
                return;
            }
            std::string whyNot;
            if (!Layout(current.command, shape, whyNot)) {
                Ignore(whyNot);
                return;
            }
            if (shape.anyLength) {
                mismatch = LineMismatch();  // such a command is often sent on every line
            }
            phase = Phase::Address;
            Advance();
            return;
        }
        case Phase::Address:
            current.address = current.address << 8 | value;
            ++current.addressBytes;
            Advance();
            return;
        case Phase::Mode:
            current.mode = value;
            current.hasMode = true;
            Advance();
            return;
        case Phase::DataOut:
            current.dataOut.push_back(value);
            return;
        default:
            return;
    }
}

// The tests stand in phase order so that one call can pass through several empty phases. A command
// with no address, mode, dummy clocks or data goes from Address to Done at once. Each counter
// starts at 0 and grows by one per call, so testing for equality is enough.
void PhasedMemory::Advance() {
    // Skip the phases the command does not have, or has completed.
    if (phase == Phase::Address && current.addressBytes == shape.addressBytes) {
        phase = Phase::Mode;
    }
    if (phase == Phase::Mode && (!shape.hasMode || current.hasMode)) {
        phase = Phase::Dummy;
    }
    if (phase == Phase::Dummy && current.dummyCycles == shape.dummyCycles) {
        current.complete = true;
        switch (shape.data) {
            case CommandLayout::Data::In:
                phase = Phase::DataIn;
                break;
            case CommandLayout::Data::Out:
                phase = Phase::DataOut;
                break;
            default:
                phase = Phase::Done;
                break;
        }
    }
}

IoDrive PhasedMemory::DriveData() {
    const LineFormat format = shape.dataFormat;
    const unsigned lines = format.Lines();
    const auto symbolMask = static_cast<uint8_t>((1u << lines) - 1);
    uint8_t beats[2] = {0xFF, 0xFF};
    for (unsigned beat = 0; beat < (format.ddr ? 2u : 1u); ++beat) {
        if (outBits == 0) {
            // The byte is fetched on its first beat, so dataInCount includes a byte the controller
            // stops halfway through. The count is already raised when DataIn runs; the index
            // argument is the old value.
            outByte = DataIn(current, current.dataInCount++);
            outBits = 8;
        }
        outBits -= lines;
        const auto symbol = static_cast<uint8_t>((outByte >> outBits) & symbolMask);
        // At single width the memory answers on IO1, the line the controller does not drive.
        beats[beat] = lines == 1 ? static_cast<uint8_t>(0xFD | symbol << 1)
                                 : static_cast<uint8_t>(~symbolMask | symbol);
    }
    IoDrive out;
    out.driven = lines == 1 ? 0x02 : symbolMask;
    out.first = beats[0];
    out.second = format.ddr ? beats[1] : beats[0];
    return out;
}

// Collects mismatches over all clocks of a phase. With eight IO lines, a single-width phase driven
// with 0xFF has extra 0xFE; a four-line phase driven with 0x01 has missing 0x0E. Driven lines the
// part does not have are not counted.
void PhasedMemory::NoteLines(uint8_t driven, LineFormat format) {
    const auto own = static_cast<uint8_t>((1u << IoLines()) - 1);
    const uint8_t read = InputLines(format);
    mismatch.extra = static_cast<uint8_t>(mismatch.extra | (driven & own & ~read));
    mismatch.missing = static_cast<uint8_t>(mismatch.missing | (read & ~driven));
}

void PhasedMemory::ReportLines() {
    if (mismatch.extra == 0 && mismatch.missing == 0) {
        return;
    }
    // Indexed by Phase, so the entries must follow the order of that enum. An empty name
    // suppresses the report.
    static const char* const names[] = {"", "command", "address", "mode", "", "data", "", "", ""};
    const std::string what = names[static_cast<unsigned>(mismatchPhase)];
    if (!what.empty() && !current.ignored) {
        std::string text = Name() + ": " + what + " phase";
        if (mismatch.extra != 0) {
            text += ": controller drove " + LinesText(mismatch.extra) + ", which it does not read";
        }
        if (mismatch.missing != 0) {
            text += ": " + LinesText(mismatch.missing) + " not driven";
        }
        Diagnose(text);
    }
    mismatch = LineMismatch();
}

void PhasedMemory::Ignore(const std::string& reason) {
    // Only the first reason is kept, which gives one diagnostic per ignored transaction.
    if (phase == Phase::Ignored || current.ignored) {
        return;
    }
    current.ignored = true;
    current.reason = reason;
    phase = Phase::Ignored;
    char text[32];
    if (current.commandBytes == 0 && current.command == 0) {
        std::snprintf(text, sizeof text, "%s", "transaction");
    } else {
        std::snprintf(text, sizeof text, "command 0x%02X", current.command);
    }
    Diagnose(Name() + ": " + text + " ignored: " + reason);
}

void PhasedMemory::Deselect() {
    if (phase == Phase::Idle) {
        return;
    }
    // A transaction with an implied command has already left this phase, so it is finished and
    // logged even without a clock.
    if (phase == Phase::Command && current.clocks == 0) {
        phase = Phase::Idle;  // selected and released without a clock
        return;
    }
    // Line mismatches come first because Finish may mark the transaction ignored, which would
    // silence them. Released must run before the log takes over the contents of current.
    ReportLines();
    Finish();
    Released(current);
    TrimLog(log);
    log.push_back(std::move(current));
    phase = Phase::Idle;
}

void PhasedMemory::Finish() {
    const bool header = phase == Phase::Command || phase == Phase::Address ||
                        phase == Phase::Mode || phase == Phase::Dummy;
    if (header) {
        // A read stopped early has done nothing; anything else is not carried out.
        if (phase != Phase::Command && shape.data == CommandLayout::Data::In) {
            return;
        }
        Ignore("released before the command was complete");
        return;
    }
    // Whole data bytes received earlier do not save the command: nine single-width clocks leave
    // one bit over and the transaction is refused. A release before any data bit does reach
    // Execute, with dataOut empty.
    if (phase == Phase::DataOut && shiftBits != 0) {
        Ignore("released in the middle of a data byte");
        return;
    }
    if (phase == Phase::DataOut || phase == Phase::DataIn || phase == Phase::Done) {
        Execute(current);
        // Execute refuses by setting the fields, not by calling Ignore. The flag is cleared here
        // so that Ignore gets past its own check, sets the phase and issues the diagnostic.
        if (current.ignored) {
            current.ignored = false;
            Ignore(current.reason);
        }
    }
}

}  // namespace boardsim
