// The exchange layer on its own, over a connector that hands out scripted chunks of bytes: dumps,
// searching, bounded reads, event reading and the prefix-aware transactions.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "apps/console/HciExchange.h"
#include "apps/console/PrefixTransactions.h"
#include "support/MemoryBlock.h"
#include "transport/SerialConnector.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each Receive hands out (at most capacity bytes of) the next scripted chunk. The base class
// owns and frees the prefix.
class CScriptedConnector : public CSerialConnector {
  public:
    // Without a prefix m_pTxPrefix is left alone, which gives the tests a connector that sends
    // commands as they are.
    explicit CScriptedConnector(std::deque<Bytes> chunks, const Bytes& prefix = {})
        : script(std::move(chunks)) {
        if (!prefix.empty()) {
            m_pTxPrefix = new CMemoryBlock(prefix.data(), static_cast<uint32_t>(prefix.size()),
                                           CMemoryBlock::Owned);
        }
    }

    std::string Connect(const CCommunicationParameters&, ReceiveCallback, void*) override {
        return "";
    }
    std::string Disconnect() override { return ""; }
    // Successive transmissions run together in sent, so a test sees prefix and command as one byte
    // sequence.
    std::string Transmit(const uint8_t* bytes, uint32_t count) override {
        sent.insert(sent.end(), bytes, bytes + count);
        return "";
    }
    // One call never crosses a chunk boundary, which lets a test decide exactly where a reply is
    // split.
    std::string Receive(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                        uint8_t peek) override {
        ++receiveCalls;
        *count = 0;
        // An exhausted script looks like a silent line: no bytes and no error. It is checked
        // before failWith, so a test that wants the error must also script at least one chunk.
        if (script.empty()) {
            return "";
        }
        if (!failWith.empty()) {
            return failWith;
        }
        Bytes& chunk = script.front();
        const uint32_t n = std::min(capacity, static_cast<uint32_t>(chunk.size()));
        std::copy_n(chunk.begin(), n, buffer);
        *count = n;
        // A peek copies the bytes but leaves them in the script for the next call.
        if (peek != 0) {
            return "";
        }
        // What did not fit stays at the front for the next call: after reads of 3 and 4 from an
        // eight-byte chunk, one byte is left.
        chunk.erase(chunk.begin(), chunk.begin() + n);
        if (chunk.empty()) {
            script.pop_front();
        }
        *count = n;
        return "";
    }

    // Public so that tests can check which bytes were left unread.
    std::deque<Bytes> script;
    Bytes sent;
    std::string failWith;
    int receiveCalls = 0;
};

// Makes the connector the console's current one for the duration of a test.
class ExchangeLayer : public testing::Test {
  protected:
    // Stores a plain pointer to a connector on the test's stack. TearDown clears it so that the
    // next test does not start with a pointer to a destroyed object.
    void Use(CScriptedConnector* connector) { g_pTransport = connector; }
    void TearDown() override { g_pTransport = nullptr; }
};

