// The two threads of a connected UART connector. Both take the transport data as their only
// argument, end with 1 when its stop event is set, and report nothing else to the caller.
#pragma once

#include <cstdint>

class CCommunicationParameters;
class CUARTTransportData;

// Bytes the writer takes out of the transmit queue per write.
inline constexpr uint32_t kWriterChunkSize = 4096;

// Fills the receive ring from the port. Ends with 0 when the port fails or the ring overflows.
uint32_t ReaderAndStatusThreadProc(CUARTTransportData* data);

// Writes queued bytes to the port each time the writer event is set, until the queue is empty.
uint32_t WriterThreadProc(CUARTTransportData* data);

// The reader's read size: RX_THREAD_SIZE when it lies in 1..1024, otherwise 1.
uint32_t ReaderReadSize(const CCommunicationParameters* parameters);
