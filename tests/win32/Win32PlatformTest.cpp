// The Windows platform layer on its own: events, threads, port names, the device control block
// and text comparison, run under Wine.
#include "platform/Console.h"
#include "platform/Event.h"
#include "platform/SerialPort.h"
#include "platform/TextCompare.h"
#include "platform/Thread.h"
#include "platform/win32/DcbSettings.h"
#include "tests/common/EventWaitChecks.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using platform::CEvent;

constexpr uint32_t kPatienceMs = 5000;

TEST(Win32Event, ResetModesAndWaits) {
    CEvent manual(CEvent::ManualReset);
    CEvent automatic(CEvent::AutoReset, true);
    ASSERT_TRUE(manual.IsValid() && automatic.IsValid());
    EXPECT_FALSE(manual.Wait(0));
    ASSERT_TRUE(manual.Set());
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));  // stays set
    ASSERT_TRUE(manual.Reset());
    EXPECT_FALSE(manual.Wait(10));
    EXPECT_TRUE(automatic.Wait(0));  // initially set, consumed by the wait
    EXPECT_FALSE(automatic.Wait(10));

    ExpectWaitForAnyAndAll();
}

TEST(Win32Thread, ExitCodesWaitsAndReuse) {
    CEvent release(CEvent::ManualReset);
    platform::CThread first;
    platform::CThread second;
    ASSERT_TRUE(
        first.Start([&release] { return release.Wait(platform::kInfiniteWait) ? 1u : 0u; }));
    ASSERT_TRUE(second.Start([] { return 2u; }));
    EXPECT_FALSE(first.Start([] { return 3u; }));  // one body at a time
    EXPECT_TRUE(first.SetPriority(platform::ThreadPriority::TimeCritical));

    std::array<platform::CThread*, 2> both{&first, &second};
    EXPECT_FALSE(platform::WaitForThreadsToExit(both, 20));
    EXPECT_TRUE(second.WaitForExit(kPatienceMs));
    EXPECT_EQ(2u, second.GetExitCode());  // readable before the join
    release.Set();
    EXPECT_TRUE(platform::WaitForThreadsToExit(both, kPatienceMs));
    first.Join();
    second.Join();
    EXPECT_EQ(1u, first.GetExitCode());
    EXPECT_EQ(2u, second.GetExitCode());
    EXPECT_FALSE(first.IsStarted());
    ASSERT_TRUE(first.Start([] { return 4u; }));  // reusable after Join
    first.Join();
    EXPECT_EQ(4u, first.GetExitCode());
}

TEST(Win32SerialPort, PortNamesGetTheDevicePrefix) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM3", "\\\\.\\COM3"},
        {"com12", "\\\\.\\com12"},
        {"\\\\.\\COM7", "\\\\.\\COM7"},
        {"\\Device\\Serial0", "\\Device\\Serial0"},
        {"", ""},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(device, platform::SerialDeviceName(name)) << name;
    }
}

TEST(Win32SerialPort, UnknownPortIsNotOpened) {
    EXPECT_EQ(platform::OpenSerialPort("COM251"), nullptr);
    EXPECT_EQ(platform::OpenSerialPort(""), nullptr);
}

// Every field of the settings reaches the block and comes back; the fields the settings do not
// name keep what the port had.
TEST(Win32DeviceControlBlock, SettingsMapFieldByField) {
    platform::SerialLineSettings settings;
    settings.baudRate = 3000000;
    settings.byteSize = 7;
    settings.parity = platform::kParityMark;
    settings.stopBits = platform::kTwoStopBits;
    settings.dtrControl = platform::kLineControlHandshake;
    settings.rtsControl = platform::kRtsControlToggle;
    settings.outxCtsFlow = true;
    settings.outxDsrFlow = true;
    settings.dsrSensitivity = true;
    settings.outX = true;
    settings.inX = true;
    settings.txContinueOnXoff = true;
    settings.xonChar = 0xA1;
    settings.xoffChar = 0xA3;
    settings.evtChar = 0x7E;
    settings.xonLim = 0x1234;
    settings.xoffLim = 0xFEDC;

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    dcb.fBinary = 1;
    dcb.fParity = 1;
    dcb.fErrorChar = 1;
    dcb.fNull = 1;
    dcb.fAbortOnError = 1;
    dcb.ErrorChar = '?';
    dcb.EofChar = 0x1A;
    platform::win32::ApplyLineSettings(settings, &dcb);

    EXPECT_EQ(dcb.BaudRate, 3000000u);
    EXPECT_EQ(dcb.ByteSize, 7);
    EXPECT_EQ(dcb.Parity, MARKPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_HANDSHAKE));
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_TOGGLE));
    EXPECT_EQ(dcb.XonLim, 0x1234);
    EXPECT_EQ(dcb.XoffLim, 0xFEDC);
    EXPECT_EQ(static_cast<uint8_t>(dcb.XonChar), 0xA1);
    EXPECT_EQ(static_cast<uint8_t>(dcb.EvtChar), 0x7E);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.fParity, 1u);
    EXPECT_EQ(dcb.fErrorChar, 1u);
    EXPECT_EQ(dcb.fNull, 1u);
    EXPECT_EQ(dcb.fAbortOnError, 1u);
    EXPECT_EQ(dcb.ErrorChar, '?');
    EXPECT_EQ(dcb.EofChar, 0x1A);

    platform::SerialLineSettings back;
    platform::win32::ReadLineSettings(dcb, &back);
    EXPECT_EQ(back.baudRate, settings.baudRate);
    EXPECT_EQ(back.byteSize, settings.byteSize);
    EXPECT_EQ(back.parity, settings.parity);
    EXPECT_EQ(back.stopBits, settings.stopBits);
    EXPECT_EQ(back.dtrControl, settings.dtrControl);
    EXPECT_EQ(back.rtsControl, settings.rtsControl);
    EXPECT_TRUE(back.outxCtsFlow && back.outxDsrFlow && back.dsrSensitivity && back.outX &&
                back.inX && back.txContinueOnXoff);
    EXPECT_EQ(back.xonChar, settings.xonChar);
    EXPECT_EQ(back.xoffChar, settings.xoffChar);
    EXPECT_EQ(back.evtChar, settings.evtChar);
    EXPECT_EQ(back.xonLim, settings.xonLim);
    EXPECT_EQ(back.xoffLim, settings.xoffLim);
}

