// The stand-in for the Bluetooth USB driver on POSIX systems: the device file "\\.\NAME" is a
// Unix-domain stream socket called NAME in the stand-in directory ($DOVREL_USB_DIR, by default
// /tmp/dovrel-usb), served by any program that speaks this protocol (all words little-endian
// 32 bits):
//
//   Open a handle:    client sends 0; server answers a handle id (never 0). The connection stays
//                     open for the handle's life; closing it closes the handle.
//   Control request:  on a new connection the client sends the handle id, the control code, the
//                     output capacity, the input length and the input bytes; the server answers
//                     the status (0 or an error number), the output length (at most the
//                     capacity) and the output bytes, and closes.
//
// hcisim serves it, and so can any other program; the README describes it for their authors.
#pragma once

#include <cstdint>
#include <string>

namespace platform::posix {

inline constexpr char kUsbStandInDirectoryVariable[] = "DOVREL_USB_DIR";
inline constexpr char kUsbStandInDefaultDirectory[] = "/tmp/dovrel-usb";

// The first word of a connection that opens a handle.
inline constexpr uint32_t kUsbOpenHandleWord = 0;
// Words of a control request after the handle id: code, output capacity, input length.
inline constexpr uint32_t kUsbRequestHeaderSize = 16;  // with the handle id
inline constexpr uint32_t kUsbAnswerHeaderSize = 8;    // status, output length

// $DOVREL_USB_DIR when set and not empty, otherwise the default.
std::string UsbStandInDirectory();

// The socket that stands for the device file "\\.\NAME", or "" when the device file is not of
// that form, NAME holds a slash, or the path is too long for a socket address.
std::string UsbStandInSocketPath(const std::string& deviceFile);

inline void PutLe32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline uint32_t GetLe32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

}  // namespace platform::posix
