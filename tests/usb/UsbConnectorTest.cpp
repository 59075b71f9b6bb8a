// The USB connector against a stand-in driver written independently from the protocol: naming,
// exclusive access, sends, both readers, reconnecting, a device that fails or disappears, and
// stopping.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <thread>

#include "tests/common/ScopedEnvironment.h"
#include "tests/common/TempDir.h"
#include "tests/usb/StandInDriver.h"
#include "transport/CommunicationParameters.h"
#include "transport/ConnectorFactory.h"
#include "transport/USBConnector.h"
#include "transport/USBDeviceName.h"

namespace {

using std::chrono::milliseconds;

// Generous: the tests run on a loaded two-core machine and under sanitizers.
constexpr milliseconds kPatience{20000};

TEST(UsbDeviceFileName, PortNamesAndTheirDeviceFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"USB0", "\\\\.\\VORNUSB-0"},       {"usb12", "\\\\.\\VORNUSB-12"},
        {"XUSB2", "\\\\.\\VORNUSB-X2"},     {"xusb2", "\\\\.\\VORNUSB-X2"},
        {"USBUSB1", "\\\\.\\VORNUSB-USB1"}, {"USB", "\\\\.\\VORNUSB-"},
    };
    for (const auto& [port, file] : cases) {
        std::string deviceFile;
        EXPECT_TRUE(UsbDeviceFileName(port, &deviceFile)) << port;
        EXPECT_EQ(deviceFile, file) << port;
    }
    std::string untouched = "untouched";
    for (const char* port : {"COM3", "US B0", "", "/dev/ttyS0"}) {
        EXPECT_FALSE(UsbDeviceFileName(port, &untouched)) << port;
    }
    EXPECT_EQ(untouched, "untouched");
}

// Records what the readers hand to the callback.
struct CallbackLog {
    std::mutex lock;
    std::vector<Packet> chunks;
    std::vector<void*> contexts;
};

extern "C" void RecordChunk(void* context, const uint8_t* bytes, uint32_t count) {
    auto* log = static_cast<CallbackLog*>(context);
    std::lock_guard<std::mutex> guard(log->lock);
    log->chunks.emplace_back(bytes, bytes + count);
    log->contexts.push_back(context);
}

class UsbConnectorTest : public testing::Test {
  protected:
    static std::string Connect(CSerialConnector& connector, const std::string& port,
                               ReceiveCallback callback = nullptr, void* context = nullptr) {
        CCommunicationParameters parameters;
        parameters.Parse(("PORT=" + port + "\n").c_str());
        return connector.Connect(parameters, callback, context);
    }

    std::string Connect(ReceiveCallback callback = nullptr, void* context = nullptr) {
        return Connect(connector, "USB0", callback, context);
    }