std::string CaptureDump(const Bytes& bytes) {
    testing::internal::CaptureStdout();
    DumpHex(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return testing::internal::GetCapturedStdout();
}

// Values wrap at 256, so at most 256 bytes are distinct. Sequence(0xF0, 16) ends exactly at FF.
Bytes Sequence(uint8_t first, size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

TEST(DumpHex, SixteenBytesALine) {
    // The closing " >" is printed even with no bytes, and once more after a line that is exactly
    // full, hence the lone closing after the 16 bytes further down.
    EXPECT_EQ(CaptureDump({}), " >\n");
    EXPECT_EQ(CaptureDump({0x01, 0x03, 0x0C, 0x00}), "0000 < 01 03 0C 00 >\n");
    EXPECT_EQ(CaptureDump(Sequence(0xF0, 16)),
              "0000 < F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF >\n >\n");
    EXPECT_EQ(CaptureDump(Sequence(0, 17)),
              "0000 < 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F >\n0010 < 10 >\n");
}

TEST(FindBytes, FirstOccurrenceOrNotFound) {
    // 03 0C 00 occurs at 4 and again at 7, so the cases also show that the first one is reported.
    // With only 6 bytes in view the match at 4 would need index 6 and must not be found.
    const Bytes hay = {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00, 0x03, 0x0C, 0x00};
    const struct {
        Bytes needle;
        uint32_t hayCount;
        int position;
    } cases[] = {
        {{0x04, 0x0E}, 10, 0},
        {{0x03, 0x0C, 0x00}, 10, 4},
        {{0x0C, 0x00}, 10, 5},
        {{0x00, 0x03, 0x0C, 0x00}, 10, 6},
        {{0x0C, 0x01}, 10, kNotFound},
        {{0x03, 0x0C, 0x00}, 6, kNotFound},  // the match would run past the end
        {{0x04, 0x0E, 0x04}, 2, kNotFound},  // haystack shorter than needle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindBytes(hay.data(), c.hayCount, c.needle.data(),
                            static_cast<uint32_t>(c.needle.size())),
                  c.position);
    }
}

TEST_F(ExchangeLayer, ReadIntoBufferStopsAtCapacityAndOnErrors) {
    CScriptedConnector connector({{0x01, 0x02, 0x03}});
    Use(&connector);
    uint8_t buffer[4] = {};
    // The buffer is already full, so the call must be refused without touching the connector; the
    // count of zero receives below proves it.
    uint32_t total = 4;
    EXPECT_EQ(ReadIntoBuffer(buffer, 4, &total), "Rx buffer full!");
    EXPECT_EQ(total, 4u);
    EXPECT_EQ(connector.receiveCalls, 0);

    connector.failWith = "RxOverflow";
    // On an error the total keeps its value, so bytes already in the buffer stay valid.
    total = 1;
    EXPECT_EQ(ReadIntoBuffer(buffer, 4, &total), "RxOverflow");
    EXPECT_EQ(total, 1u);
}

// Reading too much would swallow the start of the next message. Eight bytes are scripted and 3 + 4
// taken, so AA must still be there.
TEST_F(ExchangeLayer, ReceiveBytesNeverTakesMoreThanWanted) {
    CScriptedConnector connector({{0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00, 0xAA}});
    Use(&connector);
    uint8_t buffer[8] = {};
    EXPECT_EQ(ReceiveBytes(buffer, 3), 3u);
    EXPECT_EQ(ReceiveBytes(buffer, 4), 4u);
    EXPECT_EQ(buffer[3], 0x00);
    ASSERT_EQ(connector.script.size(), 1u);
    EXPECT_EQ(connector.script.front(), Bytes{0xAA});
}

TEST_F(ExchangeLayer, ReadEventTakesHeaderThenAnnouncedParameters) {
    // Header and parameters arrive in pieces; the following event stays unread.
    CScriptedConnector connector(
        {{0x04, 0x0E}, {0x04, 0x01}, {0x03, 0x0C, 0x00, 0x04, 0x0F}, {0x04}});
    Use(&connector);
    // Three header bytes plus the four announced by the third byte make 7. The chunk with the last
    // parameters also holds 04 0F, which must not be taken.
    ASSERT_EQ(ReadEvent(), 7u);
    EXPECT_EQ(Bytes(g_arRxBuffer, g_arRxBuffer + 7),
              (Bytes{0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}));
    EXPECT_EQ(connector.script.front(), (Bytes{0x04, 0x0F}));
}

TEST_F(ExchangeLayer, ReadEventPassesOverBytesBeforeTheIndicator) {
    // A stray byte, and the tail of something older, are no header; the event after them is
    // read whole and what follows it stays unread.
    CScriptedConnector connector(
        {{0x00}, {0x21, 0x07, 0x04, 0x0E}, {0x04, 0x01, 0x03, 0x0C, 0x00, 0x04}});
    Use(&connector);
    // 00, 21 and 07 are dropped. The header itself is split, with 04 0E at the end of one chunk
    // and its length byte at the start of the next.
    ASSERT_EQ(ReadEvent(), 7u);
    EXPECT_EQ(Bytes(g_arRxBuffer, g_arRxBuffer + 7),
              (Bytes{0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}));
    EXPECT_EQ(connector.script.front(), Bytes{0x04});
}

