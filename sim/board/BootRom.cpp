/*
 * Requests are served in two halves. Take copies the request at the moment of the notify and marks
 * the channel's slot as pending; Serve later walks the slots, works out each answer that is due,
 * carries the request out and delivers the result. Passing time answers nothing by itself, so
 * Serve has to be called. A slot refers to its record by index, because the list of calls grows
 * and may move its elements.
 */
#include "sim/board/BootRom.h"

#include <cstdio>

#include "sim/board/LogTrim.h"

namespace boardsim {

namespace {

constexpr uint32_t RegisterForm = 1u << 0;
constexpr uint32_t RequestSize = 16;
constexpr uint32_t Bit31 = 1u << 31;
// The control word as the bring-up's register sequence leaves it: bits 29:20 and 19 clear,
// bits 18:16 set, bits 8:4 = 16, bit 31 set.
constexpr uint32_t ConfigureClear = 0x3FFu << 20 | 1u << 19 | 0x1Fu << 4;
// The clear mask covers bits 8:4 as well, so the old field cannot mix into the new 16. A control
// word of 0 becomes 0x80070100.
constexpr uint32_t ConfigureSet = Bit31 | 7u << 16 | 16u << 4;
constexpr uint32_t GroupReady = 1u << 0;
constexpr uint32_t GroupBusy = 1u << 31;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Little-endian: the bytes 78 56 34 12 give 0x12345678. The caller must make sure that four bytes
// exist from `at` on.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                 bytes[at + 3] << 24);
}

}  // namespace

BootRom::BootRom(const InstructionClock& instructionClock, IpcChannels& ipcChannels,
                 Clocks& clockModel, RamPort& ramPort, BootRomOptions romOptions)
    : clock(instructionClock),
      channels(ipcChannels),
      clocks(clockModel),
      ram(ramPort),
      options(romOptions) {
    if (options.channelBusy) {
        // The holder must differ from the core's own master number, or the core would appear to
        // own the lock: 15 gives 14, and another number gives 15.
        const unsigned other = channels.CoreMaster() == 15 ? 14 : 15;
        for (unsigned channel = 0; channel < ipc::SystemCallChannels; ++channel) {
            channels.HoldForEver(channel, other);
        }
    }
}

void BootRom::Diagnose(std::string text) {
    TrimLog(diagnostics);
    diagnostics.push_back(std::move(text));
}

void BootRom::Take(unsigned channel, unsigned master) {
    Pending& slot = pending[channel % ipc::SystemCallChannels];
    // A second notify before the answer leaves the pending request as it is and adds no record to
    // calls.
    if (slot.active) {
        Diagnose("notify on channel " + std::to_string(channel) +
                 " while its last request is still served: ignored");
        return;
    }
    SystemCallRecord call{channel, master, channels.DataWord(channel, 0),
                          channels.DataWord(channel, 1), {}, clock.InstructionsNow(), false, 0,
                          0};
    // The index is the position the record gets from the push_back at the end; nothing may be
    // added to calls in between.
    slot = Pending{true, calls.size()};
    // Bit 0 is tested before the alignment. An address such as 0x08001002 passes neither test, so
    // the slot stays unreadable and unwritable.
    if (call.data0 & RegisterForm) {
        slot.registerForm = slot.readable = true;
        call.request[0] = call.data0;
    } else if (call.data0 % 4 == 0) {
        std::vector<uint8_t> bytes;
        slot.readable = ram.ReadRam(call.data0, RequestSize, bytes).empty();
        for (unsigned i = 0; slot.readable && i < 4; ++i) {
            call.request[i] = Word(bytes, 4 * i);
        }
        // Tested apart from the 16 bytes: a structure that starts in the last word of RAM is
        // unreadable, yet its first word can still take the error status.
        slot.writable = ram.ReadRam(call.data0, 4, bytes).empty();
    }
    if (!slot.readable) {
        Diagnose("request structure at " + Hex(call.data0) + " on channel " +
                 std::to_string(channel) + " is not a word-aligned 16 bytes of RAM" +
                 (slot.writable ? "" : "; nowhere to put the answer"));
    }
    calls.push_back(call);
}

