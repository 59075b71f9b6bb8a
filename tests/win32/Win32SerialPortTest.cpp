// The Windows serial port against hcisim on a COM port that Wine maps to a pseudo-terminal.
//
// Wine's serial driver on a pseudo-terminal has no modem lines: raising DTR, the modem status and
// waits for modem-line events report "not supported" there. The port takes that as a port
// without modem lines, as the POSIX build does on a pseudo-terminal; that a real port's lines
// move cannot be shown here.
#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "tests/win32/TestPort.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

namespace {

using platform::SerialIoResult;

class Win32SerialPortTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(TestPortName().empty()) << "DOVREL_WINE_TEST_PORT is not set: run "
                                                "the Windows tests through scripts/test-wine";
        ASSERT_NO_FATAL_FAILURE(OpenPort());
    }

    // Opens the port as the connector does: 115200 baud, reads that end 1 ms after a byte.
    void OpenPort() {
        port = platform::OpenSerialPort(TestPortName());
        ASSERT_NE(port, nullptr) << TestPortName();
        platform::SerialLineSettings settings;
        ASSERT_TRUE(port->GetLineSettings(&settings));
        settings.baudRate = 115200;
        ASSERT_TRUE(port->SetLineSettings(settings));
        platform::SerialTimeouts timeouts;
        timeouts.readInterval = 1;
        ASSERT_TRUE(port->SetTimeouts(timeouts));
        // Whatever an earlier test left on the line.
        ASSERT_TRUE(port->Purge(platform::kPurgeRxClear | platform::kPurgeTxClear));
    }

    bool SendReset() {
        uint32_t written = 0;
        return port->Write(kResetCommand, sizeof kResetCommand, &written, stop) ==
                   SerialIoResult::Done &&
               written == sizeof kResetCommand;
    }

    // Reads until count bytes came, a read ends otherwise or the patience runs out.
    std::vector<uint8_t> ReadBytes(size_t count) {
        std::vector<uint8_t> got;
        ULONGLONG end = GetTickCount64() + kPatienceMs;
        while (got.size() < count && GetTickCount64() < end) {
            uint8_t buffer[64];
            uint32_t n = 0;
            SerialIoResult result = port->Read(buffer, sizeof buffer, &n, stop, 200);
            if (result != SerialIoResult::Done && result != SerialIoResult::TimedOut) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    const std::vector<uint8_t> resetReply{std::begin(kResetReply), std::end(kResetReply)};
    platform::CEvent stop{platform::CEvent::ManualReset};
    std::unique_ptr<platform::CSerialPort> port;
};

TEST_F(Win32SerialPortTest, ResetTravelsBothWays) {
    ASSERT_TRUE(SendReset());
    EXPECT_EQ(ReadBytes(resetReply.size()), resetReply);
}

TEST_F(Win32SerialPortTest, SettingsTimeoutsAndLineCalls) {
    platform::SerialLineSettings settings;
    ASSERT_TRUE(port->GetLineSettings(&settings));
    settings.baudRate = 921600;
    settings.outxCtsFlow = true;
    settings.xonChar = 0x21;
    ASSERT_TRUE(port->SetLineSettings(settings));
    platform::SerialLineSettings back;
    ASSERT_TRUE(port->GetLineSettings(&back));
    EXPECT_EQ(back.baudRate, 921600u);
    EXPECT_TRUE(back.outxCtsFlow);
    EXPECT_EQ(back.xonChar, 0x21);

    platform::SerialTimeouts timeouts;
    timeouts.readInterval = 7;
    timeouts.writeTotalConstant = 1234;
    ASSERT_TRUE(port->SetTimeouts(timeouts));
    platform::SerialTimeouts read;
    ASSERT_TRUE(port->GetTimeouts(&read));
    EXPECT_EQ(read.readInterval, 7u);
    EXPECT_EQ(read.writeTotalConstant, 1234u);

    EXPECT_TRUE(port->SetQueueSizes(12288, 4096));
    EXPECT_TRUE(port->SetDtr(true));
    EXPECT_TRUE(port->SetDtr(false));
    uint32_t modem = 0xFFFFFFFF;
    EXPECT_TRUE(port->GetModemStatus(&modem));
    EXPECT_NE(modem, 0xFFFFFFFFu);
    platform::SerialLineStatus status;
    EXPECT_TRUE(port->ClearLineErrors(&status));
    EXPECT_EQ(status.errors, 0u);
    EXPECT_TRUE(port->IsAlive());
}

TEST_F(Win32SerialPortTest, PortIsOpenedForOneUserOnly) {
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine does not refuse a second open of a serial port";
    }
    EXPECT_EQ(platform::OpenSerialPort(TestPortName()), nullptr);
    EXPECT_EQ(platform::OpenSerialPort("\\\\.\\" + TestPortName()), nullptr);
}

