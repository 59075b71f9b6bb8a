/*
 * Models the channel locks, data words and notify registers through callbacks on a register file.
 * A request runs in order: the core reads ACQUIRE, writes its data words, then writes NOTIFY,
 * which passes it to the boot ROM if the core holds the lock. Reads of ACQUIRE and LOCK_STATUS
 * first let the boot ROM catch up, so a core polling them sees a lock freed by an answer.
 */
#include "sim/board/Ipc.h"

#include "sim/board/BootRom.h"
#include "sim/board/LogTrim.h"

namespace boardsim {

using namespace ipc;

namespace {

constexpr uint32_t NotifyLines = 0xFFFF;

std::string Channel(unsigned channel) {
    return "channel " + std::to_string(channel);
}

}  // namespace

// The master number is cut to the four bits it has in the registers. The callbacks keep a pointer
// to this object, so it must stay where it was built.
IpcChannels::IpcChannels(unsigned master) : coreMaster(master & 0xF) {
    for (unsigned channel = 0; channel < Channels; ++channel) {
        const uint32_t at = ChannelAddress(channel);
        const std::string prefix = "IPC " + Channel(channel) + " ";
        registers.Define(at + Acquire, prefix + "ACQUIRE", 0, RegisterFile::ReadOnly).onRead =
            [this, channel] { return ReadAcquire(channel); };
        registers.Define(at + Release, prefix + "RELEASE", 0, RegisterFile::WriteOnly).onWrite =
            [this, channel](uint32_t, uint32_t) {
                // The writer's identity is not compared with the holder's; only a permanent lock
                // withstands the write. Free itself has no such test and clears permanent locks
                // too.
                if (!locks[channel].permanent) {
                    Free(channel);
                }
                registers.Poke(ChannelAddress(channel) + Release, 0);
            };
        registers.Define(at + Notify, prefix + "NOTIFY", 0, RegisterFile::WriteOnly).onWrite =
            [this, channel](uint32_t, uint32_t written) {
                registers.Poke(ChannelAddress(channel) + Notify, 0);
                OnNotify(channel, written);
            };
        registers.Define(at + Data0, prefix + "DATA0");
        registers.Define(at + Data1, prefix + "DATA1");
        registers.Define(at + LockStatus, prefix + "LOCK_STATUS", 0, RegisterFile::ReadOnly)
            .onRead = [this, channel] { return ReadLockStatus(channel); };
    }
}

bool IpcChannels::Read(BusAccess& access) {
    return registers.Read(access);
}

bool IpcChannels::Write(BusAccess& access) {
    return registers.Write(access);
}

// The boot ROM's answers are worked out when someone looks: before the lock is read.
void IpcChannels::Serve() {
    if (bootRom) {
        bootRom->Serve();
    }
}

uint32_t IpcChannels::ReadAcquire(unsigned channel) {
    Serve();
    Lock& lock = locks[channel];
    // A held lock is refused even to its own holder. The answer then has bit 31 clear and names
    // the holder in bits 11:8.
    if (lock.held) {
        return lock.master << MasterShift;
    }
    lock.held = true;
    lock.master = coreMaster;
    // For master 14 this is 0x80000E00.
    return Acquired | coreMaster << MasterShift;
}

uint32_t IpcChannels::ReadLockStatus(unsigned channel) {
    Serve();
    const Lock& lock = locks[channel];
    return lock.held ? Held | lock.master << MasterShift : 0;
}

// The first reason that applies is the one logged. Only a notify that passes every test reaches
// the boot ROM, so bootRom is not null at the call to Take.
void IpcChannels::OnNotify(unsigned channel, uint32_t value) {
    const Lock& lock = locks[channel];
    std::string ignored;
    if ((value & NotifyLines) == 0) {
        ignored = "no notify line set";
    } else if (channel >= SystemCallChannels || !bootRom) {
        ignored = "nobody serves this channel";
    } else if (!lock.held) {
        ignored = "nobody holds the channel";
    } else if (lock.master != coreMaster) {
        ignored = "the channel is held by master " + std::to_string(lock.master);
    }
    if (!ignored.empty()) {
        // Trimming comes before the push, so the log never grows past 131072 entries.
        TrimLog(diagnostics);
        diagnostics.push_back("notify on " + Channel(channel) + " ignored: " + ignored);
        return;
    }
    bootRom->Take(channel, lock.master);
}

void IpcChannels::HoldForEver(unsigned channel, unsigned master) {
    // Channel numbers wrap at 16 here and in the methods below, which keeps the index inside the
    // array.
    locks[channel % Channels] = {true, true, master & 0xF};
}

void IpcChannels::Free(unsigned channel) {
    locks[channel % Channels] = {};
}

uint32_t IpcChannels::DataWord(unsigned channel, unsigned word) const {
    // Word 0 is DATA0, and any other number means DATA1.
    return registers.Peek(ChannelAddress(channel % Channels) + (word == 0 ? Data0 : Data1));
}

void IpcChannels::SetDataWord(unsigned channel, unsigned word, uint32_t value) {
    registers.Poke(ChannelAddress(channel % Channels) + (word == 0 ? Data0 : Data1), value);
}

}  // namespace boardsim
