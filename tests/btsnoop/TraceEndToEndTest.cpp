// Traces of real runs: dovrel with DOVREL_BTSNOOP and hcisim with --btsnoop, over the serial
// pty and over USB, read back by tshark. Every record must decode as the packet it is, in
// order and with its direction; the commands must be exactly those the controller logged; the
// two ends must have recorded the same packets; runs append to one file.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "tests/btsnoop/TsharkReader.h"
#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"
#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TempDir.h"

namespace {

constexpr char kTraceVariable[] = "DOVREL_BTSNOOP";
const std::string kSent = "0x00";
const std::string kReceived = "0x01";
const std::string kCommand = "0x01";
const std::string kEvent = "0x04";
const std::string kCommandComplete = "0x0e";

double SecondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The packets in hcisim's log, without its baud-rate lines.
std::vector<std::string> LoggedPackets(const std::string& log) {
    std::vector<std::string> packets;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("baud", 0) != 0) {
            packets.push_back(line);
        }
    }
    return packets;
}

std::string Listing(const DecodedTrace& trace) {
    std::string text;
    for (const DecodedRecord& record : trace.records) {
        text += record.direction + " " + record.bytes + "\n";
    }
    return text + trace.problems;
}

// What both ends recorded, in a form to compare: direction and bytes of every record.
std::vector<std::string> DirectionsAndBytes(const DecodedTrace& trace) {
    std::vector<std::string> records;
    for (const DecodedRecord& record : trace.records) {
        records.push_back(record.direction + " " + record.bytes);
    }
    return records;
}

std::string OpcodeField(const std::string& commandBytes) {
    // "01 LL HH ..." -> "0xhhll", as tshark writes it
    std::string opcode = "0x" + commandBytes.substr(6, 2) + commandBytes.substr(3, 2);
    for (char& c : opcode) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return opcode;
}

class TraceOverLink : public CWithTshark<testing::TestWithParam<HcisimLink>> {};

TEST_P(TraceOverLink, SeveralRunsAndADownloadInOneTrace) {
    TempDir dir;
    const std::string consoleTrace = dir.Path("dovrel.btsnoop");
    const std::string simulatorTrace = dir.Path("hcisim.btsnoop");
    CHcisimRig rig({"--btsnoop", simulatorTrace}, GetParam());
    CHcdFileBuilder file;
    file.WriteRamPattern(0x1000, 251).WriteRamPattern(0x10FB, 40).Launch(0x1000);
    const std::string hcd = rig.Save(file);

    const double start = SecondsSinceEpoch();
    std::vector<uint8_t> afterFirstRun;
    {
        CScopedEnvironment trace(kTraceVariable, consoleTrace);
        const std::vector<std::vector<std::string>> runs = {{"reset", rig.Port()},
                                                            {"read_name", rig.Port()},
                                                            {"read_bdaddr", rig.Port()},
                                                            {"download", rig.Port(), hcd}};
        for (const std::vector<std::string>& args : runs) {
            const DovrelRun run = RunDovrel(args);
            EXPECT_EQ(run.exitCode, 1) << args[0] << "\n" << run.output;
            EXPECT_EQ(run.errors, "") << args[0];
            if (afterFirstRun.empty()) {
                afterFirstRun = ReadBytes(consoleTrace);
            }
        }
    }
    const double end = SecondsSinceEpoch();
    const SimulatorRecord& record = rig.Stop();
    ASSERT_EQ(record.ram, file.ExpectedRam());

    const DecodedTrace console = ReadWithTshark(consoleTrace);
    ASSERT_EQ(console.problems, "");
    // Later runs only append: the first run's trace, header and all, is still its start.
    const std::vector<uint8_t> whole = ReadBytes(consoleTrace);
    ASSERT_GT(whole.size(), afterFirstRun.size());
    EXPECT_TRUE(std::equal(afterFirstRun.begin(), afterFirstRun.end(), whole.begin()));

    // Command after command, each followed by the Command Complete that answers it.
    const std::vector<std::string> commands = LoggedPackets(record.log);
    ASSERT_EQ(console.records.size(), 2 * commands.size()) << Listing(console);
    double previous = start;
    for (size_t i = 0; i < console.records.size(); ++i) {
        const DecodedRecord& packet = console.records[i];
        SCOPED_TRACE("record " + std::to_string(i + 1) + ": " + packet.bytes);
        EXPECT_FALSE(packet.malformed);
        EXPECT_GE(packet.epochSeconds, previous);
        EXPECT_LE(packet.epochSeconds, end);
        previous = packet.epochSeconds;
        const std::string& command = commands[i / 2];
        if (i % 2 == 0) {
            EXPECT_EQ(packet.direction, kSent);
            EXPECT_EQ(packet.type, kCommand);
            EXPECT_EQ(packet.bytes, command);
            EXPECT_EQ(packet.opcode, OpcodeField(command));
        } else {
            EXPECT_EQ(packet.direction, kReceived);
            EXPECT_EQ(packet.type, kEvent);
            EXPECT_EQ(packet.eventCode, kCommandComplete);
            EXPECT_EQ(packet.eventOpcode, OpcodeField(command));
        }
    }

    // The controller's end saw the same packets the same way.
    const DecodedTrace simulator = ReadWithTshark(simulatorTrace);
    ASSERT_EQ(simulator.problems, "");
    EXPECT_EQ(DirectionsAndBytes(simulator), DirectionsAndBytes(console));
}

