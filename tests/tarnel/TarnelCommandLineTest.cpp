// boardsim from its command line with the Tarnel images: without --memory it attaches the
// memories each image was built for and says so, programs a file and verifies it through the
// window; a fault named on the command line gives the image's code; nothing crashes.
#include <gtest/gtest.h>


#include "sim/board/SmifRegisters.h"
#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/tarnel/TarnelBoard.h"

namespace tarneltest {
namespace {

TEST(TarnelCommandLine, AttachesTheImagesMemoriesProgramsAndVerifies) {
    TempDir dir;
    // Three pages and a half: the last ProgramPage call gets a short piece.
    const std::string file = dir.WriteBytes("program.bin", Pattern(3 * PageSize + 0x100, 11));
    const std::string other = dir.WriteBytes("other.bin", Pattern(3 * PageSize + 0x100, 12));
    const char* const blocks[] = {"SMIF0", "SMIF1"};
    for (const TarnelImage& image : AllImages) {
        const std::string a = BoardsimAddress(image.window + 0x40000);
        const ProgramRun run =
            Boardsim(ImagePath(image.name) + " --load 0x08000400 init erase-sector:" + a +
                     " program:" + a + ":" + file + " verify:" + a + ":" + file + " uninit");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind("memories: tarnel-dq (two Tarnel quad NOR memories side by side "
                                   "(dual-quad)) on " +
                                       std::string(blocks[image.block]) +
                                       " slots 0 and 1, the board of " + image.name + "\n",
                                   0),
                  0u)
            << run.output;
        EXPECT_NE(run.output.find("bytes match"), std::string::npos) << run.output;
        // A different file does not verify.
        const ProgramRun wrong =
            Boardsim(ImagePath(image.name) + " init erase-sector:" + a + " program:" + a + ":" +
                     file + " verify:" + a + ":" + other);
        EXPECT_EQ(wrong.status, 1) << wrong.output;
        EXPECT_NE(wrong.output.find("mismatch"), std::string::npos) << wrong.output;
    }
}

// The host pattern that used to wipe a page just written: the descriptor's sector is what one
// erase clears.
TEST(TarnelCommandLine, SectorBySectorFromTheCommandLine) {
    TempDir dir;
    const std::string file = dir.WriteBytes("sectors.bin", Pattern(PageSize, 13));
    for (const TarnelImage& image : AllImages) {
        const std::string first = BoardsimAddress(image.window);
        const std::string next = BoardsimAddress(image.window + SectorSize);
        const ProgramRun run =
            Boardsim(ImagePath(image.name) + " init erase-sector:" + first + " program:" + first +
                     ":" + file + " erase-sector:" + next + " verify:" + first + ":" + file);
        EXPECT_EQ(run.status, 0) << run.output;
    }
}

TEST(TarnelCommandLine, FaultOptionsReachTheMemories) {
    const ProgramRun erase =
        Boardsim(ImagePath(Smif1Image.name) + " --fault erase-error init erase-sector:0x80000000");
    EXPECT_EQ(erase.status, 1);
    EXPECT_NE(erase.output.find("failed with result 571"), std::string::npos) << erase.output;
    const ProgramRun config = Boardsim(ImagePath(Smif0Image.name) + " --fault config-ignored init");
    EXPECT_EQ(config.status, 1);
    EXPECT_NE(config.output.find("failed with result 256"), std::string::npos) << config.output;
    const ProgramRun xip = Boardsim(ImagePath(XipImage.name) + " --fault config-ignored init");
    EXPECT_EQ(xip.status, 1);
    EXPECT_NE(xip.output.find("failed with result 11"), std::string::npos) << xip.output;
}

TEST(TarnelCommandLine, SmifFaultOptionsCountFromTheStart) {
    // Init leaves memory mode once set up: the second mode change is the erase's way into
    // command mode, after which the block stays busy.
    const ProgramRun busy =
        Boardsim(ImagePath(Smif1Image.name) +
                 " --fault smif-busy-after-mode:2 init erase-sector:0x80000000");
    EXPECT_EQ(busy.status, 1);
    EXPECT_NE(busy.output.find("failed with result 572"), std::string::npos) << busy.output;

    // The queue seems full after the entries Init wrote and the erase's status reads of both
    // memories (command and receive entry each): at the erase's write enable.
    TarnelBoard counted(Smif1Image);
    ASSERT_EQ(counted.Init(), 0u);
    size_t initEntries = 0;
    for (const boardsim::QueueAccess& access : counted.smif().QueueAccesses()) {
        initEntries += access.offset == boardsim::smif::CmdQueuePush ? 1 : 0;
    }
    const ProgramRun full = Boardsim(ImagePath(Smif1Image.name) +
                                     " --fault smif-queue-full:" + std::to_string(initEntries + 4) +
                                     " init erase-sector:0x80000000");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("failed with result 569"), std::string::npos) << full.output;
}

// A call that ends with a transaction still open (here Init, whose last read is refused after
// its command went out), followed by the diagnostics that clear the logs, must not bring
// boardsim down; the next call goes on in that transaction.
TEST(TarnelCommandLine, DiagnosticsAfterAnOpenTransactionDoNotCrash) {
    for (unsigned after : {37u, 38u, 39u}) {
        const ProgramRun run =
            Boardsim(ImagePath(XipImage.name) + " --diagnostics --fault smif-queue-full:" +
                     std::to_string(after) + " init erase-sector:0x60000000 uninit");
        EXPECT_EQ(run.status, 1) << after << ": " << run.output;
        EXPECT_NE(run.output.find("init 0x60000000: failed with result 2"), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("uninit: 0"), std::string::npos) << run.output;
    }
}

}  // namespace
}  // namespace tarneltest
