// boardsim from its command line: the clocks call shows what a profile produces, --clocks picks
// the board variant, and the clock faults reach the model.
#include <gtest/gtest.h>

#include "tests/clocks/ClockBoard.h"
#include "tests/common/ProgramRun.h"

namespace clocktest {
namespace {

std::string Image() {
    return boardtest::ImagePath("clock-bringup-test");
}

TEST(ClockCommandLine, ClocksCallPrintsTheRootsAfterInit) {
    const ProgramRun run = Boardsim(Image() + " init:0 clocks");
    EXPECT_EQ(run.status, 0) << run.output;
    for (const char* line :
         {"clocks: five-large-PLL board, core 80000000 Hz\n", "  root 0: path 6 /1, 160000000 Hz\n",
          "  root 4: path 6 /4, 40000000 Hz\n", "  root 5: path 2 /1, 196607999 Hz\n",
          "  root 8: path 3 /1, 64000000 Hz\n", "  root 13: path 9 /1, 8000000 Hz\n",
          "  root 14: off\n", "  root 15: off\n"}) {
        EXPECT_NE(run.output.find(line), std::string::npos) << line << run.output;
    }
    // Before any call the core runs from the internal oscillator.
    const ProgramRun reset = Boardsim(Image() + " clocks");
    EXPECT_EQ(reset.status, 0) << reset.output;
    EXPECT_NE(reset.output.find("root 0: internal oscillator, 8000000 Hz"), std::string::npos)
        << reset.output;
}

TEST(ClockCommandLine, VariantOption) {
    const ProgramRun two = Boardsim(Image() + " --clocks two-large init:5 clocks");
    EXPECT_EQ(two.status, 0) << two.output;
    EXPECT_NE(two.output.find("two-large-PLL board, core 32000000 Hz"), std::string::npos)
        << two.output;
    EXPECT_NE(two.output.find("  root 4: path 3 /4, 16000000 Hz\n  root 5:"), std::string::npos)
        << two.output;
    EXPECT_EQ(two.output.find("root 8:"), std::string::npos) << two.output;
    // The one-large-PLL profile on the five-large board writes where that board has other
    // registers: it fails there, and runs on its own board.
    const ProgramRun one = Boardsim(Image() + " --clocks one-large init:7 clocks");
    EXPECT_EQ(one.status, 0) << one.output;
    EXPECT_NE(one.output.find("root 5: path 3 /1, 66000000 Hz"), std::string::npos) << one.output;
    const ProgramRun wrong = Boardsim(Image() + " --clocks two-large init:0");
    EXPECT_EQ(wrong.status, 1) << wrong.output;
    EXPECT_NE(wrong.output.find("unmapped address"), std::string::npos) << wrong.output;
    const ProgramRun unknown = Boardsim(Image() + " --clocks four-large init");
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("--clocks needs"), std::string::npos) << unknown.output;
}

TEST(ClockCommandLine, FaultOptionsGiveTheImagesCodes) {
    struct Case {
        const char* arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"--fault pll-no-lock:3 init:0", "failed with result 713"},
        {"--fault pll-no-relock:3 init:3", "failed with result 744"},
        {"--fault clock-group-busy init:2", "failed with result 720"},
        {"--fault 40b00010-not-ready init:4", "failed with result 722"},
        {"--fault crystal-not-ready init:1", "failed with result 702"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Boardsim(Image() + " " + c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
    }
    // The clocks call says why a root has no clock.
    const ProgramRun relock = Boardsim(Image() + " --fault pll-no-relock:3 init:0 clocks");
    EXPECT_NE(relock.output.find("root 8: path 3 /1, no clock (large PLL 2 not locked)\n"),
              std::string::npos)
        << relock.output;
    const ProgramRun unknown = Boardsim(Image() + " --fault pll-no-lock:99 init");
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("pll-no-relock:PATH"), std::string::npos) << unknown.output;
}

}  // namespace
}  // namespace clocktest
