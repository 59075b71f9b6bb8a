/*
 * Runs one chip-select period of the bus, driven by a clock count: three clocks are shifted into a
 * 48-bit command/address, which is decoded once and fixes the access and its latency; idle latency
 * clocks follow, then one data word a clock through the family's ReadWord or WriteWord. Select
 * must come first, since a clock outside a selection is only diagnosed. All steps build up the
 * same current transaction, which Deselect checks, hands to Released and logs.
 */
#include "sim/board/VelaBusDevice.h"

#include <cstdio>

#include "sim/board/LogTrim.h"

namespace boardsim {

namespace {

constexpr uint64_t ReadBit = 1ull << 47;
constexpr uint64_t RegisterBit = 1ull << 46;
constexpr uint64_t LinearBit = 1ull << 45;
constexpr unsigned UpperShift = 16;
constexpr uint64_t UpperMask = 0x1FFFFFFFull;  // word address bits 31..3
constexpr uint32_t LowerMask = 7;              // word address bits 2..0

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

VelaBusAccess VelaBusAccess::Decode(uint64_t commandAddress) {
    VelaBusAccess access;
    access.read = (commandAddress & ReadBit) != 0;
    access.registerSpace = (commandAddress & RegisterBit) != 0;
    access.linear = (commandAddress & LinearBit) != 0;
    const auto upper = static_cast<uint32_t>((commandAddress >> UpperShift) & UpperMask);
    access.wordAddress = upper << 3 | (static_cast<uint32_t>(commandAddress) & LowerMask);
    return access;
}

// Bits 15..3 stay 0. A linear read of word 0x555 has upper part 0xAA and lower part 5 and encodes
// as 0xA00000AA0005.
uint64_t VelaBusAccess::Encode() const {
    uint64_t value =
        (read ? ReadBit : 0) | (registerSpace ? RegisterBit : 0) | (linear ? LinearBit : 0);
    value |= (uint64_t{wordAddress >> 3} & UpperMask) << UpperShift;
    return value | (wordAddress & LowerMask);
}

void VelaBusDevice::Diagnose(const std::string& text) {
    SerialMemory::Diagnose(Name() + ": " + text);
}

void VelaBusDevice::SetTime(std::function<uint64_t()> now) {
    // The base takes a bare pointer, so the wrapper is owned here and lives until the next call or
    // the end of the device.
    functionTime = std::make_unique<FunctionTime>(std::move(now));
    SerialMemory::SetTime(functionTime.get());
}

void VelaBusDevice::Select() {
    // An open transaction is closed first, so that it is still diagnosed, passed to Released and
    // logged before current is overwritten.
    if (selected) {
        Diagnose("selected again without a release");
        Deselect();
    }
    selected = true;
    commandAddress = 0;
    current = VelaBusTransaction();
    latency = 0;
    undrivenNoted = false;
}

unsigned VelaBusDevice::FirstDataClock() const {
    // The last command/address clock is the first latency clock.
    return latency == 0 ? AddressClocks : AddressClocks - 1 + latency;
}

uint32_t VelaBusDevice::WordAddress(unsigned index) const {
    const VelaBusAccess& access = current.access;
    uint32_t address = access.wordAddress + index;
    if (!access.linear) {
        // The mask needs a power-of-two group. With 16 words and a start at 0x1D, index 5 gives
        // 0x10 + (13 + 5) % 16 = 0x12.
        const uint32_t group = WrapWords();
        const uint32_t start = access.wordAddress & ~(group - 1);
        address = start + (access.wordAddress - start + index) % group;
    }
    return address & (AddressSpaceWords(access) - 1);
}

IoDrive VelaBusDevice::Clock(const IoClock& in) {
    // The bus moves whole bytes: a clock counts as driven when any line is, and lines nobody
    // drives read high, as the levels already show.
    const VelaBusClockOut out = ClockWord({in.driven != 0, in.rising, in.falling});
    if (!out.driven) {
        return {};
    }
    return {0xFF, out.rising, out.falling};
}

VelaBusClockOut VelaBusDevice::ClockWord(const VelaBusClockIn& in) {
    VelaBusClockOut out;
    if (!selected) {
        Diagnose("clock while not selected");
        return out;
    }
    // clock counts from 0 while current.clocks already includes this one, which TakeAddressClock
    // relies on. With a latency of 16, clocks 0..2 carry the address, 3..17 are idle and 18 moves
    // the first word.
    const unsigned clock = current.clocks++;
    if (clock < AddressClocks) {
        TakeAddressClock(in);
        return out;
    }
    if (clock < FirstDataClock()) {
        return out;  // initial latency
    }
    if (current.access.read) {
        const auto index = static_cast<unsigned>(current.words.size());
        uint16_t value = 0xFFFF;
        if (ReadWord(current.access, WordAddress(index), index, value)) {
            out = {true, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
        }
        // Undriven words are recorded too, because the size of this list is the index of the next
        // word.
        current.words.push_back(value);
        return out;
    }
    TakeWrite(in);
    return out;
}

void VelaBusDevice::TakeAddressClock(const VelaBusClockIn& in) {
    if (!in.driven && !undrivenNoted) {
        undrivenNoted = true;
        Diagnose("command/address clock " + std::to_string(current.clocks - 1) +
                 " not driven: its lines read high");
    }
    commandAddress = commandAddress << 16 | uint64_t{in.rising} << 8 | in.falling;
    // The latency is asked for once, when the third clock completes the 48 bits, and holds until
    // release.
    if (current.clocks == AddressClocks) {
        current.access = VelaBusAccess::Decode(commandAddress);
        current.complete = true;
        latency = Latency(current.access);
    }
}

void VelaBusDevice::TakeWrite(const VelaBusClockIn& in) {
    if (!in.driven) {
        // Lines nobody drives read high: the memory takes 0xFFFF as it would.
        ++current.earlyClocks;
        if (!undrivenNoted) {
            undrivenNoted = true;
            Diagnose("write of " + Hex(current.access.wordAddress) +
                     ": a data clock not driven, taken as 0xFFFF");
        }
    }
    // The bytes are used even when undriven, so callers must pass 0xFF for lines nobody drives.
    const auto value = static_cast<uint16_t>(in.rising << 8 | in.falling);
    const auto index = static_cast<unsigned>(current.words.size());
    current.words.push_back(value);
    WriteWord(current.access, WordAddress(index), value);
}

void VelaBusDevice::Deselect() {
    if (!selected) {
        return;
    }
    selected = false;
    if (current.clocks == 0) {
        return;  // select and release without a clock
    }
    if (!current.complete) {
        Diagnose("released after " + std::to_string(current.clocks) +
                 " command/address clocks: nothing done");
    } else if (current.access.read && current.words.empty() && current.clocks > AddressClocks) {
        Diagnose("read of " + Hex(current.access.wordAddress) +
                 " released before the initial latency of " + std::to_string(latency) +
                 " clocks was over");
    }
    // Released also gets incomplete transactions, so a hook has to check complete itself. It runs
    // before the transaction enters the log.
    Released(current);
    TrimLog(log);
    log.push_back(current);
}

}  // namespace boardsim
