/*
 * Sends raw HCI bytes over a CSerialConnector and searches what comes back for an expected
 * sequence. Both Transact functions clear the error, send through SendWithPrefix and leave the
 * waiting to PollUntil, which tests their condition after each successful read. The controller
 * reset and the RAM read are fixed exchanges built on them, so their packets start at the opcode
 * and count on the prefix for the byte ahead of it. The bracket search at the end stands apart and
 * only parses text.
 */
#include "apps/console/PrefixTransactions.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "apps/console/HciExchange.h"
#include "platform/Sleep.h"
#include "support/MemoryBlock.h"
#include "transport/SerialConnector.h"

namespace {

constexpr uint32_t kPollMs = 10;
constexpr uint32_t kWindowSize = 128;

// Two hex digits per byte with single spaces between: 03 0C 00 becomes "03 0C 00", and a count of
// 0 gives an empty string.
std::string HexText(const uint8_t* bytes, uint32_t count) {
    std::string sTx;
    char pair[4];
    for (uint32_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
        sTx += pair;
    }
    return sTx;
}

// Sends tx behind the connector's prefix; returns the text of the bytes that went out.
std::string SendWithPrefix(CSerialConnector* connector, const uint8_t* tx, uint32_t txCount) {
    const CMemoryBlock* prefix = connector->GetTxPrefix();
    if (prefix != nullptr && prefix->GetLength() > 0) {
        // The prefix and the command are joined first so that they leave in one Transmit call, and
        // so that the returned text shows both.
        CMemoryBlock packet(prefix->GetData(), prefix->GetLength(), CMemoryBlock::Owned);
        packet.Append(tx, txCount);
        connector->Transmit(packet.GetData(), packet.GetLength());
        return HexText(packet.GetData(), packet.GetLength());
    }
    connector->Transmit(tx, txCount);
    return HexText(tx, txCount);
}

// Polls into window until the goal is met, the attempts run out or a read fails. A full window
// keeps only its last keepCount bytes, so a match that straddles the refill is still found.
template <typename Goal>
bool PollUntil(CSerialConnector* connector, uint8_t* window, uint32_t capacity, uint32_t keepCount,
               uint32_t* count, uint32_t timeoutMs, std::string* error, Goal goalReached) {
    // A timeout of 100 gives 10 attempts; one below 10, such as 5 or 0, divides to 0 and is raised
    // to a single attempt. Time spent inside the reads comes on top.
    const uint32_t attempts = timeoutMs / kPollMs > 0 ? timeoutMs / kPollMs : 1;
    // At most capacity - 1 bytes are kept, so a full window has room for at least one new byte.
    const uint32_t keep = keepCount < capacity ? keepCount : capacity - 1;
    bool found = false;
    for (uint32_t attempt = 0; !found && attempt < attempts && error->empty(); ++attempt) {
        platform::SleepMs(kPollMs);
        if (*count >= capacity) {
            // With a capacity of 128 and 5 bytes to keep, bytes 123 to 127 move to the front and
            // reading goes on at index 5. The ranges can overlap, which memmove allows and memcpy
            // does not.
            std::memmove(window, window + capacity - keep, keep);
            *count = keep;
        }
        *error = ReadIntoBuffer(connector, window, capacity, count);
        // The condition is not tested after a failed read; the error text then ends the loop.
        found = error->empty() && goalReached(*count);
    }
    return found;
}

}  // namespace

bool TransactExpect(CSerialConnector* connector, const uint8_t* tx, uint32_t txCount,
                    const uint8_t* expected, uint32_t expectedCount, uint32_t timeoutMs,
                    std::string* error) {
    error->clear();
    if (tx != nullptr && txCount > 0) {
        const std::string sTx = SendWithPrefix(connector, tx, txCount);
        std::printf("TX: %s\n", sTx.c_str());
    }
    const bool expecting = expected != nullptr;
    // With nothing expected, a timeout of 0 returns right after sending, while a longer one keeps
    // reading and dropping bytes until the time is up.
    if (!expecting && timeoutMs == 0) {
        return true;
    }
    uint8_t arRxBytes[kWindowSize];
    uint32_t count = 0;
    const bool found =
        PollUntil(connector, arRxBytes, kWindowSize, expectedCount, &count, timeoutMs, error,
                  [&](uint32_t held) {
                      return expecting && held >= expectedCount &&
                             FindBytes(arRxBytes, held, expected, expectedCount) != kNotFound;
                  });
    // When nothing was expected, a failed read still returns true, and only *error tells of it.
    return found || !expecting;
}

bool TransactIntoBuffer(CSerialConnector* connector, const uint8_t* tx, uint32_t txCount,
                        const uint8_t* expected, uint32_t expectedCount, uint8_t* buffer,
                        uint32_t capacity, uint32_t minimumCount, uint32_t* count,
                        uint32_t timeoutMs, std::string* error) {
    error->clear();
    *count = 0;
    if (tx != nullptr && txCount > 0) {
        SendWithPrefix(connector, tx, txCount);
    }
    // An expected length of 0 counts as nothing expected here, so minimumCount alone decides; if
    // that is 0 too, no read takes place.
    const bool expecting = expected != nullptr && expectedCount > 0;
    if (!expecting && minimumCount == 0) {
        return true;
    }
    return PollUntil(
        connector, buffer, capacity, expectedCount, count, timeoutMs, error, [&](uint32_t held) {
            return held >= minimumCount &&
                   (!expecting || FindBytes(buffer, held, expected, expectedCount) != kNotFound);
        });
}

bool ResetController(CSerialConnector* connector) {
    // The prefix supplies the command indicator; the reply carries opcode and status 00.
    const uint8_t tx[] = {0x03, 0x0C, 0x00};
    const uint8_t expected[] = {0x03, 0x0C, 0x00};
    std::string error;
    return TransactExpect(connector, tx, sizeof tx, expected, sizeof expected, 100, &error);
}

bool ReadControllerRam(CSerialConnector* connector, uint32_t address, uint8_t* value) {
    // Opcode 0xFC4D low byte first, a length of 5, the address low byte first and a count of one
    // byte. Address 0x00201234 goes out as 34 12 20 00.
    const uint8_t tx[] = {0x4D,
                          0xFC,
                          0x05,
                          static_cast<uint8_t>(address),
                          static_cast<uint8_t>(address >> 8),
                          static_cast<uint8_t>(address >> 16),
                          static_cast<uint8_t>(address >> 24),
                          0x01};
    const uint8_t expected[] = {0x0E, 0x05, 0x01, 0x4D, 0xFC};
    uint8_t buffer[kWindowSize];
    uint32_t count = 0;
    std::string error;
    const bool ok = TransactIntoBuffer(connector, tx, sizeof tx, expected, sizeof expected, buffer,
                                       sizeof buffer, 8, &count, 100, &error);
    // 04 0E 05 01 4D FC status data
    if (!ok || count != 8) {
        return false;
    }
    *value = buffer[7];
    return true;
}

bool FindBracketedValue(const char* text, const char* key, std::string* value) {
    const std::string_view haystack(text);
    // In "Rate=x[12]" the key "Rate" leads to "12". Empty brackets give an empty value and true;
    // when a part is missing, *value stays as it was.
    const size_t keyAt = haystack.find(std::string(key) + "=");
    if (keyAt == std::string_view::npos) {
        return false;
    }
    const size_t open = haystack.find('[', keyAt);
    if (open == std::string_view::npos) {
        return false;
    }
    const size_t close = haystack.find(']', open + 1);
    if (close == std::string_view::npos) {
        return false;
    }
    *value = std::string(haystack.substr(open + 1, close - open - 1));
    return true;
}
