// boardsim from its command line with the Tarnel memories: program a file through a real image
// and verify it through the window; a fault named on the command line gives the image's code.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "sim/board/SmifRegisters.h"
#include "tests/tarnel/TarnelBoard.h"
#include "tests/common/ProgramRun.h"

namespace tarneltest {
namespace {

// A file of its own per test, so parallel runs do not share it.
std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = ::testing::TempDir() + "tarnel-" + name + ".bin";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    return path;
}

TEST(TarnelCommandLine, ProgramsAFileAndVerifiesItThroughTheWindow) {
    // Three pages and a half: the last ProgramPage call gets a short piece.
    const std::string file = WriteFile("program", Pattern(3 * PageSize + 0x100, 11));
    const std::string other = WriteFile("other", Pattern(3 * PageSize + 0x100, 12));
    for (const TarnelImage& image : AllImages) {
        char address[16];
        std::snprintf(address, sizeof address, "0x%08X", image.window + 0x20000);
        const std::string a = address;
        const ProgramRun run = Boardsim(
            ImagePath(image.name) + " --memory tarnel-dq --load 0x08000400 init erase-sector:" + a +
            " program:" + a + ":" + file + " verify:" + a + ":" + file + " uninit");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("bytes match"), std::string::npos) << run.output;
        // A different file does not verify.
        const ProgramRun wrong =
            Boardsim(ImagePath(image.name) + " --memory tarnel-dq init erase-sector:" + a +
                     " program:" + a + ":" + file + " verify:" + a + ":" + other);
        EXPECT_EQ(wrong.status, 1) << wrong.output;
        EXPECT_NE(wrong.output.find("mismatch"), std::string::npos) << wrong.output;
    }
}

TEST(TarnelCommandLine, FaultOptionsReachTheMemories) {
    const ProgramRun erase =
        Boardsim(ImagePath(Smif1Image.name) +
                 " --memory tarnel-dq --fault erase-error init erase-sector:0x80000000");
    EXPECT_EQ(erase.status, 1);
    EXPECT_NE(erase.output.find("failed with result 571"), std::string::npos) << erase.output;
    const ProgramRun config =
        Boardsim(ImagePath(Smif0Image.name) + " --memory tarnel-dq --fault config-ignored init");
    EXPECT_EQ(config.status, 1);
    EXPECT_NE(config.output.find("failed with result 256"), std::string::npos) << config.output;
    const ProgramRun unknown = Boardsim(ImagePath(Smif0Image.name) + " --memory octal init");
    EXPECT_EQ(unknown.status, 2);
}

TEST(TarnelCommandLine, SmifFaultOptionsCountFromTheStart) {
    // Init leaves memory mode once set up: the second mode change is the erase's way into
    // command mode, after which the block stays busy.
    const ProgramRun busy = Boardsim(ImagePath(Smif1Image.name) +
                                     " --memory tarnel-dq --fault smif-busy-after-mode:2 init "
                                     "erase-sector:0x80000000");
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.output.find("failed with result 572"), std::string::npos) << busy.output;

    // The queue seems full right after the entries Init wrote: the erase's write enable.
    TarnelBoard counted(Smif1Image);
    ASSERT_EQ(counted.Init(), 0u);
    size_t initEntries = 0;
    for (const boardsim::QueueAccess& access : counted.smif().QueueAccesses()) {
        initEntries += access.offset == boardsim::smif::CmdQueuePush ? 1 : 0;
    }
    const ProgramRun full =
        Boardsim(ImagePath(Smif1Image.name) + " --memory tarnel-dq --fault smif-queue-full:" +
                 std::to_string(initEntries) + " init erase-sector:0x80000000");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("failed with result 569"), std::string::npos) << full.output;

    for (const char* bad : {"smif-busy-after-mode:0", "smif-queue-full:x"}) {
        const ProgramRun refused =
            Boardsim(ImagePath(Smif1Image.name) + " --memory tarnel-dq --fault " + bad + " init");
        EXPECT_EQ(refused.status, 2) << bad;
    }
}

}  // namespace
}  // namespace tarneltest
