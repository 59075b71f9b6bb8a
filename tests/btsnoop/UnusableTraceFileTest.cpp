// A trace file that cannot be used: one line on standard error, and the command runs as it
// would untraced, with the same output and exit status; a file that is there is left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"
#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kResetOk = "Sending HCI Command :\n" + Dump("01 03 0C 00") +
                             "Received HCI Event:\n" + Dump("04 0E 04 01 03 0C 00") + "Success\n";

Bytes BtsnoopHeader(uint32_t version, uint32_t datalink) {
    Bytes header{'b', 't', 's', 'n', 'o', 'o', 'p', 0};
    for (const uint32_t value : {version, datalink}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header.push_back(static_cast<uint8_t>(value >> shift));
        }
    }
    return header;
}

struct UnusableCase {
    std::string name;
    std::string file;               // the trace path, relative to the test's folder
    bool folder;                    // the path is made a folder beforehand
    std::optional<Bytes> contents;  // what the file holds beforehand; none: no file is made
    std::string reason;             // the line's middle; PATH stands for the path
};

std::ostream& operator<<(std::ostream& out, const UnusableCase& c) {
    return out << c.name;
}

const UnusableCase kCases[] = {
    {"MissingFolder", "no-such-folder/t.btsnoop", false, std::nullopt,
     "cannot write PATH: No such file or directory"},
    {"AFolder", "folder", true, std::nullopt, "cannot write PATH: Is a directory"},
    {"TextFile", "notes.txt", false, Bytes{'h', 'e', 'l', 'l', 'o', '\n'},
     "PATH is not a btsnoop file"},
    {"ShortHeader", "short.btsnoop", false, Bytes{'b', 't', 's', 'n', 'o', 'o', 'p', 0, 0, 0},
     "PATH is not a btsnoop file"},
    {"OtherDatalink", "hci.btsnoop", false, BtsnoopHeader(1, 1001),
     "PATH is a btsnoop file of another kind (version 1, datalink 1001), not of HCI UART (H4) "
     "packets"},
};

std::string Replace(std::string text, const std::string& what, const std::string& with) {
    const auto at = text.find(what);
    return at == std::string::npos ? text : text.replace(at, what.size(), with);
}

// Makes the case's file (or folder) in dir and returns its path.
std::string Prepare(const TempDir& dir, const UnusableCase& c) {
    if (c.contents) {
        return dir.WriteBytes(c.file, *c.contents);
    }
    if (c.folder) {
        std::filesystem::create_directory(dir.Path(c.file));
    }
    return dir.Path(c.file);
}

class UnusableTraceFile : public testing::TestWithParam<UnusableCase> {};

TEST_P(UnusableTraceFile, DovrelSaysSoOnceAndRunsUntraced) {
    const UnusableCase& c = GetParam();
    TempDir dir;
    const std::string path = Prepare(dir, c);
    CHcisimRig rig;
    CScopedEnvironment trace("DOVREL_BTSNOOP", path);
    const DovrelRun run = RunDovrel({"reset", rig.Port()});
    EXPECT_EQ(run.output, kResetOk);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "dovrel: " + Replace(c.reason, "PATH", path) + "; running untraced\n");
    if (c.contents) {
        EXPECT_EQ(ReadBytes(path), *c.contents);
    }
}

TEST_P(UnusableTraceFile, HcisimSaysSoOnceAndServesUntraced) {
    const UnusableCase& c = GetParam();
    TempDir dir;
    const std::string path = Prepare(dir, c);
    CHcisimRig rig({"--btsnoop", path});
    const DovrelRun run = RunDovrel({"reset", rig.Port()});
    EXPECT_EQ(run.output, kResetOk);
    const SimulatorRecord& record = rig.Stop();
    EXPECT_TRUE(record.exitedCleanly);
    EXPECT_EQ(record.errors, "hcisim: " + Replace(c.reason, "PATH", path) + "; running untraced\n");
    if (c.contents) {
        EXPECT_EQ(ReadBytes(path), *c.contents);
    }
}

INSTANTIATE_TEST_SUITE_P(Btsnoop, UnusableTraceFile, testing::ValuesIn(kCases),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

}  // namespace
