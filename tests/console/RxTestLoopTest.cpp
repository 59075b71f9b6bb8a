// rx_test's report loop end to end: statistics until a key press or a stop signal, then a
// controller reset, and the terminal given back as it was on every way out.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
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

// In a forked child: becomes an interactive shell's session on the terminal (slave) with TOSTOP
// set, starts argv as a background job, sends its pid through pidOut and ends with what became of
// the job: 100 + the signal that stopped it, 200 + the signal that ended it, or its exit status
// (99 when the session could not be set up).
[[noreturn]] void RunAsBackgroundJob(const std::vector<std::string>& argv, int slave, int pidOut) {
    if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
        _exit(99);  // without a controlling terminal there is no background to run in
    }
    termios mode{};
    tcgetattr(slave, &mode);
    mode.c_lflag |= TOSTOP;
    tcsetattr(slave, TCSANOW, &mode);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    setpgid(job, job);
    (void)!write(pidOut, &job, sizeof job);
    int status = 0;
    waitpid(job, &status, WUNTRACED);
    if (WIFSTOPPED(status)) {
        kill(job, SIGKILL);
        waitpid(job, nullptr, 0);
        _exit(100 + WSTOPSIG(status));
    }
    _exit(WIFSIGNALED(status) ? 200 + WTERMSIG(status) : WEXITSTATUS(status));
}

// A shell started with RunAsBackgroundJob, and what its terminal shows.
class CBackgroundShell {
  public:
    CBackgroundShell(pid_t shellPid, int terminal) : shell(shellPid), master(terminal) {}

    // Collects what the terminal shows until text appears, the shell ends or 20 s pass.
    bool ShowsSoon(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + milliseconds(20000);
        while (shown.find(text) == std::string::npos && !Ended() &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd waiter{master, POLLIN, 0};
            if (poll(&waiter, 1, 20) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                shown.append(buffer, static_cast<size_t>(got));
            }
        }
        return shown.find(text) != std::string::npos;
    }

    // The shell's report on its job (see RunAsBackgroundJob), once it has ended.
    int JobOutcome() {
        if (!ended) {
            waitpid(shell, &status, 0);
            ended = true;
        }
        return ExitCode(status);
    }

    const std::string& Shown() const { return shown; }

  private:
    bool Ended() {
        if (!ended && waitpid(shell, &status, WNOHANG) == shell) {
            ended = true;
        }
        return ended;
    }

    pid_t shell;
    int master;
    bool ended = false;
    int status = 0;
    std::string shown;
};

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

// Ctrl+C, SIGTERM and SIGHUP stop the test as a key does: the controller is reset and the
// terminal restored; then the signal ends the process, so whoever sent it sees how it ended.
TEST_F(RxTestOnTerminal, StopSignalsResetTheControllerRestoreTheTerminalAndEndTheProcess) {
    for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        CHcisimRig controller({"--report-interval", "50", "--report-limit", "1"});
        CChildProcess dovrel(RxTestCommand(controller.Port()), slave);
        ASSERT_TRUE(WaitForKeyMode()) << dovrel.Output();
        ASSERT_TRUE(dovrel.ReadUntil(
            [](const std::string& out) { return out.find(Report(1)) != std::string::npos; },
            milliseconds(20000)));
        kill(dovrel.Pid(), signalNumber);
        const int status = dovrel.Finish(milliseconds(20000));
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        EXPECT_NE(dovrel.Output().find(Report(1) + kStopped), std::string::npos) << dovrel.Output();
        EXPECT_TRUE(ModeRestored());
        EXPECT_EQ(controller.StopAndReadLog(), kLog);
    }
}

// A test killed outright leaves the controller reporting into a port nobody reads. The commands
// after it open the port with its queues emptied, so none takes old reports for its reply.
TEST(RxTestLoop, CommandsAfterAnInterruptedTestSeeOnlyTheirOwnReplies) {
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "4"});
    {
        CChildProcess dovrel(RxTestCommand(controller.Port()));
        ASSERT_TRUE(dovrel.ReadUntil(
            [](const std::string& out) { return out.find(Report(1)) != std::string::npos; },
            milliseconds(20000)));
        kill(dovrel.Pid(), SIGKILL);
        dovrel.Finish(milliseconds(20000));
    }
    // Reports 2 to 4 are sent while no one has the port open.
    std::this_thread::sleep_for(milliseconds(400));
    for (int run = 0; run < 4; ++run) {
        const DovrelRun reset = RunDovrel({"reset", controller.Port()});
        EXPECT_EQ(reset.output, kStopped.substr(std::string("stop rx_test. reset.\n").size()))
            << "run " << run;
        EXPECT_EQ(reset.exitCode, 1);
    }
}

// An interactive shell's background job: the terminal is not ours, and the shell has asked that
// background writers be stopped (TOSTOP). The test keeps running and writing, leaves the
// terminal's mode to the foreground job, and a SIGTERM still stops it in order.
TEST_F(RxTestOnTerminal, RunsInTheBackgroundOfAShellWithoutStopping) {
    CHcisimRig controller({"--report-interval", "50", "--report-limit", "1"});
    const std::vector<std::string> command = RxTestCommand(controller.Port());
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    const pid_t shell = fork();
    if (shell == 0) {
        RunAsBackgroundJob(command, slave, pidPipe[1]);
    }
    close(pidPipe[1]);
    pid_t job = -1;
    ASSERT_EQ(read(pidPipe[0], &job, sizeof job), static_cast<ssize_t>(sizeof job));
    close(pidPipe[0]);

    CBackgroundShell background(shell, master);
    EXPECT_TRUE(background.ShowsSoon("[rx_test statistics]"))
        << "job outcome " << background.JobOutcome() << ": " << background.Shown();
    kill(job, SIGTERM);
    EXPECT_TRUE(background.ShowsSoon("stop rx_test. reset.")) << background.Shown();
    EXPECT_EQ(background.JobOutcome(), 200 + SIGTERM) << background.Shown();
    // Never changed: the keys belong to the foreground job.
    termios now{};
    tcgetattr(slave, &now);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), original.c_lflag & (ICANON | ECHO));
    EXPECT_EQ(controller.StopAndReadLog(), kLog);
}

}  // namespace
