// A connected UART connector moving bytes to and from a pseudo-terminal peer.
#include "platform/Sleep.h"
#include "tests/transport/PtyPeer.h"
#include "transport/CommunicationParameters.h"
#include "transport/UARTConnector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

// Each test gets a fresh pseudo-terminal pair and an unconnected connector. The helpers keep the
// connector's convention that an empty string means success, so a test compares with "" and sees
// the error text when a step fails.
class UARTConnectorTest : public ::testing::Test {
  protected:
    // A fatal failure here keeps the test body from running, so no test goes on with an empty
    // device path.
    void SetUp() override { ASSERT_TRUE(peer.IsOpen()); }

    // A parse error is returned in place of the connect result, so a caller comparing with ""
    // covers both steps at once.
    std::string Connect(const std::string& extraLines = "", ReceiveCallback callback = nullptr,
                        void* context = nullptr) {
        CCommunicationParameters parameters;
        std::string error = parameters.Parse(peer.Parameters(extraLines).c_str());
        return error.empty() ? connector.Connect(parameters, callback, context) : error;
    }

    std::string Transmit(const std::vector<uint8_t>& bytes) {
        return connector.Transmit(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // Collects count bytes through WaitForReceivedBytes and Receive; stops at the first error.
    std::vector<uint8_t> ReceiveBytes(size_t count, std::string* error = nullptr) {
        std::vector<uint8_t> got;
        auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(CPtyPeer::kPatienceMs);
        // Waiting in slices of 100 ms lets the loop look at its own deadline again, so a connector
        // that never delivers ends the test with a short result instead of a hang.
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            if (!connector.WaitForReceivedBytes(100)) {
                continue;
            }
            uint8_t buffer[1000];
            // Asks for no more than is still missing, so bytes beyond count stay in the connector.
            // The disconnect test relies on this when it takes one byte of two.
            size_t want = std::min(sizeof buffer, count - got.size());
            uint32_t n = 0;
            // The last argument 0 takes the bytes out; WaitForUnread passes 1 to look at them
            // only.
            std::string text = connector.Receive(buffer, static_cast<uint32_t>(want), &n, 0);
            if (!text.empty()) {
                if (error != nullptr) {
                    *error = text;
                }
                // Bytes gathered before the error are still returned, so a caller that passes no
                // error pointer sees the failure as a short result.
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Waits until at least count bytes are unread, without taking them.
    bool WaitForUnread(uint32_t count) {
        // The buffer has room for exactly count bytes, so a look that fills it means that count or
        // more are waiting.
        std::vector<uint8_t> buffer(count);
        // 20000 / 10 gives 2000 rounds with a 10 ms sleep each, about the same patience as the
        // peer's own reads.
        for (int wait = 0; wait < CPtyPeer::kPatienceMs / 10; ++wait) {
            uint32_t n = 0;
            if (!connector.Receive(buffer.data(), count, &n, 1).empty()) {
                return false;
            }
            if (n == count) {
                return true;
            }
            platform::SleepMs(10);
        }
        return false;
    }

    // Declared before the connector and so destroyed after it: the pair is still open while the
    // connector shuts down.
    CPtyPeer peer;
    CUARTConnector connector;
};

TEST_F(UARTConnectorTest, BytesTravelBothWaysInOrder) {
    // The first round calls Reconnect on a connector that was never connected, the second on a
    // live one. With a parameter text both must work.
    for (const char* lines : {"", "RX_THREAD_SIZE=1024\n"}) {
        SCOPED_TRACE(lines);
        ASSERT_EQ("", connector.Reconnect(peer.Parameters(lines).c_str()));
        const std::vector<uint8_t> command{0x01, 0x03, 0x0C, 0x00};
        ASSERT_EQ("", Transmit(command));
        EXPECT_EQ(command, peer.Read(command.size()));

        // 3000 bytes are more than the 1000-byte buffer in ReceiveBytes, so the order must also
        // hold across several Receive calls.
        const std::vector<uint8_t> event = CountingBytes(3000);
        ASSERT_TRUE(peer.Write(event));
        EXPECT_EQ(event, ReceiveBytes(event.size()));
    }
}

// A single Transmit larger than one writer chunk must arrive whole, without a later Transmit
// to push the rest out.
TEST_F(UARTConnectorTest, LargeTransmitArrivesWhole) {
    ASSERT_EQ("", Connect());
    // None of the sizes is a multiple of 4096: they leave 904, 1 and 2656 bytes over. 4096 * 3 + 1
    // = 12289 checks that even a tail of one byte is sent.
    for (size_t size : {5000u, 4096u * 3 + 1, 60000u}) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> bytes = CountingBytes(size);
        ASSERT_EQ("", Transmit(bytes));
        EXPECT_EQ(bytes, peer.Read(bytes.size()));
    }
}

TEST_F(UARTConnectorTest, WaitForTransmitCompleteSeesTheQueueEmptied) {
    ASSERT_EQ("", Connect());
    ASSERT_EQ("", Transmit(CountingBytes(5000)));
    // The peer has read nothing yet, so completion means that the queue was handed to the port,
    // not that the far end took the bytes. The read below shows that they were not simply dropped.
    EXPECT_TRUE(connector.WaitForTransmitComplete(CPtyPeer::kPatienceMs));
    EXPECT_EQ(CountingBytes(5000), peer.Read(5000));
}

TEST_F(UARTConnectorTest, PeekLeavesBytesForTheNextReceive) {
    ASSERT_EQ("", Connect());
    ASSERT_TRUE(peer.Write({0x04, 0x0E, 0x04}));
    // The three bytes may arrive in pieces, so the test waits for all of them before it compares
    // counts.
    ASSERT_TRUE(WaitForUnread(3));
    uint8_t buffer[8] = {};
    uint32_t count = 0;
    ASSERT_EQ("", connector.Receive(buffer, sizeof buffer, &count, 1));
    ASSERT_EQ(3u, count);
    // Taking the bytes must still give 3 after two kinds of look, the one in WaitForUnread and the
    // one just above. The next call then finds 0 bytes, which is a success and not an error.
    ASSERT_EQ("", connector.Receive(buffer, sizeof buffer, &count, 0));
    EXPECT_EQ(3u, count);
    ASSERT_EQ("", connector.Receive(buffer, sizeof buffer, &count, 0));
    EXPECT_EQ(0u, count);
}

TEST_F(UARTConnectorTest, WaitForReceivedBytesTimesOutWhenNothingArrives) {
    ASSERT_EQ("", Connect());
    EXPECT_FALSE(connector.WaitForReceivedBytes(50));
}

struct CallbackLog {
    // Guards bytes, because the connector's threads may append while the test body looks at the
    // log.
    std::mutex lock;
    std::vector<uint8_t> bytes;
};

// The context is the pointer handed to Connect, so the log has to outlive the connection's use of
// it.
extern "C" void RecordReceivedBytes(void* context, const uint8_t* bytes, uint32_t count) {
    auto* log = static_cast<CallbackLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    log->bytes.insert(log->bytes.end(), bytes, bytes + count);
}

TEST_F(UARTConnectorTest, ConnectDisconnectReconnectSequence) {
    CallbackLog log;
    ASSERT_EQ("", Connect("", RecordReceivedBytes, &log));
    // The refused call passes a null callback. The log checked further down shows that the first
    // connection's callback stayed in place.
    EXPECT_EQ("Already connected!", Connect());
    EXPECT_TRUE(connector.IsConnected());

    // Bytes that arrived before Disconnect stay readable after it.
    ASSERT_TRUE(peer.Write({0xA1, 0xA2}));
    ASSERT_TRUE(WaitForUnread(2));
    // Takes only the first byte, so that 0xA2 is still unread when the connection ends.
    EXPECT_EQ(std::vector<uint8_t>{0xA1}, ReceiveBytes(1));
    EXPECT_EQ("", connector.Disconnect());
    EXPECT_FALSE(connector.IsConnected());
    EXPECT_EQ("Not connected!", connector.Disconnect());
    uint8_t byte = 0;
    uint32_t count = 0;
    EXPECT_EQ("", connector.Receive(&byte, 1, &count, 0));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(0xA2, byte);

    // Transmit still succeeds, but nothing reaches the peer any more.
    EXPECT_EQ("", Transmit({0x55}));
    // Nothing is expected, so this read lasts for its full limit; 300 ms keeps the test short.
    EXPECT_TRUE(peer.Read(1, 300).empty());

    // Reconnect with new text applies it and keeps the callback.
    ASSERT_EQ("", connector.Reconnect(peer.Parameters("STOPBITS=2\n").c_str()));
    EXPECT_EQ(static_cast<tcflag_t>(CSTOPB), peer.Settings().c_cflag & CSTOPB);
    ASSERT_TRUE(peer.Write({0x33, 0x34}));
    EXPECT_EQ((std::vector<uint8_t>{0x33, 0x34}), ReceiveBytes(2));
    {
        std::lock_guard<std::mutex> guard(log.lock);
        // The log holds the bytes that Receive also returned: the callback gets a copy and does
        // not use them up. Nothing waits for the callback here, so it must have run by the time
        // the bytes can be received.
        EXPECT_EQ((std::vector<uint8_t>{0xA1, 0xA2, 0x33, 0x34}), log.bytes);
    }
    ASSERT_EQ("", Transmit({0x66}));
    // Reading exactly 0x66 also shows that the 0x55 transmitted while disconnected was not kept
    // and sent late.
    EXPECT_EQ(std::vector<uint8_t>{0x66}, peer.Read(1));
}

TEST_F(UARTConnectorTest, ReconnectWithoutTextNeedsAConnection) {
    // A null text means "use the current parameters again", which is refused without a connection.
    // A real text, as in the first test, needs none.
    EXPECT_EQ("Not connected!", connector.Reconnect(nullptr));
    ASSERT_EQ("", Connect());
    EXPECT_EQ("", connector.Reconnect(nullptr));
    EXPECT_TRUE(connector.IsConnected());
}

TEST_F(UARTConnectorTest, TransmitOfNothingDoesNothing) {
    ASSERT_EQ("", Connect());
    uint8_t byte = 0x42;
    EXPECT_EQ("", connector.Transmit(&byte, 0));
    // A null pointer with a count of 5 is treated like a count of 0: success, and no byte on the
    // line.
    EXPECT_EQ("", connector.Transmit(nullptr, 5));
    EXPECT_TRUE(peer.Read(1, 200).empty());
}

TEST_F(UARTConnectorTest, FarEndClosingDoesNotHangTheConnector) {
    ASSERT_EQ("", Connect());
    ASSERT_TRUE(peer.Write({0x01}));
    EXPECT_EQ(std::vector<uint8_t>{0x01}, ReceiveBytes(1));
    peer.CloseControllerEnd();
    // Success only says that the bytes were accepted for sending; nobody is left to read them.
    EXPECT_EQ("", Transmit(CountingBytes(10000)));
    // The only byte was taken before the close, so the hang-up itself must not be mistaken for
    // received data.
    EXPECT_FALSE(connector.WaitForReceivedBytes(200));
    EXPECT_EQ("", connector.Disconnect());
}

// More bytes than the ring holds without a Receive in between: the loss is reported, stays
// reported until the connector is connected again, and the connection then works again.
TEST_F(UARTConnectorTest, ReceiveFloodOverflowsTheRing) {
    ASSERT_EQ("", Connect());
    ASSERT_TRUE(peer.Write(CountingBytes(65536)));
    ASSERT_TRUE(connector.WaitForReceivedBytes(CPtyPeer::kPatienceMs));
    std::string error;
    // 400 rounds of 50 ms give the reader up to 20 s to run into the overflow. Only looking, with
    // a count of 0, keeps the loop from making room in the ring.
    for (int i = 0; i < 400 && error.empty(); ++i) {
        uint8_t byte = 0;
        uint32_t count = 0;
        error = connector.Receive(&byte, 0, &count, 1);  // looks without taking
        if (error.empty()) {
            platform::SleepMs(50);
        }
    }
    EXPECT_EQ("RxOverflow", error);
    uint8_t buffer[16];
    // Starts at 99 so that the 0 checked below must have been written by the failing call.
    uint32_t count = 99;
    EXPECT_EQ("RxOverflow", connector.Receive(buffer, sizeof buffer, &count, 0));
    EXPECT_EQ(0u, count);
    // The receive overflow also stops the sending side. The expected text ends with a blank.
    EXPECT_EQ("Transmit error ", Transmit({0x01}));

    ASSERT_EQ("", connector.Reconnect(nullptr));
    ASSERT_TRUE(peer.Write({0x10, 0x20}));
    // Exactly the two new bytes come out, so reconnecting has dropped the flood; leftovers would
    // have shown up as 0x00 and 0x01.
    EXPECT_EQ((std::vector<uint8_t>{0x10, 0x20}), ReceiveBytes(2));
}

// A peer that stops reading: the writer blocks in its write, the queue fills up, Transmit
// reports the overflow, and Disconnect still ends the blocked writer.
TEST_F(UARTConnectorTest, TransmitOverflowWhilePeerIsNotReading) {
    ASSERT_EQ("", Connect());
    const std::vector<uint8_t> chunk = CountingBytes(4096);
    std::string error;
    // At most 256 * 4096 = 1048576 bytes are offered, so the loop ends even if no overflow is ever
    // reported.
    for (int i = 0; i < 256 && error.empty(); ++i) {
        error = Transmit(chunk);
    }
    // Only the start of the message is compared, because the byte count behind the equals sign
    // depends on how far the writer got. If no error came up, find gives npos and the check fails
    // as well.
    EXPECT_EQ(0u, error.find("Transmit error CTransportData::StoreBytesForTransmission "
                             "TransportStatusTransmitOverflow: m_nNumBytesWritten + nNumBytes - "
                             "m_nNumBytesSentToUART="))
        << error;
    uint8_t byte = 0;
    uint32_t count = 0;
    // The receiving side fails after a transmit overflow too, but with a text of its own, not the
    // transmit message.
    EXPECT_EQ("RxUnknownError", connector.Receive(&byte, 1, &count, 0));
    EXPECT_FALSE(connector.WaitForTransmitComplete(100));
    EXPECT_EQ("", connector.Disconnect());
}

// The directory iterator holds a descriptor itself while it counts. That adds the same one to each
// result, so two counts can be compared with each other but neither is exact.
size_t CountOpenDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// Each connector must give the device back (threads ended, port and events closed) when
// destroyed.
TEST_F(UARTConnectorTest, DestructionReleasesThePort) {
    // Taken with the fixture's peer already open, so its two descriptors are in both counts.
    const size_t descriptorsBefore = CountOpenDescriptors();
    for (int i = 0; i < 5; ++i) {
        CUARTConnector other;
        CCommunicationParameters parameters;
        ASSERT_EQ("", parameters.Parse(peer.Parameters().c_str()));
        ASSERT_EQ("", other.Connect(parameters, nullptr, nullptr));
        // The vector is gone at the end of this statement, so the connector must have taken its
        // own copy of the bytes before Transmit returns.
        ASSERT_EQ("", other.Transmit(CountingBytes(100).data(), 100));
        EXPECT_EQ(CountingBytes(100), peer.Read(100));
        // Rounds 0, 2 and 4 disconnect first; rounds 1 and 3 leave the whole shutdown to the
        // destructor.
        if (i % 2 == 0) {
            EXPECT_EQ("", other.Disconnect());
        }
    }
    EXPECT_EQ(descriptorsBefore, CountOpenDescriptors());
}

TEST(UARTConnectorPort, PortsThatCannotBeUsed) {
    CPtyPeer peer;
    // Holds the peer's device for the whole test, which is what makes the "in use" case fail.
    CUARTConnector holder;
    CCommunicationParameters held;
    ASSERT_EQ("", held.Parse(peer.Parameters().c_str()));
    ASSERT_EQ("", holder.Connect(held, nullptr, nullptr));

    // The first text names no port at all. /dev/null can be opened but is no terminal, so it gets
    // past the open and fails at the next step with a different message.
    const std::pair<std::string, std::string> cases[] = {
        {"BAUDRATE=9600\n", "Failed to open the specified port!"},
        {"PORT=/dev/does-not-exist-dovrel\n", "Failed to open the specified port!"},
        {"PORT=COM250\n", "Failed to open the specified port!"},
        {peer.Parameters(), "Failed to open the specified port!"},  // in use
        {"PORT=/dev/null\n", "Failed to determine original port timeout settings!"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        CUARTConnector connector;
        CCommunicationParameters parameters;
        // Each text must parse, so the expected error can only come from Connect.
        ASSERT_EQ("", parameters.Parse(text.c_str()));
        EXPECT_EQ(expected, connector.Connect(parameters, nullptr, nullptr));
        EXPECT_FALSE(connector.IsConnected());
        EXPECT_EQ("Not connected!", connector.Disconnect());
    }
}

}  // namespace
