/*
 * Starts hcisim in a new temporary folder, waits for its first line of output and later stops it
 * and gathers what it left there. The constructor settles port and endpoint by link type before
 * the process starts. Stop does its work once and keeps the result in record, which the accessors
 * and the destructor rely on.
 */
#include "tests/common/HcisimRig.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "tests/common/TempDir.h"

namespace {

constexpr std::chrono::seconds kProcessLimit{30};
constexpr char kUsbDirectoryVariable[] = "DOVREL_USB_DIR";
constexpr char kUsbPort[] = "USB0";
constexpr char kUsbSocket[] = "VORNUSB-0";

std::string MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dovrel-sim-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

}  // namespace

CHcisimRig::CHcisimRig(const std::vector<std::string>& simulatorOptions, HcisimLink link)
    : folder(MakeTemporaryFolder()) {
    std::vector<std::string> argv{std::string(DOVREL_BIN_DIR) + "/hcisim"};
    if (link == HcisimLink::Usb) {
        // Must be set before the fork below, because the simulator inherits the environment as it
        // is then.
        usbDirectory = std::make_unique<CScopedEnvironment>(kUsbDirectoryVariable, folder);
        port = kUsbPort;
        endpoint = PathOf(kUsbSocket);
        argv.insert(argv.end(), {"--usb", port});
    } else {
        port = PathOf("tty");
        endpoint = port;
        argv.insert(argv.end(), {"--link", port});
    }
    argv.insert(argv.end(), {"--log", PathOf("log"), "--ram-image", PathOf("ram")});
    argv.insert(argv.end(), simulatorOptions.begin(), simulatorOptions.end());
    // Its standard error goes to a file of the folder, read back on the way out.
    const int errors =
        open(PathOf("errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    simulator = std::make_unique<CChildProcess>(argv, -1, "", errors);
    // The child holds its own duplicate, so ours can be closed at once.
    if (errors >= 0) {
        close(errors);
    }
    // hcisim prints the device path (or the socket) once the host can reach it.
    if (!simulator->ReadUntil(
            [](const std::string& out) { return out.find('\n') != std::string::npos; },
            kProcessLimit)) {
        throw std::runtime_error("hcisim did not start: " + simulator->Output() +
                                 ReadText(PathOf("errors")));
    }
}

CHcisimRig::~CHcisimRig() {
    // The files are read back before the folder goes, and the error_code overload keeps remove_all
    // from throwing in a destructor.
    Stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string CHcisimRig::Save(const CHcdFileBuilder& file, const std::string& name) const {
    file.Save(PathOf(name));
    return PathOf(name);
}

const SimulatorRecord& CHcisimRig::Stop() {
    if (stopped) {
        return record;
    }
    stopped = true;
    // A simulator that already ended stays a zombie until Finish reaps it, so its pid can't belong
    // to another process here.
    kill(simulator->Pid(), SIGTERM);
    record.exitedCleanly = ExitCode(simulator->Finish(kProcessLimit)) == 0;
    simulator.reset();
    std::error_code missing;
    // symlink_status looks at the link itself, so a link left behind counts as present even when
    // its pty is gone.
    record.linkRemoved =
        !std::filesystem::exists(std::filesystem::symlink_status(endpoint, missing));
    record.log = ReadText(PathOf("log"));
    record.ram = ParseRamImage(ReadText(PathOf("ram")));
    record.errors = ReadText(PathOf("errors"));
    std::fputs(record.errors.c_str(), stderr);
    return record;
}
