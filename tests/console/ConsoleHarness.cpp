/*
 * Starts the simulator and dovrel as child processes and collects what they leave behind.
 * Constructing a CSimulatedController makes a temporary folder, starts hcisim there and waits for
 * its first line, so the port can be used once the constructor returns. RunDovrel then runs one
 * command to its end. StoppedCleanly() stays false until StopAndReadLog() has run; the destructor
 * stops a simulator that is still running and then removes the folder.
 */
#include "tests/console/ConsoleHarness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr std::chrono::seconds kProcessLimit{30};

std::string MakeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/dovrel-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    // mkdtemp has replaced the X's in place, so this is now the real folder name.
    return pattern;
}

}  // namespace

std::string DovrelPath() {
    return std::string(DOVREL_BIN_DIR) + "/dovrel";
}

CSimulatedController::CSimulatedController(const std::vector<std::string>& options)
    : folder(MakeTemporaryFolder()), port(folder + "/tty") {
    std::vector<std::string> argv{std::string(DOVREL_BIN_DIR) + "/hcisim", "--link", port, "--log",
                                  folder + "/log"};
    argv.insert(argv.end(), options.begin(), options.end());
    process = std::make_unique<CChildProcess>(argv);
    // hcisim prints the device path once the link is in place.
    if (!process->ReadUntil(
            [](const std::string& out) { return out.find('\n') != std::string::npos; },
            kProcessLimit)) {
        throw std::runtime_error("hcisim did not start: " + process->Output());
    }
}

CSimulatedController::~CSimulatedController() {
    if (process) {
        StopAndReadLog();
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string CSimulatedController::StopAndReadLog() {
    // On a second call the process is gone and only the log is read again.
    if (process) {
        kill(process->Pid(), SIGTERM);
        const int status = process->Finish(kProcessLimit);
        // is_symlink looks at the link itself, so one left pointing to a closed pty still counts
        // as not removed.
        stoppedCleanly = ExitCode(status) == 0 && !std::filesystem::is_symlink(port);
        process.reset();
    }
    std::ifstream file(folder + "/log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

DovrelRun RunDovrel(const std::vector<std::string>& args) {
    std::vector<std::string> argv{DovrelPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    CChildProcess dovrel(argv);
    const int status = dovrel.Finish(kProcessLimit);
    return {dovrel.Output(), ExitCode(status)};
}

std::string Dump(const std::string& hexBytes) {
    std::istringstream in(hexBytes);
    std::string text;
    std::string pair;
    unsigned index = 0;
    char line[16];
    while (in >> pair) {
        if (index % 16 == 0) {
            std::snprintf(line, sizeof line, "%04X <", index);
            text += line;
        }
        text += " " + pair;
        // A full line closes itself and the return adds another " >", so 16 bytes end in two
        // closings, just as DumpHex prints them.
        if (++index % 16 == 0) {
            text += " >\n";
        }
    }
    return text + " >\n";
}
