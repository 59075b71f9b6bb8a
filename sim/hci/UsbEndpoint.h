// The host side of the simulated controller when it sits behind the Bluetooth USB driver: the
// driver's stand-in socket, served with the stand-in protocol (see platform/posix/UsbStandIn.h
// and the README). It keeps the handles and their exclusive access, holds read requests until
// an event comes or their time-out passes, and leaves the rest to the driver model.
#pragma once

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <list>
#include <optional>
#include <set>
#include <string>

#include "sim/hci/UsbControllerDriver.h"

namespace hcisim {

class CUsbEndpoint {
  public:
    using Clock = std::chrono::steady_clock;

    explicit CUsbEndpoint(CUsbControllerDriver& driver);
    CUsbEndpoint(const CUsbEndpoint&) = delete;
    CUsbEndpoint& operator=(const CUsbEndpoint&) = delete;
    // Closes every connection and removes the socket.
    ~CUsbEndpoint();

    // Serves the device file of a port name such as USB0: creates the stand-in directory when it
    // is missing and listens on the device's socket. Error text or "".
    std::string Open(const std::string& portName);
    const std::string& SocketPath() const { return socketPath; }

    // Waits for the host at most until the next thing is due (with the signals of waitMask let
    // through), then handles what came and answers what is due. False when waiting failed.
    bool ServeOnce(const sigset_t& waitMask);

  private:
    struct Connection;

    void Accept();
    void ReadFrom(Connection& connection, Clock::time_point now);
    void ReadRequest(Connection& connection, Clock::time_point now);
    void Dispatch(Connection& connection, Clock::time_point now);
    void AnswerParkedReads(Clock::time_point now);
    void Answer(Connection& connection, uint32_t status, const Bytes& output);
    void OpenHandle(Connection& connection);
    void CloseHandle(Connection& connection);
    std::optional<Clock::time_point> NextDue() const;

    CUsbControllerDriver& driver;
    int listener = -1;
    std::string socketPath;
    ino_t socketInode = 0;
    std::list<Connection> connections;  // in arrival order, which parked reads are served in
    uint32_t nextHandleId = 1;
    std::set<uint32_t> openHandles;
    std::optional<uint32_t> exclusiveHolder;
};

}  // namespace hcisim
