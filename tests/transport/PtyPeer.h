// A pseudo-terminal pair for tests: the code under test opens the device path, the test holds
// the other end and plays the controller.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class CPtyPeer {
  public:
    // Generous: the tests run on a loaded two-core machine and under sanitizers.
    static constexpr int kPatienceMs = 20000;

    CPtyPeer() {
        char name[256] = {};
        if (openpty(&controllerFd, &deviceFd, name, nullptr, nullptr) == 0) {
            devicePath = name;
            fcntl(controllerFd, F_SETFL, fcntl(controllerFd, F_GETFL) | O_NONBLOCK);
        }
    }
    ~CPtyPeer() {
        CloseControllerEnd();
        if (deviceFd >= 0) {
            close(deviceFd);
        }
    }
    CPtyPeer(const CPtyPeer&) = delete;
    CPtyPeer& operator=(const CPtyPeer&) = delete;

    bool IsOpen() const { return controllerFd >= 0; }
    const std::string& DevicePath() const { return devicePath; }
    // A parameter text in the console's multi-line form for this device.
    std::string Parameters(const std::string& extraLines = "") const {
        return "PORT=" + devicePath + "\n" + extraLines;
    }

    // The line settings as the device side has them (the pty master reports its slave's).
    termios Settings() const {
        termios settings{};
        tcgetattr(controllerFd, &settings);
        return settings;
    }
    int ControllerFd() const { return controllerFd; }

    void CloseControllerEnd() {
        if (controllerFd >= 0) {
            close(controllerFd);
            controllerFd = -1;
        }
    }

    bool Write(const std::vector<uint8_t>& bytes) {
        size_t done = 0;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
        while (done < bytes.size() && std::chrono::steady_clock::now() < end) {
            ssize_t n = write(controllerFd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else {
                pollfd fd{controllerFd, POLLOUT, 0};
                poll(&fd, 1, 100);
            }
        }
        return done == bytes.size();
    }

    // Reads until count bytes arrived or the wait limit passed; returns what it got.
    std::vector<uint8_t> Read(size_t count, int waitMs = kPatienceMs) {
        std::vector<uint8_t> got;
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        uint8_t buffer[4096];
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            size_t want = count - got.size() < sizeof buffer ? count - got.size() : sizeof buffer;
            ssize_t n = read(controllerFd, buffer, want);
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            } else {
                pollfd fd{controllerFd, POLLIN, 0};
                poll(&fd, 1, 50);
            }
        }
        return got;
    }

  private:
    int controllerFd = -1;
    int deviceFd = -1;  // kept open so the pair lives on between connections
    std::string devicePath;
};

// Bytes 0, 1, 2, ... wrapping at 251 (a prime, so runs do not line up with buffer sizes).
inline std::vector<uint8_t> CountingBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(i % 251);
    }
    return bytes;
}
