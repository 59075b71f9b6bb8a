/*
 * Serves a simulated USB device over a Unix stream socket, where a client connection is either one
 * open handle or one control request. Open must succeed once before ServeOnce is called in a loop,
 * and the serving happens inside those calls on one thread. Each pass reads from clients, accepts
 * new ones, runs the driver's timed events, answers parked reads and drops finished connections.
 * Requests name a handle that another connection keeps open.
 */
#include "sim/hci/UsbEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/UsbDevice.h"
#include "platform/posix/UsbStandIn.h"
#include "sim/hci/WakeTime.h"
#include "transport/USBDeviceName.h"

namespace hcisim {

namespace {

using platform::posix::GetLe32;
using platform::posix::kUsbAnswerHeaderSize;
using platform::posix::kUsbRequestHeaderSize;
using platform::posix::PutLe32;

// Larger than any packet a host sends; a bigger input is refused rather than buffered.
constexpr uint32_t kMaxRequestInput = 65536;
// An answer that the client does not take within this time is dropped with its connection.
constexpr int kWriteStallMs = 200;

std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

sockaddr_un SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), std::min(path.size() + 1, sizeof address.sun_path));
    return address;
}

// A socket left behind by a server that ended without cleaning up may be replaced; one that
// another server still listens on may not.
std::string ClearStaleSocket(const std::string& path) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link at this path counts as something other than
    // a socket and is left alone.
    if (lstat(path.c_str(), &info) != 0) {
        return "";
    }
    if (!S_ISSOCK(info.st_mode)) {
        return path + " exists and is not a socket";
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = SocketAddress(path);
    // Connecting succeeds only while some process listens; a socket file whose server has ended
    // refuses, and the file alone cannot tell the two apart.
    const bool served = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                              sizeof address) == 0;
    if (probe >= 0) {
        close(probe);
    }
    if (served) {
        return "another program already serves " + path;
    }
    unlink(path.c_str());
    return "";
}

// False once the client has closed its end: a read it abandoned must not take an event.
bool ClientStillWaiting(int fd) {
    uint8_t byte = 0;
    // MSG_PEEK leaves any byte in place. A result of 0 is the client's end of stream, while EAGAIN
    // means it is still connected but silent, as a waiting reader is.
    const ssize_t got = recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

// Sends the bytes in as many pieces as the socket takes. MSG_NOSIGNAL turns a vanished client into
// an error instead of a SIGPIPE. When the socket is full, poll waits up to 200 ms for room,
// counted anew at each stall; giving up is not reported to the caller.
void WriteAll(int fd, const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        pollfd waiter{fd, POLLOUT, 0};
        if (put == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
            poll(&waiter, 1, kWriteStallMs) <= 0) {
            return;
        }
    }
}

}  // namespace

// One accepted client. It owns its descriptor and closes it when erased from the list, so it
// cannot be copied. The bytes in received stay after dispatch, because a parked read still needs
// its code and capacity.
struct CUsbEndpoint::Connection {
    enum class Stage {
        FirstWord,  // waiting for 0 (open a handle) or a handle id (a control request)
        Handle,     // an open handle; its end closes the handle
        Request,    // reading the rest of a control request
        Parked,     // a read request waiting for an event or its time-out
        Done,       // answered or abandoned; to be closed
    };

    explicit Connection(int descriptor) : fd(descriptor) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(fd); }

    // Reads a little-endian header word: 0 is the handle id, 1 the control code, 2 the output
    // capacity, 3 the input length. Those bytes must have arrived; Word(3) covers bytes 12 to 15.
    uint32_t Word(size_t index) const { return GetLe32(received.data() + 4 * index); }

    int fd;
    Stage stage = Stage::FirstWord;
    Bytes received;  // the request's bytes so far
    uint32_t handleId = 0;
    Clock::time_point deadline{};
};

CUsbEndpoint::CUsbEndpoint(CUsbControllerDriver& driverIn) : driver(driverIn) {}

