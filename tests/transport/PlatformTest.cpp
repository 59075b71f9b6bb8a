// The operating-system layer: events, threads, port names and pseudo-terminal ports.
#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "platform/Thread.h"
#include "platform/posix/LineSettings.h"
#include "tests/common/EventWaitChecks.h"
#include "tests/transport/PtyPeer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>

namespace {

using platform::CEvent;

TEST(PlatformEvent, ResetModes) {
    CEvent manual(CEvent::ManualReset);
    // The second argument creates the event already set, so its first wait below succeeds without
    // a Set.
    CEvent automatic(CEvent::AutoReset, true);
    ASSERT_TRUE(manual.IsValid() && automatic.IsValid());

    EXPECT_FALSE(manual.Wait(0));
    ASSERT_TRUE(manual.Set());
    ASSERT_TRUE(manual.Set());
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));  // stays set
    ASSERT_TRUE(manual.Reset());
    EXPECT_FALSE(manual.Wait(10));

    EXPECT_TRUE(automatic.Wait(0));  // initially set, consumed by the wait
    EXPECT_FALSE(automatic.Wait(10));
    automatic.Set();
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0));  // two sets, one signal
}

TEST(PlatformEvent, WaitForAnyAndAll) {
    ExpectWaitForAnyAndAll();
}

TEST(PlatformEvent, WaiterWakesWhenAnotherThreadSets) {
    CEvent event(CEvent::AutoReset);
    platform::CThread setter;
    // The order of Set and Wait does not matter, because the event holds its signal until a wait
    // consumes it. The body refers to the local event, so the thread is joined before the test
    // returns.
    ASSERT_TRUE(setter.Start([&event] { return event.Set() ? 7u : 0u; }));
    EXPECT_TRUE(event.Wait(CPtyPeer::kPatienceMs));
    setter.Join();
    EXPECT_EQ(7u, setter.GetExitCode());
}

TEST(PlatformThread, WaitForExitAndJoin) {
    // The first thread stays blocked on this event, which keeps it running for as long as the
    // checks below need it.
    CEvent release(CEvent::ManualReset);
    platform::CThread first;
    platform::CThread second;
    ASSERT_TRUE(
        first.Start([&release] { return release.Wait(platform::kInfiniteWait) ? 1u : 0u; }));
    ASSERT_TRUE(second.Start([] { return 2u; }));
    EXPECT_FALSE(first.Start([] { return 3u; }));  // one body at a time
    // Priority changes are allowed to fail without privileges; they must not break the thread.
    first.SetPriority(platform::ThreadPriority::TimeCritical);

    std::array<platform::CThread*, 2> both{&first, &second};
    // The wait succeeds only when both threads have exited, so it times out here even if the
    // second is already done.
    EXPECT_FALSE(platform::WaitForThreadsToExit(both, 20));
    EXPECT_TRUE(second.WaitForExit(CPtyPeer::kPatienceMs));
    release.Set();
    EXPECT_TRUE(platform::WaitForThreadsToExit(both, CPtyPeer::kPatienceMs));
    // Having exited is not enough to be reusable: Join is what clears the started state. The exit
    // code stays readable afterwards.
    first.Join();
    second.Join();
    EXPECT_EQ(1u, first.GetExitCode());
    EXPECT_EQ(2u, second.GetExitCode());
    EXPECT_FALSE(first.IsStarted());
    ASSERT_TRUE(first.Start([] { return 4u; }));  // reusable after Join
    first.Join();
    EXPECT_EQ(4u, first.GetExitCode());
}

TEST(PlatformSerialPort, PortNames) {
    // COMn becomes ttyS(n-1) in either letter case, with or without the device prefix, so com12
    // gives ttyS11. COM0 and COM1x do not fit that pattern and are treated as plain names under
    // /dev. Absolute and dot-relative paths, and the empty name, come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"\\\\.\\COM3", "/dev/ttyS2"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"COM0", "/dev/COM0"},
        {"COM1x", "/dev/COM1x"},
        {"", ""},
        {"./tty", "./tty"},
        {"../sim/tty", "../sim/tty"},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(device, platform::SerialDeviceName(name)) << name;
    }
}