    std::string Transmit(const Packet& bytes) {
        return connector.Transmit(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }

    // Collects count bytes through WaitForReceivedBytes and Receive; stops at the first error.
    Packet ReceiveBytes(size_t count, std::string* error = nullptr) {
        Packet got;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            if (!connector.WaitForReceivedBytes(100)) {
                continue;
            }
            uint8_t buffer[2000];
            uint32_t n = 0;
            const std::string text = connector.Receive(
                buffer, static_cast<uint32_t>(std::min(sizeof buffer, count - got.size())), &n, 0);
            if (!text.empty()) {
                if (error != nullptr) {
                    *error = text;
                }
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    bool BothReadsWaiting() {
        return driver.WaitUntil([this] {
            return driver.WaitingReads(CStandInDriver::kReadEvent) > 0 &&
                   driver.WaitingReads(CStandInDriver::kReadData) > 0;
        });
    }

    TempDir folder;
    CScopedEnvironment usbDirectory{"DOVREL_USB_DIR", folder.Root()};
    CStandInDriver driver{folder.Root(), "0"};
    CUSBConnector connector;  // goes first, while the driver still serves
};

TEST_F(UsbConnectorTest, PortNameChoosesTheDevice) {
    CStandInDriver other(folder.Root(), "X2");
    CUSBConnector byPrefix;
    EXPECT_EQ(Connect(byPrefix, "xusb2"), "");
    EXPECT_TRUE(byPrefix.IsConnected());
    EXPECT_EQ(other.HandlesOpen(), 1u);
    EXPECT_EQ(driver.HandlesOpened(), 0u);

    for (const char* port : {"COM3", "USB9"}) {  // no USB in it; nobody serves it
        CUSBConnector failed;
        EXPECT_EQ(Connect(failed, port), "Failed to open the specified port!") << port;
        EXPECT_FALSE(failed.IsConnected());
    }
}

TEST_F(UsbConnectorTest, ConnectStartsBothReadersAndTransmitSendsEachPacketWhole) {
    ASSERT_EQ(Connect(), "");
    EXPECT_TRUE(connector.IsConnected());
    EXPECT_EQ(connector.GetTxPrefix(), nullptr);
    EXPECT_TRUE(BothReadsWaiting());
    EXPECT_EQ(Connect(), "Already connected!");
    EXPECT_EQ(driver.HandlesOpened(), 1u);

    Packet large(1000);
    for (size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<uint8_t>(i * 7);
    }
    EXPECT_EQ(Transmit({0x01, 0x03, 0x0C, 0x00}), "");
    EXPECT_EQ(Transmit(large), "");
    EXPECT_EQ(driver.Sent(), (std::vector<Packet>{{0x01, 0x03, 0x0C, 0x00}, large}));

    driver.FailSendsWith(31);
    EXPECT_EQ(Transmit({0x01}), "Transmit failed due to device IO error");
}

TEST_F(UsbConnectorTest, RefusedExclusiveAccessStartsNoReader) {
    CUSBConnector holder;
    ASSERT_EQ(Connect(holder, "USB0"), "");
    // The first handle holds the access; a second one is refused until the first closes.
    EXPECT_EQ(Connect(), "Failed to gain exclusive access to USB port");
    EXPECT_FALSE(connector.IsConnected());
    EXPECT_EQ(holder.Disconnect(), "");
    EXPECT_EQ(Connect(), "");
    EXPECT_EQ(connector.Disconnect(), "");

    CStandInDriver refusing(folder.Root(), "1");
    refusing.RefuseExclusiveAccess();
    CUSBConnector refused;
    EXPECT_EQ(Connect(refused, "USB1"), "Failed to gain exclusive access to USB port");
    EXPECT_FALSE(refused.IsConnected());
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(refusing.ReadRequests(CStandInDriver::kReadEvent), 0u);
    EXPECT_EQ(refusing.ReadRequests(CStandInDriver::kReadData), 0u);
}

// The data reader cannot start: its thread object got no descriptor for its exit signal, as the
// process had none left when the connector was made. The event reader, already running by
// then, must be stopped at once rather than left polling a connector that is not connected.
TEST_F(UsbConnectorTest, ReaderThatStartedIsStoppedWhenTheOtherCannotStart) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = dup(0);
    ASSERT_GE(lowestFree, 0);
    close(lowestFree);
    rlimit oneMore = saved;
    oneMore.rlim_cur = static_cast<rlim_t>(lowestFree) + 1;  // the event reader's, no more
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &oneMore), 0);
    auto halfMade = std::make_unique<CUSBConnector>();
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);

    EXPECT_EQ(Connect(*halfMade, "USB0"), "Failed to start worker threads");
    EXPECT_FALSE(halfMade->IsConnected());
    // Whatever the reader asked for was abandoned: a reader left running would have a read
    // waiting here for the whole second of its time-out.
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_TRUE(driver.WaitUntil(
        [this] {
            return driver.RequestsInProgress() == 0 &&
                   driver.ReadRequests(CStandInDriver::kReadEvent) == driver.AbandonedReads();
        },
        milliseconds(500)));
    EXPECT_EQ(driver.ReadRequests(CStandInDriver::kReadData), 0u);
    halfMade.reset();
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.HandlesOpen() == 0; }));
}