// Standard input taken from elsewhere than a console: the test puts a pipe, the null device, a
// file or nothing in its place. (A key typed at a console is the runtime's key test, which Wine
// cannot show without a console window.)
class Win32KeyPress : public testing::Test {
  protected:
    void SetUp() override { saved = GetStdHandle(STD_INPUT_HANDLE); }
    void TearDown() override { SetStdHandle(STD_INPUT_HANDLE, saved); }

    bool PressWaitingWithInput(HANDLE input) {
        SetStdHandle(STD_INPUT_HANDLE, input);
        return platform::CKeyPressWatcher().KeyPressWaiting();
    }

    HANDLE saved = nullptr;
};

TEST_F(Win32KeyPress, PipeCountsWhenInputWaitsOrHasEnded) {
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    ASSERT_TRUE(CreatePipe(&reader, &writer, nullptr, 0));
    EXPECT_FALSE(PressWaitingWithInput(reader));
    DWORD moved = 0;
    ASSERT_TRUE(WriteFile(writer, "x", 1, &moved, nullptr));
    EXPECT_TRUE(PressWaitingWithInput(reader));
    EXPECT_TRUE(PressWaitingWithInput(reader));  // looked at, not taken out
    char key = 0;
    ASSERT_TRUE(ReadFile(reader, &key, 1, &moved, nullptr));
    EXPECT_FALSE(PressWaitingWithInput(reader));
    CloseHandle(writer);
    EXPECT_TRUE(PressWaitingWithInput(reader));  // no key can come any more
    CloseHandle(reader);
}

TEST_F(Win32KeyPress, NullDeviceFileAndNoInputCount) {
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(null, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PressWaitingWithInput(null));
    CloseHandle(null);

    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameW(folder, L"dov", 0, path), 0u);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(PressWaitingWithInput(file));
    CloseHandle(file);

    EXPECT_TRUE(PressWaitingWithInput(nullptr));
}

// Wine's runtime passes a pipe's output on as it comes whatever the buffering; Windows' runtime
// holds it back in a full buffer unless standard output has none.
TEST(Win32Console, StandardOutputHasNoBufferToHoldBack) {
    EXPECT_TRUE(platform::StreamStandardOutput());
    EXPECT_NE(stdout->_flag & _IONBF, 0);
}

// Ctrl+C in a console of the process's own (under Wine the console it was started with cannot
// take console events). Each case runs in a child process, which it ends.
void UseOwnConsole() {
    FreeConsole();
    AllocConsole();
}

bool WaitForStopRequest(const platform::CStopSignals& signals) {
    for (int i = 0; i < 500 && !signals.StopRequested(); ++i) {
        Sleep(10);
    }
    return signals.StopRequested();
}

constexpr int kCtrlCExit = static_cast<int>(STATUS_CONTROL_C_EXIT);

TEST(Win32StopSignalsDeathTest, FirstCtrlCAsksToStopThenTheProcessEndsAsByCtrlC) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            platform::CStopSignals signals;
            if (signals.StopRequested() || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) ||
                !WaitForStopRequest(signals)) {
                ExitProcess(3);
            }
            std::printf("wound up\n");  // the work goes on after the request
        },
        testing::ExitedWithCode(kCtrlCExit), "");
}

TEST(Win32StopSignalsDeathTest, SecondCtrlCEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            platform::CStopSignals signals;
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            if (!WaitForStopRequest(signals)) {
                ExitProcess(3);
            }
            GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
            Sleep(5000);
            ExitProcess(4);  // still running: the second Ctrl+C was swallowed
        },
        // The default handling ends the process: with the Ctrl+C exit code on Windows, with 0
        // under Wine.
        [](int code) { return code == kCtrlCExit || code == 0; }, "");
}

TEST(Win32StopSignalsDeathTest, WithoutARequestNothingHappens) {
    EXPECT_EXIT(
        {
            UseOwnConsole();
            { platform::CStopSignals signals; }
            ExitProcess(5);
        },
        testing::ExitedWithCode(5), "");
}

TEST(Win32Text, CommandWordsCompareWithoutCase) {
    EXPECT_TRUE(platform::EqualIgnoringCase("le_test_end", "LE_Test_END"));
    EXPECT_TRUE(platform::EqualIgnoringCase("NONE", "none"));
    EXPECT_FALSE(platform::EqualIgnoringCase("none", "non"));
    EXPECT_FALSE(platform::EqualIgnoringCase("reset", "reset "));
}

}  // namespace
