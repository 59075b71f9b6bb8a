/*
 * Answers the four download commands and tracks the mode they depend on. Entering download mode or
 * starting the minidriver opens the way for RAM writes and launches, which are refused while the
 * mode is Firmware. Every check runs whether or not the command may take effect, so the reply is
 * the same either way and only the mode, RAM and launch list differ.
 */
#include "sim/hci/BootLoader.h"

#include <algorithm>

namespace hcisim {

namespace {

constexpr size_t kParametersAt = kCommandHeaderSize;
constexpr size_t kAddressSize = 4;

// Least significant byte first: 00 00 22 00 gives 0x00220000. The caller must have checked that
// four parameter bytes are present.
uint32_t AddressAt(const Bytes& command) {
    uint32_t address = 0;
    for (size_t i = 0; i < kAddressSize; ++i) {
        address |= static_cast<uint32_t>(command[kParametersAt + i]) << (8 * i);
    }
    return address;
}

}  // namespace

bool CBootLoader::Handles(uint16_t opcode) {
    return opcode == kOpEnterDownloadMode || opcode == kOpMinidriver || opcode == kOpWriteRam ||
           opcode == kOpLaunchRam;
}

Bytes CBootLoader::Answer(const Bytes& command, bool effect) {
    const uint16_t opcode = OpcodeOf(command);
    const uint8_t length = command[3];
    switch (opcode) {
        case kOpEnterDownloadMode: {
            // The length is compared first, so std::equal does not run past a shorter command.
            const bool keyed =
                length == kDownloadModeParameters.size() &&
                std::equal(kDownloadModeParameters.begin(), kDownloadModeParameters.end(),
                           command.begin() + kParametersAt);
            if (!keyed) {
                return CommandComplete(opcode, kStatusInvalidParameters);
            }
            if (effect) {
                mode = Mode::DownloadMode;
            }
            return CommandComplete(opcode, kStatusSuccess, kDownloadModeReturn);
        }
        case kOpMinidriver:
            if (length != 0) {
                return CommandComplete(opcode, kStatusInvalidParameters);
            }
            if (effect) {
                mode = Mode::Minidriver;
            }
            return CommandComplete(opcode, kStatusSuccess);
        case kOpWriteRam:
            return AnswerWriteRam(command, effect);
        // Only a launch is left here, provided the caller asked Handles first.
        default:
            return AnswerLaunchRam(command, effect);
    }
}

Bytes CBootLoader::AnswerWriteRam(const Bytes& command, bool effect) {
    const uint16_t opcode = OpcodeOf(command);
    if (mode == Mode::Firmware) {
        return CommandComplete(opcode, kStatusCommandDisallowed);
    }
    // A shorter command has no full address, and the data size computed below would wrap around.
    // Exactly four bytes pass, as a write of no data.
    if (command[3] < kAddressSize) {
        return CommandComplete(opcode, kStatusInvalidParameters);
    }
    if (effect) {
        const size_t dataAt = kParametersAt + kAddressSize;
        ram.Write(AddressAt(command), command.data() + dataAt, command.size() - dataAt);
    }
    return CommandComplete(opcode, kStatusSuccess);
}

Bytes CBootLoader::AnswerLaunchRam(const Bytes& command, bool effect) {
    const uint16_t opcode = OpcodeOf(command);
    if (mode == Mode::Firmware) {
        return CommandComplete(opcode, kStatusCommandDisallowed);
    }
    if (command[3] != kAddressSize) {
        return CommandComplete(opcode, kStatusInvalidParameters);
    }
    // A file may carry several write sequences, each ended by its launch, so the controller
    // stays ready for more writes.
    if (effect) {
        // A launch is only recorded; the mode stays as it is.
        launches.push_back(AddressAt(command));
    }
    return CommandComplete(opcode, kStatusSuccess);
}

}  // namespace hcisim
