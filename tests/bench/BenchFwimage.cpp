// Times loading a large Intel HEX file into CFirmwareImage and MemorySpace, and converting it to
// binary with fwimage beside srec_cat on the same file in the same run.
//
// Usage: bench_fwimage [MIB [BYTES_PER_LINE [RUNS]]]   (defaults: 32 MiB, 16 bytes, 3 runs)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "intelhex/FirmwareImage.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/MemorySpace.h"

namespace {

using Clock = std::chrono::steady_clock;

// The best of several runs, in seconds: the least disturbed by other work on the machine.
double Best(int runs, const std::function<bool()>& work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        Clock::time_point start = Clock::now();
        if (!work()) {
            std::fprintf(stderr, "bench_fwimage: a run failed\n");
            std::exit(1);
        }
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// True only when the shell ran, ended by itself and returned 0. The -1 test comes first because -1
// is no wait status that the macros could take apart.
bool Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// cmp -s prints nothing and returns 0 only for equal files, so an output that is missing also
// counts as different.
bool SameFiles(const std::string& a, const std::string& b) {
    return Shell("cmp -s " + a + " " + b);
}

}  // namespace

int main(int argc, char** argv) {
    const uint32_t mib = argc > 1 ? static_cast<uint32_t>(std::atoi(argv[1])) : 32;
    const uint32_t lineBytes = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 16;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    const uint32_t size = mib << 20;

    // mkdtemp replaces the six X in place, so afterwards the string itself holds the name of the
    // new folder.
    std::string folder = (std::filesystem::temp_directory_path() / "bench_fwimage-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::string hex = folder + "/in.hex";
    {
        std::vector<uint8_t> data(size);
        // The fixed seed gives the same data on every run of the program. The top byte is used
        // because the low bits of such a generator repeat after short periods. The first step
        // gives 1015568748, whose top byte is 60.
        uint32_t seed = 1;
        for (uint8_t& byte : data) {
            seed = seed * 1664525 + 1013904223;
            byte = static_cast<uint8_t>(seed >> 24);
        }
        CIntelHexGenerator generator(hex.c_str());
        // From address 0, so that srec_cat's binary (which starts at 0) and ours are the same.
        if (generator.WriteData(data.data(), size, 0, nullptr, lineBytes) < 0 ||
            !generator.Close()) {
            std::fprintf(stderr, "bench_fwimage: cannot write %s\n", hex.c_str());
            return 1;
        }
    }
    std::printf("input: %u MiB of data in %llu bytes of Intel HEX, %u bytes per line, best of %d\n",
                mib, static_cast<unsigned long long>(std::filesystem::file_size(hex)), lineBytes,
                runs);

    // Each run builds a new object, so no run profits from an earlier one. The total length must
    // match as well, so a load that loses data stops the benchmark instead of giving a good time.
    double image = Best(runs, [&] {
        CFirmwareImage firmware;
        return firmware.LoadIntelHex(hex.c_str(), true, false).empty() &&
               firmware.GetTotalLength() == size;
    });
    double space = Best(runs, [&] {
        MemorySpace memory;
        // The second argument below is the upper half of the last address: for 32 MiB, 33554431 >>
        // 16 = 511. count must come back equal to size for the run to be accepted.
        uint64_t count = 0;
        return memory.Initialize(0, static_cast<uint16_t>((size - 1) >> 16), 8).empty() &&
               memory.LoadIntelHex(hex.c_str(), &count, false).empty() && count == size;
    });
    std::string ours = folder + "/fwimage.bin";
    std::string theirs = folder + "/srec_cat.bin";
    double fwimage = Best(runs, [&] {
        return Shell(std::string(DOVREL_BIN_DIR) + "/fwimage convert " + hex + " " + ours);
    });
    // Both converters are started through Shell, so both times include the start of a shell and of
    // the program.
    double srecCat =
        Best(runs, [&] { return Shell("srec_cat " + hex + " -intel -o " + theirs + " -binary"); });
    // Compared outside the timed runs, on the files that the last run of each converter left
    // behind.
    bool same = SameFiles(ours, theirs);

    std::printf("CFirmwareImage::LoadIntelHex      %8.3f s\n", image);
    std::printf("MemorySpace::LoadIntelHex         %8.3f s\n", space);
    std::printf("fwimage convert in.hex out.bin    %8.3f s\n", fwimage);
    std::printf("srec_cat in.hex -intel -o out.bin %8.3f s\n", srecCat);
    std::printf("ratio srec_cat / fwimage          %8.2f  (above 1: fwimage is faster)\n",
                srecCat / fwimage);
    std::printf("binary outputs %s\n", same ? "identical" : "DIFFER");
    std::filesystem::remove_all(folder);
    // Only a difference between the outputs makes the exit status 1; the times and the ratio do
    // not affect it.
    return same ? 0 : 1;
}
