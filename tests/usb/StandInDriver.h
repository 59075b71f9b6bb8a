// A tiny stand-in for the Bluetooth USB driver, written from the protocol as the README gives it
// and sharing no code with hcisim or the connector: if the connector works with this, any
// program that speaks the protocol can serve it. One thread per connection, blocking I/O.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>  // recursive_mutex
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using Packet = std::vector<uint8_t>;

class CStandInDriver {
  public:
    static constexpr uint32_t kExclusiveAccess = 0x002222C0;
    static constexpr uint32_t kSendPacket = 0x00222278;
    static constexpr uint32_t kReadEvent = 0x00222280;
    static constexpr uint32_t kReadData = 0x0022227C;

    // Serves the socket VORNUSB-<name> in directory.
    CStandInDriver(const std::string& directory, const std::string& name);
    CStandInDriver(const CStandInDriver&) = delete;
    CStandInDriver& operator=(const CStandInDriver&) = delete;
    ~CStandInDriver();

    // Behaviour.
    void RefuseExclusiveAccess() {
        Change([this] { refuseExclusive = true; });
    }
    // Every read request fails with this status (0: reads work again).
    void FailReadsWith(uint32_t status) {
        Change([this, status] { readFailure = status; });
    }
    void FailSendsWith(uint32_t status) {
        Change([this, status] { sendFailure = status; });
    }
    // Reads are held until bytes come, whatever their time-out says.
    void IgnoreReadTimeouts() {
        Change([this] { ignoreTimeouts = true; });
    }
    // Bytes for the next read of that kind (event or data); a waiting read gets them at once.
    void Queue(uint32_t readCode, const Packet& bytes);
    // The device is gone: the socket is removed and every connection is cut.
    void Vanish();

    // What it saw.
    std::vector<Packet> Sent() const;
    uint32_t HandlesOpened() const {
        return Read([this] { return handlesOpened; });
    }
    uint32_t HandlesOpen() const {
        return Read([this] { return uint32_t(openHandles.size()); });
    }
    uint32_t ReadRequests(uint32_t code) const;
    uint32_t WaitingReads(uint32_t code) const;
    // Connections that are not open handles: requests being read, waiting or answered.
    uint32_t RequestsInProgress() const {
        return Read([this] { return uint32_t(liveConnections.size() - openHandles.size()); });
    }
    // Reads whose client closed the connection before an answer.
    uint32_t AbandonedReads() const {
        return Read([this] { return abandonedReads; });
    }

    // Waits up to limit for condition to hold. It is checked under the driver's lock, which is
    // recursive so that the condition may use the accessors above.
    bool WaitUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) const;

  private:
    void Change(const std::function<void()>& change);
    uint32_t Read(const std::function<uint32_t()>& read) const;
    void AcceptLoop();
    void Serve(int fd);
    void ServeHandle(int fd);
    void ServeRequest(int fd, uint32_t handle);
    // Status and output for a request; reads may wait.
    uint32_t Answer(int fd, uint32_t handle, uint32_t code, uint32_t capacity, const Packet& input,
                    Packet* output);
    uint32_t AnswerRead(int fd, uint32_t code, uint32_t timeoutMs, Packet* output);

    std::string socketPath;
    int listener = -1;
    std::thread acceptor;

    mutable std::recursive_mutex lock;
    mutable std::condition_variable_any changed;
    std::vector<std::thread> workers;
    std::set<int> liveConnections;
    bool stopping = false;
    bool vanished = false;
    bool refuseExclusive = false;
    bool ignoreTimeouts = false;
    uint32_t readFailure = 0;
    uint32_t sendFailure = 0;
    uint32_t nextHandle = 0x51;
    uint32_t handlesOpened = 0;
    std::set<uint32_t> openHandles;
    std::optional<uint32_t> exclusiveHolder;
    std::map<uint32_t, std::deque<Packet>> queued;
    std::map<uint32_t, uint32_t> readRequests;
    std::map<uint32_t, uint32_t> waitingReads;
    uint32_t abandonedReads = 0;
    std::vector<Packet> sent;
};
