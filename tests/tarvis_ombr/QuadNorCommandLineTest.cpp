// boardsim from its command line with tarvis-dq-loader and ombr-dq-loader: without --memory it
// attaches the memories each image was built for, on its pins, with the interface ending a
// transaction at any gap in its command queue; it programs a file and verifies it through the
// window at two load addresses, and a fault named on the command line gives the image's code.
#include <gtest/gtest.h>


#include "tests/common/ProgramRun.h"
#include "tests/common/TempDir.h"
#include "tests/tarvis_ombr/QuadNorBoard.h"

namespace quadnortest {
namespace {

struct Expected {
    const QuadNorImage* image;
    const char* memories;  // boardsim's line about them
};

const Expected Images[] = {
    {&Tarvis,
     "memories: tarvis-dq (two Tarvis quad NOR memories side by side (dual-quad)) on SMIF0 slots "
     "0 and 1, the board of tarvis-dq-loader\n"},
    {&Ombr,
     "memories: ombr-dq (two Ombr quad NOR memories side by side (dual-quad)) on SMIF1 slots 0 "
     "and 1, the board of ombr-dq-loader\n"},
};

TEST(QuadNorCommandLine, AttachesTheImagesMemoriesProgramsAndVerifies) {
    TempDir dir;
    for (const Expected& e : Images) {
        const QuadNorImage& image = *e.image;
        // Three pages and a half: the last ProgramPage call gets a short piece.
        const std::string file = dir.WriteBytes(std::string("program-") + image.name + ".bin",
                                                Pattern(3 * image.page + image.page / 2, 11));
        const std::string a = BoardsimAddress(image.window + image.sector);
        for (const char* load : {"", " --load 0x08000404"}) {
            const ProgramRun run =
                Boardsim(boardtest::ImagePath(image.name) + load + " init erase-sector:" + a +
                         " program:" + a + ":" + file + " verify:" + a + ":" + file + " uninit");
            EXPECT_EQ(run.status, 0) << run.output;
            EXPECT_EQ(run.output.rfind(e.memories, 0), 0u) << run.output;
            EXPECT_NE(run.output.find("bytes match"), std::string::npos) << run.output;
            EXPECT_EQ(run.output.find("ran dry"), std::string::npos) << run.output;
        }
    }
}

TEST(QuadNorCommandLine, FaultOptionsReachTheMemories) {
    TempDir dir;
    const ProgramRun erase = Boardsim(boardtest::ImagePath(Ombr.name) +
                                      " --fault erase-error init erase-sector:0x80000000");
    EXPECT_EQ(erase.status, 1);
    EXPECT_NE(erase.output.find("failed with result 347"), std::string::npos) << erase.output;
    const ProgramRun program =
        Boardsim(boardtest::ImagePath(Tarvis.name) + " --fault program-error init program:0x60000000:" +
                 dir.WriteBytes("fault.bin", Pattern(16, 1)));
    EXPECT_EQ(program.status, 1);
    EXPECT_NE(program.output.find("failed with result 379"), std::string::npos) << program.output;
}

}  // namespace
}  // namespace quadnortest
