/*
 * Turns a fault's text name into a plan and carries that plan out in two independent steps. One
 * step says whether a command may take effect at all, the other rewrites the reply already built
 * for it. Both go by the fault kind and the opcode filter alone and ignore the "after" count, so a
 * caller has to settle that count before asking either.
 */
#include "sim/hci/FaultPlan.h"

#include <cstdlib>

namespace hcisim {

namespace {

// The status follows 04 0E, the length, 01 and the two opcode bytes, which fill indexes 0 to 5.
constexpr size_t kStatusIndex = 6;  // in a Command Complete event

}  // namespace

std::string FaultPlan::ParseKind(const std::string& text) {
    static const struct {
        const char* name;
        FaultKind kind;
    } kNames[] = {
        {"none", FaultKind::None},
        {"silent", FaultKind::Silent},
        {"status", FaultKind::Status},
        {"truncate", FaultKind::Truncate},
        {"garbage", FaultKind::Garbage},
        {"stray", FaultKind::Stray},
        {"command-status", FaultKind::CommandStatus},
        {"drop", FaultKind::DropLink},
    };
    std::string name = text;
    const size_t colon = text.find(':');
    if (colon != std::string::npos) {
        name = text.substr(0, colon);
        const std::string count = text.substr(colon + 1);
        char* end = nullptr;
        const unsigned long value = std::strtoul(count.c_str(), &end, 10);
        // Only truncate takes a count: "truncate:3" passes, while "silent:3", "truncate:" and
        // "truncate:3x" are refused before any field changes.
        if (name != "truncate" || count.empty() || *end != '\0') {
            return "bad fault \"" + text + "\"";
        }
        // A plain "truncate" never gets here and keeps the length the plan already holds.
        truncateTo = value;
    }
    for (const auto& entry : kNames) {
        if (name == entry.name) {
            kind = entry.kind;
            return "";
        }
    }
    return "unknown fault \"" + text + "\"";
}

bool FaultPlan::PreventsEffect(uint16_t opcode) const {
    const bool applies = !onlyOpcode || *onlyOpcode == opcode;
    // The remaining kinds spoil only the reply, so the command behind it still does its work.
    return applies &&
           (kind == FaultKind::Silent || kind == FaultKind::Status || kind == FaultKind::DropLink);
}

Bytes FaultPlan::Apply(uint16_t opcode, Bytes reply) const {
    if (onlyOpcode && *onlyOpcode != opcode) {
        return reply;
    }
    switch (kind) {
        case FaultKind::None:
            return reply;
        case FaultKind::Silent:
        case FaultKind::DropLink:
            return {};
        case FaultKind::Status:
            // The size check guards the write at index 6, and the event check keeps other events,
            // which hold something else there, unchanged.
            if (reply.size() > kStatusIndex && reply[1] == kEventCommandComplete) {
                reply[kStatusIndex] = kStatusCommandDisallowed;
            }
            return reply;
        case FaultKind::Truncate:
            // A reply already short enough is left alone, since resize would otherwise pad it with
            // zeros.
            if (reply.size() > truncateTo) {
                reply.resize(truncateTo);
            }
            return reply;
        case FaultKind::Garbage:
            reply.insert(reply.begin(), kGarbageBytes.begin(), kGarbageBytes.end());
            return reply;
        case FaultKind::Stray:
            reply.insert(reply.begin(), kStrayByte);
            return reply;
        case FaultKind::CommandStatus:
            // The built reply is discarded; for opcode 0C03 the host gets 04 0F 04 00 01 03 0C.
            return CommandStatus(opcode, kStatusSuccess);
    }
    return reply;
}

}  // namespace hcisim