// Framing a pseudo-terminal cannot show (it keeps 8 data bits without parity).
TEST(PlatformSerialPort, FramingMapsToTermios) {
    struct FramingCase {
        uint8_t byteSize, parity, stopBits;
        bool valid;
        tcflag_t cflag;
    };
    // Mark and space parity both use CMSPAR, and PARODD selects mark. CSTOPB means one and a half
    // stop bits with 5 data bits and two with more, so 5 bits with two stop bits and 8 bits with
    // one and a half are rejected.
    const FramingCase cases[] = {
        {8, platform::kParityNone, platform::kOneStopBit, true, CS8},
        {7, platform::kParityOdd, platform::kOneStopBit, true, CS7 | PARENB | PARODD},
        {6, platform::kParityEven, platform::kTwoStopBits, true, CS6 | PARENB | CSTOPB},
        {8, platform::kParityMark, platform::kOneStopBit, true, CS8 | PARENB | CMSPAR | PARODD},
        {8, platform::kParitySpace, platform::kOneStopBit, true, CS8 | PARENB | CMSPAR},
        {5, platform::kParityNone, platform::kOneAndHalfStopBits, true, CS5 | CSTOPB},
        {5, platform::kParityNone, platform::kTwoStopBits, false, 0},
        {8, platform::kParityNone, platform::kOneAndHalfStopBits, false, 0},
        {9, platform::kParityNone, platform::kOneStopBit, false, 0},
        {4, platform::kParityNone, platform::kOneStopBit, false, 0},
        {8, 5, platform::kOneStopBit, false, 0},
    };
    // Only these bits are compared; whatever else ApplyLineSettings does to c_cflag is not checked
    // here.
    const tcflag_t framing = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.byteSize} << " bits, parity " << int{c.parity}
                                        << ", stop bits " << int{c.stopBits});
        platform::SerialLineSettings settings;
        // The rate is the same valid one in each case, so only the framing can make the settings
        // invalid.
        settings.baudRate = 9600;
        settings.byteSize = c.byteSize;
        settings.parity = c.parity;
        settings.stopBits = c.stopBits;
        EXPECT_EQ(c.valid, platform::posix::IsValidLineSettings(settings));
        if (!c.valid) {
            continue;
        }
        termios terminal{};
        // CS8 has all the size bits set, so setting CS7 without first clearing CSIZE would still
        // read as 8 bits. The 8-bit case without parity likewise needs PARENB and CSTOPB cleared.
        terminal.c_cflag = CS8 | PARENB | CSTOPB;  // leftovers must not survive
        platform::posix::ApplyLineSettings(settings, &terminal);
        EXPECT_EQ(c.cflag, terminal.c_cflag & framing);
        // Reading back must use the data size to interpret CSTOPB, or the 5-bit case would return
        // as two stop bits.
        platform::SerialLineSettings back;
        platform::posix::ReadLineSettings(terminal, &back);
        EXPECT_EQ(c.byteSize, back.byteSize);
        EXPECT_EQ(c.parity, back.parity);
        EXPECT_EQ(c.stopBits, back.stopBits);
    }
}

class PlatformSerialPortOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(peer.IsOpen());
        port = platform::OpenSerialPort(peer.DevicePath());
        ASSERT_NE(nullptr, port);
        // The current settings are read first and then changed, so fields not named here keep the
        // values the port reported.
        platform::SerialLineSettings settings;
        ASSERT_TRUE(port->GetLineSettings(&settings));
        settings.baudRate = 115200;
        // With XON/XOFF on, the bytes 0x11 and 0x13 would be taken as flow control instead of
        // reaching the reader as data.
        settings.outX = false;  // the pty starts with XON/XOFF on
        settings.inX = false;
        ASSERT_TRUE(port->SetLineSettings(settings));
    }

    // Members are destroyed in reverse order, so the port closes before the peer that owns the far
    // end.
    CPtyPeer peer;
    std::unique_ptr<platform::CSerialPort> port;
    // A manual-reset event stays set for every later call, so a test that goes on using the port
    // after a stop must reset it.
    CEvent stop{CEvent::ManualReset};
};

