// The boot ROM's system calls: a core holding IPC channel 0, 1 or 2 puts a request in the
// channel's data word 0 (the address of a 16-byte request structure in RAM, or with bit 0 set the
// request word itself) and notifies. Some time later the ROM carries the request out, writes its
// status into the first word of the structure (or into data word 0) and only then frees the
// channel's lock, which is what the caller waits for. The request code is bits 31:24 of the
// first word. The requests act on the clock model's control group:
//   0x15  configure the group (control word as the bring-up's register sequence leaves it)
//   0x11  enable the group; answered once the group reports ready
//   0x16  re-check the group; changes nothing
// Emulated time is executed instructions; answers are worked out when the lock is read or the
// host asks (Serve).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board/Clocks.h"
#include "sim/board/Ipc.h"
#include "sim/board/Peripheral.h"

namespace boardsim {

namespace rom {
constexpr uint32_t Success = 0xA0000000;
constexpr uint32_t Error = 0xF0000000;  // | one of the codes below
constexpr uint32_t UnknownRequest = 0x01;
constexpr uint32_t Refused = 0x02;           // the error-answer fault
constexpr uint32_t RequestNotInRam = 0x03;  // structure misaligned or outside RAM
constexpr uint8_t ConfigureGroup = 0x15;
constexpr uint8_t EnableGroup = 0x11;
constexpr uint8_t CheckGroup = 0x16;
}  // namespace rom

struct BootRomOptions {
    uint64_t answerDelay = 2000;  // instructions from the notify to the answer
    // Faults: every system-call channel is held by another master for ever; requests are
    // taken but never answered (the lock stays held); every request is answered with an error
    // and not carried out; a re-check finds the group dropped out (enable bit cleared).
    bool channelBusy = false;
    bool noAnswer = false;
    bool errorAnswer = false;
    bool groupDrops = false;
};

struct SystemCallRecord {
    unsigned channel;
    unsigned master;  // the holder of the channel that notified
    uint32_t data0;
    uint32_t data1;
    uint32_t request[4];  // the structure as read at the notify (register form: the word)
    uint64_t notifiedAt;  // instructions
    bool answered;
    uint64_t answeredAt;
    uint32_t answer;
};

// RAM as another bus master reaches it (error text when outside RAM).
class RamPort {
  public:
    virtual ~RamPort() = default;
    virtual std::string ReadRam(uint32_t address, uint32_t size,
                                std::vector<uint8_t>& out) const = 0;
    virtual std::string WriteRam(uint32_t address, const std::vector<uint8_t>& bytes) = 0;
};

class BootRom {
  public:
    BootRom(const InstructionClock& clock, IpcChannels& channels, Clocks& clocks, RamPort& ram,
            BootRomOptions options);

    // A notify on a system-call channel held by `master`.
    void Take(unsigned channel, unsigned master);
    // Answers whatever is due now.
    void Serve();

    const BootRomOptions& Options() const { return options; }
    // Every request handed over, in order.
    const std::vector<SystemCallRecord>& Calls() const { return calls; }
    // Requests the ROM could not make sense of.
    const std::vector<std::string>& Diagnostics() const { return diagnostics; }

  private:
    struct Pending {
        bool active = false;
        size_t call = 0;  // index into calls
        bool registerForm = false;
        bool readable = false;  // the whole structure lies in RAM
        bool writable = false;  // its first word does
        bool carriedOut = false;
    };
    // The answer word, or false while the request cannot be answered yet.
    bool Answer(Pending& pending, const SystemCallRecord& call, uint32_t& answer);
    bool CarryOut(Pending& pending, uint8_t code);
    void Deliver(unsigned channel, Pending& pending, uint32_t answer);
    uint32_t Group(uint32_t offset);
    void SetGroup(uint32_t offset, uint32_t value);
    void Diagnose(std::string text);

    const InstructionClock& clock;
    IpcChannels& channels;
    Clocks& clocks;
    RamPort& ram;
    BootRomOptions options;
    Pending pending[ipc::SystemCallChannels];
    std::vector<SystemCallRecord> calls;
    std::vector<std::string> diagnostics;
};

}  // namespace boardsim