CUsbEndpoint::~CUsbEndpoint() {
    connections.clear();
    if (listener >= 0) {
        close(listener);
        // Only remove the socket if it is still ours.
        struct stat info {};
        // The inode tells apart a socket that another server has since created at the same path,
        // which must stay.
        if (lstat(socketPath.c_str(), &info) == 0 && info.st_ino == socketInode) {
            unlink(socketPath.c_str());
        }
    }
}

std::string CUsbEndpoint::Open(const std::string& portName) {
    std::string deviceFile;
    if (!UsbDeviceFileName(portName, &deviceFile)) {
        return "not a USB port name: " + portName;
    }
    const std::string path = platform::posix::UsbStandInSocketPath(deviceFile);
    if (path.empty()) {
        return "no socket path for " + deviceFile + " in " + platform::posix::UsbStandInDirectory();
    }
    const std::string directory = platform::posix::UsbStandInDirectory();
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        return SystemError("cannot create " + directory);
    }
    if (std::string error = ClearStaleSocket(path); !error.empty()) {
        return error;
    }
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        return SystemError("socket");
    }
    const sockaddr_un address = SocketAddress(path);
    if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return SystemError("cannot bind " + path);
    }
    // Stored only after bind has created the file, so a failed bind gives the destructor no path
    // to remove.
    socketPath = path;
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0) {
        socketInode = info.st_ino;
    }
    if (listen(listener, SOMAXCONN) != 0) {
        return SystemError("listen");
    }
    return "";
}

// Picks the earliest of the driver's next timed event and the parked reads' deadlines: an event
// due in 80 ms and reads due in 50 and 120 ms give 50 ms. Empty when there are none.
std::optional<CUsbEndpoint::Clock::time_point> CUsbEndpoint::NextDue() const {
    std::optional<Clock::time_point> due = driver.NextTimedEvent();
    for (const Connection& connection : connections) {
        if (connection.stage == Connection::Stage::Parked && (!due || connection.deadline < *due)) {
            due = connection.deadline;
        }
    }
    return due;
}

bool CUsbEndpoint::ServeOnce(const sigset_t& waitMask) {
    std::vector<pollfd> fds{{listener, POLLIN, 0}};
    std::vector<Connection*> polled;
    for (Connection& connection : connections) {
        fds.push_back({connection.fd, POLLIN, 0});
        // Pointers into a std::list stay valid when Accept appends, and finished connections are
        // erased only after the loop is done with them.
        polled.push_back(&connection);
    }
    const timespec wait = TimeUntil(NextDue(), Clock::now());
    // The mask applies only during the wait, so a signal blocked elsewhere can interrupt here.
    // EINTR is no failure: the pass goes on and the caller can test its stop flag.
    const int ready = ppoll(fds.data(), fds.size(), &wait, &waitMask);
    if (ready < 0 && errno != EINTR) {
        return false;
    }
    const Clock::time_point now = Clock::now();
    for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
        // The listener is at index 0, hence i + 1. Any flag counts, not only POLLIN, because the
        // read that follows also finds a hang-up or error.
        if (fds[i + 1].revents != 0) {
            ReadFrom(*polled[i], now);
        }
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        Accept();
    }
    // This comes before the parked reads so that an event raised now can be delivered in this
    // pass. A read dispatched above with a time-out of 0 is also answered without another wait.
    driver.RunTimedEvents(now);
    AnswerParkedReads(now);
    connections.remove_if(
        [](const Connection& connection) { return connection.stage == Connection::Stage::Done; });
    return true;
}

void CUsbEndpoint::Accept() {
    for (;;) {
        const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // EAGAIN: all taken; anything else: the client gave up already
        }
        connections.emplace_back(fd);
    }
}

