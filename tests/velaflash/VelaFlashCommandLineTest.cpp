// boardsim from its command line with the VelaFlash images: with nothing but the image it
// attaches a VelaFlash on the image's board, Init gets a window the image accepts, and a file
// programmed reads back; a fault named on the command line makes the call fail.
#include <gtest/gtest.h>


#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/velaflash/VelaFlashBoard.h"

namespace velaflashtest {
namespace {

TEST(VelaFlashCommandLine, ProgramsAndVerifiesWithNoFurtherOption) {
    TempDir dir;
    // Two pages and an odd piece: the last ProgramPage gets 0x101 bytes.
    const std::string file = dir.WriteBytes("program.bin", Pattern(2 * PageSize + 0x101, 21));
    const std::string other = dir.WriteBytes("other.bin", Pattern(2 * PageSize + 0x101, 22));
    for (const VelaFlashImage& image : AllImages) {
        const std::string a = BoardsimAddress(image.window);
        const ProgramRun run = Boardsim(ImagePath(image.name) + " init erase-sector:" + a +
                                        " program:" + a + ":" + file + " verify:" + a + ":" + file);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.rfind("memories: velaflash (a VelaFlash NOR memory on the eight-line "
                                   "VelaBus) on SMIF" +
                                       std::to_string(image.block) + " slot 0, the board of " +
                                       image.name + "\n",
                                   0),
                  0u)
            << run.output;
        EXPECT_NE(run.output.find("init " + BoardsimAddress(image.window) + ": 0 ("), std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("bytes match"), std::string::npos) << run.output;
        const ProgramRun wrong =
            Boardsim(ImagePath(image.name) + " init erase-sector:" + a + " program:" + a + ":" +
                     file + " verify:" + a + ":" + other);
        EXPECT_EQ(wrong.status, 1) << wrong.output;
        EXPECT_NE(wrong.output.find("mismatch"), std::string::npos) << wrong.output;
    }
}

TEST(VelaFlashCommandLine, FaultsFailTheirCalls) {
    TempDir dir;
    const std::string file = dir.WriteBytes("fault.bin", Pattern(PageSize, 23));
    struct Case {
        const char* fault;
        const char* call;
        const char* expected;
    };
    const Case cases[] = {
        {"erase-error", "erase-sector", "erase-sector 0x80000000: failed with result 1"},
        {"protect:0", "erase-sector", "erase-sector 0x80000000: failed with result 1"},
        {"program-error", "program", "failed with result 1"},
        {"config-ignored", "erase-sector", "init 0x80000000: failed with result 6"},
    };
    for (const Case& c : cases) {
        const std::string call = std::string(c.call) == "program"
                                     ? "program:0x80000000:" + file
                                     : std::string(c.call) + ":0x80000000";
        const ProgramRun run =
            Boardsim(ImagePath(Smif1Image.name) + " --fault " + c.fault + " init " + call);
        EXPECT_EQ(run.status, 1) << c.fault << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.fault << "\n" << run.output;
    }
}

// SMIF0's image brings the clock tree up first: a step that fails is Init's result.
TEST(VelaFlashCommandLine, AClockTreeFailureIsInitsResult) {
    const ProgramRun run =
        Boardsim(ImagePath(Smif0Image.name) + " --fault crystal-fail init erase-sector:0x60000000");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("init 0x60000000: failed with result 701"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("erase-sector 0x60000000: failed with result 4"), std::string::npos)
        << run.output;
}

}  // namespace
}  // namespace velaflashtest
