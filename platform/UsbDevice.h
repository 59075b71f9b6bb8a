// The Bluetooth USB driver as the connector sees it: a device file opened by name
// ("\\.\VORNUSB-0") and driven with control requests, each an input buffer in and an output
// buffer back. The driver itself lies outside this program; see the implementation for what
// stands in for it on each system.
#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace platform {

// The driver's control codes (device type 0x22, buffered transfer, any access).
inline constexpr uint32_t IOCTL_EXCLUSIVE_ACCESS = 0x002222C0;  // no input, no output
inline constexpr uint32_t IOCTL_SEND_PACKET = 0x00222278;       // input: a packet in UART layout
inline constexpr uint32_t IOCTL_READ_EVENT = 0x00222280;        // input: u32 time-out in ms
inline constexpr uint32_t IOCTL_READ_DATA = 0x0022227C;         // input: u32 time-out in ms

// The device file of the driver is this prefix and a port part.
inline constexpr char kUsbDeviceFilePrefix[] = "\\\\.\\VORNUSB-";

// How a request ended: the system's error numbers, 0 for success.
inline constexpr uint32_t kUsbStatusSuccess = 0;
inline constexpr uint32_t kUsbErrorInvalidFunction = 1;  // unknown control code
inline constexpr uint32_t kUsbErrorAccessDenied = 5;     // exclusive access refused or held
inline constexpr uint32_t kUsbErrorInvalidHandle = 6;
inline constexpr uint32_t kUsbErrorInvalidData = 13;           // an answer that breaks the protocol
inline constexpr uint32_t kUsbErrorInvalidParameter = 87;      // malformed request input
inline constexpr uint32_t kUsbErrorDeviceNotConnected = 1167;  // the device is gone
inline constexpr uint32_t kUsbErrorTimeout = 1460;             // no answer within the limit

enum class UsbIoResult {
    Done,     // the driver finished the request successfully
    Failed,   // the driver refused it, or the device could not be reached; see error
    Stopped,  // the stop event was set first; the request was abandoned
};

struct UsbControlOutcome {
    UsbIoResult result = UsbIoResult::Failed;
    uint32_t error = 0;         // when Failed: the error number
    uint32_t outputLength = 0;  // when Done: bytes placed at the start of the output
};

class CUsbDevice {
  public:
    CUsbDevice() = default;
    CUsbDevice(const CUsbDevice&) = delete;
    CUsbDevice& operator=(const CUsbDevice&) = delete;
    // Closes the handle; the driver then drops whatever exclusive access the handle held. No
    // request may be running on the handle any more.
    virtual ~CUsbDevice() = default;

    virtual const std::string& GetDeviceFile() const = 0;

    // Sends one control request and waits until it has finished, the stop event (when given)
    // is set, or limitMs has passed, whichever comes first. A request ended by the stop event
    // or the limit is abandoned at the driver; either way the buffers are free again when this
    // returns. Several threads may make requests on one handle at the same time.
    virtual UsbControlOutcome Control(uint32_t code, std::span<const uint8_t> input,
                                      std::span<uint8_t> output, CEvent* stopEvent,
                                      uint32_t limitMs) = 0;
};

// Opens the driver's device file, or returns null when it is not there or does not answer.
std::unique_ptr<CUsbDevice> OpenUsbDevice(const std::string& deviceFile);

}  // namespace platform
