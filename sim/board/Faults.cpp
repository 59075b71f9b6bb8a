/*
 * Keeps the table of injectable faults and turns a fault's text into changes of the settings that
 * the models take as options. ApplyFault splits the text at its first colon, looks the name up in
 * the table and lets that row's function write into the caller's settings. Texts whose name has no
 * row go on to the clock model's parser. Settings are never reset here, so calls on the same
 * object add up.
 */
#include "sim/board/Faults.h"

#include "support/NumberText.h"

namespace boardsim {

namespace {

using F = FaultSettings;

// The lambdas capture nothing, which is what lets them convert to the plain function pointer in
// FaultKind. Where one returns an assignment, the assigned true doubles as the "number accepted"
// result.
const std::vector<FaultKind> Kinds = {
    {"stuck-busy", nullptr, "the memories never finish their next operation",
     [](F& f, uint32_t) { return f.memory.stuckBusy = true; }},
    {"erase-error", nullptr, "every erase fails (Tarnel: erase error bit)",
     [](F& f, uint32_t) { return f.memory.eraseError = true; }},
    {"program-error", nullptr, "every page program fails (Tarnel: program error bit)",
     [](F& f, uint32_t) { return f.memory.programError = true; }},
    {"protect", "SECTOR", "erase and program of this memory sector fail",
     [](F& f, uint32_t sector) {
         // Adds to the sectors already there, so protect:3 followed by protect:5 leaves both
         // protected.
         f.memory.protectedSectors.insert(sector);
         return true;
     }},
    {"config-ignored", nullptr,
     "memories keep their configuration register (Tarnel: register 1) on writes",
     [](F& f, uint32_t) { return f.configIgnored = true; }},
    {"smif-stall-tx", nullptr, "the SMIF data phase never takes transmit bytes",
     [](F& f, uint32_t) { return f.smif.stallTransmit = true; }},
    {"smif-stall-rx", nullptr, "the SMIF data phase never delivers receive bytes",
     [](F& f, uint32_t) { return f.smif.stallReceive = true; }},
    {"smif-busy", nullptr, "the SMIF reports busy for ever",
     [](F& f, uint32_t) {
         f.smif.busyStateReads = ~0u;
         return true;
     }},
    {"smif-queue-full", "N", "after N command-queue entries the SMIF reports a full queue once",
     [](F& f, uint32_t n) {
         f.smif.commandQueueFullAfter = n;
         f.smif.commandQueueFullReads = 1;
         return true;
     }},
    {"smif-busy-after-mode", "N", "after the N-th mode change the SMIF stays busy (N > 0)",
     [](F& f, uint32_t n) {
         f.smif.busyAfterModeChanges = n;
         // Zero is refused only after it has been stored, so on this error the field holds 0.
         return n != 0;
     }},
    {"syscall-channel-busy", nullptr,
     "another master holds every system-call channel for ever: acquire never succeeds",
     [](F& f, uint32_t) { return f.bootRom.channelBusy = true; }},
    {"syscall-no-answer", nullptr, "the boot ROM takes system calls but never answers them",
     [](F& f, uint32_t) { return f.bootRom.noAnswer = true; }},
    {"syscall-error", nullptr, "the boot ROM answers every system call 0xF0000002, doing nothing",
     [](F& f, uint32_t) { return f.bootRom.errorAnswer = true; }},
    {"syscall-group-drops", nullptr,
     "the boot ROM's re-check (0x16) finds the control group dropped (enable bit cleared)",
     [](F& f, uint32_t) { return f.bootRom.groupDrops = true; }},
};

}  // namespace

const std::vector<FaultKind>& FaultKinds() {
    return Kinds;
}

std::string ApplyFault(const std::string& text, FaultSettings& settings) {
    const size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    for (const FaultKind& kind : Kinds) {
        if (name != kind.name) {
            continue;
        }
        int32_t number = 0;
        const bool takesNumber = kind.argument != nullptr;
        const bool hasNumber = colon != std::string::npos;
        // The order matters: apply comes last and runs only once the form is right and the number
        // parsed. "erase-error:1" and a bare "protect" both stop at the first test, the latter
        // with the text "fault protect needs the form protect:SECTOR".
        if (takesNumber != hasNumber ||
            (hasNumber && !ParseNumber(text.substr(colon + 1).c_str(), &number)) ||
            !kind.apply(settings, static_cast<uint32_t>(number))) {
            return "fault " + text + " needs the form " + name +
                   (takesNumber ? std::string(":") + kind.argument : "");
        }
        return {};
    }
    // Gets the whole text, colon included. A table name with a bad number has already returned
    // above, so it never reaches this parser.
    if (ParseClockFault(text, settings.clocks.faults)) {
        return {};
    }
    return "unknown fault " + text;
}

}  // namespace boardsim
