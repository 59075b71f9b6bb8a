/*
 * Runs hcisim and dovrel as child processes and gathers what each leaves behind. The constructor
 * makes a fresh folder, starts hcisim with its link, log and RAM image paths in it, and returns
 * once a line was printed, so tests can use the port at once. Stop() ends the simulator before it
 * reads the two files back, and the destructor calls it before the folder goes.
 */
#include "tests/download/DownloadRig.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Bounds each wait on its own, not a whole test: simulator start, simulator end and every dovrel
// run may each take this long.
constexpr std::chrono::seconds kProcessLimit{30};

std::string MakeTemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X's in place, so the string that is returned holds the real
    // folder name.
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/dovrel-dl-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    return pattern;
}

// A file that cannot be opened yields an empty string, not an error.
std::string ReadText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

CDownloadRig::CDownloadRig(const std::vector<std::string>& simulatorOptions)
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

CDownloadRig::~CDownloadRig() {
    Stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

std::string CDownloadRig::Save(const CHcdFileBuilder& file, const std::string& name) const {
    file.Save(PathOf(name));
    return PathOf(name);
}

// May be called again: the process is gone after the first call, so a later one only rereads the
// files and leaves exitedCleanly false.
SimulatorRecord CDownloadRig::Stop() {
    SimulatorRecord record;
    if (simulator) {
        // A simulator that dropped the link has ended already; the signal then does nothing.
        kill(simulator->Pid(), SIGTERM);
        record.exitedCleanly = ExitCode(simulator->Finish(kProcessLimit)) == 0;
        simulator.reset();
    }
    record.log = ReadText(PathOf("log"));
    record.ram = ParseRamImage(ReadText(PathOf("ram")));
    return record;
}

DovrelRun RunDovrel(const std::vector<std::string>& args, const std::string& input) {
    std::vector<std::string> argv{std::string(DOVREL_BIN_DIR) + "/dovrel"};
    argv.insert(argv.end(), args.begin(), args.end());
    CChildProcess dovrel(argv);
    dovrel.WriteInput(input);
    // Closing before the wait gives a dovrel that reads its input an end of file instead of a
    // hang.
    dovrel.CloseInput();
    const int status = dovrel.Finish(kProcessLimit);
    return {dovrel.Output(), ExitCode(status)};
}
