#include "apps/console/HciExchange.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/Sleep.h"
#include "transport/ConnectorFactory.h"
#include "transport/SerialConnector.h"
#include "transport/TracingConnector.h"

CSerialConnector* g_pTransport = nullptr;
uint8_t g_arRxBuffer[kRxBufferSize];

namespace {

using Clock = std::chrono::steady_clock;

uint32_t MillisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

// The wait of one ReceiveBytes: 100 polls 4 ms apart.
constexpr uint32_t kReceiveSleepMs = 4;
constexpr uint32_t kReceiveAttempts = 100;

Clock::time_point ReceiveDeadline() {
    return Clock::now() + std::chrono::milliseconds(kReceiveSleepMs * kReceiveAttempts);
}

// Takes up to wanted bytes until the deadline. Returns as soon as they are all there: the
// connector wakes us when bytes arrive, so only a missing reply costs the time.
uint32_t PollForBytes(uint8_t* buffer, uint32_t wanted, uint32_t sleepMs,
                      Clock::time_point deadline) {
    if (g_pTransport == nullptr) {
        return 0;
    }
    uint32_t total = 0;
    while (total < wanted) {
        const uint32_t left = MillisecondsUntil(deadline);
        if (!g_pTransport->WaitForReceivedBytes(left)) {
            break;
        }
        if (!ReadIntoBuffer(buffer, wanted, &total).empty()) {
            // A receive error hands over nothing and would wake us at once again: keep to the
            // polling pace until the time is up.
            platform::SleepMs(std::min(sleepMs, left));
        }
        if (left == 0) {
            break;
        }
    }
    return total;
}

// With DOVREL_BTSNOOP naming a file, every packet of this run is appended to it as a btsnoop
// trace. Opened with the first connection; it lasts as long as the process.
CHciTrace* RunTrace() {
    static const std::unique_ptr<CHciTrace> trace =
        OpenHciTrace(std::getenv("DOVREL_BTSNOOP"), "dovrel");
    return trace.get();
}

}  // namespace

bool OpenConnection(const PortParameters& parameters) {
    CloseConnection();
    std::string sConnectionParams = std::string(" PORT=") + parameters.port + "\n";
    if (parameters.baudrate[0] != '\0') {
        sConnectionParams += std::string(" BAUDRATE=") + parameters.baudrate + "\n";
    }
    std::string sErr;
    g_pTransport = TraceConnector(
        CreateConnector(sConnectionParams.c_str(), &sErr, nullptr, nullptr), RunTrace());
    if (g_pTransport == nullptr) {
        const ConnectorKindMatch kind = MatchConnectorKind(sConnectionParams.c_str());
        if (!kind.uart && !kind.usb) {
            // Not a port that could exist under another name: say which names are taken.
            std::printf(
                "%s is not a port name: use COMn, a device path (/dev/ttyUSB0, ./tty), "
                "a terminal device name (ttyUSB0) or USBn for the USB driver\n",
                parameters.port);
        }
    }
    return g_pTransport != nullptr;
}

void CloseConnection() {
    if (g_pTransport == nullptr) {
        return;
    }
    g_pTransport->Disconnect();
    delete g_pTransport;
    g_pTransport = nullptr;
}

uint32_t SendBytes(const uint8_t* bytes, uint32_t count) {
    if (g_pTransport == nullptr) {
        return 0;
    }
    g_pTransport->Transmit(bytes, count);
    return count;
}

uint32_t ReceiveBytes(uint8_t* buffer, uint32_t wanted) {
    return PollForBytes(buffer, wanted, kReceiveSleepMs, ReceiveDeadline());
}

uint32_t ReceiveBytesShort(uint8_t* buffer, uint32_t wanted) {
    return PollForBytes(buffer, wanted, 1, Clock::now() + std::chrono::milliseconds(10));
}

std::string ReadIntoBuffer(uint8_t* buffer, uint32_t capacity, uint32_t* total) {
    return ReadIntoBuffer(g_pTransport, buffer, capacity, total);
}

