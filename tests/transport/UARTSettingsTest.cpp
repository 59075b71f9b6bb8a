// Parameter keys reaching the port, as the far end of a pseudo-terminal sees them.
#include "platform/posix/BaudRate.h"
#include "support/MemoryBlock.h"
#include "tests/transport/PtyPeer.h"
#include "transport/CommunicationParameters.h"
#include "transport/UARTConnector.h"
#include "transport/UARTLineParameters.h"
#include "transport/UARTWorkerThreads.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Parse and connect errors come back through the same string. The connector belongs to the caller,
// who can look at its state after a failure.
std::string ConnectWith(CUARTConnector& connector, const std::string& text) {
    CCommunicationParameters parameters;
    std::string error = parameters.Parse(text.c_str());
    return error.empty() ? connector.Connect(parameters, nullptr, nullptr) : error;
}

// Uses EXPECT_TRUE because the ASSERT macros return without a value and so do not compile in a
// function that returns one.
uint32_t BaudRateOf(const CPtyPeer& peer) {
    uint32_t rate = 0;
    EXPECT_TRUE(platform::posix::ReadBaudRate(peer.ControllerFd(), &rate));
    return rate;
}

// Only bits inside a mask are compared: a bit set in the mask but not in the expected value must
// be off, and a mask of 0 leaves that flag word unchecked.
struct LineCase {
    const char* lines;
    uint32_t baudRate;
    tcflag_t cflagMask;
    tcflag_t cflag;
    tcflag_t iflagMask;
    tcflag_t iflag;
    cc_t xon;
    cc_t xoff;
};

const tcflag_t kFraming = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
const tcflag_t kSoftFlow = IXON | IXOFF;

// Some rows show a conversion: 0x1C200 is 115200, and XOFFCHAR=0x123 keeps its low byte 0x23. The
// row with STOPBITS=2 and CTS=0 expects CSTOPB on and, through kFraming, CRTSCTS off.
const LineCase kLineCases[] = {
    // Defaults: 8N1, CTS output flow control on, no XON/XOFF.
    {"", 115200, kFraming, CS8 | CRTSCTS, kSoftFlow, 0, 17, 19},
    {"BAUDRATE=921600\n", 921600, kFraming, CS8 | CRTSCTS, kSoftFlow, 0, 17, 19},
    {"BAUDRATE=3000000\n", 3000000, kFraming, CS8 | CRTSCTS, kSoftFlow, 0, 17, 19},
    {"BAUDRATE=250000\n", 250000, kFraming, CS8 | CRTSCTS, kSoftFlow, 0, 17, 19},
    {"BAUDRATE=0x1C200\n", 115200, kFraming, CS8 | CRTSCTS, kSoftFlow, 0, 17, 19},
    {"STOPBITS=2\nCTS=0\n", 115200, kFraming, CS8 | CSTOPB, 0, 0, 17, 19},
    {"BYTESIZE=8\nPARITY=0\nSTOPBITS=0\n", 115200, kFraming, CS8 | CRTSCTS, 0, 0, 17, 19},
    // RTS handshaking needs the kernel's RTS/CTS switch even without CTS output flow.
    {"CTS=0\nRTS=2\n", 115200, kFraming, CS8 | CRTSCTS, 0, 0, 17, 19},
    {"FLOWOUTX=1\n", 115200, 0, 0, kSoftFlow, IXON, 17, 19},
    {"FLOWINX=1\nXONCHAR=0x21\nXOFFCHAR=0x123\n", 115200, 0, 0, kSoftFlow, IXOFF, 0x21, 0x23},
};

TEST(UARTSettings, ParameterKeysReachTheLine) {
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.lines);
        // A new pair for each case, because line settings stay with the terminal and could hide a
        // key that was not applied.
        CPtyPeer peer;
        ASSERT_TRUE(peer.IsOpen());
        CUARTConnector connector;
        ASSERT_EQ("", ConnectWith(connector, peer.Parameters(c.lines)));
        termios settings = peer.Settings();
        EXPECT_EQ(c.baudRate, BaudRateOf(peer));
        EXPECT_EQ(c.cflag, settings.c_cflag & c.cflagMask);
        EXPECT_EQ(c.iflag, settings.c_iflag & c.iflagMask);
        EXPECT_EQ(c.xon, settings.c_cc[VSTART]);
        EXPECT_EQ(c.xoff, settings.c_cc[VSTOP]);
        // Raw binary mode: no echo, no line editing, no output or input translation.
        EXPECT_EQ(0u, settings.c_lflag & (ECHO | ICANON | ISIG | IEXTEN));
        EXPECT_EQ(0u, settings.c_oflag & OPOST);
        EXPECT_EQ(0u, settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
    }
}

