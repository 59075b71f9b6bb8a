// Times `dovrel download` of a generated HCD file into `hcisim --pace` at several baud rates and
// compares each with the wire time: every byte of every command and reply at 10 bits a byte, one
// exchange after the other. The time is that of the whole dovrel process, so it also holds the
// port openings and the 30 ms pause before the final reopen.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/ChildProcess.h"

namespace {

constexpr uint32_t kRecordData = 251;
constexpr uint32_t kMergedBlock = 240;
constexpr uint32_t kBaseAddress = 0x00200000;

// Contiguous WRITE_RAM records of 251 bytes, then a launch.
uint64_t WriteHcdFile(const std::string& path, uint32_t dataBytes) {
    std::vector<uint8_t> file;
    uint32_t state = 1;
    for (uint32_t done = 0; done < dataBytes; done += kRecordData) {
        const uint32_t count = std::min(kRecordData, dataBytes - done);
        const uint32_t address = kBaseAddress + done;
        file.insert(file.end(), {0x4C, 0xFC, static_cast<uint8_t>(count + 4)});
        for (int shift = 0; shift < 32; shift += 8) {
            file.push_back(static_cast<uint8_t>(address >> shift));
        }
        for (uint32_t i = 0; i < count; ++i) {
            state = state * 1103515245u + 12345;
            file.push_back(static_cast<uint8_t>(state >> 16));
        }
    }
    file.insert(file.end(), {0x4E, 0xFC, 0x04, 0x00, 0x00, 0x20, 0x00});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return file.size();
}

// Bytes on the line for that file: the download-mode handshake (24 + 29), one 240-byte block
// after another with the rest (possibly none) sent at the launch, each block 01 + 7 + data and a
// 7-byte reply, then the launch (8 + 7).
uint64_t WireBytes(uint32_t dataBytes) {
    const uint64_t fullBlocks = dataBytes / kMergedBlock;
    const uint64_t blocks = fullBlocks + 1;
    return 24 + 29 + blocks * (1 + 7 + 7) + dataBytes + 8 + 7;
}

// Runs a program with standard output to a file and standard input empty; its wait status.
int RunToFile(const std::vector<std::string>& args, const std::string& outputPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int input = open("/dev/null", O_RDONLY);
        if (output < 0 || input < 0 || dup2(output, 1) < 0 || dup2(input, 0) < 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    return status;
}

double RunDownload(const std::string& folder, const std::string& file, uint32_t baud) {
    const std::string bin = DOVREL_BIN_DIR;
    const std::string port = folder + "/tty";
    CChildProcess simulator({bin + "/hcisim", "--link", port, "--pace"});
    if (!simulator.ReadUntil(
            [](const std::string& out) { return out.find('\n') != std::string::npos; },
            std::chrono::seconds(10))) {
        std::fprintf(stderr, "hcisim did not start\n");
        std::exit(1);
    }
    // dovrel's output goes to a file, as from a production script, so that no reader of a pipe
    // competes with it for the processor at every progress line.
    const std::string outputPath = folder + "/output";
    const std::vector<std::string> args{bin + "/dovrel", "download",          port, file,
                                        "baudrate",      std::to_string(baud)};
    const auto start = std::chrono::steady_clock::now();
    const int status = RunToFile(args, outputPath);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(simulator.Pid(), SIGTERM);
    simulator.Finish(std::chrono::seconds(10));
    std::ifstream outputFile(outputPath);
    std::stringstream outputText;
    outputText << outputFile.rdbuf();
    const std::string output = outputText.str();
    if (ExitCode(status) != 1 || output.find("Download .hcd file success") == std::string::npos) {
        std::fprintf(stderr, "download at %u baud failed:\n%s\n", baud, output.c_str());
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // 256 KiB of data by default: about 25 s at 115200 baud.
    const uint32_t dataBytes = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 256 * 1024;
    char pattern[] = "/tmp/bench-download-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        return 1;
    }
    const std::string folder = pattern;
    const std::string file = folder + "/fw.hcd";
    const uint64_t fileSize = WriteHcdFile(file, dataBytes);
    std::printf("HCD file: %llu bytes (%u data bytes), %llu bytes on the line\n",
                static_cast<unsigned long long>(fileSize), dataBytes,
                static_cast<unsigned long long>(WireBytes(dataBytes)));
    std::printf("%10s %12s %10s %10s %7s\n", "baud", "file bytes", "time s", "wire s", "ratio");
    for (const uint32_t baud : {115200u, 921600u, 3000000u}) {
        const double wire = static_cast<double>(WireBytes(dataBytes)) * 10.0 / baud;
        const double seconds = RunDownload(folder, file, baud);
        std::printf("%10u %12llu %10.3f %10.3f %7.3f\n", baud,
                    static_cast<unsigned long long>(fileSize), seconds, wire, seconds / wire);
        std::fflush(stdout);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
