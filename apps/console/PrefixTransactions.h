// Exchanges that honour the connector's transmit prefix and look for the expected bytes anywhere
// in what arrives, polling every 10 ms.
#pragma once

#include <cstdint>
#include <string>

class CSerialConnector;

// Sends tx (after the prefix, if the connector has one), prints "TX: ..." and waits up to
// timeoutMs for the expected bytes. True when they were found, or when nothing was expected.
bool TransactExpect(CSerialConnector* connector, const uint8_t* tx, uint32_t txCount,
                    const uint8_t* expected, uint32_t expectedCount, uint32_t timeoutMs,
                    std::string* error);

// Like TransactExpect, without the "TX:" line, collecting into the caller's buffer: success needs
// at least minimumCount bytes and, when given, the expected bytes. *count is what the buffer
// holds at the end.
bool TransactIntoBuffer(CSerialConnector* connector, const uint8_t* tx, uint32_t txCount,
                        const uint8_t* expected, uint32_t expectedCount, uint8_t* buffer,
                        uint32_t capacity, uint32_t minimumCount, uint32_t* count,
                        uint32_t timeoutMs, std::string* error);

// HCI_Reset through the prefix; true when its successful completion came back within 100 ms.
bool ResetController(CSerialConnector* connector);

// Reads one byte of controller RAM (vendor command 0xFC4D). True when *value was set.
bool ReadControllerRam(CSerialConnector* connector, uint32_t address, uint8_t* value);

// Finds "key=" in text, then the characters between the next "[" and the "]" after it.
bool FindBracketedValue(const char* text, const char* key, std::string* value);