// A pseudo-terminal carries only 8 data bits without parity; other framings reach it the way
// they reach a driver that cannot do them, and are reported instead of silently dropped.
TEST(UARTSettings, SettingsTheLineCannotCarryAreRefused) {
    // The peer supplies a valid PORT, so the open succeeds and the refusal comes from applying the
    // settings. Some values lie outside the known choices, such as PARITY=5 or DTR=3; others are
    // valid settings that this line cannot carry.
    for (const char* lines :
         {"BYTESIZE=7\n", "PARITY=2\n", "BYTESIZE=9\n", "BYTESIZE=4\n", "PARITY=5\n",
          "STOPBITS=1\n", "BYTESIZE=5\nSTOPBITS=2\n", "STOPBITS=3\n", "BAUDRATE=0\n", "DTR=3\n"}) {
        SCOPED_TRACE(lines);
        CPtyPeer peer;
        CUARTConnector connector;
        EXPECT_EQ("Failed to set new comm settings!",
                  ConnectWith(connector, peer.Parameters(lines)));
        EXPECT_FALSE(connector.IsConnected());
    }
}

TEST(UARTSettings, KeysTakeOnlyTheirLowBits) {
    CCommunicationParameters parameters;
    // BYTESIZE=0x107 keeps its low byte 7. DTR=6 (binary 110) keeps two bits and gives 2, CTS=2
    // keeps one bit and gives false, DSR=3 gives true. XONLIM=0x12345 keeps 16 bits, 0x2345, and
    // XOFFLIM=65537 becomes 1. No port is opened, so /dev/x need not exist.
    ASSERT_EQ("", parameters.Parse("PORT=/dev/x\nBYTESIZE=0x107\nPARITY=0x102\nSTOPBITS=0x200\n"
                                   "DTR=6\nRTS=7\nCTS=2\nDSR=3\nDSRSENSITIVITY=5\n"
                                   "FLOWTXCONTINUEXOFF=1\nXONLIM=0x12345\nXOFFLIM=65537\n"
                                   "XONCHAR=not-a-number\n"));
    platform::SerialLineSettings settings;
    // Set to a non-zero value first, so that the 0 checked at the end must come from
    // ApplyLineParameters, although no key names this field.
    settings.evtChar = 0x7E;
    ApplyLineParameters(parameters, &settings);
    EXPECT_EQ(115200u, settings.baudRate);
    EXPECT_EQ(7, settings.byteSize);
    EXPECT_EQ(2, settings.parity);
    EXPECT_EQ(0, settings.stopBits);
    EXPECT_EQ(2, settings.dtrControl);
    EXPECT_EQ(3, settings.rtsControl);
    EXPECT_FALSE(settings.outxCtsFlow);
    EXPECT_TRUE(settings.outxDsrFlow);
    EXPECT_TRUE(settings.dsrSensitivity);
    EXPECT_TRUE(settings.txContinueOnXoff);
    EXPECT_EQ(0x2345, settings.xonLim);
    EXPECT_EQ(1, settings.xoffLim);
    EXPECT_EQ(17, settings.xonChar);  // not a number: the default
    EXPECT_EQ(0, settings.evtChar);
}