void CUsbEndpoint::ReadFrom(Connection& connection, Clock::time_point now) {
    switch (connection.stage) {
        case Connection::Stage::FirstWord:
        case Connection::Stage::Request:
            ReadRequest(connection, now);
            return;
        case Connection::Stage::Handle:
        case Connection::Stage::Parked: {
            // Nothing more is expected; the end of the connection is what counts.
            uint8_t sink[256];
            const ssize_t got = recv(connection.fd, sink, sizeof sink, MSG_DONTWAIT);
            if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) {
                // A parked read only names a handle that belongs to another connection, so its end
                // must not close that handle.
                if (connection.stage == Connection::Stage::Handle) {
                    CloseHandle(connection);
                }
                connection.stage = Connection::Stage::Done;
            }
            return;
        }
        case Connection::Stage::Done:
            return;
    }
}

// Collects the request: the first word, then the rest of the header, then the input.
void CUsbEndpoint::ReadRequest(Connection& connection, Clock::time_point now) {
    for (;;) {
        const size_t size = connection.received.size();
        // Opening a handle takes this one word and no header. Any other value stays in received as
        // the request's Word(0).
        if (connection.stage == Connection::Stage::FirstWord && size == 4) {
            if (connection.Word(0) == platform::posix::kUsbOpenHandleWord) {
                OpenHandle(connection);
                return;
            }
            connection.stage = Connection::Stage::Request;
        }
        if (connection.stage == Connection::Stage::Request && size >= kUsbRequestHeaderSize) {
            if (connection.Word(3) > kMaxRequestInput) {
                Answer(connection, platform::kUsbErrorInvalidParameter, {});
                return;
            }
            if (size == kUsbRequestHeaderSize + connection.Word(3)) {
                Dispatch(connection, now);
                return;
            }
        }
        // Asking only for what the request still lacks keeps size from passing its end, which the
        // equality test above relies on. After the header, an input of 5000 bytes is read as 4096
        // and then 904 if each read comes whole.
        size_t wanted = 4;
        if (connection.stage == Connection::Stage::Request) {
            wanted = size < kUsbRequestHeaderSize ? kUsbRequestHeaderSize
                                                  : kUsbRequestHeaderSize + connection.Word(3);
        }
        uint8_t buffer[4096];
        const ssize_t got =
            recv(connection.fd, buffer, std::min(sizeof buffer, wanted - size), MSG_DONTWAIT);
        if (got > 0) {
            connection.received.insert(connection.received.end(), buffer, buffer + got);
            continue;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
            connection.stage = Connection::Stage::Done;  // the client went away mid-request
        }
        return;
    }
}

void CUsbEndpoint::OpenHandle(Connection& connection) {
    if (driver.IsGone()) {
        connection.stage = Connection::Stage::Done;  // a device that is gone opens no handles
        return;
    }
    const uint32_t id = nextHandleId;
    // Id 0 is skipped on wrap-around, because a first word of 0 asks for a new handle and so
    // cannot name one.
    nextHandleId = nextHandleId == UINT32_MAX ? 1 : nextHandleId + 1;
    Bytes answer(4);
    PutLe32(answer.data(), id);
    WriteAll(connection.fd, answer);
    connection.stage = Connection::Stage::Handle;
    connection.handleId = id;
    openHandles.insert(id);
    driver.HostAttached();
}

// Giving up exclusive access here lets the remaining handles in again. Reads still parked on this
// handle are refused later in the same pass, when its id is no longer found.
void CUsbEndpoint::CloseHandle(Connection& connection) {
    openHandles.erase(connection.handleId);
    if (exclusiveHolder == connection.handleId) {
        exclusiveHolder.reset();
    }
    if (openHandles.empty()) {
        driver.HostGone();
    }
}

