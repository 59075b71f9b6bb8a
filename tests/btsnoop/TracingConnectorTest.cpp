// The tracing connector around a real UART connector talking to hcisim: callers see the inner
// connector (its parameters, its prefix, its answers), and the trace holds each packet once,
// however it was read.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "support/MemoryBlock.h"
#include "tests/btsnoop/TsharkReader.h"
#include "tests/common/HcisimRig.h"
#include "tests/common/TempDir.h"
#include "transport/CommunicationParameters.h"
#include "transport/HciTrace.h"
#include "transport/TracingConnector.h"

namespace {

// Peeks until count bytes wait in the connector; returns how many do.
uint32_t PeekUntil(CSerialConnector& connector, uint32_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t buffer[64];
    uint32_t waiting = 0;
    while (waiting < count && std::chrono::steady_clock::now() < deadline) {
        connector.WaitForReceivedBytes(100);
        EXPECT_EQ(connector.Receive(buffer, sizeof buffer, &waiting, 1), "");
    }
    return waiting;
}

using TracingConnector = CWithTshark<>;

TEST_F(TracingConnector, CallersSeeTheInnerConnectorAndTheTraceEachPacketOnce) {
    TempDir dir;
    CHcisimRig rig;
    CHciTrace trace("test");
    ASSERT_EQ(trace.Open(dir.Path("t.btsnoop")), "");
    const std::string text = " PORT=" + rig.Port() + "\n TXPREFIXBYTES=01\n";
    std::string error;
    std::unique_ptr<CSerialConnector> connector(
        TraceConnector(CreateConnector(text.c_str(), &error, nullptr, nullptr), &trace));
    ASSERT_NE(connector, nullptr) << error;

    ASSERT_TRUE(connector->IsConnected());
    ASSERT_NE(connector->GetCurrentParameters(), nullptr);
    EXPECT_EQ(connector->GetCurrentParameters()->GetPort(), rig.Port());
    EXPECT_EQ(connector->GetCurrentParameters()->GetString("BAUDRATE", ""), "115200");
    const CMemoryBlock* prefix = connector->GetTxPrefix();
    ASSERT_NE(prefix, nullptr);
    ASSERT_EQ(prefix->GetLength(), 1u);
    EXPECT_EQ(prefix->GetData()[0], 0x01);

    // The reset after the prefix, as the prefix-aware exchanges send it.
    const uint8_t reset[] = {0x01, 0x03, 0x0C, 0x00};
    EXPECT_EQ(connector->Transmit(reset, sizeof reset), "");
    ASSERT_EQ(PeekUntil(*connector, 7), 7u);
    // Taken in two reads, split inside the header.
    uint8_t reply[7];
    uint32_t first = 0;
    uint32_t second = 0;
    EXPECT_EQ(connector->Receive(reply, 2, &first, 0), "");
    EXPECT_EQ(connector->Receive(reply + first, sizeof reply - first, &second, 0), "");
    EXPECT_EQ(first + second, 7u);

    EXPECT_EQ(connector->Disconnect(), "");
    EXPECT_FALSE(connector->IsConnected());
    EXPECT_EQ(connector->GetCurrentParameters(), nullptr);
    connector.reset();

    const DecodedTrace decoded = ReadWithTshark(dir.Path("t.btsnoop"));
    ASSERT_EQ(decoded.problems, "");
    ASSERT_EQ(decoded.records.size(), 2u);
    EXPECT_EQ(decoded.records[0].direction, "0x00");
    EXPECT_EQ(decoded.records[0].bytes, "01 03 0C 00");
    EXPECT_EQ(decoded.records[1].direction, "0x01");
    EXPECT_EQ(decoded.records[1].bytes, "04 0E 04 01 03 0C 00");
}

}  // namespace
