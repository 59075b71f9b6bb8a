// The console's side of the link to the controller: one process-wide connection, raw packet
// bytes out, polled bytes in, event reading and hex dumps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/console/HciPackets.h"
#include "apps/console/PortParameters.h"

class CSerialConnector;

// Room for the largest event: 3 header bytes and 255 parameter bytes.
constexpr uint32_t kRxBufferSize = 258;

extern CSerialConnector* g_pTransport;
extern uint8_t g_arRxBuffer[kRxBufferSize];

// Replaces the current connection by a new one to the given port. True when connected.
bool OpenConnection(const PortParameters& parameters);
void CloseConnection();

// Returns count, or 0 without a connection. Transmit errors show up later as a missing reply.
uint32_t SendBytes(const uint8_t* bytes, uint32_t count);
// Collects up to wanted bytes, waiting at most about 400 ms (the span of 100 polls 4 ms apart)
// and returning as soon as they are all there.
uint32_t ReceiveBytes(uint8_t* buffer, uint32_t wanted);
// The same within about 10 ms.
uint32_t ReceiveBytesShort(uint8_t* buffer, uint32_t wanted);
// One read of what has arrived into buffer[*total, capacity); *total grows by the bytes read.
// Returns the connector's error text, or "Rx buffer full!" when nothing fits any more.
std::string ReadIntoBuffer(uint8_t* buffer, uint32_t capacity, uint32_t* total);
std::string ReadIntoBuffer(CSerialConnector* connector, uint8_t* buffer, uint32_t capacity,
                           uint32_t* total);
// Reads one event into g_arRxBuffer: the 3-byte header, then as many parameter bytes as it
// announces, each part within the wait of one ReceiveBytes. Bytes before the event indicator 04
// are skipped. Returns the number of bytes of the event read.
uint32_t ReadEvent();

// "0000 < 01 03 0C 00 >" lines of 16 bytes.
void DumpHex(const uint8_t* bytes, uint32_t count);
// Position of the first occurrence of needle in haystack, or kNotFound.
constexpr int kNotFound = -1;
int FindBytes(const uint8_t* haystack, uint32_t haystackCount, const uint8_t* needle,
              uint32_t needleCount);

// On the open connection: caption and dump of the command, send it, read one event, caption and
// dump of what was read. Returns the bytes read.
uint32_t ShowSendAndReadEvent(const uint8_t* command, uint32_t commandCount,
                              const char* sendingCaption, const char* receivedCaption);
// True when exactly the 7-byte Command Complete expected was read into g_arRxBuffer.
bool IsExpectedCommandComplete(uint32_t count, const CommandCompleteBytes& expectedEvent);

// The exchange most commands make: open, then ShowSendAndReadEvent. Returns the bytes read, or
// -1 after printing "Open ... port Failed".
int SendCommandAndReadEvent(const PortParameters& parameters, const uint8_t* command,
                            uint32_t commandCount, const char* sendingCaption,
                            const char* receivedCaption);

// SendCommandAndReadEvent, then success when exactly the successful 7-byte Command Complete of
// the command's opcode came back: prints successText and returns 1; otherwise 0.
int RunStandardExchange(const PortParameters& parameters, const std::vector<uint8_t>& command,
                        const char* sendingCaption, const char* receivedCaption,
                        const char* successText);
