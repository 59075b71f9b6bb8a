// A serial port: line settings, time-outs, modem lines, and reads and writes that a stop
// request can interrupt.
//
// The settings records use the values of the Windows device control block, which is what the
// connection parameter keys are written in; each implementation maps them to its own device.
#pragma once

#include "platform/Event.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// Parity values.
inline constexpr uint8_t kParityNone = 0;
inline constexpr uint8_t kParityOdd = 1;
inline constexpr uint8_t kParityEven = 2;
inline constexpr uint8_t kParityMark = 3;
inline constexpr uint8_t kParitySpace = 4;

// Stop bit values.
inline constexpr uint8_t kOneStopBit = 0;
inline constexpr uint8_t kOneAndHalfStopBits = 1;  // only with 5 data bits
inline constexpr uint8_t kTwoStopBits = 2;         // not with 5 data bits

// DTR and RTS control values.
inline constexpr uint8_t kLineControlDisable = 0;
inline constexpr uint8_t kLineControlEnable = 1;
inline constexpr uint8_t kLineControlHandshake = 2;
inline constexpr uint8_t kRtsControlToggle = 3;

struct SerialLineSettings {
    uint32_t baudRate = 0;
    uint8_t byteSize = 8;
    uint8_t parity = kParityNone;
    uint8_t stopBits = kOneStopBit;
    uint8_t dtrControl = kLineControlEnable;
    uint8_t rtsControl = kLineControlEnable;
    bool outxCtsFlow = false;     // output waits for CTS
    bool outxDsrFlow = false;     // output waits for DSR
    bool dsrSensitivity = false;  // input ignored while DSR is low
    bool outX = false;            // output obeys XON/XOFF from the far end
    bool inX = false;             // input sends XON/XOFF to the far end
    bool txContinueOnXoff = false;
    uint8_t xonChar = 0x11;
    uint8_t xoffChar = 0x13;
    uint8_t evtChar = 0;
    uint16_t xonLim = 0;
    uint16_t xoffLim = 0;
};

// Milliseconds; 0 means "not used". A read returns once readInterval passes without a new
// byte after at least one byte arrived.
struct SerialTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

// Line error flags.
inline constexpr uint32_t kLineErrorRxOver = 0x01;
inline constexpr uint32_t kLineErrorOverrun = 0x02;
inline constexpr uint32_t kLineErrorParity = 0x04;
inline constexpr uint32_t kLineErrorFrame = 0x08;
inline constexpr uint32_t kLineErrorBreak = 0x10;

struct SerialLineStatus {
    uint32_t errors = 0;  // line errors since the previous call
    uint32_t inQueue = 0;
    uint32_t outQueue = 0;
};

// Modem status bits.
inline constexpr uint32_t kModemCtsOn = 0x10;
inline constexpr uint32_t kModemDsrOn = 0x20;
inline constexpr uint32_t kModemRingOn = 0x40;
inline constexpr uint32_t kModemRlsdOn = 0x80;

// Purge flags.
inline constexpr uint32_t kPurgeTxAbort = 0x1;
inline constexpr uint32_t kPurgeRxAbort = 0x2;
inline constexpr uint32_t kPurgeTxClear = 0x4;
inline constexpr uint32_t kPurgeRxClear = 0x8;

enum class SerialIoResult {
    Done,      // bytes were moved (a read may also return zero bytes)
    TimedOut,  // nothing arrived within the time-out
    Stopped,   // the stop event was signalled
    Failed,    // the device reported an error or went away
};

class CSerialPort {
  public:
    CSerialPort() = default;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;
    virtual ~CSerialPort() = default;

    // The device the port was opened as.
    virtual const std::string& GetDeviceName() const = 0;

    virtual bool GetTimeouts(SerialTimeouts* timeouts) = 0;
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
    // Reading the settings fills every field; writing them applies every field and fails when
    // the device does not accept them. Writing also sets DTR and RTS as the controls say.
    virtual bool GetLineSettings(SerialLineSettings* settings) = 0;
    virtual bool SetLineSettings(const SerialLineSettings& settings) = 0;
    // Sizes of the driver's queues; a hint the driver may ignore.
    virtual bool SetQueueSizes(uint32_t receiveBytes, uint32_t transmitBytes) = 0;

    // Modem lines. On a device without them (a pseudo-terminal) these do nothing and succeed.
    virtual bool SetDtr(bool on) = 0;
    virtual bool SetRts(bool on) = 0;
    virtual bool GetModemStatus(uint32_t* status) = 0;

    virtual bool Purge(uint32_t flags) = 0;
    // Reads and clears the pending line errors and the queue counts.
    virtual bool ClearLineErrors(SerialLineStatus* status) = 0;
    // False when the device is gone (closed under us, unplugged, or the far end hung up), so
    // restoring its settings is pointless.
    virtual bool IsAlive() = 0;

    // Waits until bytes arrive, the stop event is signalled or the time-out passes, then reads
    // up to capacity bytes as the read interval allows. The stop event is only looked at,
    // never consumed.
    virtual SerialIoResult Read(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                CEvent& stopEvent, uint32_t timeoutMs) = 0;
    // Writes all bytes unless the stop event is signalled or the device fails; *written tells
    // how many went out.
    virtual SerialIoResult Write(const uint8_t* bytes, uint32_t count, uint32_t* written,
                                 CEvent& stopEvent) = 0;
};

// Opens the named port for exclusive use, or returns null. Names are given as the user writes
// them ("COM3", or a device path); see the implementation for how names map to devices.
std::unique_ptr<CSerialPort> OpenSerialPort(const std::string& portName);

// The device that a port name refers to on this system.
std::string SerialDeviceName(const std::string& portName);

}  // namespace platform
