// The ways the simulated controller can be told to misbehave when it answers a command.
#pragma once

#include <optional>
#include <string>

#include "sim/hci/HciPackets.h"

namespace hcisim {

enum class FaultKind {
    None,
    Silent,         // no reply at all
    Status,         // Command Complete with a non-zero status
    Truncate,       // only the first bytes of the reply
    Garbage,        // stray bytes in front of the reply
    Stray,          // one stray byte in front of the reply, as a glitch on the line leaves it
    CommandStatus,  // a Command Status event instead of Command Complete
    DropLink,       // the controller vanishes: no reply, and the link is closed
};

struct FaultPlan {
    FaultKind kind = FaultKind::None;
    size_t truncateTo = 5;               // bytes kept by Truncate
    std::optional<uint16_t> onlyOpcode;  // when set, other commands are answered normally
    uint32_t after = 0;  // this many commands the fault would hit are answered normally first

    // Whether the fault is meant for a command with this opcode (before counting "after").
    bool Targets(uint16_t opcode) const { return !onlyOpcode || *onlyOpcode == opcode; }

    // Parses "silent", "status", "truncate", "truncate:N", "garbage", "stray", "command-status"
    // or "drop".
    // Returns an error text, empty on success.
    std::string ParseKind(const std::string& text);

    // Whether a command with this opcode is refused or ignored, so that it takes no effect.
    bool PreventsEffect(uint16_t opcode) const;

    // The reply the controller actually sends for a command with this opcode.
    Bytes Apply(uint16_t opcode, Bytes reply) const;
};

// Bytes put in front of a reply by the Garbage fault. They read as an event header with no
// parameters, so a host that takes the first three bytes as a header gets a wrong event at once.
inline const Bytes kGarbageBytes{0xA5, 0x5A, 0x00};

// The byte the Stray fault puts in front of a reply: a receiver reads a break, or the line held
// low while the controller resets, as a 00.
constexpr uint8_t kStrayByte = 0x00;

}  // namespace hcisim