INSTANTIATE_TEST_SUITE_P(Btsnoop, TraceOverLink, testing::Values(HcisimLink::Pty, HcisimLink::Usb),
                         [](const auto& caseInfo) {
                             return caseInfo.param == HcisimLink::Pty ? "SerialPty" : "Usb";
                         });

struct LineFaultCase {
    std::string name;
    std::vector<std::string> simulatorOptions;
    std::vector<std::string> records;  // direction and bytes, as DirectionsAndBytes gives them
};

std::ostream& operator<<(std::ostream& out, const LineFaultCase& c) {
    return out << c.name;
}

// Bytes that do not frame are one record, as they came, in their place before the event; an
// event cut short is recorded as far as it came when the run ends.
const LineFaultCase kLineFaults[] = {
    {"GarbageBeforeTheReply",
     {"--fault", "garbage"},
     {"0x00 01 03 0C 00", "0x01 A5 5A 00", "0x01 04 0E 04 01 03 0C 00"}},
    {"TruncatedReply", {"--fault", "truncate"}, {"0x00 01 03 0C 00", "0x01 04 0E 04 01 03"}},
};

class TraceOfLineFaults : public CWithTshark<testing::TestWithParam<LineFaultCase>> {};

TEST_P(TraceOfLineFaults, RecordedAsTheBytesCame) {
    TempDir dir;
    std::vector<std::string> options = GetParam().simulatorOptions;
    options.insert(options.end(), {"--btsnoop", dir.Path("hcisim.btsnoop")});
    CHcisimRig rig(options);
    {
        CScopedEnvironment trace(kTraceVariable, dir.Path("dovrel.btsnoop"));
        RunDovrel({"reset", rig.Port()});
    }
    rig.Stop();
    for (const std::string end : {"dovrel", "hcisim"}) {
        const DecodedTrace trace = ReadWithTshark(dir.Path(end + ".btsnoop"));
        ASSERT_EQ(trace.problems, "") << end;
        EXPECT_EQ(DirectionsAndBytes(trace), GetParam().records) << end;
    }
}

INSTANTIATE_TEST_SUITE_P(Btsnoop, TraceOfLineFaults, testing::ValuesIn(kLineFaults),
                         [](const auto& caseInfo) { return caseInfo.param.name; });

// An empty file (made ready by hand, say) becomes a trace: the Reset and its Command Complete.
// The output is what an untraced run prints.
using Btsnoop = CWithTshark<>;

TEST_F(Btsnoop, EmptyFileBecomesATraceOfTheReset) {
    TempDir dir;
    CHcisimRig rig;
    const std::string path = dir.Write("t.btsnoop", "");
    const DovrelRun untraced = RunDovrel({"reset", rig.Port()});
    CScopedEnvironment trace(kTraceVariable, path);
    const DovrelRun traced = RunDovrel({"reset", rig.Port()});
    EXPECT_EQ(traced.output, untraced.output);
    EXPECT_EQ(traced.exitCode, 1);
    EXPECT_EQ(traced.errors, "");

    const DecodedTrace decoded = ReadWithTshark(path);
    ASSERT_EQ(decoded.problems, "");
    ASSERT_EQ(DirectionsAndBytes(decoded),
              (std::vector<std::string>{"0x00 01 03 0C 00", "0x01 04 0E 04 01 03 0C 00"}));
    EXPECT_EQ(decoded.records[0].opcode, "0x0c03");
    EXPECT_EQ(decoded.records[1].eventCode, kCommandComplete);
    EXPECT_EQ(decoded.records[1].eventOpcode, "0x0c03");
}

}  // namespace