TEST_F(UsbConnectorTest, DisconnectKeepsWhatArrivedAndSendsNothingMore) {
    ASSERT_EQ(Connect(), "");
    driver.Queue(CStandInDriver::kReadEvent, {0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00});
    ASSERT_TRUE(connector.WaitForReceivedBytes(20000));
    EXPECT_EQ(connector.Disconnect(), "");
    EXPECT_EQ(connector.Disconnect(), "Not connected!");
    EXPECT_FALSE(connector.IsConnected());
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.HandlesOpen() == 0; }));

    EXPECT_EQ(Transmit({0x01, 0x03, 0x0C, 0x00}), "");
    EXPECT_TRUE(driver.Sent().empty());
    EXPECT_EQ(ReceiveBytes(7), (Packet{0x04, 0x0E, 0x04, 0x01, 0x03, 0x0C, 0x00}));
}

TEST_F(UsbConnectorTest, BytesFromBothReadsArriveInCompletionOrder) {
    CallbackLog log;
    ASSERT_EQ(Connect(RecordChunk, &log), "");
    const std::vector<std::pair<uint32_t, Packet>> answers = {
        {CStandInDriver::kReadEvent, {0x04, 0x0E, 0x01, 0xAA}},
        {CStandInDriver::kReadData, {0x02, 0x01, 0x20, 0x02, 0x00, 0x10, 0x11}},
        {CStandInDriver::kReadData, {0x02, 0x01, 0x20, 0x01, 0x00, 0x12}},
        {CStandInDriver::kReadEvent, {0x04, 0xFF, 0x00}},
    };
    for (const auto& [code, bytes] : answers) {
        driver.Queue(code, bytes);
        // The next answer is given only once this one has completed.
        EXPECT_EQ(ReceiveBytes(bytes.size()), bytes);
    }
    // Each reader calls back on its own thread after its store, so the calls of the two may
    // come in either order; each chunk comes once, with the context.
    std::vector<Packet> expectedChunks;
    for (const auto& answer : answers) {
        expectedChunks.push_back(answer.second);
    }
    std::vector<Packet> chunks;
    for (int wait = 0; wait < 2000 && chunks.size() < answers.size(); ++wait) {
        std::this_thread::sleep_for(milliseconds(5));
        std::lock_guard<std::mutex> guard(log.lock);
        chunks = log.chunks;
        EXPECT_EQ(log.contexts, std::vector<void*>(chunks.size(), &log));
    }
    std::sort(chunks.begin(), chunks.end());
    std::sort(expectedChunks.begin(), expectedChunks.end());
    EXPECT_EQ(chunks, expectedChunks);
}

TEST_F(UsbConnectorTest, ReceiveRingHolds131071UnreadBytes) {
    ASSERT_EQ(Connect(), "");
    for (int i = 0; i < 163; ++i) {
        driver.Queue(CStandInDriver::kReadData, Packet(800, static_cast<uint8_t>(i)));
    }
    driver.Queue(CStandInDriver::kReadEvent, Packet(671, 0xEE));
    Packet all(131072);
    uint32_t unread = 0;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (unread < 131071 && std::chrono::steady_clock::now() < end) {
        connector.WaitForReceivedBytes(100);
        ASSERT_EQ(connector.Receive(all.data(), 131072, &unread, 1), "");
    }
    ASSERT_EQ(unread, 131071u);
    driver.Queue(CStandInDriver::kReadEvent, {0x04});
    std::string error;
    for (int wait = 0; wait < 4000 && error.empty(); ++wait) {
        std::this_thread::sleep_for(milliseconds(5));
        error = connector.Receive(all.data(), 131072, &unread, 1);
    }
    EXPECT_EQ(error, "RxOverflow");
    EXPECT_EQ(unread, 0u);
}

TEST_F(UsbConnectorTest, ReconnectReopensWithTheSameCallback) {
    CallbackLog log;
    EXPECT_EQ(connector.Reconnect(nullptr), "NOT CONNECTED");
    EXPECT_EQ(connector.Reconnect("PORT=USB0\n"), "NOT CONNECTED");
    ASSERT_EQ(Connect(RecordChunk, &log), "");
    // Whatever text is given, the current parameters are used again.
    EXPECT_EQ(connector.Reconnect("PORT=USB7\n"), "");
    EXPECT_TRUE(connector.IsConnected());
    EXPECT_EQ(driver.HandlesOpened(), 2u);
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.HandlesOpen() == 1; }));

    driver.Queue(CStandInDriver::kReadEvent, {0x04, 0x0F, 0x00});
    EXPECT_EQ(ReceiveBytes(3), (Packet{0x04, 0x0F, 0x00}));
    EXPECT_TRUE(driver.WaitUntil([&log] {
        std::lock_guard<std::mutex> guard(log.lock);
        return log.chunks == std::vector<Packet>{(Packet{0x04, 0x0F, 0x00})};
    }));
}