// Answers a complete request or parks it. The order of the tests decides which error wins: device
// gone, then unknown handle, then another handle's exclusive access. While handle 1 holds that
// access, a new request naming handle 2 is denied whatever its code.
void CUsbEndpoint::Dispatch(Connection& connection, Clock::time_point now) {
    const uint32_t handle = connection.Word(0);
    const uint32_t code = connection.Word(1);
    const Bytes input(connection.received.begin() + kUsbRequestHeaderSize,
                      connection.received.end());
    if (driver.IsGone()) {
        Answer(connection, platform::kUsbErrorDeviceNotConnected, {});
    } else if (openHandles.count(handle) == 0) {
        Answer(connection, platform::kUsbErrorInvalidHandle, {});
    } else if (exclusiveHolder && *exclusiveHolder != handle) {
        Answer(connection, platform::kUsbErrorAccessDenied, {});
    } else if (code == platform::IOCTL_EXCLUSIVE_ACCESS) {
        if (!driver.RefusesExclusiveAccess()) {
            exclusiveHolder = handle;
        }
        Answer(connection, driver.RefusesExclusiveAccess() ? platform::kUsbErrorAccessDenied : 0,
               {});
    } else if (code == platform::IOCTL_SEND_PACKET) {
        driver.Send(input, now);
        // A controller that vanished with this command took it but will never answer.
        Answer(connection, driver.IsGone() ? platform::kUsbErrorDeviceNotConnected : 0, {});
    } else if (code == platform::IOCTL_READ_EVENT || code == platform::IOCTL_READ_DATA) {
        if (input.size() != 4) {
            Answer(connection, platform::kUsbErrorInvalidParameter, {});
            return;
        }
        connection.stage = Connection::Stage::Parked;
        connection.handleId = handle;
        // The input is the time-out in milliseconds as a little-endian word: E8 03 00 00 is 1000,
        // a deadline one second from now.
        connection.deadline = now + std::chrono::milliseconds(GetLe32(input.data()));
    } else {
        Answer(connection, platform::kUsbErrorInvalidFunction, {});
    }
}

// Oldest first: each waiting event read takes the oldest event; a read whose time-out has
// passed is answered with no bytes. The data read only ever times out.
void CUsbEndpoint::AnswerParkedReads(Clock::time_point now) {
    for (Connection& connection : connections) {
        if (connection.stage != Connection::Stage::Parked) {
            continue;
        }
        // An event read with a capacity of 0 takes nothing and runs into its time-out, so the
        // event stays queued.
        const uint32_t capacity = connection.Word(2);
        if (driver.IsGone()) {
            Answer(connection, platform::kUsbErrorDeviceNotConnected, {});
        } else if (openHandles.count(connection.handleId) == 0) {
            Answer(connection, platform::kUsbErrorInvalidHandle, {});
        } else if (connection.Word(1) == platform::IOCTL_READ_EVENT && driver.HasEvent() &&
                   capacity != 0) {
            // Asked right before TakeEvent, since an event taken for a client that has left would
            // be lost to the next reader.
            if (ClientStillWaiting(connection.fd)) {
                Answer(connection, 0, driver.TakeEvent(capacity));
            } else {
                connection.stage = Connection::Stage::Done;
            }
        } else if (now >= connection.deadline) {
            Answer(connection, 0, {});
        }
    }
}

// Sends status, length and output, cut to the client's capacity: 10 bytes with a capacity of 6 go
// out as length 6 and the first 6 bytes. The connection is Done even if the write failed.
void CUsbEndpoint::Answer(Connection& connection, uint32_t status, const Bytes& output) {
    const uint32_t capacity =
        connection.received.size() >= kUsbRequestHeaderSize ? connection.Word(2) : 0;
    const size_t length = std::min<size_t>(output.size(), capacity);
    Bytes answer(kUsbAnswerHeaderSize);
    PutLe32(answer.data(), status);
    PutLe32(answer.data() + 4, static_cast<uint32_t>(length));
    answer.insert(answer.end(), output.begin(), output.begin() + static_cast<long>(length));
    WriteAll(connection.fd, answer);
    connection.stage = Connection::Stage::Done;
}

}  // namespace hcisim
