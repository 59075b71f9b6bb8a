// Downloads that go wrong: each ends with its texts, on lines of their own, within the waits the
// protocol allows, with exit status 0, and the controller's RAM holds exactly what was
// acknowledged.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

// A failure text never shares a line with the progress bar: every line that shows the bar ends
// with it.
bool MessagesStartTheirOwnLines(const std::string& output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find('\r') != std::string::npos && line.back() != ']') {
            return false;
        }
    }
    return true;
}

// The checks every failed download must pass.
void ExpectFailedDownload(const DovrelRun& run, const std::string& endsWith) {
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.output.size(), endsWith.size()) << run.output;
    EXPECT_EQ(run.output.substr(run.output.size() - endsWith.size()), endsWith) << run.output;
    EXPECT_EQ(run.output.find("success"), std::string::npos) << run.output;
    EXPECT_TRUE(MessagesStartTheirOwnLines(run.output)) << run.output;
}

// 4 contiguous records of 240 bytes (4 full blocks) and a launch at 0x10000.
CHcdFileBuilder FourBlocks() {
    CHcdFileBuilder file;
    for (uint32_t i = 0; i < 4; ++i) {
        file.WriteRamPattern(0x10000 + 240 * i, 240);
    }
    file.Launch(0x10000);
    return file;
}

// The RAM after the first n 240-byte blocks of a file whose data start at 0x10000.
RamContents FirstBlocks(const CHcdFileBuilder& file, uint32_t n) {
    RamContents ram;
    for (const auto& [address, value] : file.ExpectedRam()) {
        if (address >= 0x10000 && address < 0x10000 + 240 * n) {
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

    ExpectFailedDownload(run, c.endsWith);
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
    EXPECT_EQ(noFile.exitCode, 0);

    const std::string noPort = rig.PathOf("no-such-tty");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"download", noPort, missing},
          std::vector<std::string>{"download", noPort, missing, "minidriver"}}) {
        const DovrelRun run = RunDovrel(args);
        EXPECT_EQ(run.output, "Open " + noPort + " port Failed\n");
        EXPECT_EQ(run.exitCode, 0);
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

// A record cut short inside its address data, one the reader refuses, or a file that is no HCD
// file at all: never "success", and nothing after the bad record is sent.
struct BrokenFileCase {
    std::string name;
    CHcdFileBuilder file;
    std::string message;   // the reader's text, before "Failed to send *.hcd file"
    uint32_t blocksInRam;  // 240-byte blocks from 0x10000 acknowledged before the bad record
};

std::ostream& operator<<(std::ostream& out, const BrokenFileCase& c) {
    return out << c.name;
}

const std::string kWrongHeader = "Wrong HCD file format trying to read the command information\n";

std::vector<BrokenFileCase> BrokenFileCases() {
    const CHcdFileBuilder twenty = CHcdFileBuilder().WriteRamPattern(0x7000, 20);
    return {
        {"TwoByteTail", CHcdFileBuilder(twenty).Raw({0x4C, 0xFC}), kWrongHeader, 0},
        // What came before the launch went in and was started; the cut file still fails.
        {"OneByteTailAfterTheLaunch",
         CHcdFileBuilder().WriteRamPattern(0x10000, 240).Launch(0x10000).Raw({0x4C}), kWrongHeader,
         1},
        {"WrongOpcode", CHcdFileBuilder(twenty).Raw({0x4C, 0xFD, 0x05, 0, 0, 0, 0, 9}),
         kWrongHeader, 0},
        {"LengthBelowFour", CHcdFileBuilder(twenty).Raw({0x4E, 0xFC, 0x03, 0, 0, 0, 0}),
         kWrongHeader, 0},
        {"EndsInsideTheAddress", CHcdFileBuilder(twenty).Raw({0x4C, 0xFC, 0x08, 0x00, 0x73}),
         "Wrong HCD file format trying to read 32-bit address\n", 0},
        {"EndsInsideTheData", CHcdFileBuilder(twenty).Raw({0x4C, 0xFC, 0x08, 0, 0x74, 0, 0, 1, 2}),
         "Not enough HCD data bytes in record\n", 0},
        // The bar is on the line when the bad record comes.
        {"BadRecordAfterTwoBlocks",
         CHcdFileBuilder()
             .WriteRamPattern(0x10000, 240)
             .WriteRamPattern(0x100F0, 240)
             .Raw({0x4C, 0xFC, 0x02}),
         kWrongHeader, 2},
        {"TextFile", CHcdFileBuilder().Raw({'h', 'e', 'l', 'l', 'o', '\n'}), kWrongHeader, 0},
    };
}

class BrokenFileDownload : public testing::TestWithParam<BrokenFileCase> {};

TEST_P(BrokenFileDownload, FailsAtTheBadRecord) {
    const BrokenFileCase& c = GetParam();
    CHcisimRig rig;
    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(c.file)});
    ExpectFailedDownload(run, c.message + kFileFailed);
    EXPECT_EQ(rig.Stop().ram, FirstBlocks(c.file, c.blocksInRam));
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenFileDownload, testing::ValuesIn(BrokenFileCases()),
                         [](const testing::TestParamInfo<BrokenFileCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

// Paths that hold no HCD file: refused before anything is read (a directory used to read as a
// file of 9.22337e+18 bytes, a pipe would wait for ever), and an empty file has no records.
TEST(FailingDownload, PathsThatHoldNoRecords) {
    CHcisimRig rig;
    const std::string fifo = rig.PathOf("fifo.hcd");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {rig.Folder(), std::string("/dev/null"), fifo}) {
        const DovrelRun run = RunDovrel({"download", rig.Port(), path});
        ExpectFailedDownload(run, "Download Mode HCI Event\n" +
                                      Dump("04 0E 1A 01 ED FF 00 48 43 44 2D 52 41 4D 2D 44 4F "
                                           "57 4E 4C 4F 41 44 00 01 FB 00 01 00") +
                                      "Success\nFailed to open HCD file " + path + "\n" +
                                      kFileFailed);
    }
    const std::string empty = rig.Save(CHcdFileBuilder(), "empty.hcd");
    const DovrelRun run = RunDovrel({"download", rig.Port(), empty, "minidriver"});
    ExpectFailedDownload(run, "The size of HCD file is 0 bytes\nHCD file " + empty +
                                  " holds no records\n" + kFileFailed);
    EXPECT_TRUE(rig.Stop().ram.empty());
}

// Contiguous 251-byte records go out in 240-byte blocks, so the block that fails starts inside
// a record: the message names the block.
TEST(FailingDownload, FailedPortionIsTheBlockNotTheRecord) {
    CHcisimRig rig({"--fault", "silent", "--fault-opcode", "FC4C", "--fault-after", "1"});
    CHcdFileBuilder file;
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 251).Launch(0x1000);
    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});
    ExpectFailedDownload(
        run, "Failed SendHcdRecord\nFailed to send hcd portion at 10f0\n" + kFileFailed);
}

// A stray byte before each block's Command Complete is passed over: the download goes through.
TEST(StrayBytesOnTheLine, DownloadStillSucceeds) {
    CHcisimRig rig({"--fault", "stray", "--fault-opcode", "FC4C", "--fault-after", "1"});
    const CHcdFileBuilder file = FourBlocks();
    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("\nDownload .hcd file success\n"), std::string::npos) << run.output;
    EXPECT_EQ(rig.Stop().ram, file.ExpectedRam());
}

}  // namespace
