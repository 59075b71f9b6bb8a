// Command mode of the SMIF block: queue entries become clocks on the lines of the selected
// slots, bytes out and in through the transmit and receive queues.
#include <cstdio>

#include "sim/board/LogTrim.h"
#include "sim/board/SmifBlock.h"

namespace boardsim {

using namespace smif;

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Several slots in one beat: each drives its own lines.
void Merge(Beat& into, const Beat& beat) {
    // Only the lines this beat drives take its level, so lines merged earlier keep theirs and
    // undriven ones stay high. For a shared octal byte 0xA5, slot 0 drives 0x0F at level 0xF5,
    // slot 1 drives 0xF0 at 0xAF, and the merged level is 0xA5.
    into.level = static_cast<uint8_t>((into.level & ~beat.drive) | (beat.level & beat.drive));
    into.drive = static_cast<uint8_t>(into.drive | beat.drive);
    into.sample = static_cast<uint8_t>(into.sample | beat.sample);
}

}  // namespace

// Steps entries until the queue is empty or its head has to wait; a waiting head keeps its place
// and a later call resumes it. DelayLineRunning is tested last because it can emit a diagnostic,
// which then appears only with an entry to move and a running clock.
void SmifBlock::Pump() {
    if (!Enabled() || MemoryMode() || options.stallCommandQueue || commandQueue.empty() ||
        !ClockRunning() || !DelayLineRunning()) {
        return;
    }
    while (!commandQueue.empty() && StepEntry()) {
    }
    NoteDry();
}

// Stores the instruction count when the queue empties inside an open transaction. While dry is
// set, further calls leave dryAt alone, so the gap is measured from its start.
void SmifBlock::NoteDry() {
    if (options.gapEndsTransaction && env && commandQueue.empty() && lines.Selected() && !dry) {
        dry = true;
        dryAt = env->CoreInstructions();
    }
}

// Has to run before a new entry is queued: with one already present it only clears dry and the gap
// goes unmeasured. env needs no test, because NoteDry sets dry only when env exists. An idle time
// equal to GapInstructions keeps the transaction open.
void SmifBlock::CheckGap() {
    if (!dry || !commandQueue.empty() || !lines.Selected()) {
        dry = false;
        return;
    }
    dry = false;
    const uint64_t idle = env->CoreInstructions() - dryAt;
    if (idle > GapInstructions) {
        Diagnose("command queue ran dry inside a transaction for " + std::to_string(idle) +
                 " instructions: the interface ended the transaction there");
        Close();
    }
}

// Returns true once the head entry is popped, false if it must wait for data, room or credit.
// headDone counts the bytes a waiting entry has already moved, so each path that pops also sets it
// back to 0; otherwise the next counted entry would come up short.
bool SmifBlock::StepEntry() {
    const uint32_t entry = commandQueue.front();
    const LineFormat format{EntryWidth(entry), EntryDdr(entry)};
    const bool octalDdr = format.width == 3 && format.ddr;
    auto finish = [&] {
        if (EntryIsLast(entry)) {
            Close();
        }
        commandQueue.pop_front();
        headDone = 0;
        return true;
    };
    switch (EntryKindOf(entry)) {
        case EntryKind::Byte:
            Open(EntrySelect(entry));
            // At octal double data rate one entry carries two bytes, high one first: payload
            // 0x12ED sends 0x12, then 0xED.
            if (octalDdr) {
                DriveOut(static_cast<uint8_t>(EntryPayload(entry) >> 8), format,
                         BusSegment::Phase::Unknown);
            }
            DriveOut(static_cast<uint8_t>(EntryPayload(entry)), format, BusSegment::Phase::Unknown);
            return finish();
        case EntryKind::TxCount: {
            Open(EntrySelect(entry));
            // The payload is the count minus one, in two-byte units at octal double data rate:
            // payload 3 means 4 bytes, or 8 there.
            const uint32_t total = (EntryPayload(entry) + 1) * (octalDdr ? 2 : 1);
            const bool limited = options.txDrainPerLevelRead != 0;
            while (headDone < total && !txQueue.empty() && !options.stallTransmit &&
                   (!limited || txDrainCredit > 0)) {
                DriveOut(txQueue.front(), format, BusSegment::Phase::Unknown);
                txQueue.pop_front();
                ++headDone;
                if (limited) {
                    --txDrainCredit;
                }
            }
            return headDone == total ? finish() : false;
        }
        case EntryKind::RxCount: {
            Open(EntrySelect(entry));
            const uint32_t total = (EntryPayload(entry) + 1) * (octalDdr ? 2 : 1);
            const bool limited = options.rxFillPerLevelRead != 0;
            // A full receive queue stops the clock instead of losing a byte, since DriveIn runs
            // only when its result can be stored.
            while (headDone < total && rxQueue.size() < DataQueueDepth && !options.stallReceive &&
                   (!limited || rxFillCredit > 0)) {
                rxQueue.push_back(DriveIn(format, BusSegment::Phase::Unknown));
                ++headDone;
                if (limited) {
                    --rxFillCredit;
                }
            }
            return headDone == total ? finish() : false;
        }
        case EntryKind::Dummy:
            // Dummy clocks do not open a transaction; they need one left open by an earlier entry.
            // Payload 0 means one clock.
            if (!lines.Selected()) {
                Diagnose("dummy entry " + Hex(entry) + " outside a transaction");
            } else {
                DriveDummy(EntryPayload(entry) + 1, format, BusSegment::Phase::Unknown);
            }
            return finish();
        case EntryKind::Release:
            if (lines.Selected()) {
                Close();
            }
            commandQueue.pop_front();
            headDone = 0;
            return true;
        default:
            Diagnose("entry " + Hex(entry) + " of unknown kind dropped");
            commandQueue.pop_front();
            headDone = 0;
            return true;
    }
}

