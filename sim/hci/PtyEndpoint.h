// The host side of the simulated controller: a pseudo-terminal whose slave device the host opens
// as its serial port, optionally reachable through a symbolic link.
#pragma once

#include <cstdint>
#include <string>

#include "sim/hci/HciPackets.h"

class CHciTrace;

namespace hcisim {

class CPtyEndpoint {
  public:
    CPtyEndpoint() = default;
    CPtyEndpoint(const CPtyEndpoint&) = delete;
    CPtyEndpoint& operator=(const CPtyEndpoint&) = delete;
    ~CPtyEndpoint();

    // Creates the pty and, when linkPath is not empty, a link to its device. Error text or "".
    std::string Open(const std::string& linkPath);

    // Every byte read and written from now on is recorded in trace (null: none).
    void SetTrace(CHciTrace* traceIn) { trace = traceIn; }

    int Descriptor() const { return master; }
    const std::string& DevicePath() const { return devicePath; }

    // Reads what the host has written so far; 0 when nothing is waiting or no host is attached.
    size_t ReadAvailable(uint8_t* buffer, size_t capacity);
    // Sends bytes to the host at once. Bytes that a host never collects are dropped after a
    // short wait.
    void Write(const Bytes& bytes);
    // The baud rate the host set on its side, any rate the kernel took; 0 when unreadable.
    uint32_t LineRate() const;
    // The host closed the device: a packet it left half sent or half read ends there.
    void HostClosed();

  private:
    // Returns how many bytes went out.
    size_t WriteAll(const Bytes& bytes);

    int master = -1;
    std::string devicePath;
    std::string linkPath;
    CHciTrace* trace = nullptr;
};

}  // namespace hcisim
