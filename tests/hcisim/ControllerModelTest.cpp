// The simulated controller's model without its pty: framing of the host's bytes, answers to
// malformed commands, and the receiver-test report schedule on a clock the test drives.
#include <gtest/gtest.h>

#include "sim/hci/CommandFramer.h"
#include "sim/hci/ControllerModel.h"

namespace {

using namespace hcisim;
using Clock = CControllerModel::Clock;
using std::chrono::milliseconds;

// Feeds host bytes to the command framer and the controller model and checks the units, replies
// and timed reports that come back. The model reads time only from the time points passed in these
// calls, so the schedule tests run without waiting. A recorder can be attached to keep a copy of
// the packets the model saw, including those it was told to refuse or ignore.
class CRecorder : public IHostPacketObserver {
  public:
    void OnHostPacket(const Bytes& packet) override { packets.push_back(packet); }
    std::vector<Bytes> packets;
};

TEST(CommandFramer, CutsCommandsAcrossFeedsAndKeepsStrayBytesApart) {
    CCommandFramer framer;
    const Bytes part1 = {0x01, 0x03};
    // The first two bytes complete the command begun in part1. The next two belong to no command,
    // and the final 0x01 opens a packet that never arrives.
    const Bytes part2 = {0x0C, 0x00, 0xA5, 0x5A, 0x01, 0x1A, 0x0C, 0x01, 0x01, 0x01};
    // Two bytes do not reach the length field at index 3, so nothing can be cut yet.
    EXPECT_TRUE(framer.Feed(part1.data(), part1.size()).empty());
    // An indicator value inside the parameters is data, not the start of a packet.
    const std::vector<Bytes> units = framer.Feed(part2.data(), part2.size());
    const std::vector<Bytes> expected = {
        {0x01, 0x03, 0x0C, 0x00}, {0xA5, 0x5A}, {0x01, 0x1A, 0x0C, 0x01, 0x01}};
    EXPECT_EQ(units, expected);
    // Taking the pending bytes also empties the framer, hence the second call returns nothing.
    EXPECT_EQ(framer.TakePending(), Bytes{0x01});
    EXPECT_TRUE(framer.TakePending().empty());
}

TEST(ControllerModel, MalformedAndUnknownCommandsGetErrorStatus) {
    CControllerModel model(ControllerSettings{}, nullptr);
    // Replies carry the opcode low byte first, then the status. The first command has a parameter
    // byte it should not have and the second lacks its parameters, both giving 0x12; the third has
    // an unknown opcode and gives 0x01.
    const struct {
        Bytes command;
        Bytes reply;
    } cases[] = {
        {{0x01, 0x03, 0x0C, 0x01, 0x00}, {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x12}},
        {{0x01, 0x1D, 0x20, 0x00}, {0x04, 0x0E, 0x04, 0x01, 0x1D, 0x20, 0x12}},
        {{0x01, 0x00, 0x0C, 0x00}, {0x04, 0x0E, 0x04, 0x01, 0x00, 0x0C, 0x01}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model.ReceiveFromHost(c.command.data(), c.command.size(), Clock::now()), c.reply);
    }
}

// Opcode 0xFC52, low byte first, then the length 0x0E for the 14 bytes that follow.
const Bytes kRxTest = {0x01, 0x52, 0xFC, 0x0E, 0, 0, 0, 0, 0, 0, 0xE8, 0x03, 0, 4, 1, 15, 0, 0};
const Bytes kReset = {0x01, 0x03, 0x0C, 0x00};

TEST(ControllerModel, ReceiverTestReportsOnScheduleUntilReset) {
    ControllerSettings settings;
    settings.reportInterval = milliseconds(100);
    CControllerModel model(settings, nullptr);
    // Any fixed point will do, since only the distances from it count.
    const Clock::time_point start{};
    model.ReceiveFromHost(kRxTest.data(), kRxTest.size(), start);
    // The first report is due one full interval after the command, not at once.
    ASSERT_EQ(model.NextTimedEvent(), start + milliseconds(100));
    EXPECT_TRUE(model.RunTimedEvents(start + milliseconds(99)).empty());

    // Late by two and a half intervals: both overdue reports go out, numbered 1 and 2.
    const Bytes reports = model.RunTimedEvents(start + milliseconds(250));
    // Each report takes 36 bytes, a 3-byte header and the 0x21 (33) bytes it announces, so two
    // make 72.
    ASSERT_EQ(reports.size(), 72u);
    EXPECT_EQ(Bytes(reports.begin(), reports.begin() + 4), (Bytes{0x04, 0xFF, 0x21, 0x07}));
    EXPECT_EQ(reports[8], 1);       // HEC errors of report 1
    EXPECT_EQ(reports[36 + 8], 2);  // and of report 2
    // Due times stay on the grid set by the start: 300 ms, not 250 plus another interval.
    EXPECT_EQ(model.NextTimedEvent(), start + milliseconds(300));

    model.ReceiveFromHost(kReset.data(), kReset.size(), start + milliseconds(260));
    EXPECT_FALSE(model.NextTimedEvent().has_value());
    EXPECT_TRUE(model.RunTimedEvents(start + milliseconds(1000)).empty());
}

TEST(ControllerModel, ReportLimitEndsReports) {
    ControllerSettings settings;
    settings.reportInterval = milliseconds(10);
    settings.reportLimit = 2;
    CControllerModel model(settings, nullptr);
    const Clock::time_point start{};
    model.ReceiveFromHost(kRxTest.data(), kRxTest.size(), start);
    // A hundred intervals have passed, but the limit of 2 stops the output at two reports of 36
    // bytes.
    EXPECT_EQ(model.RunTimedEvents(start + milliseconds(1000)).size(), 72u);
    EXPECT_FALSE(model.NextTimedEvent().has_value());
}

TEST(ControllerModel, RefusedOrIgnoredCommandTakesNoEffect) {
    for (const char* fault : {"status", "silent"}) {
        ControllerSettings settings;
        // An empty string means the kind was accepted. The settings are completed before the model
        // is built from them.
        ASSERT_EQ(settings.fault.ParseKind(fault), "");
        // Matches the opcode in kRxTest, so the fault strikes the command sent below.
        settings.fault.onlyOpcode = 0xFC52;
        // Declared before the model, which holds a pointer to it, so that it is destroyed after
        // the model.
        CRecorder recorder;
        CControllerModel model(settings, &recorder);
        model.ReceiveFromHost(kRxTest.data(), kRxTest.size(), Clock::now());
        // A test that had started would have left a report due.
        EXPECT_FALSE(model.NextTimedEvent().has_value()) << fault;
        // The controller still saw the command.
        EXPECT_EQ(recorder.packets, std::vector<Bytes>{kRxTest}) << fault;
    }
}

// The number after the colon belongs to truncate alone: it is required there, and silent is
// refused when it has one. Refusals are recognized by a non-empty message.
TEST(FaultPlan, ParsesKindsAndRefusesUnknownOnes) {
    FaultPlan plan;
    EXPECT_EQ(plan.ParseKind("truncate:9"), "");
    EXPECT_EQ(plan.kind, FaultKind::Truncate);
    EXPECT_EQ(plan.truncateTo, 9u);
    EXPECT_NE(plan.ParseKind("truncate:"), "");
    EXPECT_NE(plan.ParseKind("silent:3"), "");
    EXPECT_NE(plan.ParseKind("flood"), "");
}

}  // namespace
