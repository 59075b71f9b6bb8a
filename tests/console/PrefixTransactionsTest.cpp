// The prefix-aware transactions over a real UART connection to hcisim: the connector's prefix
// supplies the command indicator, and the reply is found inside the event.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/console/PrefixTransactions.h"
#include "tests/common/DovrelRunner.h"
#include "tests/common/HcisimRig.h"
#include "transport/SerialConnector.h"

namespace {

// The connection text carries the port, the rate and the prefix bytes; 01 is what the transactions
// rely on to start a command. A failed connection is only recorded here and null is returned, so
// every caller has to ASSERT on the result before using it.
std::unique_ptr<CSerialConnector> Connect(const std::string& port) {
    std::string error;
    const std::string text = " PORT=" + port + "\n BAUDRATE=115200\n TXPREFIXBYTES=01\n";
    std::unique_ptr<CSerialConnector> connector(
        CreateConnector(text.c_str(), &error, nullptr, nullptr));
    EXPECT_NE(connector, nullptr) << error;
    return connector;
}

TEST(PrefixTransactions, ResetThroughThePrefix) {
    // The connector lives in an inner scope, so it is disconnected and destroyed before the
    // simulator is stopped and its log compared.
    CHcisimRig controller;
    {
        auto connector = Connect(controller.Port());
        ASSERT_NE(connector, nullptr);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(ResetController(connector.get()));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "TX: 01 03 0C 00\n");
        connector->Disconnect();
    }
    EXPECT_EQ(controller.StopAndReadLog(), "baud 115200\n01 03 0C 00\n");
}

TEST(PrefixTransactions, RefusedResetIsNotTakenForSuccess) {
    CHcisimRig controller({"--fault", "status"});
    auto connector = Connect(controller.Port());
    ASSERT_NE(connector, nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ResetController(connector.get()));
    // Fetching the text ends the capture; the text itself is dropped, since only the returned
    // result matters.
    testing::internal::GetCapturedStdout();
    connector->Disconnect();
}

}  // namespace
