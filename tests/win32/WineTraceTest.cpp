// dovrel.exe's btsnoop trace under Wine: the Windows build opens, appends to and writes the file
// (a Windows path) as the Linux build does. hcisim (the Linux build) traces its own end; both
// files must hold the same header and the same records, time stamps aside, and dovrel.exe's time
// stamps must fall within the runs. The Linux tests read the format back with tshark.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"
#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TempDir.h"
#include "tests/win32/WineRunner.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kFileHeaderSize = 16;
constexpr size_t kRecordHeaderSize = 24;
// Time stamps count microseconds from the start of year 0; this one is 1970-01-01.
constexpr uint64_t kUnixEpochUs = 0x00dcddb30f2f8000;

uint64_t Be(const Bytes& bytes, size_t at, size_t size) {
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        value = value << 8 | bytes.at(at + i);
    }
    return value;
}

struct TraceRecord {
    Bytes withoutTime;  // lengths, flags, drops and the packet
    uint64_t unixUs;    // the time stamp, from 1970
};

// The file header, then each record; a record cut short fails the test.
std::vector<TraceRecord> Records(const Bytes& file, Bytes* header) {
    header->assign(file.begin(), file.begin() + static_cast<long>(kFileHeaderSize));
    std::vector<TraceRecord> records;
    for (size_t at = kFileHeaderSize; at < file.size();) {
        const size_t size = kRecordHeaderSize + Be(file, at + 4, 4);
        EXPECT_LE(at + size, file.size()) << "record at " << at << " cut short";
        if (at + size > file.size()) {
            break;
        }
        TraceRecord record;
        record.withoutTime.assign(file.begin() + static_cast<long>(at),
                                  file.begin() + static_cast<long>(at + 16));
        record.withoutTime.insert(record.withoutTime.end(),
                                  file.begin() + static_cast<long>(at + kRecordHeaderSize),
                                  file.begin() + static_cast<long>(at + size));
        record.unixUs = Be(file, at + 16, 8) - kUnixEpochUs;
        records.push_back(record);
        at += size;
    }
    return records;
}

uint64_t UnixUsNow() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

TEST(WineTrace, TwoRunsAppendTheSameRecordsAsTheControllerEnd) {
    TempDir dir;
    const std::string consoleTrace = dir.Path("dovrel.btsnoop");
    CHcisimRig rig({"--btsnoop", dir.Path("hcisim.btsnoop")});
    CWineComPort port(rig.Port());
    const uint64_t start = UnixUsNow();
    {
        CScopedEnvironment trace("DOVREL_BTSNOOP", WindowsPath(consoleTrace));
        for (const char* command : {"reset", "read_bdaddr"}) {
            const DovrelRun run = RunWineDovrel({command, port.Name()});
            EXPECT_EQ(run.exitCode, 1) << command << "\n" << run.output;
        }
    }
    const uint64_t end = UnixUsNow();
    rig.Stop();

    Bytes consoleHeader;
    Bytes simulatorHeader;
    const std::vector<TraceRecord> console = Records(ReadBytes(consoleTrace), &consoleHeader);
    const std::vector<TraceRecord> simulator =
        Records(ReadBytes(dir.Path("hcisim.btsnoop")), &simulatorHeader);
    EXPECT_EQ(consoleHeader, simulatorHeader);
    // Reset, Command Complete, Read BD_ADDR, Command Complete.
    ASSERT_EQ(console.size(), 4u);
    ASSERT_EQ(simulator.size(), console.size());
    uint64_t previous = start;
    for (size_t i = 0; i < console.size(); ++i) {
        EXPECT_EQ(console[i].withoutTime, simulator[i].withoutTime) << "record " << i + 1;
        EXPECT_GE(console[i].unixUs, previous) << "record " << i + 1;
        EXPECT_LE(console[i].unixUs, end) << "record " << i + 1;
        previous = console[i].unixUs;
    }
}

TEST(WineTrace, UnwritableFileLeavesTheRunAsItWas) {
    TempDir dir;
    CHcisimRig rig;
    CWineComPort port(rig.Port());
    CScopedEnvironment trace("DOVREL_BTSNOOP", WindowsPath(dir.Path("no-such-folder/t.btsnoop")));
    const DovrelRun run = RunWineDovrel({"reset", port.Name()});
    EXPECT_EQ(run.output, "Sending HCI Command :\n" + Dump("01 03 0C 00") +
                              "Received HCI Event:\n" + Dump("04 0E 04 01 03 0C 00") + "Success\n");
    EXPECT_EQ(run.exitCode, 1);
}

}  // namespace
