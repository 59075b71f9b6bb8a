/*
 * Translates the key list of a connection into port settings and into the bytes of the transmit
 * prefix. Each setting is looked up by key with a fallback for a missing one, then cut to the
 * width of its field without a range check. Neither function touches the port; the connector
 * applies the results.
 */
#include "transport/UARTLineParameters.h"

#include "platform/TextCompare.h"
#include "support/MemoryBlock.h"
#include "support/NumberText.h"
#include "transport/CommunicationParameters.h"

namespace {

// Keeps the low 8 bits, so 264 becomes 8.
uint8_t Low8(const CCommunicationParameters& parameters, const char* name, int32_t fallback) {
    return static_cast<uint8_t>(parameters.GetInt(name, fallback));
}

// Keeps the low 16 bits, so 65536 becomes 0.
uint16_t Low16(const CCommunicationParameters& parameters, const char* name, int32_t fallback) {
    return static_cast<uint16_t>(parameters.GetInt(name, fallback));
}

// Only the lowest bit counts: 3 is true, 2 is false.
bool Bit0(const CCommunicationParameters& parameters, const char* name, int32_t fallback) {
    return (parameters.GetInt(name, fallback) & 1) != 0;
}

// Keeps values in 0..3, so 5 becomes 1.
uint8_t TwoBits(const CCommunicationParameters& parameters, const char* name, int32_t fallback) {
    return static_cast<uint8_t>(parameters.GetInt(name, fallback) & 3);
}

}  // namespace

void ApplyLineParameters(const CCommunicationParameters& parameters,
                         platform::SerialLineSettings* settings) {
    settings->baudRate = static_cast<uint32_t>(
        parameters.GetInt("BAUDRATE", static_cast<int32_t>(kDefaultBaudRate)));
    settings->byteSize = Low8(parameters, "BYTESIZE", 8);
    settings->parity = Low8(parameters, "PARITY", platform::kParityNone);
    settings->stopBits = Low8(parameters, "STOPBITS", platform::kOneStopBit);
    settings->dtrControl = TwoBits(parameters, "DTR", platform::kLineControlEnable);
    settings->rtsControl = TwoBits(parameters, "RTS", platform::kLineControlEnable);
    settings->outxCtsFlow = Bit0(parameters, "CTS", 1);
    settings->outxDsrFlow = Bit0(parameters, "DSR", 0);
    settings->dsrSensitivity = Bit0(parameters, "DSRSENSITIVITY", 0);
    settings->outX = Bit0(parameters, "FLOWOUTX", 0);
    settings->inX = Bit0(parameters, "FLOWINX", 0);
    settings->txContinueOnXoff = Bit0(parameters, "FLOWTXCONTINUEXOFF", 0);
    settings->xonChar = Low8(parameters, "XONCHAR", 17);
    settings->xoffChar = Low8(parameters, "XOFFCHAR", 19);
    settings->xonLim = Low16(parameters, "XONLIM", 0);
    settings->xoffLim = Low16(parameters, "XOFFLIM", 0);
    // No key controls this field; whatever the port reported is replaced by 0.
    settings->evtChar = 0;
}

// The caller owns the block. Null stands for both "no prefix" and a failure, so the caller must
// start with an empty *error and test it afterwards; it is written only on failure.
CMemoryBlock* BuildTxPrefix(const CCommunicationParameters& parameters, std::string* error) {
    std::string text = parameters.GetString("TXPREFIXBYTES", "");
    if (text.empty()) {
        const uint8_t commandIndicator = 0x01;
        return new CMemoryBlock(&commandIndicator, 1, CMemoryBlock::Owned);
    }
    if (platform::EqualIgnoringCase(text.c_str(), "NONE")) {
        return nullptr;
    }
    uint8_t bytes[kMaxTxPrefixBytes];
    uint32_t count = 0;
    if (!ParseHexByteSequence(text.c_str(), bytes, kMaxTxPrefixBytes, &count)) {
        *error = "Failed to parse TXPREFIXBYTES space-separated hex sequence " + text;
        return nullptr;
    }
    return new CMemoryBlock(bytes, count, CMemoryBlock::Owned);
}
