// The driver's stand-in on POSIX: each device file is a Unix-domain socket served by another
// program (see UsbStandIn.h for the protocol). A handle is a connection kept open; each control
// request is a connection of its own, so requests from several threads never share a stream and
// abandoning one is simply closing its connection.
#include "platform/UsbDevice.h"

#include "platform/posix/Deadline.h"
#include "platform/posix/DescriptorWait.h"
#include "platform/posix/UsbStandIn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

using posix::CDeadline;
using posix::DescriptorReadiness;
using posix::GetLe32;
using posix::PutLe32;

// How long opening a handle may take, and how long closing one waits for the server to let go
// of it (so that a handle opened right after finds the exclusive access free again).
constexpr uint32_t kOpenLimitMs = 5000;
constexpr uint32_t kCloseLimitMs = 1000;

enum class Transfer { Done, Stopped, TimedOut, Broken };

Transfer FromReadiness(DescriptorReadiness readiness) {
    switch (readiness) {
        case DescriptorReadiness::Ready:
            return Transfer::Done;
        case DescriptorReadiness::Stopped:
            return Transfer::Stopped;
        case DescriptorReadiness::TimedOut:
            return Transfer::TimedOut;
        case DescriptorReadiness::Failed:
            break;
    }
    return Transfer::Broken;
}

bool IsRetryable(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

Transfer SendAll(int fd, const uint8_t* bytes, size_t count, CEvent* stopEvent,
                 const CDeadline& deadline) {
    size_t done = 0;
    while (done < count) {
        const Transfer wait =
            FromReadiness(posix::WaitForDescriptor(fd, POLLOUT, stopEvent, deadline));
        if (wait != Transfer::Done) {
            return wait;
        }
        const ssize_t put = send(fd, bytes + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            done += static_cast<size_t>(put);
        } else if (put == 0 || !IsRetryable(errno)) {
            return Transfer::Broken;
        }
    }
    return Transfer::Done;
}

// Broken also when the server closes before all bytes came.
Transfer ReceiveAll(int fd, uint8_t* bytes, size_t count, CEvent* stopEvent,
                    const CDeadline& deadline) {
    size_t done = 0;
    while (done < count) {
        const Transfer wait =
            FromReadiness(posix::WaitForDescriptor(fd, POLLIN, stopEvent, deadline));
        if (wait != Transfer::Done) {
            return wait;
        }
        const ssize_t got = recv(fd, bytes + done, count - done, MSG_DONTWAIT);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got == 0 || !IsRetryable(errno)) {
            return Transfer::Broken;
        }
    }
    return Transfer::Done;
}

