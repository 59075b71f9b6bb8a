#include "platform/SerialPort.h"

#include "platform/posix/BaudRate.h"
#include "platform/posix/Deadline.h"
#include "platform/posix/EventImpl.h"
#include "platform/posix/LineSettings.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Devices without modem lines (pseudo-terminals) refuse the modem ioctls with one of these.
bool IsMissingModemLines(int error) {
    return error == ENOTTY || error == EINVAL;
}

enum class Readiness { Ready, Stopped, TimedOut, Failed };

// Waits until the device has the asked events, the stop event is set or the time-out passes.
Readiness WaitForDevice(int fd, short events, CEvent& stopEvent, const posix::CDeadline& deadline) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {stopEvent.GetImpl().fd, POLLIN, 0}};
        int ready = poll(fds, 2, deadline.RemainingPollMs());
        if (ready < 0 && errno != EINTR) {
            return Readiness::Failed;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return Readiness::Stopped;
        }
        if ((fds[0].revents & POLLNVAL) != 0) {
            return Readiness::Failed;
        }
        // A hang-up or error is reported as ready: the next read or write gives the error.
        if ((fds[0].revents & (events | POLLHUP | POLLERR)) != 0) {
            return Readiness::Ready;
        }
        if (deadline.Expired()) {
            return Readiness::TimedOut;
        }
    }
}

class CPosixSerialPort final : public CSerialPort {
  public:
    CPosixSerialPort(int descriptor, std::string device)
        : fd(descriptor), deviceName(std::move(device)) {
        haveCounters = ioctl(fd, TIOCGICOUNT, &lastCounters) == 0;
    }
    ~CPosixSerialPort() override { close(fd); }

    const std::string& GetDeviceName() const override { return deviceName; }

    // Time-outs are kept here and applied by Read and Write.
    bool GetTimeouts(SerialTimeouts* out) override {
        if (!isatty(fd)) {
            return false;
        }
        *out = timeouts;
        return true;
    }
    bool SetTimeouts(const SerialTimeouts& in) override {
        if (!isatty(fd)) {
            return false;
        }
        timeouts = in;
        return true;
    }

    bool GetLineSettings(SerialLineSettings* settings) override {
        termios terminal{};
        if (tcgetattr(fd, &terminal) != 0) {
            return false;
        }
        // Fields the terminal cannot hold come from what was set last.
        *settings = unmappedSettings;
        posix::ReadLineSettings(terminal, settings);
        return posix::ReadBaudRate(fd, &settings->baudRate);
    }

    bool SetLineSettings(const SerialLineSettings& settings) override {
        termios terminal{};
        if (!posix::IsValidLineSettings(settings) || tcgetattr(fd, &terminal) != 0) {
            return false;
        }
        posix::ApplyLineSettings(settings, &terminal);
        uint32_t code = posix::StandardBaudCode(settings.baudRate);
        if (code != 0 && (cfsetispeed(&terminal, code) != 0 || cfsetospeed(&terminal, code) != 0)) {
            return false;
        }
        // The C library reports EINVAL when the driver adjusted the settings instead of taking
        // them; either way the framing is checked against what the driver holds now.
        if (tcsetattr(fd, TCSANOW, &terminal) != 0 && errno != EINVAL) {
            return false;
        }
        termios applied{};
        if (tcgetattr(fd, &applied) != 0 || !posix::HasLineSettings(applied, settings) ||
            (code != 0 && cfgetospeed(&applied) != code)) {
            return false;
        }
        if (code == 0 && !posix::SetArbitraryBaudRate(fd, settings.baudRate)) {
            return false;
        }
        unmappedSettings = settings;
        return SetDtr(settings.dtrControl != kLineControlDisable) &&
               SetRts(settings.rtsControl != kLineControlDisable);
    }

    // The kernel sizes its own queues.
    bool SetQueueSizes(uint32_t, uint32_t) override { return isatty(fd) != 0; }

    bool SetDtr(bool on) override { return SetModemLine(TIOCM_DTR, on); }
    bool SetRts(bool on) override { return SetModemLine(TIOCM_RTS, on); }

    bool GetModemStatus(uint32_t* status) override {
        int lines = 0;
        *status = 0;
        if (ioctl(fd, TIOCMGET, &lines) != 0) {
            return IsMissingModemLines(errno);
        }
        *status = ((lines & TIOCM_CTS) != 0 ? kModemCtsOn : 0) |
                  ((lines & TIOCM_DSR) != 0 ? kModemDsrOn : 0) |
                  ((lines & TIOCM_RNG) != 0 ? kModemRingOn : 0) |
                  ((lines & TIOCM_CD) != 0 ? kModemRlsdOn : 0);
        return true;
    }

    // Reads and writes in progress end through the stop event, so only the queues are flushed.
    bool Purge(uint32_t flags) override {
        bool clearRx = (flags & kPurgeRxClear) != 0;
        bool clearTx = (flags & kPurgeTxClear) != 0;
        if (!clearRx && !clearTx) {
            return true;
        }
        int queue = clearRx && clearTx ? TCIOFLUSH : (clearRx ? TCIFLUSH : TCOFLUSH);
        return tcflush(fd, queue) == 0;
    }

