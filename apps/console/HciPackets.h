// HCI packets in the UART layout, built from their opcode: a command (01, opcode low, opcode
// high, parameter length, parameters) and the Command Complete event that acknowledges it
// (04 0E, length, 01 command packet allowed, the opcode, status 00, return parameters).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

constexpr uint8_t kHciCommandIndicator = 0x01;
constexpr uint8_t kHciEventIndicator = 0x04;
constexpr uint8_t kHciCommandCompleteEvent = 0x0E;

constexpr uint32_t kCommandCompleteSize = 7;
using CommandCompleteBytes = std::array<uint8_t, kCommandCompleteSize>;

// count must not exceed 255, the most a parameter length byte can say.
inline std::vector<uint8_t> HciCommand(uint16_t opcode, const uint8_t* parameters, size_t count) {
    std::vector<uint8_t> packet{kHciCommandIndicator, static_cast<uint8_t>(opcode),
                                static_cast<uint8_t>(opcode >> 8), static_cast<uint8_t>(count)};
    packet.insert(packet.end(), parameters, parameters + count);
    return packet;
}

inline std::vector<uint8_t> HciCommand(uint16_t opcode, std::initializer_list<uint8_t> parameters) {
    return HciCommand(opcode, parameters.begin(), parameters.size());
}

// The opcode of a command packet.
inline uint16_t OpcodeOf(const uint8_t* command) {
    return static_cast<uint16_t>(command[1] | command[2] << 8);
}

// The first 7 bytes of a successful Command Complete for the opcode; returnBytes is the number
// of return parameters that follow the status (they count in the length byte).
constexpr CommandCompleteBytes CommandCompleteFor(uint16_t opcode, uint8_t returnBytes = 0) {
    return {kHciEventIndicator,
            kHciCommandCompleteEvent,
            static_cast<uint8_t>(4 + returnBytes),
            0x01,
            static_cast<uint8_t>(opcode),
            static_cast<uint8_t>(opcode >> 8),
            0x00};
}