// A connection to the server's socket, non-blocking once made; -1 when nobody serves it.
int ConnectStandIn(const std::string& socketPath, const CDeadline& deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        return -1;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    // A server whose queue of new connections is full makes connect wait; bound that wait.
    const int leftMs = deadline.RemainingPollMs();
    if (leftMs >= 0) {
        timeval limit{leftMs / 1000, static_cast<suseconds_t>(leftMs % 1000) * 1000};
        if (leftMs == 0) {
            limit.tv_usec = 1000;  // zero would mean no limit at all
        }
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

UsbControlOutcome Failure(uint32_t error) {
    return {UsbIoResult::Failed, error, 0};
}

UsbControlOutcome FromTransfer(Transfer transfer) {
    switch (transfer) {
        case Transfer::Done:
            break;
        case Transfer::Stopped:
            return {UsbIoResult::Stopped, 0, 0};
        case Transfer::TimedOut:
            return Failure(kUsbErrorTimeout);
        case Transfer::Broken:
            return Failure(kUsbErrorDeviceNotConnected);
    }
    return {UsbIoResult::Done, 0, 0};
}

class CStandInUsbDevice final : public CUsbDevice {
  public:
    CStandInUsbDevice(std::string file, std::string path, int handleConnection, uint32_t id)
        : deviceFile(std::move(file)),
          socketPath(std::move(path)),
          handleFd(handleConnection),
          handleId(id) {}

    // Ends the handle's connection and waits, briefly, for the server to close its side: that
    // is when the handle and its exclusive access are gone.
    ~CStandInUsbDevice() override {
        shutdown(handleFd, SHUT_WR);
        const CDeadline deadline(kCloseLimitMs);
        while (posix::WaitForDescriptor(handleFd, POLLIN, nullptr, deadline) ==
               DescriptorReadiness::Ready) {
            uint8_t sink[64];
            const ssize_t got = recv(handleFd, sink, sizeof sink, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && !IsRetryable(errno))) {
                break;
            }
        }
        close(handleFd);
    }

    const std::string& GetDeviceFile() const override { return deviceFile; }

    UsbControlOutcome Control(uint32_t code, std::span<const uint8_t> input,
                              std::span<uint8_t> output, CEvent* stopEvent,
                              uint32_t limitMs) override {
        if (input.size() > UINT32_MAX) {
            return Failure(kUsbErrorInvalidParameter);
        }
        const auto capacity = static_cast<uint32_t>(std::min<size_t>(output.size(), UINT32_MAX));
        const CDeadline deadline(limitMs);
        const int fd = ConnectStandIn(socketPath, deadline);
        if (fd < 0) {
            return Failure(kUsbErrorDeviceNotConnected);
        }
        UsbControlOutcome outcome =
            Exchange(fd, code, input, output.first(capacity), stopEvent, deadline);
        close(fd);
        return outcome;
    }

  private:
    UsbControlOutcome Exchange(int fd, uint32_t code, std::span<const uint8_t> input,
                               std::span<uint8_t> output, CEvent* stopEvent,
                               const CDeadline& deadline) const {
        uint8_t request[posix::kUsbRequestHeaderSize];
        PutLe32(request, handleId);
        PutLe32(request + 4, code);
        PutLe32(request + 8, static_cast<uint32_t>(output.size()));
        PutLe32(request + 12, static_cast<uint32_t>(input.size()));
        Transfer transfer = SendAll(fd, request, sizeof request, stopEvent, deadline);
        if (transfer == Transfer::Done) {
            transfer = SendAll(fd, input.data(), input.size(), stopEvent, deadline);
        }
        uint8_t answer[posix::kUsbAnswerHeaderSize];
        if (transfer == Transfer::Done) {
            transfer = ReceiveAll(fd, answer, sizeof answer, stopEvent, deadline);
        }
        if (transfer != Transfer::Done) {
            return FromTransfer(transfer);
        }
        const uint32_t status = GetLe32(answer);
        const uint32_t length = GetLe32(answer + 4);
        if (length > output.size()) {
            return Failure(kUsbErrorInvalidData);
        }
        transfer = ReceiveAll(fd, output.data(), length, stopEvent, deadline);
        if (transfer != Transfer::Done) {
            return FromTransfer(transfer);
        }
        if (status != kUsbStatusSuccess) {
            return Failure(status);
        }
        return {UsbIoResult::Done, 0, length};
    }

    const std::string deviceFile;
    const std::string socketPath;
    const int handleFd;
    const uint32_t handleId;
};

}  // namespace

std::unique_ptr<CUsbDevice> OpenUsbDevice(const std::string& deviceFile) {
    const std::string socketPath = posix::UsbStandInSocketPath(deviceFile);
    if (socketPath.empty()) {
        return nullptr;
    }
    const CDeadline deadline(kOpenLimitMs);
    const int fd = ConnectStandIn(socketPath, deadline);
    if (fd < 0) {
        return nullptr;
    }
    uint8_t word[4];
    PutLe32(word, posix::kUsbOpenHandleWord);
    if (SendAll(fd, word, sizeof word, nullptr, deadline) != Transfer::Done ||
        ReceiveAll(fd, word, sizeof word, nullptr, deadline) != Transfer::Done ||
        GetLe32(word) == 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<CStandInUsbDevice>(deviceFile, socketPath, fd, GetLe32(word));
}

}  // namespace platform
