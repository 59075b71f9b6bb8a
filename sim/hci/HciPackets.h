// Names for the HCI packet bytes the simulated controller reads and writes (UART layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hcisim {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kCommandIndicator = 0x01;
constexpr uint8_t kEventIndicator = 0x04;
// A Reset without parameters is exactly this long: 01 03 0C 00.
constexpr size_t kCommandHeaderSize = 4;  // indicator, opcode low, opcode high, parameter length

constexpr uint8_t kEventCommandComplete = 0x0E;
constexpr uint8_t kEventCommandStatus = 0x0F;
constexpr uint8_t kEventVendor = 0xFF;

constexpr uint8_t kStatusSuccess = 0x00;
constexpr uint8_t kStatusUnknownCommand = 0x01;
constexpr uint8_t kStatusCommandDisallowed = 0x0C;
constexpr uint8_t kStatusInvalidParameters = 0x12;

// Opcodes the model answers.
enum Opcode : uint16_t {
    kOpReset = 0x0C03,
    kOpSetEventFilter = 0x0C05,
    kOpReadLocalName = 0x0C14,
    kOpWriteScanEnable = 0x0C1A,
    kOpReadBdAddr = 0x1009,
    kOpEnableDeviceUnderTest = 0x1803,
    kOpLeReceiverTest = 0x201D,
    kOpLeTransmitterTest = 0x201E,
    kOpLeTestEnd = 0x201F,
    kOpLeEnhancedReceiverTest = 0x2033,
    kOpLeEnhancedTransmitterTest = 0x2034,
    // From here on the top six bits of the opcodes are all ones, the group HCI reserves for vendor
    // commands, so their meaning belongs to the controller and not to the standard.
    kOpSetTxFrequency = 0xFC14,
    kOpRadioTxTest = 0xFC51,
    kOpRadioRxTest = 0xFC52,
    kOpOtpWriteWord = 0xFDEC,
    kOpMinidriver = 0xFC2E,
    kOpWriteRam = 0xFC4C,
    kOpLaunchRam = 0xFC4E,
    kOpEnterDownloadMode = 0xFFED,
};

// Needs at least three bytes, as nothing is checked here. The low byte comes first: 01 03 0C 00
// gives 0x0C03.
inline uint16_t OpcodeOf(const Bytes& command) {
    return static_cast<uint16_t>(command[1] | (command[2] << 8));
}

// 04 0E len 01 opcode status return-parameters
inline Bytes CommandComplete(uint16_t opcode, uint8_t status, const Bytes& returnParameters = {}) {
    // The length counts what follows it: 01, two opcode bytes, the status and the return
    // parameters. It is a single byte, so at most 251 return parameters fit. The 01 tells the host
    // it may send one more command.
    Bytes event{kEventIndicator,
                kEventCommandComplete,
                static_cast<uint8_t>(4 + returnParameters.size()),
                0x01,
                static_cast<uint8_t>(opcode & 0xFF),
                static_cast<uint8_t>(opcode >> 8),
                status};
    event.insert(event.end(), returnParameters.begin(), returnParameters.end());
    return event;
}

// 04 0F 04 status 01 opcode
inline Bytes CommandStatus(uint16_t opcode, uint8_t status) {
    // The status stands before the command count and opcode here, at index 3 instead of 6, so code
    // that patches a Command Complete cannot be used on this event.
    return {kEventIndicator,
            kEventCommandStatus,
            0x04,
            status,
            0x01,
            static_cast<uint8_t>(opcode & 0xFF),
            static_cast<uint8_t>(opcode >> 8)};
}

// Appends four bytes whatever the value: 0x00201000 becomes 00 10 20 00.
inline void AppendLittleEndian32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

}  // namespace hcisim