TEST_F(UsbConnectorTest, FactoryOpensTheLinkTwice) {
    std::string error = "untouched";
    std::unique_ptr<CSerialConnector> made(
        CreateConnector("PORT=USB0\n", &error, nullptr, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(made->IsConnected());
    EXPECT_EQ(driver.HandlesOpened(), 2u);
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.HandlesOpen() == 1; }));
    made.reset();
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.HandlesOpen() == 0; }));

    // A text that also asks for a serial port still gets the USB connector, opened once.
    made.reset(CreateConnector("PORT=USB0\nXPORT=COM3\n", &error, nullptr, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(error, "");
    EXPECT_EQ(driver.HandlesOpened(), 3u);
    made.reset();

    const std::pair<const char*, const char*> failures[] = {
        {"PORT=USB5\n", "Failed to open the specified port!"},
        {"PORT=USB0\nPORT=USB1\n", "Duplicate name: PORT"},
    };
    for (const auto& [text, message] : failures) {
        made.reset(CreateConnector(text, &error, nullptr, nullptr));
        EXPECT_EQ(made, nullptr) << text;
        EXPECT_EQ(error, message) << text;
    }
    driver.RefuseExclusiveAccess();
    made.reset(CreateConnector("port=usb0\n", &error, nullptr, nullptr));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(error, "Failed to gain exclusive access to USB port");
}

TEST_F(UsbConnectorTest, DeviceThatDisappearsMidRead) {
    ASSERT_EQ(Connect(), "");
    driver.Queue(CStandInDriver::kReadEvent, {0x04, 0x0E, 0x00});
    ASSERT_TRUE(driver.WaitUntil([this] {
        return driver.ReadRequests(CStandInDriver::kReadEvent) >= 2 &&
               driver.WaitingReads(CStandInDriver::kReadEvent) > 0;
    }));
    driver.Vanish();
    EXPECT_EQ(Transmit({0x01, 0x03, 0x0C, 0x00}), "Transmit failed due to device IO error");
    // What came before is still there; nothing new comes.
    EXPECT_EQ(ReceiveBytes(3), (Packet{0x04, 0x0E, 0x00}));
    EXPECT_FALSE(connector.WaitForReceivedBytes(300));
    EXPECT_EQ(connector.Disconnect(), "");
}

// Against a device that answers every read with an error, a reader that retried at once would
// make thousands of requests a second.
TEST_F(UsbConnectorTest, FailingReadsBackOffAndRecover) {
    driver.FailReadsWith(1167);
    ASSERT_EQ(Connect(), "");
    std::this_thread::sleep_for(milliseconds(1000));
    EXPECT_LE(driver.ReadRequests(CStandInDriver::kReadEvent), 20u);
    EXPECT_LE(driver.ReadRequests(CStandInDriver::kReadData), 20u);

    driver.FailReadsWith(0);
    driver.Queue(CStandInDriver::kReadData, {0x02, 0x00});
    EXPECT_EQ(ReceiveBytes(2), (Packet{0x02, 0x00}));
}

// A driver that keeps its reads past their time-out: stopping abandons them instead of
// waiting for answers that may never come.
TEST_F(UsbConnectorTest, StoppingAbandonsPendingReads) {
    driver.IgnoreReadTimeouts();
    ASSERT_EQ(Connect(), "");
    ASSERT_TRUE(BothReadsWaiting());
    auto disconnect = std::async(std::launch::async, [this] { return connector.Disconnect(); });
    // Well short of the time-out and grace a read may take before it is given up.
    ASSERT_EQ(disconnect.wait_for(milliseconds(3000)), std::future_status::ready);
    EXPECT_EQ(disconnect.get(), "");
    EXPECT_TRUE(driver.WaitUntil([this] { return driver.AbandonedReads() == 2; }));
}

}  // namespace
