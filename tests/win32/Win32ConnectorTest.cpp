// The UART connector with its reader and writer threads on the Windows serial port, against
// hcisim on a COM port that Wine maps to a pseudo-terminal.
#include "platform/SerialPort.h"
#include "platform/UsbDevice.h"
#include "tests/win32/TestPort.h"
#include "transport/SerialConnector.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<CSerialConnector> Create(const std::string& text, std::string* error) {
    return std::unique_ptr<CSerialConnector>(
        CreateConnector(text.c_str(), error, nullptr, nullptr));
}

std::string Parameters(const std::string& baudRate) {
    return "PORT=" + TestPortName() + "\nBAUDRATE=" + baudRate + "\n";
}

// Sends a reset and collects the reply through Receive, polling as the console does.
std::vector<uint8_t> ResetExchange(CSerialConnector& connector) {
    std::vector<uint8_t> got;
    if (!connector.Transmit(kResetCommand, sizeof kResetCommand).empty()) {
        return got;
    }
    ULONGLONG end = GetTickCount64() + kPatienceMs;
    while (got.size() < sizeof kResetReply && GetTickCount64() < end) {
        uint8_t buffer[32];
        uint32_t n = 0;
        if (!connector.Receive(buffer, sizeof buffer, &n, 0).empty()) {
            break;
        }
        got.insert(got.end(), buffer, buffer + n);
        Sleep(4);
    }
    return got;
}

class Win32ConnectorTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(TestPortName().empty()) << "DOVREL_WINE_TEST_PORT is not set: run "
                                                "the Windows tests through scripts/test-wine";
    }
    const std::vector<uint8_t> resetReply{std::begin(kResetReply), std::end(kResetReply)};
};

TEST_F(Win32ConnectorTest, ExchangeDisconnectAndReconnectWithNewSettings) {
    std::string error = "untouched";
    auto connector = Create(Parameters("115200"), &error);
    ASSERT_NE(connector, nullptr) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(ResetExchange(*connector), resetReply);

    EXPECT_EQ(connector->Disconnect(), "");
    EXPECT_EQ(connector->Disconnect(), "Not connected!");
    // The port is free again once disconnected.
    EXPECT_NE(platform::OpenSerialPort(TestPortName()), nullptr);

    EXPECT_EQ(connector->Reconnect(Parameters("921600").c_str()), "");
    EXPECT_EQ(ResetExchange(*connector), resetReply);
    EXPECT_EQ(connector->Reconnect(nullptr), "");  // same settings again
    EXPECT_EQ(ResetExchange(*connector), resetReply);
}

TEST_F(Win32ConnectorTest, PortInUseIsNotOpened) {
    if (RunningUnderWine()) {
        GTEST_SKIP() << "Wine does not refuse a second open of a serial port";
    }
    auto holder = platform::OpenSerialPort(TestPortName());
    ASSERT_NE(holder, nullptr);
    std::string error;
    EXPECT_EQ(Create(Parameters("115200"), &error), nullptr);
    EXPECT_EQ(error, "Failed to open the specified port!");
}

TEST_F(Win32ConnectorTest, DestructionWhileConnectedReleasesThePort) {
    std::string error;
    auto connector = Create(Parameters("115200"), &error);
    ASSERT_NE(connector, nullptr) << error;
    connector.reset();
    EXPECT_NE(platform::OpenSerialPort(TestPortName()), nullptr);
}

// Without the vendor's driver (always so under Wine) its device file is not there. Requests to a
// real driver cannot be shown here; the connector that makes them is shared with the Linux
// build, whose tests run it against stand-in drivers.
TEST(Win32UsbConnector, MissingDriverIsNotOpened) {
    EXPECT_EQ(platform::OpenUsbDevice("\\\\.\\VORNUSB-0"), nullptr);
    std::string error;
    EXPECT_EQ(Create("PORT=USB0\n", &error), nullptr);
    EXPECT_EQ(error, "Failed to open the specified port!");
}

}  // namespace
