/*
 * Resolves the level of eight shared data lines, clock by clock, between the interface and up to
 * two memories. Select opens a transaction, keeps a copy of the routing for its whole length and
 * decides which memories take part; Clock then passes each of them its own lines and merges the
 * answers; Release deselects the same memories. Clock also looks for lines with two drivers and
 * for sampled lines with none, and reports each kind once per transaction. Conflicts are also
 * stored until TakeError collects them, even past the end of the transaction.
 */
#include "sim/board/SmifLines.h"

namespace boardsim {

namespace {

// "line 5", "lines 4-7", "lines 0 2"
std::string LinesText(uint8_t mask) {
    std::string text;
    unsigned count = 0;
    for (unsigned line = 0; line < 8;) {
        if (!((mask >> line) & 1)) {
            ++line;
            continue;
        }
        unsigned last = line;
        while (last + 1 < 8 && ((mask >> (last + 1)) & 1)) {
            ++last;
        }
        text += (text.empty() ? "" : " ") + std::to_string(line);
        if (last > line) {
            text += "-" + std::to_string(last);
        }
        count += last - line + 1;
        line = last + 1;
    }
    return (count > 1 ? "lines " : "line ") + text;
}

}  // namespace

SmifLines::SmifLines(std::function<void(const std::string&)> notes) : diagnose(std::move(notes)) {}

void SmifLines::Attach(unsigned slot, std::shared_ptr<SerialMemory> memory, unsigned firstLine) {
    memories[slot & 1] = {std::move(memory), firstLine};
}

// Four lines from firstLine 4 give 0xF0; an empty slot gives 0.
uint8_t SmifLines::LinesOf(unsigned slot) const {
    const Wired& wired = memories[slot & 1];
    if (!wired.memory) {
        return 0;
    }
    const unsigned mask = (1u << wired.memory->IoLines()) - 1;
    return static_cast<uint8_t>(mask << wired.firstLine);
}

void SmifLines::Select(uint8_t slots, const SmifSignals& now) {
    // An open transaction is released first, so its memories see a Deselect before the next
    // Select.
    if (open) {
        Release();
    }
    open = true;
    slotsSelected = slots & 3;
    slotsConnected = 0;
    signals = now;
    clocks = 0;
    undrivenNoted = false;
    conflictNoted = false;
    if (!signals.missing.empty()) {
        diagnose(signals.missing);
    }
    // Memories held in reset ignore their selects: no transaction reaches them.
    if (!signals.inReset.empty()) {
        // The early return leaves the transaction open with slotsConnected at 0, so clocks still
        // count but reach no memory. resetNoted outlives the transaction, so repeated selects
        // during one reset give a single note.
        if (!resetNoted) {
            diagnose(signals.inReset + ": transactions ignored");
        }
        resetNoted = true;
        return;
    }
    resetNoted = false;
    for (unsigned slot = 0; slot < 2; ++slot) {
        if (!((slotsSelected >> slot) & 1)) {
            continue;
        }
        if (!memories[slot].memory) {
            diagnose("slot " + std::to_string(slot) + " selected but no memory attached");
            continue;
        }
        // Only a memory marked here is clocked and later deselected, which keeps its Select and
        // Deselect calls paired.
        if (signals.clock && ((signals.selects >> slot) & 1)) {
            slotsConnected = static_cast<uint8_t>(slotsConnected | 1u << slot);
            memories[slot].memory->Select();
        }
    }
}

void SmifLines::Release() {
    if (!open) {
        return;
    }
    for (unsigned slot = 0; slot < 2; ++slot) {
        if ((slotsConnected >> slot) & 1) {
            memories[slot].memory->Deselect();
        }
    }
    open = false;
    slotsSelected = 0;
    slotsConnected = 0;
}

std::array<uint8_t, 2> SmifLines::Clock(const Beat& first, const Beat& second) {
    ++clocks;
    const Beat beats[2] = {first, second};
    const uint8_t routed = signals.dataLines;
    uint8_t drive[2] = {0, 0};                            // per slot: the lines its memory drives
    uint8_t levels[2][2] = {{0xFF, 0xFF}, {0xFF, 0xFF}};  // per slot, per beat
    for (unsigned slot = 0; slot < 2; ++slot) {
        if (!((slotsConnected >> slot) & 1)) {
            continue;
        }
        const Wired& wired = memories[slot];
        const unsigned at = wired.firstLine;
        const auto own = static_cast<uint8_t>(LinesOf(slot) >> at);
        // What the memory sees: the interface's routed drive, everything else pulled high.
        auto view = [&](const Beat& beat) {
            const auto driven = static_cast<uint8_t>(beat.drive & routed);
            const auto level = static_cast<uint8_t>(beat.level | ~driven);
            return static_cast<uint8_t>((level >> at) | ~own);
        };
        IoClock in;
        // The memory gets one drive mask for the whole clock, taken from the first beat.
        in.driven = static_cast<uint8_t>(((first.drive & routed) >> at) & own);
        in.rising = view(first);
        in.falling = view(second);
        const IoDrive out = wired.memory->Clock(in);
        drive[slot] = static_cast<uint8_t>((out.driven & own) << at);
        levels[slot][0] = static_cast<uint8_t>(out.first << at);
        levels[slot][1] = static_cast<uint8_t>(out.second << at);
    }
    std::array<uint8_t, 2> seen{};
    for (unsigned b = 0; b < 2; ++b) {
        const auto interface = static_cast<uint8_t>(beats[b].drive & routed);
        CheckDrivers(interface, drive, b);
        // Starts from the interface's levels with the other lines high, then lays the memories
        // over them, so in a conflict a memory wins over the interface and slot 1 over slot 0.
        // Unrouted lines are forced high last, even if a memory drives them.
        auto level = static_cast<uint8_t>((0xFF & ~interface) | (beats[b].level & interface));
        for (unsigned slot = 0; slot < 2; ++slot) {
            level = static_cast<uint8_t>((level & ~drive[slot]) | (levels[slot][b] & drive[slot]));
        }
        level = static_cast<uint8_t>(level | ~routed);
        seen[b] = level;
        const auto drivers = static_cast<uint8_t>((interface | drive[0] | drive[1]) & routed);
        NoteUndriven(static_cast<uint8_t>(beats[b].sample & ~drivers));
    }
    return seen;
}

void SmifLines::CheckDrivers(uint8_t interface, const uint8_t memoryDrive[2], unsigned beat) {
    // Overlapping drive masks count as a conflict even when the levels agree. An overlap between
    // the two memories is named ahead of one with the interface.
    const auto both = static_cast<uint8_t>(memoryDrive[0] & memoryDrive[1]);
    const auto first = static_cast<uint8_t>(interface & memoryDrive[0]);
    const auto second = static_cast<uint8_t>(interface & memoryDrive[1]);
    if ((both | first | second) == 0 || conflictNoted) {
        return;
    }
    conflictNoted = true;
    std::string who;
    if (both != 0) {
        who = LinesText(both) + " driven by the memories of slots 0 and 1";
    } else {
        const std::string whom = first != 0 && second != 0 ? "memories of slots 0 and 1"
                                 : first != 0              ? "memory of slot 0"
                                                           : "memory of slot 1";
        who = LinesText(first | second) + " driven by the interface and by the " + whom;
    }
    const std::string text = "two drivers on data " + who + " in clock " + std::to_string(clocks) +
                             (beat == 1 ? " (second half)" : "") + " of the transaction";
    diagnose(text);
    if (error.empty()) {
        error = text;
    }
}

void SmifLines::NoteUndriven(uint8_t lines) {
    if (lines == 0 || undrivenNoted) {
        return;
    }
    undrivenNoted = true;
    diagnose("read data " + LinesText(lines) + " while nothing drives them, in clock " +
             std::to_string(clocks) + " of the transaction");
}

std::string SmifLines::TakeError() {
    std::string taken;
    // The swap leaves error empty, so that the next conflict can be stored; until then
    // CheckDrivers keeps the first.
    taken.swap(error);
    return taken;
}

}  // namespace boardsim