TEST_F(ExchangeLayer, ReadEventFindsNoEventInBytesWithoutAnIndicator) {
    // 303 bytes are more than the receive buffer holds, so the bytes passed over must not pile up
    // in it.
    CScriptedConnector connector({{0xA5, 0x5A, 0x00}, Bytes(300, 0x0E)});
    Use(&connector);
    EXPECT_EQ(ReadEvent(), 0u);
    EXPECT_TRUE(connector.script.empty());  // all of it looked at, within the one wait
}

TEST_F(ExchangeLayer, ReadEventWithLargestParameterLength) {
    Bytes event = {0x04, 0xFF, 0xFF};
    const Bytes parameters = Sequence(0, 255);
    event.insert(event.end(), parameters.begin(), parameters.end());
    CScriptedConnector connector({event, {0x99}});
    Use(&connector);
    // 3 + 255 = 258 bytes fill the buffer to its last place. The parameters count up from 0, so
    // the last one is 254, or FE.
    ASSERT_EQ(ReadEvent(), kRxBufferSize);
    EXPECT_EQ(g_arRxBuffer[kRxBufferSize - 1], 0xFE);
    EXPECT_EQ(connector.script.front(), Bytes{0x99});
}

// Use() is not called here, so this relies on g_pTransport being null, as TearDown leaves it.
TEST_F(ExchangeLayer, WithoutConnectionNothingIsSentOrReceived) {
    const uint8_t reset[] = {0x01, 0x03, 0x0C, 0x00};
    uint8_t buffer[4];
    EXPECT_EQ(SendBytes(reset, 4), 0u);
    EXPECT_EQ(ReceiveBytesShort(buffer, 4), 0u);
}

TEST(TransactExpect, SendsBehindPrefixAndFindsReplyAmongOtherBytes) {
    CScriptedConnector connector({{0xA5, 0x04, 0x0E, 0x04, 0x01}, {0x03, 0x0C, 0x00}}, {0x01});
    const uint8_t tx[] = {0x03, 0x0C, 0x00};
    // Starts non-empty to show that a successful call clears an old message.
    std::string error = "stale";
    testing::internal::CaptureStdout();
    // The expected bytes equal the command without its prefix. The reply has five other bytes in
    // front of them and arrives in two chunks, so the search has to cover everything received so
    // far.
    EXPECT_TRUE(TransactExpect(&connector, tx, 3, tx, 3, 100, &error));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TX: 01 03 0C 00\n");
    EXPECT_EQ(connector.sent, (Bytes{0x01, 0x03, 0x0C, 0x00}));
    EXPECT_EQ(error, "");
}

TEST(TransactExpect, FullWindowKeepsItsTailSoAStraddlingMatchIsFound) {
    // 128 bytes fill the window and end with the first two expected bytes; the third follows.
    Bytes first(126, 0x55);
    first.push_back(0x03);
    first.push_back(0x0C);
    CScriptedConnector connector({first, {0x00}});
    const uint8_t expected[] = {0x03, 0x0C, 0x00};
    std::string error;
    EXPECT_TRUE(TransactExpect(&connector, nullptr, 0, expected, 3, 100, &error));
}