void BootRom::Serve() {
    for (unsigned channel = 0; channel < ipc::SystemCallChannels; ++channel) {
        Pending& slot = pending[channel];
        if (!slot.active || options.noAnswer) {
            continue;
        }
        const SystemCallRecord& call = calls[slot.call];
        // With a notify at 5000 and a delay of 2000, the answer is due from 7000 on. If Serve
        // first runs at 9000, the record shows 9000.
        if (clock.InstructionsNow() < call.notifiedAt + options.answerDelay) {
            continue;
        }
        uint32_t answer = 0;
        if (Answer(slot, call, answer)) {
            Deliver(channel, slot, answer);
        }
    }
}

// The order of the tests matters: an unreadable request has no code to look at, and the refusing
// fault must act before CarryOut changes a register. A variant whose control group address is 0
// knows none of the requests.
bool BootRom::Answer(Pending& slot, const SystemCallRecord& call, uint32_t& answer) {
    if (!slot.readable) {
        answer = rom::Error | rom::RequestNotInRam;
        return true;
    }
    if (options.errorAnswer) {
        answer = rom::Error | rom::Refused;
        return true;
    }
    const auto code = static_cast<uint8_t>(call.request[0] >> 24);
    const bool known = code == rom::ConfigureGroup || code == rom::EnableGroup ||
                       code == rom::CheckGroup;
    if (!known || clocks.Options().variant.controlGroup == 0) {
        answer = rom::Error | rom::UnknownRequest;
        return true;
    }
    answer = rom::Success;
    return CarryOut(slot, code);
}

// Carries the request out (once); true when its answer can go.
bool BootRom::CarryOut(Pending& slot, uint8_t code) {
    // An enable request comes through here on each Serve until the group is ready; the flag keeps
    // its register write from being repeated.
    if (!slot.carriedOut) {
        slot.carriedOut = true;
        if (code == rom::ConfigureGroup) {
            SetGroup(0, (Group(0) & ~ConfigureClear) | ConfigureSet);
        } else if (code == rom::EnableGroup) {
            SetGroup(clk::GroupEnable, Group(clk::GroupEnable) | Bit31);
        } else if (options.groupDrops) {
            SetGroup(clk::GroupEnable, Group(clk::GroupEnable) & ~Bit31);
        }
    }
    if (code != rom::EnableGroup) {
        return true;
    }
    const uint32_t status = Group(clk::GroupStatus);
    // Both conditions must hold: a status of 0x00000001 lets the answer go, 0x80000001 keeps the
    // caller waiting.
    return (status & GroupReady) && !(status & GroupBusy);
}

void BootRom::Deliver(unsigned channel, Pending& slot, uint32_t answer) {
    // When the request is neither in register form nor writable, the answer reaches the call
    // record alone, and the channel is still freed.
    if (slot.registerForm) {
        channels.SetDataWord(channel, 0, answer);
    } else if (slot.writable) {
        const std::vector<uint8_t> bytes = {
            static_cast<uint8_t>(answer), static_cast<uint8_t>(answer >> 8),
            static_cast<uint8_t>(answer >> 16), static_cast<uint8_t>(answer >> 24)};
        ram.WriteRam(calls[slot.call].data0, bytes);
    }
    SystemCallRecord& call = calls[slot.call];
    call.answered = true;
    call.answeredAt = clock.InstructionsNow();
    call.answer = answer;
    // Cleared before the lock is freed, so that the next holder's notify finds an idle slot.
    slot.active = false;
    channels.Free(channel);
}

// The group's registers as a bus master reaches them, so the clock model sees every change.
uint32_t BootRom::Group(uint32_t offset) {
    // Answer has already turned away variants without a control group, so the base address is not
    // 0 here.
    BusAccess access{clocks.Options().variant.controlGroup + offset, 4, 0, {}};
    clocks.Read(access);
    return access.value;
}

void BootRom::SetGroup(uint32_t offset, uint32_t value) {
    BusAccess access{clocks.Options().variant.controlGroup + offset, 4, value, {}};
    clocks.Write(access);
}

}  // namespace boardsim
