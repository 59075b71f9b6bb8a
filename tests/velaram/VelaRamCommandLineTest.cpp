// boardsim with each VelaRAM image and no option: init, a file loaded through the window and
// dumped back, as a debugger uses the external RAM.
#include <gtest/gtest.h>

#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/velaram/VelaRamRig.h"

namespace velaramtest {
namespace {

using boardtest::ImagePath;

class CommandLine : public ::testing::TestWithParam<ImageFacts> {};

TEST_P(CommandLine, LoadsAFileThroughTheWindowAndDumpsItBack) {
    const ImageFacts& facts = GetParam();
    TempDir dir;
    // An odd length at an odd address: the edge bytes share their words with others.
    std::vector<uint8_t> data = boardtest::Pattern(3001, 7);
    const std::string in = dir.WriteBytes("in.bin", data);
    const std::string out = dir.Path("out.bin");
    const std::string address = BoardsimAddress(facts.window + 0x4001);
    const ProgramRun run = Boardsim(ImagePath(facts.name) + " init load:" + address + ":" + in +
                                    " dump:" + address + ":3001:" + out);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("breakpoint at"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("R0 = 0 (0x0)"), std::string::npos) << run.output;
    EXPECT_EQ(ReadBytes(out), data);
}

INSTANTIATE_TEST_SUITE_P(Images, CommandLine, ::testing::ValuesIn(Images()),
                         boardtest::ImageCaseName<::testing::TestParamInfo<ImageFacts>>);

TEST(VelaRamCommandLine, ResumeGoesOnFromTheHalt) {
    const ProgramRun run = Boardsim(ImagePath("velaram-smif0-64mhz-init") + " init resume resume");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("resume: breakpoint at"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("resume: 0 ("), std::string::npos) << run.output;

    const ProgramRun mismatch =
        Boardsim(ImagePath("velaram-smif0-66mhz-init") + " --fault config-ignored init resume");
    EXPECT_EQ(mismatch.status, 1);
    EXPECT_NE(mismatch.output.find("R0 = 149 (0x95)"), std::string::npos) << mismatch.output;

    const ProgramRun noHalt = Boardsim(ImagePath("velaram-smif0-init") + " resume");
    EXPECT_EQ(noHalt.status, 1);
    EXPECT_NE(noHalt.output.find("not halted at a breakpoint"), std::string::npos) << noHalt.output;
}

}  // namespace
}  // namespace velaramtest