// A name that is a device path already is opened as it stands.
TEST_F(Win32SerialPortTest, DevicePathNameOpensThePort) {
    port.reset();
    port = platform::OpenSerialPort("\\\\.\\" + TestPortName());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->GetDeviceName(), "\\\\.\\" + TestPortName());
}

// A read that timed out stays in flight for the next call, so no byte falls between two calls.
TEST_F(Win32SerialPortTest, TimedOutReadLosesNothing) {
    uint8_t buffer[8];
    uint32_t n = 99;
    EXPECT_EQ(port->Read(buffer, sizeof buffer, &n, stop, 50), SerialIoResult::TimedOut);
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(SendReset());
    EXPECT_EQ(ReadBytes(resetReply.size()), resetReply);
}

// A caller's buffer smaller than what one read brought: the rest comes with the next call.
TEST_F(Win32SerialPortTest, SmallBuffersTakeAReplyPieceByPiece) {
    ASSERT_TRUE(SendReset());
    std::vector<uint8_t> got;
    ULONGLONG end = GetTickCount64() + kPatienceMs;
    while (got.size() < resetReply.size() && GetTickCount64() < end) {
        uint8_t two[2];
        uint32_t n = 0;
        ASSERT_NE(port->Read(two, sizeof two, &n, stop, 200), SerialIoResult::Failed);
        ASSERT_LE(n, 2u);
        got.insert(got.end(), two, two + n);
    }
    EXPECT_EQ(got, resetReply);
}

// The stop event ends a read that waits without limit; closing the port then ends the request
// still in flight, and the port can be opened again at once.
TEST_F(Win32SerialPortTest, StopEndsAWaitingReadAndClosingSettlesIt) {
    platform::CThread stopper;
    ASSERT_TRUE(stopper.Start([this] {
        Sleep(100);
        return stop.Set() ? 1u : 0u;
    }));
    uint8_t buffer[8];
    uint32_t n = 0;
    EXPECT_EQ(port->Read(buffer, sizeof buffer, &n, stop, platform::kInfiniteWait),
              SerialIoResult::Stopped);
    stopper.Join();
    port.reset();
    ASSERT_NO_FATAL_FAILURE(OpenPort());
    ASSERT_TRUE(stop.Reset());
    ASSERT_TRUE(SendReset());
    EXPECT_EQ(ReadBytes(resetReply.size()), resetReply);
}

// A purge that aborts reads, made while another thread's read waits: that read is cancelled and
// the reading goes on with a new request, without reporting a failure.
TEST_F(Win32SerialPortTest, PurgeDuringAWaitingReadKeepsTheReaderGoing) {
    std::vector<uint8_t> got;
    bool failed = false;
    platform::CThread reader;
    ASSERT_TRUE(reader.Start([&] {
        ULONGLONG end = GetTickCount64() + kPatienceMs;
        while (got.size() < resetReply.size() && GetTickCount64() < end) {
            uint8_t buffer[16];
            uint32_t n = 0;
            if (port->Read(buffer, sizeof buffer, &n, stop, 1000) == SerialIoResult::Failed) {
                failed = true;
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return 0u;
    }));
    Sleep(200);
    EXPECT_TRUE(port->Purge(platform::kPurgeRxAbort | platform::kPurgeRxClear));
    Sleep(100);
    ASSERT_TRUE(SendReset());
    reader.Join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(got, resetReply);
}

}  // namespace