std::string ReadIntoBuffer(CSerialConnector* connector, uint8_t* buffer, uint32_t capacity,
                           uint32_t* total) {
    if (*total >= capacity) {
        return "Rx buffer full!";
    }
    if (connector == nullptr) {
        return "No connection";
    }
    uint32_t nNumRxBytes = 0;
    std::string sErr = connector->Receive(buffer + *total, capacity - *total, &nNumRxBytes, 0);
    if (sErr.empty()) {
        *total += nNumRxBytes;
    }
    return sErr;
}

uint32_t ReadEvent() {
    // An event starts with its indicator. A byte before it (noise on the line, or the tail of
    // something older) is no header: it is passed over, within the header's one wait, so that it
    // cannot shift this event and every later one out of place.
    const Clock::time_point headerDeadline = ReceiveDeadline();
    do {
        if (PollForBytes(g_arRxBuffer, 1, kReceiveSleepMs, headerDeadline) == 0) {
            return 0;
        }
    } while (g_arRxBuffer[0] != kHciEventIndicator);
    uint32_t count = 1 + PollForBytes(g_arRxBuffer + 1, 2, kReceiveSleepMs, headerDeadline);
    if (count == 3 && g_arRxBuffer[2] != 0) {
        count += ReceiveBytes(g_arRxBuffer + 3, g_arRxBuffer[2]);
    }
    return count;
}

void DumpHex(const uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i % 16 == 0) {
            std::printf("%04X <", i);
        }
        std::printf(" %02X", bytes[i]);
        if ((i + 1) % 16 == 0) {
            std::printf(" >\n");
        }
    }
    std::printf(" >\n");
}

int FindBytes(const uint8_t* haystack, uint32_t haystackCount, const uint8_t* needle,
              uint32_t needleCount) {
    if (haystackCount < needleCount) {
        return kNotFound;
    }
    for (uint32_t start = 0; start + needleCount <= haystackCount; ++start) {
        if (needleCount == 0 || std::memcmp(haystack + start, needle, needleCount) == 0) {
            return static_cast<int>(start);
        }
    }
    return kNotFound;
}

int SendCommandAndReadEvent(const PortParameters& parameters, const uint8_t* command,
                            uint32_t commandCount, const char* sendingCaption,
                            const char* receivedCaption) {
    if (!OpenConnection(parameters)) {
        std::printf("Open %s port Failed\n", parameters.port);
        return -1;
    }
    return static_cast<int>(
        ShowSendAndReadEvent(command, commandCount, sendingCaption, receivedCaption));
}

uint32_t ShowSendAndReadEvent(const uint8_t* command, uint32_t commandCount,
                              const char* sendingCaption, const char* receivedCaption) {
    std::fputs(sendingCaption, stdout);
    DumpHex(command, commandCount);
    SendBytes(command, commandCount);
    const uint32_t count = ReadEvent();
    std::fputs(receivedCaption, stdout);
    DumpHex(g_arRxBuffer, count);
    return count;
}

bool IsExpectedCommandComplete(uint32_t count, const CommandCompleteBytes& expectedEvent) {
    return count == kCommandCompleteSize &&
           std::memcmp(g_arRxBuffer, expectedEvent.data(), kCommandCompleteSize) == 0;
}

int RunStandardExchange(const PortParameters& parameters, const std::vector<uint8_t>& command,
                        const char* sendingCaption, const char* receivedCaption,
                        const char* successText) {
    const int count =
        SendCommandAndReadEvent(parameters, command.data(), static_cast<uint32_t>(command.size()),
                                sendingCaption, receivedCaption);
    if (count < 0 || !IsExpectedCommandComplete(static_cast<uint32_t>(count),
                                                CommandCompleteFor(OpcodeOf(command.data())))) {
        return 0;
    }
    std::fputs(successText, stdout);
    return 1;
}
