// rx_test's report loop end to end: statistics until a key press, then a controller reset, and
// the terminal given back as it was on every way out.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"

namespace {

using std::chrono::milliseconds;

const std::vector<std::string> kRxTestArgs = {"000088c0ffee", "2402", "4", "1", "15", "1000"};

const std::string kRunning =
    "[frequency:2402 modulation_type:4 logical_channel:1 packet_type:15 packet_length:1000]\n"
    "Sending HCI Command:\n" +
    Dump("01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03") + "Received HCI Event:\n" +
    Dump("04 0E 04 01 52 FC 00") +
    "\nrx_test is running... hit any key or Ctrl+C to stop the test.\n";

const std::string kStopped =
    "stop rx_test. reset.\n"
    "Sending HCI Command :\n" +
    Dump("01 03 0C 00") + "Received HCI Event:\n" + Dump("04 0E 04 01 03 0C 00") + "Success\n";

const std::string kLog =
    "baud 115200\n"
    "01 52 FC 0E EE FF C0 88 00 00 E8 03 00 04 01 0F E8 03\n"
    "01 03 0C 00\n";

// The k-th report as hcisim counts: k HEC and CRC errors, 100 packets and 80000 bits a report,
// 3 error bits a report.
std::string Report(unsigned k) {
    char text[512];
    std::snprintf(text, sizeof text,
                  "[rx_test statistics]\n"
                  "    Sync_Timeout_Count:     0x0\n"
                  "    HEC_Error_Count:        0x%x\n"
                  "    Total_Received_Packets: 0x%x\n"
                  "    Good_Packets:           0x%x\n"
                  "    CRC_Error_Packets:      0x%x\n"
                  "    Total_Received_Bits:    0x%x\n"
                  "    Good_Bits:              0x%x\n"
                  "    Error_Bits:             0x%x\n"
                  "\n",
                  k, 100 * k, 99 * k, k, 80000 * k, 80000 * k - 3 * k, 3 * k);
    return text;
}

std::vector<std::string> RxTestCommand(const std::string& port) {
    std::vector<std::string> argv{DovrelPath(), "rx_test", port};
    argv.insert(argv.end(), kRxTestArgs.begin(), kRxTestArgs.end());
    return argv;
}

TEST(RxTestLoop, KeyAlreadyWaitingStopsAfterFirstReportAndResets) {
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "1"});
    CChildProcess dovrel(RxTestCommand(controller.Port()));
    dovrel.WriteInput("q");
    const int status = dovrel.Finish(milliseconds(20000));
    EXPECT_EQ(dovrel.Output(), kRunning + Report(1) + kStopped);
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_EQ(controller.StopAndReadLog(), kLog);
}

TEST(RxTestLoop, ReportWithOtherSubcodeIsNotShown) {
    CHcisimRig controller(
        {"--report-interval", "50", "--report-limit", "1", "--report-subcode", "08"});
    CChildProcess dovrel(RxTestCommand(controller.Port()));
    dovrel.WriteInput("q");
    const int status = dovrel.Finish(milliseconds(20000));
    EXPECT_EQ(dovrel.Output(), kRunning + kStopped);
    EXPECT_EQ(ExitCode(status), 0);
}

TEST(RxTestLoop, ReportsKeepComingUntilKeyPress) {
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "3"});
    CChildProcess dovrel(RxTestCommand(controller.Port()));
    const std::string third = Report(3);
    ASSERT_TRUE(dovrel.ReadUntil(
        [&](const std::string& out) { return out.find(third) != std::string::npos; },
        milliseconds(20000)))
        << dovrel.Output();
    dovrel.WriteInput("\n");
    const int status = dovrel.Finish(milliseconds(20000));
    const std::string& out = dovrel.Output();
    const std::string reports = kRunning + Report(1) + Report(2) + third;
    ASSERT_EQ(out.substr(0, reports.size()), reports);
    // The loop shows the last report once more when the key arrived during a read.
    const std::string rest = out.substr(reports.size());
    EXPECT_TRUE(rest == kStopped || rest == third + kStopped) << rest;
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_EQ(controller.StopAndReadLog(), kLog);
}

// A terminal on standard input: the loop takes a single key without Enter and without echo, and
// the terminal's own mode comes back whichever way the program ends.
class RxTestOnTerminal : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(slave, &original), 0);
        ASSERT_NE(original.c_lflag & ICANON, 0u);
    }
    void TearDown() override {
        close(master);
        close(slave);
    }

    // Waits until the program has put the terminal into single-key mode.
    bool WaitForKeyMode() const {
        for (int i = 0; i < 2000; ++i) {
            termios now{};
            tcgetattr(slave, &now);
            if ((now.c_lflag & (ICANON | ECHO)) == 0) {
                return true;
            }
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }

    bool ModeRestored() const {
        termios now{};
        tcgetattr(slave, &now);
        return now.c_lflag == original.c_lflag && now.c_cc[VMIN] == original.c_cc[VMIN] &&
               now.c_cc[VTIME] == original.c_cc[VTIME];
    }

    int master = -1;
    int slave = -1;
    termios original{};
};

TEST_F(RxTestOnTerminal, SingleKeyStopsTheTestAndRestoresTheTerminal) {
    // One report only: a later one could reach the closing reset before its reply.
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "1"});
    CChildProcess dovrel(RxTestCommand(controller.Port()), slave);
    ASSERT_TRUE(WaitForKeyMode()) << dovrel.Output();
    ASSERT_EQ(write(master, "x", 1), 1);  // no line feed: one key is enough
    const int status = dovrel.Finish(milliseconds(20000));
    EXPECT_EQ(ExitCode(status), 0);
    EXPECT_NE(dovrel.Output().find(kStopped), std::string::npos) << dovrel.Output();
    EXPECT_TRUE(ModeRestored());
}

TEST_F(RxTestOnTerminal, CtrlCEndsWithoutResetAndRestoresTheTerminal) {
    CHcisimRig controller({"--report-interval", "50"});
    CChildProcess dovrel(RxTestCommand(controller.Port()), slave);
    ASSERT_TRUE(WaitForKeyMode()) << dovrel.Output();
    kill(dovrel.Pid(), SIGINT);
    const int status = dovrel.Finish(milliseconds(20000));
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(dovrel.Output().find("stop rx_test"), std::string::npos);
    EXPECT_TRUE(ModeRestored());
}

}  // namespace