TEST(UARTSettings, TransmitPrefixForms) {
    struct PrefixCase {
        std::string lines;
        std::string error;
        std::vector<uint8_t> prefix;  // empty: no prefix at all
    };
    std::string tokens128;
    // Builds 128 tokens, the longest prefix the cases accept; one more token, CD, is refused.
    for (int i = 0; i < 128; ++i) {
        tokens128 += "AB ";
    }
    const std::string prefixError = "Failed to parse TXPREFIXBYTES space-separated hex sequence ";
    // Without the key the prefix is the single byte 0x01, so leaving the key out differs from
    // NONE, which gives no prefix. The token 100 is refused as too large for a byte and 0G as not
    // hexadecimal, and the error repeats the whole value, not just the bad token.
    const PrefixCase cases[] = {
        {"", "", {0x01}},
        {"TXPREFIXBYTES=NONE\n", "", {}},
        {"TXPREFIXBYTES=none\n", "", {}},
        {"TXPREFIXBYTES=01 02 FF\n", "", {0x01, 0x02, 0xFF}},
        {"TXPREFIXBYTES=0x01 0x00\n", "", {0x01, 0x00}},
        {"TXPREFIXBYTES=" + tokens128 + "\n", "", std::vector<uint8_t>(128, 0xAB)},
        {"TXPREFIXBYTES=" + tokens128 + "CD\n", prefixError + tokens128 + "CD", {}},
        {"TXPREFIXBYTES=01 100\n", prefixError + "01 100", {}},
        {"TXPREFIXBYTES=01 0G\n", prefixError + "01 0G", {}},
    };
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.lines);
        CPtyPeer peer;
        CUARTConnector connector;
        EXPECT_EQ(c.error, ConnectWith(connector, peer.Parameters(c.lines)));
        if (!c.error.empty()) {
            EXPECT_FALSE(connector.IsConnected());
            continue;
        }
        const CMemoryBlock* prefix = connector.GetTxPrefix();
        if (c.prefix.empty()) {
            // No prefix is reported as a null pointer, not as a block of length 0, so callers must
            // test the pointer first.
            EXPECT_EQ(nullptr, prefix);
            continue;
        }
        ASSERT_NE(nullptr, prefix);
        EXPECT_EQ(c.prefix,
                  std::vector<uint8_t>(prefix->GetData(), prefix->GetData() + prefix->GetLength()));
    }
}

// The current parameters name the rate in force, so a reconnection without new text reopens
// the port with the same settings.
TEST(UARTSettings, CurrentParametersCarryTheBaudRate) {
    CPtyPeer peer;
    CUARTConnector connector;
    ASSERT_EQ("", ConnectWith(connector, peer.Parameters("STOPBITS=2\n")));
    ASSERT_NE(nullptr, connector.GetCurrentParameters());
    // The text had no BAUDRATE, so the connector itself added the default rate to its current
    // parameters.
    EXPECT_EQ("115200", connector.GetCurrentParameters()->GetString("BAUDRATE", ""));
    EXPECT_EQ("2", connector.GetCurrentParameters()->GetString("STOPBITS", ""));
    ASSERT_EQ("", connector.Reconnect(nullptr));
    // The stop bits must survive a reconnection that gives no text.
    EXPECT_EQ(static_cast<tcflag_t>(CSTOPB), peer.Settings().c_cflag & CSTOPB);

    ASSERT_EQ("", connector.Reconnect(peer.Parameters("BAUDRATE=921600\n").c_str()));
    ASSERT_EQ("", connector.Reconnect(nullptr));
    EXPECT_EQ(921600u, BaudRateOf(peer));
    // A new text replaces the old parameters as a whole: STOPBITS=2 from the first text is not
    // carried over.
    EXPECT_EQ(0u, peer.Settings().c_cflag & CSTOPB);
    EXPECT_EQ("921600", connector.GetCurrentParameters()->GetString("BAUDRATE", ""));
}

TEST(UARTSettings, ReaderReadSizeComesFromRxThreadSize) {
    // Sizes from 1 to 1024 are used as given and anything else falls back to 1. So 1025 gives 1
    // and is not cut down to 1024.
    const std::pair<const char*, uint32_t> cases[] = {
        {"", 1},
        {"RX_THREAD_SIZE=0\n", 1},
        {"RX_THREAD_SIZE=-1\n", 1},
        {"RX_THREAD_SIZE=1025\n", 1},
        {"RX_THREAD_SIZE=1024\n", 1024},
        {"RX_THREAD_SIZE=7\n", 7},
    };
    for (const auto& [lines, size] : cases) {
        SCOPED_TRACE(lines);
        CCommunicationParameters parameters;
        ASSERT_EQ("", parameters.Parse((std::string("PORT=COM1\n") + lines).c_str()));
        EXPECT_EQ(size, ReaderReadSize(&parameters));
    }
    // Null parameters are allowed and give the same fallback of 1.
    EXPECT_EQ(1u, ReaderReadSize(nullptr));
}

}  // namespace
