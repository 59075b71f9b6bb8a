/*
 * Opens a pty, keeps the master end for the simulator and leaves the slave device for the host to
 * open by path or link. Open has to succeed before anything is read or written. Reads return at
 * once, while a write may wait briefly for a slow host. The trace gets the bytes that really
 * crossed, in both directions, and the destructor takes back the link and the master.
 */
#include "sim/hci/PtyEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/hci/LineRate.h"
#include "transport/HciTrace.h"

namespace hcisim {

namespace {

// Limits each wait without progress, not the whole write, as every poll starts it afresh.
constexpr int kWriteStallMs = 200;

// Call it straight after the failed call, before anything else can change errno.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

}  // namespace

CPtyEndpoint::~CPtyEndpoint() {
    if (!linkPath.empty()) {
        // Only remove the link if it is still ours.
        char target[256] = {};
        // readlink adds no terminator, so the returned length bounds the text. Another simulator
        // may have replaced the link since, and then its target differs and it stays.
        const ssize_t length = readlink(linkPath.c_str(), target, sizeof target - 1);
        if (length > 0 && devicePath == std::string(target, static_cast<size_t>(length))) {
            unlink(linkPath.c_str());
        }
    }
    if (master >= 0) {
        close(master);
    }
}

std::string CPtyEndpoint::Open(const std::string& link) {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return SystemError("openpty");
    }
    devicePath = name;
    // A fresh pty echoes and translates; the host must see exactly the bytes sent until it sets
    // the line up itself.
    termios settings{};
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    // The starting rate, which LineRate reports until the host sets its own.
    cfsetspeed(&settings, B115200);
    tcsetattr(slave, TCSANOW, &settings);
    // While this descriptor stayed open, the master would never see the host close its side. The
    // settings remain with the pty.
    close(slave);
    // Non-blocking mode lets reads return empty-handed and lets WriteAll limit its own waiting.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    if (!link.empty()) {
        struct stat info {};
        // lstat looks at the link itself, so one left dangling by an earlier run is found and
        // replaced, while a real file is refused.
        if (lstat(link.c_str(), &info) == 0) {
            if (!S_ISLNK(info.st_mode)) {
                return link + " exists and is not a link";
            }
            unlink(link.c_str());
        }
        if (symlink(devicePath.c_str(), link.c_str()) != 0) {
            return SystemError("cannot link " + link);
        }
        // Set only once the link exists, so the destructor never acts on a path this object did
        // not link.
        linkPath = link;
    }
    return "";
}

size_t CPtyEndpoint::ReadAvailable(uint8_t* buffer, size_t capacity) {
    const ssize_t got = read(master, buffer, capacity);
    // EAGAIN: nothing waiting; EIO: no host has the device open.
    if (got <= 0) {
        return 0;
    }
    if (trace != nullptr) {
        trace->Record(HciDirection::HostToController, buffer, static_cast<size_t>(got));
    }
    return static_cast<size_t>(got);
}

void CPtyEndpoint::Write(const Bytes& bytes) {
    const size_t done = WriteAll(bytes);
    // Records only the part that went out, so dropped bytes do not appear in the trace.
    if (trace != nullptr) {
        trace->Record(HciDirection::ControllerToHost, bytes.data(), done);
    }
}

void CPtyEndpoint::HostClosed() {
    if (trace != nullptr) {
        trace->EndOfStream();
    }
}

size_t CPtyEndpoint::WriteAll(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(master, bytes.data() + done, bytes.size() - done);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) {
            continue;
        }
        pollfd waiter{master, POLLOUT, 0};
        if (poll(&waiter, 1, kWriteStallMs) <= 0 || (waiter.revents & POLLOUT) == 0) {
            break;  // nobody is reading: drop the rest as a UART would
        }
    }
    return done;
}

uint32_t CPtyEndpoint::LineRate() const {
    return ReadLineRate(master);
}

}  // namespace hcisim