    bool ClearLineErrors(SerialLineStatus* status) override {
        int inQueue = 0;
        int outQueue = 0;
        if (ioctl(fd, FIONREAD, &inQueue) != 0 || ioctl(fd, TIOCOUTQ, &outQueue) != 0) {
            return false;
        }
        status->inQueue = static_cast<uint32_t>(inQueue);
        status->outQueue = static_cast<uint32_t>(outQueue);
        status->errors = TakeLineErrors();
        return true;
    }

    bool IsAlive() override {
        termios terminal{};
        pollfd probe{fd, POLLIN, 0};
        return tcgetattr(fd, &terminal) == 0 && poll(&probe, 1, 0) >= 0 &&
               (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
    }

    SerialIoResult Read(uint8_t* buffer, uint32_t capacity, uint32_t* count, CEvent& stopEvent,
                        uint32_t timeoutMs) override;
    SerialIoResult Write(const uint8_t* bytes, uint32_t count, uint32_t* written,
                         CEvent& stopEvent) override;

  private:
    bool SetModemLine(int line, bool on) {
        if (ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line) == 0) {
            return true;
        }
        return IsMissingModemLines(errno);
    }

    // Line errors counted by the driver since the previous call (serial drivers only).
    uint32_t TakeLineErrors() {
        serial_icounter_struct now{};
        if (!haveCounters || ioctl(fd, TIOCGICOUNT, &now) != 0) {
            return 0;
        }
        uint32_t errors = (now.buf_overrun != lastCounters.buf_overrun ? kLineErrorRxOver : 0) |
                          (now.overrun != lastCounters.overrun ? kLineErrorOverrun : 0) |
                          (now.parity != lastCounters.parity ? kLineErrorParity : 0) |
                          (now.frame != lastCounters.frame ? kLineErrorFrame : 0) |
                          (now.brk != lastCounters.brk ? kLineErrorBreak : 0);
        lastCounters = now;
        return errors;
    }

    // Reads what is there without waiting: bytes read, 0 for none yet, -1 for a device failure.
    long ReadAvailable(uint8_t* buffer, uint32_t capacity) {
        ssize_t n = read(fd, buffer, capacity);
        if (n > 0) {
            return n;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            return 0;
        }
        // End of file on a terminal means the far end hung up.
        return -1;
    }

    int fd;
    std::string deviceName;
    SerialTimeouts timeouts;
    SerialLineSettings unmappedSettings;
    serial_icounter_struct lastCounters{};
    bool haveCounters = false;
};

SerialIoResult CPosixSerialPort::Read(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                      CEvent& stopEvent, uint32_t timeoutMs) {
    *count = 0;
    posix::CDeadline deadline(timeoutMs);
    long got = 0;
    while (got == 0 && capacity > 0) {
        switch (WaitForDevice(fd, POLLIN, stopEvent, deadline)) {
            case Readiness::Stopped:
                return SerialIoResult::Stopped;
            case Readiness::TimedOut:
                return SerialIoResult::TimedOut;
            case Readiness::Failed:
                return SerialIoResult::Failed;
            case Readiness::Ready:
                break;
        }
        got = ReadAvailable(buffer, capacity);
        if (got < 0) {
            return SerialIoResult::Failed;
        }
    }
    // After the first byte, keep collecting until the line is quiet for the read interval.
    uint32_t interval = timeouts.readInterval;
    while (static_cast<uint32_t>(got) < capacity && interval != 0 && interval != kInfiniteWait) {
        posix::CDeadline gap(interval);
        if (WaitForDevice(fd, POLLIN, stopEvent, gap) != Readiness::Ready) {
            break;
        }
        long more = ReadAvailable(buffer + got, capacity - static_cast<uint32_t>(got));
        if (more <= 0) {
            break;  // a failure shows again on the next read
        }
        got += more;
    }
    *count = static_cast<uint32_t>(got);
    return SerialIoResult::Done;
}

SerialIoResult CPosixSerialPort::Write(const uint8_t* bytes, uint32_t count, uint32_t* written,
                                       CEvent& stopEvent) {
    *written = 0;
    uint64_t limit = uint64_t{timeouts.writeTotalMultiplier} * count + timeouts.writeTotalConstant;
    posix::CDeadline deadline(limit == 0 || limit >= kInfiniteWait ? kInfiniteWait
                                                                   : static_cast<uint32_t>(limit));
    while (*written < count) {
        ssize_t n = write(fd, bytes + *written, count - *written);
        if (n > 0) {
            *written += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return SerialIoResult::Failed;
        }
        switch (WaitForDevice(fd, POLLOUT, stopEvent, deadline)) {
            case Readiness::Stopped:
                return SerialIoResult::Stopped;
            case Readiness::TimedOut:
                return SerialIoResult::TimedOut;
            case Readiness::Failed:
                return SerialIoResult::Failed;
            case Readiness::Ready:
                break;
        }
    }
    return SerialIoResult::Done;
}

}  // namespace

// Opened non-blocking (reads and writes wait in poll, together with the stop event) and locked
// against a second user of the same device.
std::unique_ptr<CSerialPort> OpenSerialPort(const std::string& portName) {
    std::string device = SerialDeviceName(portName);
    if (device.empty()) {
        return nullptr;
    }
    int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<CPosixSerialPort>(fd, std::move(device));
}

}  // namespace platform
