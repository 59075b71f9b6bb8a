#include "tests/win32/WineRunner.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "tests/common/ChildProcess.h"

namespace {

// The ports scripts/test-wine maps; keep the two in step.
constexpr int kFirstPort = 10;
constexpr int kLastPort = 29;
// Wine starts a program in about a second; a download at 921600 baud takes a few more.
constexpr std::chrono::seconds kProcessLimit{45};

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        throw std::runtime_error(std::string(name) +
                                 " is not set: run the Wine tests through scripts/test-wine");
    }
    return value;
}

}  // namespace

CWineComPort::CWineComPort(const std::string& device) {
    const std::string folder = Environment("DOVREL_WINE_PORTS");
    for (int number = kFirstPort; number <= kLastPort; ++number) {
        std::string candidate = folder + "/com" + std::to_string(number);
        // Making the link is the claim: it fails when another test holds the port.
        if (symlink(device.c_str(), candidate.c_str()) == 0) {
            link = candidate;
            name = "COM" + std::to_string(number);
            return;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    throw std::runtime_error("no free COM port in " + folder);
}

CWineComPort::~CWineComPort() {
    unlink(link.c_str());
}

DovrelRun RunWineProgram(const std::string& program, const std::vector<std::string>& args,
                         WineInput input) {
    std::vector<std::string> argv{Environment("DOVREL_WINE"),
                                  std::string(DOVREL_WIN64_DIR) + "/" + program};
    argv.insert(argv.end(), args.begin(), args.end());
    int inputFd = -1;
    if (input == WineInput::NullDevice) {
        inputFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    CChildProcess child(argv, inputFd);
    if (inputFd >= 0) {
        close(inputFd);
    }
    child.CloseInput();
    const int status = child.Finish(kProcessLimit);
    // Standard error is left to the test's own: Wine writes its messages there too.
    return {WithoutCarriageReturns(child.Output()), ExitCode(status), ""};
}

std::string WithoutCarriageReturns(const std::string& text) {
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '\r'), plain.end());
    return plain;
}

std::string WindowsPath(const std::string& path) {
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}