TEST_F(PlatformSerialPortOnPty, ModemLineCallsSucceedWithoutModemLines) {
    // A nonzero start value shows that the call stores the zero itself.
    uint32_t status = 0xFFFF;
    EXPECT_TRUE(port->SetDtr(true));
    EXPECT_TRUE(port->SetRts(false));
    EXPECT_TRUE(port->GetModemStatus(&status));
    EXPECT_EQ(0u, status);
    platform::SerialLineStatus lineStatus;
    EXPECT_TRUE(port->ClearLineErrors(&lineStatus));
    EXPECT_TRUE(port->SetQueueSizes(12288, 4096));
    EXPECT_TRUE(port->IsAlive());
    EXPECT_EQ(nullptr, platform::OpenSerialPort(peer.DevicePath()));  // exclusive
}

TEST_F(PlatformSerialPortOnPty, ReadCollectsABurstUntilTheLineIsQuiet) {
    platform::SerialTimeouts timeouts;
    // After data has begun to arrive, 50 ms of silence ends the read. That is how 40 bytes come
    // back as Done although the buffer has room for 64.
    timeouts.readInterval = 50;
    ASSERT_TRUE(port->SetTimeouts(timeouts));
    uint8_t buffer[64];
    // The odd start value proves that a read that times out sets the count to zero.
    uint32_t count = 99;
    EXPECT_EQ(platform::SerialIoResult::TimedOut,
              port->Read(buffer, sizeof buffer, &count, stop, 10));
    EXPECT_EQ(0u, count);
    ASSERT_TRUE(peer.Write(CountingBytes(40)));
    ASSERT_EQ(platform::SerialIoResult::Done,
              port->Read(buffer, sizeof buffer, &count, stop, CPtyPeer::kPatienceMs));
    EXPECT_EQ(CountingBytes(40), std::vector<uint8_t>(buffer, buffer + count));
}

TEST_F(PlatformSerialPortOnPty, StopEndsAWaitingReadAndABlockedWrite) {
    // The event is set before the read begins, so the infinite wait has to return at once instead
    // of hanging the test.
    stop.Set();
    uint8_t buffer[4];
    uint32_t count = 0;
    EXPECT_EQ(platform::SerialIoResult::Stopped,
              port->Read(buffer, sizeof buffer, &count, stop, platform::kInfiniteWait));
    stop.Reset();

    // Nobody reads the far end: the write fills the pty and blocks until stopped.
    std::atomic<uint32_t> written{0};
    platform::CThread writer;
    // One mebibyte is far more than a pseudo-terminal buffers, so the write cannot finish while
    // nobody reads.
    const std::vector<uint8_t> bytes = CountingBytes(1 << 20);
    // The body uses the port, the bytes and the event by reference, so the writer must be joined
    // before they go out of scope.
    ASSERT_TRUE(writer.Start([&] {
        uint32_t n = 0;
        auto result = port->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), &n, stop);
        written = n;
        return static_cast<uint32_t>(result);
    }));
    EXPECT_FALSE(writer.WaitForExit(100));
    stop.Set();
    writer.Join();
    EXPECT_EQ(static_cast<uint32_t>(platform::SerialIoResult::Stopped), writer.GetExitCode());
    // A stopped write still reports its count, which must fall short of the full size.
    EXPECT_LT(written.load(), bytes.size());
}

TEST_F(PlatformSerialPortOnPty, FarEndHangUpFailsTheRead) {
    // The hang-up comes before the read, which must report Failed, not wait out its time and
    // report TimedOut.
    peer.CloseControllerEnd();
    uint8_t buffer[4];
    uint32_t count = 0;
    EXPECT_EQ(platform::SerialIoResult::Failed,
              port->Read(buffer, sizeof buffer, &count, stop, CPtyPeer::kPatienceMs));
    EXPECT_FALSE(port->IsAlive());
}

}  // namespace