TEST(TransactExpect, FailsOnTimeOutOrReceiveError) {
    const uint8_t expected[] = {0x03, 0x0C, 0x00};
    std::string error;
    CScriptedConnector silent({});
    EXPECT_FALSE(TransactExpect(&silent, nullptr, 0, expected, 3, 30, &error));
    // A time of 30 allows exactly three empty receives before the call gives up.
    EXPECT_EQ(silent.receiveCalls, 3);

    CScriptedConnector broken({{0x03, 0x0C, 0x00}});
    broken.failWith = "RxUnknownError";
    EXPECT_FALSE(TransactExpect(&broken, nullptr, 0, expected, 3, 1000, &error));
    EXPECT_EQ(error, "RxUnknownError");
    // An error ends the wait at once, although most of the 1000 is left.
    EXPECT_EQ(broken.receiveCalls, 1);

    // Nothing expected and no time to wait: done at once.
    EXPECT_TRUE(TransactExpect(&silent, nullptr, 0, nullptr, 0, 0, &error));
}

TEST(ReadControllerRam, ReadsTheDataByteOfAnEightByteReply) {
    CScriptedConnector connector({{0x04, 0x0E, 0x05}, {0x01, 0x4D, 0xFC, 0x00, 0xAB}}, {0x01});
    uint8_t value = 0;
    ASSERT_TRUE(ReadControllerRam(&connector, 0x12345678, &value));
    EXPECT_EQ(value, 0xAB);
    // After the prefix and opcode, 05 counts the bytes that follow: four of address, lowest first
    // (12345678 goes out as 78 56 34 12), and a final 01.
    EXPECT_EQ(connector.sent, (Bytes{0x01, 0x4D, 0xFC, 0x05, 0x78, 0x56, 0x34, 0x12, 0x01}));
}

// The first reply has nine bytes because of a stray one in front; the second has eight but a
// different header. In both cases the caller's 77 must survive.
TEST(ReadControllerRam, ReplyOfOtherLengthOrShapeGivesNoValue) {
    uint8_t value = 0x77;
    CScriptedConnector longer({{0x00, 0x04, 0x0E, 0x05, 0x01, 0x4D, 0xFC, 0x00, 0xAB}});
    EXPECT_FALSE(ReadControllerRam(&longer, 0, &value));
    CScriptedConnector refused({{0x04, 0x0E, 0x04, 0x01, 0x4D, 0xFC, 0x01, 0x00}});
    EXPECT_FALSE(ReadControllerRam(&refused, 0, &value));
    EXPECT_EQ(value, 0x77);
}

TEST(TransactIntoBuffer, ReportsTheCountHeld) {
    CScriptedConnector connector({{0x10, 0x11}, {0x12, 0x13}});
    uint8_t buffer[16];
    uint32_t count = 99;
    std::string error;
    // At least 3 bytes are asked for. The first chunk brings 2, the second makes it 4, and the
    // count reports all that is held, not just what was asked for.
    EXPECT_TRUE(TransactIntoBuffer(&connector, nullptr, 0, nullptr, 0, buffer, sizeof buffer, 3,
                                   &count, 100, &error));
    EXPECT_EQ(count, 4u);
    // With nothing wanted the call succeeds at once and must still overwrite the old count with 0.
    EXPECT_TRUE(TransactIntoBuffer(&connector, nullptr, 0, nullptr, 0, buffer, sizeof buffer, 0,
                                   &count, 100, &error));
    EXPECT_EQ(count, 0u);
}

TEST(FindBracketedValue, ValueBetweenBracketsAfterKey) {
    // The bracket has to follow the key as "=[". In "chip = x, chip=[20702]" the first chip does
    // not qualify and the search goes on to the second. Empty brackets count as found, so the
    // return value, not the text, tells "empty" from "missing".
    const struct {
        const char* text;
        const char* key;
        bool found;
        const char* value;
    } cases[] = {
        {"chip=[20702] rev=[B1]", "rev", true, "B1"},
        {"chip = x, chip=[20702]", "chip", true, "20702"},
        {"name=[]", "name", true, ""},
        {"name [x]", "name", false, ""},
        {"name=[unterminated", "name", false, ""},
        {"name=no brackets", "name", false, ""},
    };
    for (const auto& c : cases) {
        std::string value;
        EXPECT_EQ(FindBracketedValue(c.text, c.key, &value), c.found) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace
