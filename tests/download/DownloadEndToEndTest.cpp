// Downloads of hand-built HCD files through the real dovrel into hcisim, by both procedures: the
// controller's RAM must hold exactly the file's data, and the blocks on the line must be the
// merged ones.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

// One command the download sent, from hcisim's log: a WRITE_RAM block or a launch.
struct Sent {
    char kind;  // 'W' or 'L'
    uint32_t address;
    // Data bytes without the four address bytes; a launch has 0 here.
    uint32_t dataCount;  // WRITE_RAM only

    // Memberwise equality lets whole command lists be compared, so order and count matter as well
    // as content.
    bool operator==(const Sent&) const = default;
};

// Used by the test library to print a mismatch. The address is written in hex; the stream is then
// set back to decimal for the count.
std::ostream& operator<<(std::ostream& out, const Sent& sent) {
    return out << sent.kind << " " << std::hex << sent.address << std::dec << " " << sent.dataCount;
}

std::vector<std::string> LogLines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Reads hex numbers until the first text that is not one. A log line such as "baud 115200" yields
// the single byte BA, because reading stops at the "u"; callers therefore have to check the size
// before they index.
Bytes HexBytes(const std::string& line) {
    Bytes bytes;
    std::istringstream in(line);
    unsigned value = 0;
    while (in >> std::hex >> value) {
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// The WRITE_RAM and LAUNCH_RAM commands of the log, checked for a consistent length byte.
std::vector<Sent> DownloadCommands(const std::string& log) {
    std::vector<Sent> sent;
    for (const std::string& line : LogLines(log)) {
        const Bytes b = HexBytes(line);
        // Eight bytes are the shortest possible command: indicator, two opcode bytes, length byte
        // and four address bytes. The opcode stands low byte first, so WRITE_RAM is 4C FC and
        // LAUNCH_RAM 4E FC. The baud line, the reset and the commands that enter the download fail
        // this test and are skipped.
        if (b.size() < 8 || b[0] != 0x01 || b[2] != 0xFC || (b[1] != 0x4C && b[1] != 0x4E)) {
            continue;
        }
        EXPECT_EQ(b.size(), 4u + b[3]) << line;
        // The address is little-endian: 00 10 00 00 gives 0x1000. Each byte is widened to unsigned
        // before the shift, so a high top byte cannot overflow a signed int.
        const uint32_t address = static_cast<uint32_t>(b[4]) | static_cast<uint32_t>(b[5]) << 8 |
                                 static_cast<uint32_t>(b[6]) << 16 |
                                 static_cast<uint32_t>(b[7]) << 24;
        // The length byte counts the address too: a full block has F4, 244, which leaves 240 data
        // bytes.
        sent.push_back({b[1] == 0x4C ? 'W' : 'L', address, b[1] == 0x4C ? b[3] - 4u : 0u});
    }
    return sent;
}

// An HCD file and the commands it must turn into, in the order they are sent.
struct FileCase {
    std::string name;
    CHcdFileBuilder file;
    std::vector<Sent> expected;
};

// Shows a failing case by its name alone instead of the content of its file.
std::ostream& operator<<(std::ostream& out, const FileCase& c) {
    return out << c.name;
}

// Each case pins one rule of block merging. In the first, three adjoining records of 251 bytes
// make 753 bytes, sent as 3 * 240 + 33, each block starting 0xF0 after the last. A launch first
// sends the pending block, even an empty one: after exactly 240 bytes at 0x3000 that is an empty
// write at 0x30F0. When a launch is the file's first record, the empty write takes the launch's
// own address, 0x7500.
std::vector<FileCase> FileCases() {
    return {
        {"ContiguousRecordsMergeInto240ByteBlocks",
         CHcdFileBuilder()
             .WriteRamPattern(0x1000, 251)
             .WriteRamPattern(0x10FB, 251)
             .WriteRamPattern(0x11F6, 251)
             .Launch(0x1000),
         {{'W', 0x1000, 240},
          {'W', 0x10F0, 240},
          {'W', 0x11E0, 240},
          {'W', 0x12D0, 33},
          {'L', 0x1000, 0}}},
        {"AddressJumpSendsThePendingBlockFirst",
         CHcdFileBuilder().WriteRamPattern(0x2000, 100).WriteRamPattern(0x8000, 50).Launch(0x8000),
         {{'W', 0x2000, 100}, {'W', 0x8000, 50}, {'L', 0x8000, 0}}},
        {"LaunchAfterAFullBlockSendsAnEmptyWriteRam",
         CHcdFileBuilder().WriteRamPattern(0x3000, 240).Launch(0x3004),
         {{'W', 0x3000, 240}, {'W', 0x30F0, 0}, {'L', 0x3004, 0}}},
        {"EmptyWriteRamRecordOnlyMovesOn",
         CHcdFileBuilder()
             .WriteRamPattern(0x4000, 10)
             .WriteRam(0x400A, {})
             .WriteRamPattern(0x400A, 10)
             .Launch(0x4000),
         {{'W', 0x4000, 20}, {'L', 0x4000, 0}}},
        {"SeveralSequencesEachEndedByALaunch",
         CHcdFileBuilder()
             .WriteRamPattern(0x5000, 30)
             .Launch(0x5000)
             .WriteRamPattern(0x5000, 5)  // rewrites the start of the first sequence
             .WriteRamPattern(0x6000, 40)
             .Launch(0x6000),
         {{'W', 0x5000, 30},
          {'L', 0x5000, 0},
          {'W', 0x5000, 5},
          {'W', 0x6000, 40},
          {'L', 0x6000, 0}}},
        {"DataWithoutALaunchIsStillSent",
         CHcdFileBuilder().WriteRamPattern(0x7400, 20),
         {{'W', 0x7400, 20}}},
        // Only the address of a launch counts; data it carries must not be read as a record.
        {"LaunchRecordWithDataKeepsTheStreamInStep",
         CHcdFileBuilder()
             .Raw({0x4E, 0xFC, 0x06, 0x00, 0x75, 0x00, 0x00, 0x4C, 0xFC})
             .WriteRamPattern(0x7600, 10)
             .Launch(0x7600),
         {{'W', 0x7500, 0}, {'L', 0x7500, 0}, {'W', 0x7600, 10}, {'L', 0x7600, 0}}},
    };
}

struct Procedure {
    std::string name;
    std::vector<std::string> options;  // after the firmware path
    // The lines the log has to begin with, rate included, before the first block.
    std::vector<std::string> logPrelude;
};

// Compared as text with a log line, so spacing and upper case have to match. The length byte 14
// covers the 20 bytes after it.
const std::string kEnterDownloadMode =
    "01 ED FF 14 48 43 44 2D 52 41 4D 2D 44 4F 57 4E 4C 4F 41 44 F0 00 00 01";

// Neither procedure is given a rate, so the baud lines also pin the rate each one uses by default:
// 921600 for download mode, 115200 for the minidriver.
const Procedure kProcedures[] = {
    {"DownloadMode", {}, {"baud 921600", kEnterDownloadMode}},
    {"Minidriver", {"minidriver"}, {"baud 115200", "01 03 0C 00", "01 2E FC 00"}},
};

// The carriage return draws the full bar over the previous one, so there is no line feed before
// it.
const std::string kFinished =
    "\r100% [||||||||||||||||||||||||||||||||||||||||||||||||||||||||||||]\n"
    "Download .hcd file success\n";

// Every file is run with every procedure: 7 files and 2 procedures make 14 tests.
class FileDownload : public testing::TestWithParam<std::tuple<FileCase, Procedure>> {};

TEST_P(FileDownload, RamHoldsTheFileAndTheBlocksAreMerged) {
    const auto& [fileCase, procedure] = GetParam();
    CHcisimRig rig;
    std::vector<std::string> args{"download", rig.Port(), rig.Save(fileCase.file)};
    args.insert(args.end(), procedure.options.begin(), procedure.options.end());

    const DovrelRun run = RunDovrel(args);
    // The RAM and the log are taken after dovrel has ended, so they cover the whole download.
    const SimulatorRecord record = rig.Stop();

    // A download that succeeds ends with exit code 1, not 0.
    EXPECT_EQ(run.exitCode, 1);
    const std::string size =
        "The size of HCD file is " + std::to_string(fileCase.file.FileBytes().size()) + " bytes\n";
    EXPECT_NE(run.output.find(size), std::string::npos) << run.output;
    // Compares the end of the output. The min keeps the start position from wrapping below zero
    // when the output is shorter than the expected ending; the whole output is then compared and
    // the check fails with readable text.
    EXPECT_EQ(run.output.substr(run.output.size() - std::min(run.output.size(), kFinished.size())),
              kFinished);
    EXPECT_EQ(run.output.find("Failed"), std::string::npos) << run.output;

    EXPECT_EQ(record.ram, fileCase.file.ExpectedRam());
    EXPECT_EQ(DownloadCommands(record.log), fileCase.expected);
    const std::vector<std::string> lines = LogLines(record.log);
    // Has to be fatal: with fewer lines, the range built next would run past the end of the
    // vector.
    ASSERT_GE(lines.size(), procedure.logPrelude.size());
    EXPECT_EQ(std::vector<std::string>(
                  lines.begin(), lines.begin() + static_cast<long>(procedure.logPrelude.size())),
              procedure.logPrelude);
    EXPECT_TRUE(record.exitedCleanly);
}

// Names join file and procedure, as in DataWithoutALaunchIsStillSent_Minidriver. They must stay
// unique and use only letters, digits and underscores, or the test library rejects them.
INSTANTIATE_TEST_SUITE_P(
    Files, FileDownload,
    testing::Combine(testing::ValuesIn(FileCases()), testing::ValuesIn(kProcedures)),
    [](const testing::TestParamInfo<std::tuple<FileCase, Procedure>>& caseInfo) {
        return std::get<0>(caseInfo.param).name + "_" + std::get<1>(caseInfo.param).name;
    });

// The whole console output of a download-mode run, progress line included: the bar moves after
// each full 240-byte block (the running total counts only those) and ends at 100 %.
TEST(DownloadOutput, EveryLineOfADownloadModeRun) {
    CHcisimRig rig;
    CHcdFileBuilder file;
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 251).WriteRamPattern(0x11F6, 251);
    file.Launch(0x1000);  // 3 * 258 + 7 = 781 bytes

    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file)});

    // Percentages and bar lengths are rounded down: 240 of 781 bytes is 30 %, and 30 % of 60
    // places is 18; 480 bytes give 61 % and 36, 720 give 92 % and 55. The last bar is expected
    // three times because the 33-byte block and the launch redraw it without raising the total.
    const std::string bar30 = "\r 30% [" + std::string(18, '|') + std::string(42, ' ') + "]";
    const std::string bar61 = "\r 61% [" + std::string(36, '|') + std::string(24, ' ') + "]";
    const std::string bar92 = "\r 92% [" + std::string(55, '|') + std::string(5, ' ') + "]";
    EXPECT_EQ(run.output,
              "Sending enter download mode Command:\n"
              "Enter Download Mode HCI Event\n"
              "0000 < 04 0E 1A 01 ED FF 00 48 43 44 2D 52 41 4D 2D 44 >\n"
              "0010 < 4F 57 4E 4C 4F 41 44 00 01 FB 00 01 00 >\n"
              "Success\n"
              "The size of HCD file is 781 bytes\n" +
                  bar30 + bar61 + bar92 + bar92 + bar92 + kFinished);
    EXPECT_EQ(run.exitCode, 1);
}

TEST(DownloadOutput, EveryLineOfAMinidriverRun) {
    CHcisimRig rig;
    CHcdFileBuilder file;
    file.WriteRamPattern(0x20000, 16).Launch(0x20000);

    // The option is given in capitals here and in small letters in the procedure list; both have
    // to select the minidriver.
    const DovrelRun run = RunDovrel({"download", rig.Port(), rig.Save(file), "MINIDRIVER"});

    // With 16 data bytes no block is full, so the bar stays at 0 % for both the block and the
    // launch. The file size is 7 + 16 + 7 = 30 bytes.
    const std::string bar0 = "\r  0% [" + std::string(60, ' ') + "]";
    EXPECT_EQ(run.output,
              "Sending reset Command:\n"
              "Reset HCI Event\n"
              "0000 < 04 0E 04 01 03 0C 00 >\n"
              "Success\n"
              "Download minidriver HCI Event\n"
              "The size of HCD file is 30 bytes\n" +
                  bar0 + bar0 + kFinished);
    EXPECT_EQ(run.exitCode, 1);
}

// The given rate is the download's rate, a standard one or not; the wait option asks for Enter
// before anything is sent.
TEST(DownloadOptions, GivenRateAndWaitForEnter) {
    for (const std::string rate : {"3000000", "1234567"}) {
        // A new simulator for each rate, so the RAM and the first log line belong to this run
        // alone.
        CHcisimRig rig;
        CHcdFileBuilder file;
        file.WriteRamPattern(0x9000, 150).WriteRamPattern(0x9096, 150).Launch(0x9000);

        const DovrelRun run =
            RunDovrel({"download", rig.Port(), rig.Save(file), "wait", "baudrate", rate}, "\n");
        const SimulatorRecord record = rig.Stop();

        // Searching backwards from position 0 can match only at the very start, so this checks
        // that the output begins with these lines in this order.
        EXPECT_EQ(run.output.rfind("baud rate is " + rate +
                                       "\n"
                                       "Reset the chip to autobaud state and press ENTER key! \n"
                                       "Sending enter download mode Command:\n",
                                   0),
                  0u)
            << run.output;
        EXPECT_NE(run.output.find(kFinished), std::string::npos);
        EXPECT_EQ(record.ram, file.ExpectedRam());
        // An empty log makes at() throw, which fails the test instead of reading past the end.
        EXPECT_EQ(LogLines(record.log).at(0), "baud " + rate);
    }
}

}  // namespace
