// Choosing and connecting a connector from a parameter text.
#include "tests/transport/PtyPeer.h"
#include "transport/ConnectorFactory.h"
#include "transport/SerialConnector.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The error starts as a text that no case expects, so even a case expecting an empty error proves
// that CreateConnector wrote to it.
struct FactoryResult {
    std::unique_ptr<CSerialConnector> connector;
    std::string error = "untouched";
};

// The factory returns a raw pointer that the caller must delete, so it goes straight into the
// unique_ptr and is freed at the end of each case.
FactoryResult Create(const char* text) {
    FactoryResult result;
    result.connector.reset(CreateConnector(text, &result.error, nullptr, nullptr));
    return result;
}

TEST(ConnectorFactory, TextsThatYieldNoConnector) {
    // The 511 spaces fill indexes 0 to 510, so PORT=COM3 starts just past the part the kind test
    // reads and counts as no transport at all.
    std::string longText(511, ' ');
    longText.append("PORT=COM3\n");
    // By the COM mapping that PlatformTest checks, com250 is /dev/ttyS249, so that case needs a
    // machine where this device cannot be opened. The last case passes the kind test and then
    // fails because parameter names are compared without regard to case.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, ""},
        {"", ""},
        {"PORT=LPT1\n", "Failed to recognize the connection transport"},
        {"PORT = COM3\n", "Failed to recognize the connection transport"},
        {longText.c_str(), "Failed to recognize the connection transport"},
        // The kind test upper-cases; the port value passed on stays as written.
        {"port=com250\n", "Failed to open the specified port!"},
        {"PORT=COM250\nport=COM251\n", "Duplicate name: PORT"},
    };
    for (const auto& [text, error] : cases) {
        SCOPED_TRACE(text == nullptr ? "(null)" : text);
        FactoryResult result = Create(text);
        EXPECT_EQ(nullptr, result.connector);
        EXPECT_EQ(error, result.error);
    }
}

TEST(ConnectorFactory, KindTestLooksAtTheFirst511Characters) {
    // PORT=COM has 8 characters, so after 503 spaces it ends exactly at 511. One more space pushes
    // the M out of reach and the match is lost.
    const std::string head(503, ' ');
    EXPECT_TRUE(MatchConnectorKind((head + "PORT=COM").c_str()).uart);    // ends at 511
    EXPECT_FALSE(MatchConnectorKind((head + " PORT=COM").c_str()).uart);  // one too far
    EXPECT_TRUE(MatchConnectorKind("x port=/dev/ttyUSB0").uart);
    EXPECT_TRUE(MatchConnectorKind("PORT=./tty").uart);
    EXPECT_TRUE(MatchConnectorKind("PORT=../sim/tty").uart);
    EXPECT_TRUE(MatchConnectorKind("PORT=ttyUSB0").uart);
    EXPECT_FALSE(MatchConnectorKind("PORT=.tty").uart);
    EXPECT_FALSE(MatchConnectorKind("PORT=pts/3").uart);
    // The two flags are independent: a text naming both kinds sets both, and choosing between them
    // is left to the caller.
    ConnectorKindMatch both = MatchConnectorKind("PORT=COM1 PORT=USB1");
    EXPECT_TRUE(both.uart && both.usb);
}

TEST(ConnectorFactory, DevicePathCreatesAConnectedUARTConnector) {
    CPtyPeer peer;
    ASSERT_TRUE(peer.IsOpen());
    // The text's parser sees the original case, so the device path is opened as written.
    std::string text = "port=" + peer.DevicePath() + "\nBaudRate=230400\n";
    FactoryResult result = Create(text.c_str());
    ASSERT_NE(nullptr, result.connector) << result.error;
    EXPECT_EQ("", result.error);
    EXPECT_TRUE(result.connector->IsConnected());
    // The speed is read back from the pseudo-terminal, not from the connector, so it shows that
    // BaudRate reached the device.
    EXPECT_EQ(B230400, cfgetospeed(&static_cast<const termios&>(peer.Settings())));

    // The trailing zero byte must arrive too, which shows that the given length, not a terminator,
    // ends the transmission.
    const uint8_t bytes[] = {0x01, 0x03, 0x0C, 0x00};
    EXPECT_EQ("", result.connector->Transmit(bytes, sizeof bytes));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof bytes), peer.Read(sizeof bytes));
}

TEST(ConnectorFactory, ConnectFailureDestroysTheConnectorAndReleasesThePort) {
    CPtyPeer peer;
    ASSERT_TRUE(peer.IsOpen());
    std::string bad = peer.Parameters("TXPREFIXBYTES=XYZ\n");
    FactoryResult failed = Create(bad.c_str());
    EXPECT_EQ(nullptr, failed.connector);
    EXPECT_EQ("Failed to parse TXPREFIXBYTES space-separated hex sequence XYZ", failed.error);
    // The device is free again.
    FactoryResult good = Create(peer.Parameters().c_str());
    EXPECT_NE(nullptr, good.connector) << good.error;
}

}  // namespace
