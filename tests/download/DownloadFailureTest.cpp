// Downloads that go wrong: each ends with its texts, within the waits the protocol allows, and
// the controller's RAM holds exactly what was acknowledged.
#include <gtest/gtest.h>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

// 4 contiguous records of 240 bytes (4 full blocks) and a launch at 0x10000.
CHcdFileBuilder FourBlocks() {
    CHcdFileBuilder file;
    for (uint32_t i = 0; i < 4; ++i) {
        file.WriteRamPattern(0x10000 + 240 * i, 240);
    }
    file.Launch(0x10000);
    return file;
}

// The RAM after the first n of those blocks.
RamContents FirstBlocks(const CHcdFileBuilder& file, uint32_t n) {
    RamContents ram;
    for (const auto& [address, value] : file.ExpectedRam()) {
        if (address < 0x10000 + 240 * n) {
            ram[address] = value;
        }
    }
    return ram;
}

const std::string kFileFailed = "Failed to send *.hcd file\n";

struct FailureCase {
    std::string name;
    std::vector<std::string> simulatorOptions;
    std::string endsWith;
    uint32_t blocksInRam;  // of FourBlocks()
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) {
    return out << c.name;
}

const FailureCase kFailureCases[] = {
    {"NoReplyAfterTwoBlocks",
     {"--fault", "silent", "--fault-opcode", "FC4C", "--fault-after", "2"},
     "Failed SendHcdRecord\nFailed to send hcd portion at 101e0\n" + kFileFailed,
     2},
    {"NonZeroStatusForTheFirstBlock",
     {"--fault", "status", "--fault-opcode", "FC4C"},
     "Failed SendHcdRecord\nFailed to send hcd portion at 10000\n" + kFileFailed,
     0},
    {"TruncatedReplyAfterThreeBlocks",
     {"--fault", "truncate:6", "--fault-opcode", "FC4C", "--fault-after", "3"},
     "Failed SendHcdRecord\nFailed to send hcd portion at 102d0\n" + kFileFailed,
     4},
    {"LinkDropsAfterOneBlock",
     {"--fault", "drop", "--fault-opcode", "FC4C", "--fault-after", "1"},
     "Failed SendHcdRecord\nFailed to send hcd portion at 100f0\n" + kFileFailed,
     1},
    {"LaunchRefused",
     {"--fault", "status", "--fault-opcode", "FC4E"},
     "Failed SendLaunchRam\nFailed to send launch ram cmd for 10000\n" + kFileFailed,
     4},
};

class FailingDownload : public testing::TestWithParam<FailureCase> {};

TEST_P(FailingDownload, EndsWithItsTextsAndKeepsWhatWasAcknowledged) {
    const FailureCase& c = GetParam();
    CHcisimRig rig(c.simulatorOptions);
    const CHcdFileBuilder file = FourBlocks();

    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});
    const SimulatorRecord record = rig.Stop();

    EXPECT_EQ(run.exitCode, 1);  // the download command's status whatever happened
    ASSERT_GE(run.output.size(), c.endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - c.endsWith.size()), c.endsWith) << run.output;
    EXPECT_EQ(run.output.find("success"), std::string::npos);
    EXPECT_EQ(record.ram, FirstBlocks(file, c.blocksInRam));
}

INSTANTIATE_TEST_SUITE_P(Faults, FailingDownload, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST(FailingDownload, MissingFileAndUnopenablePort) {
    CHcisimRig rig;
    const std::string missing = rig.PathOf("missing.hcd");
    const DovrelRun noFile = RunDovrel({"download", rig.Port(), missing, "minidriver"});
    EXPECT_EQ(
        noFile.output.substr(noFile.output.find("Download minidriver HCI Event\n")),
        "Download minidriver HCI Event\nFailed to open HCD file " + missing + "\n" + kFileFailed);
    EXPECT_EQ(noFile.exitCode, 1);

    const std::string noPort = rig.PathOf("no-such-tty");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"download", noPort, missing},
          std::vector<std::string>{"download", noPort, missing, "minidriver"}}) {
        const DovrelRun run = RunDovrel(args);
        EXPECT_EQ(run.output, "Open " + noPort + " port Failed\n");
        EXPECT_EQ(run.exitCode, 1);
    }
}

// The handshake replies only pick a message: a refused download mode is reported and the
// download still tries, and then the controller refuses the writes.
TEST(FailingDownload, RefusedDownloadModeAndFailedReset) {
    {
        CHcisimRig rig({"--fault", "status", "--fault-opcode", "FFED"});
        const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(FourBlocks())});
        EXPECT_NE(run.output.find("0010 < 4F 57 4E 4C 4F 41 44 00 01 FB 00 01 00 >\n"
                                  "download mode Failed\nThe size of HCD file is 995 bytes\n"
                                  "Failed SendHcdRecord\n"),
                  std::string::npos)
            << run.output;
        EXPECT_TRUE(rig.Stop().ram.empty());
    }
    {
        CHcisimRig rig({"--fault", "status", "--fault-opcode", "0C03"});
        const CHcdFileBuilder file = FourBlocks();
        const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file), "minidriver"});
        EXPECT_NE(run.output.find("Reset HCI Event\n0000 < 04 0E 04 01 03 0C 0C >\nreset Failed\n"
                                  "Download minidriver HCI Event\n"),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("Download .hcd file success\n"), std::string::npos);
        EXPECT_EQ(rig.Stop().ram, file.ExpectedRam());
    }
}

}  // namespace