// A repeated select continues the running transaction, so successive entries can share one; a
// different select closes it first. Select 0 is diagnosed but still opens a transaction, in which
// no memory is clocked and reads give 0xFF.
void SmifBlock::Open(uint8_t select) {
    select &= 3;
    if (lines.Selected() && select == openSelect) {
        return;
    }
    if (lines.Selected()) {
        Diagnose("slave select changed from " + std::to_string(openSelect) + " to " +
                 std::to_string(select) + " inside a transaction");
        Close();
    }
    if (select == 0) {
        Diagnose("entry selects no memory");
    }
    openSelect = select;
    prefetched = false;
    TrimLog(transactions);
    transactions.push_back({openSelect, MemoryMode(), 0, false, {}});
    lines.Select(openSelect, Signals());
}

void SmifBlock::Close() {
    // A held half clock must go out before Release, while the memories are still connected.
    FlushHalfClock();
    if (prefetched) {
        prefetched = false;  // the second byte of the last clock was never asked for
    }
    lines.Release();
    dry = false;
    if (!transactions.empty()) {
        transactions.back().closed = true;
    }
}

SmifTransaction& SmifBlock::Current() {
    if (transactions.empty()) {
        transactions.push_back({openSelect, MemoryMode(), 0, false, {}});
    }
    return transactions.back();
}

// Adjacent bytes of the same kind, format and phase gather in one segment. A dummy run starts a
// new one each time, so DriveDummy adds its cycles to zero.
BusSegment& SmifBlock::Segment(BusSegment::Kind kind, LineFormat format, BusSegment::Phase phase) {
    auto& segments = Current().segments;
    if (segments.empty() || kind == BusSegment::Kind::Dummy || segments.back().kind != kind ||
        !(segments.back().format == format) || segments.back().phase != phase) {
        segments.push_back({kind, phase, format, {}, 0});
    }
    return segments.back();
}

// The result depends on openSelect, so Open has to come first. DEV_CONTROL is read on each call,
// so a change applies from the next byte.
Lane SmifBlock::LaneOf(unsigned slot, LineFormat format) const {
    const bool shared = openSelect == 3 && format.width == 3;
    return SlotLane(Peek(Slot0 + slot * SlotStride + DevControl), format, shared);
}

std::array<uint8_t, 2> SmifBlock::ClockPair(const Beat& first, const Beat& second) {
    const std::array<uint8_t, 2> seen = lines.Clock(first, second);
    const std::string error = lines.TakeError();
    if (!error.empty() && lineError.empty()) {
        lineError = error;
    }
    return seen;
}

void SmifBlock::FlushHalfClock() {
    if (!halfClock) {
        return;
    }
    halfClock = false;
    Diagnose("double-data-rate phase ended in the middle of a clock");
    ClockPair(waitingBeat, Beat());
}

