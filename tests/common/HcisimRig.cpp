#include "tests/common/HcisimRig.h"

#include <signal.h>

#include <filesystem>
#include <stdexcept>

#include "tests/common/TempDir.h"

namespace {

constexpr std::chrono::seconds kProcessLimit{30};

std::string MakeTemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dovrel-sim-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

}  // namespace

CHcisimRig::CHcisimRig(const std::vector<std::string>& simulatorOptions)
    : folder(MakeTemporaryFolder()), port(folder + "/tty") {
    std::vector<std::string> argv{std::string(DOVREL_BIN_DIR) + "/hcisim",
                                  "--link",
                                  port,
                                  "--log",
                                  PathOf("log"),
                                  "--ram-image",
                                  PathOf("ram")};
    argv.insert(argv.end(), simulatorOptions.begin(), simulatorOptions.end());
    simulator = std::make_unique<CChildProcess>(argv);
    // hcisim prints the device path once the link is in place.
    if (!simulator->ReadUntil(
            [](const std::string& out) { return out.find('\n') != std::string::npos; },
            kProcessLimit)) {
        throw std::runtime_error("hcisim did not start: " + simulator->Output());
    }
}

CHcisimRig::~CHcisimRig() {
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
    kill(simulator->Pid(), SIGTERM);
    record.exitedCleanly = ExitCode(simulator->Finish(kProcessLimit)) == 0;
    simulator.reset();
    record.linkRemoved = !std::filesystem::is_symlink(port);
    record.log = ReadText(PathOf("log"));
    record.ram = ParseRamImage(ReadText(PathOf("ram")));
    return record;
}