// At double data rate a beat is half a clock: the first is held and nothing moves until the second
// arrives. A quad byte is two beats and fills a clock; an octal byte is one, so two bytes share a
// clock.
void SmifBlock::QueueBeat(const Beat& beat, bool ddr) {
    if (!ddr) {
        FlushHalfClock();
        ClockPair(beat, beat);
        return;
    }
    if (halfClock) {
        halfClock = false;
        ClockPair(waitingBeat, beat);
        return;
    }
    halfClock = true;
    waitingBeat = beat;
}

void SmifBlock::DriveOut(uint8_t value, LineFormat format, BusSegment::Phase phase) {
    Segment(BusSegment::Kind::Out, format, phase).bytes.push_back(value);
    Lane lanes[2];
    unsigned beats = 1;
    for (unsigned slot = 0; slot < 2; ++slot) {
        lanes[slot] = LaneOf(slot, format);
        beats = lanes[slot].BeatsPerByte();
    }
    for (unsigned k = 0; k < beats; ++k) {
        Beat beat;
        beat.drive = 0;
        for (unsigned slot = 0; slot < 2; ++slot) {
            if ((openSelect >> slot) & 1) {
                Merge(beat, OutBeat(value, lanes[slot], k));
            }
        }
        QueueBeat(beat, format.ddr);
    }
}

uint8_t SmifBlock::DriveIn(LineFormat format, BusSegment::Phase phase) {
    uint8_t value = 0;
    if (prefetched) {
        prefetched = false;
        value = prefetchedByte;
    } else {
        FlushHalfClock();
        // The byte comes from the lowest selected slot's lines, or from both slots' halves of
        // a shared octal transfer.
        const bool shared = openSelect == 3 && format.width == 3;
        const unsigned lowest = (openSelect & 1) ? 0 : 1;
        Lane lanes[2] = {LaneOf(0, format), LaneOf(1, format)};
        auto contributes = [&](unsigned slot) {
            return ((openSelect >> slot) & 1) && (shared || slot == lowest);
        };
        const unsigned beats = lanes[lowest].BeatsPerByte();
        // At double data rate a byte of one beat shares its clock with the next byte.
        const unsigned perClock = format.ddr ? 2 : 1;
        // Rounds the beats up to whole clocks. Octal double data rate has 1 beat and 2 per clock,
        // so total is 2 and a second byte arrives early; quad has 2 beats and total stays 2.
        const unsigned total = (beats + perClock - 1) / perClock * perClock;
        uint8_t bytes[2] = {0xFF, 0xFF};  // bits nobody reads come from undriven lines
        for (unsigned k = 0; k < total; k += perClock) {
            Beat pair[2];
            for (unsigned half = 0; half < perClock; ++half) {
                for (unsigned slot = 0; slot < 2; ++slot) {
                    if (contributes(slot)) {
                        Merge(pair[half], InBeat(lanes[slot], (k + half) % beats));
                    }
                }
            }
            const std::array<uint8_t, 2> seen = ClockPair(pair[0], format.ddr ? pair[1] : pair[0]);
            for (unsigned half = 0; half < perClock; ++half) {
                const unsigned beat = k + half;
                for (unsigned slot = 0; slot < 2; ++slot) {
                    if (contributes(slot)) {
                        const Lane& lane = lanes[slot];
                        // The quotient picks the byte and the remainder the beat within it. Only
                        // this lane's bits are replaced, so the two slots of a shared transfer
                        // each fill their own half.
                        uint8_t& byte = bytes[beat / beats];
                        byte = static_cast<uint8_t>((byte & ~lane.Bits(beat % beats)) |
                                                    InBits(seen[half], lane, beat % beats));
                    }
                }
            }
        }
        value = bytes[0];
        if (total > beats) {
            prefetched = true;
            prefetchedByte = bytes[1];
        }
    }
    // A byte is logged when it is handed over, not when it is clocked, so a prefetched byte that
    // is dropped leaves no trace in the segment.
    Segment(BusSegment::Kind::In, format, phase).bytes.push_back(value);
    return value;
}

void SmifBlock::DriveDummy(unsigned cycles, LineFormat format, BusSegment::Phase phase) {
    FlushHalfClock();
    Segment(BusSegment::Kind::Dummy, format, phase).cycles += cycles;
    for (unsigned i = 0; i < cycles; ++i) {
        ClockPair(Beat(), Beat());
    }
}

}  // namespace boardsim
