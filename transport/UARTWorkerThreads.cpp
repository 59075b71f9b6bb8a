#include "transport/UARTWorkerThreads.h"

#include "platform/Event.h"
#include "platform/Sleep.h"
#include "transport/CommunicationParameters.h"
#include "transport/UARTTransportData.h"

#include <array>

namespace {

// How long either thread waits before it looks at the port's state on its own.
constexpr uint32_t kThreadWakeMs = 500;

// Clears pending line errors (overrun, framing, parity, break) so reception goes on; the
// counts are kept for diagnosis only.
void CheckComStat(CUARTTransportData* data) {
    data->GetPort()->ClearLineErrors(&data->ComStat());
}

void CheckModemStatus(CUARTTransportData* data) {
    uint32_t status = 0;
    data->GetPort()->GetModemStatus(&status);
}

// Stores a chunk, wakes a waiting caller and hands the chunk to the callback.
bool DeliverReceivedBytes(CUARTTransportData* data, const uint8_t* bytes, uint32_t count) {
    TransportStatus status = data->StoreReceivedBytes(bytes, count);
    data->ReceivedEvent().Set();
    if (status != TransportStatusOk) {
        return false;
    }
    if (ReceiveCallback callback = data->GetReceiveCallback(); callback != nullptr) {
        callback(data->GetCallbackContext(), bytes, count);
    }
    return true;
}

// Writes one chunk. A chunk that the port refuses is lost; nothing is retried.
platform::SerialIoResult WriterGeneric(CUARTTransportData* data, const uint8_t* bytes,
                                       uint32_t count) {
    uint32_t written = 0;
    return data->GetPort()->Write(bytes, count, &written, data->StopThreadsEvent());
}

// Keeps writing until the queue is empty, so that no byte waits for the next Transmit.
void DrainTransmitQueue(CUARTTransportData* data, uint8_t* chunk) {
    for (;;) {
        data->SetWriteInProgress(true);
        uint32_t count = 0;
        if (data->TakeBytesForTransmission(chunk, kWriterChunkSize, &count) != TransportStatusOk ||
            count == 0) {
            break;
        }
        bool stopped = WriterGeneric(data, chunk, count) == platform::SerialIoResult::Stopped;
        data->WriteProgressEvent().Set();
        if (stopped) {
            break;
        }
    }
    data->SetWriteInProgress(false);
    data->WriteProgressEvent().Set();
}

}  // namespace

uint32_t ReaderReadSize(const CCommunicationParameters* parameters) {
    if (parameters == nullptr) {
        return 1;
    }
    auto size = static_cast<uint32_t>(parameters->GetInt("RX_THREAD_SIZE", 0));
    return size >= 1 && size <= CUARTTransportData::kReadBufferSize ? size : 1;
}

uint32_t ReaderAndStatusThreadProc(CUARTTransportData* data) {
    const uint32_t readSize = ReaderReadSize(data->GetParameters());
    uint8_t* buffer = data->ReadBuffer();
    CheckModemStatus(data);
    CheckComStat(data);
    for (;;) {
        uint32_t count = 0;
        switch (data->GetPort()->Read(buffer, readSize, &count, data->StopThreadsEvent(),
                                      kThreadWakeMs)) {
            case platform::SerialIoResult::Done:
                if (count != 0 && !DeliverReceivedBytes(data, buffer, count)) {
                    return 0;  // the ring overflowed; Receive reports it
                }
                break;
            case platform::SerialIoResult::TimedOut:
                CheckModemStatus(data);
                CheckComStat(data);
                break;
            case platform::SerialIoResult::Stopped:
                return 1;
            case platform::SerialIoResult::Failed:
                return 0;
        }
    }
}

uint32_t WriterThreadProc(CUARTTransportData* data) {
    std::array<uint8_t, kWriterChunkSize> chunk{};
    std::array<platform::CEvent*, 2> events{&data->WriterEvent(), &data->StopThreadsEvent()};
    for (;;) {
        switch (platform::WaitForAnyEvent(events, kThreadWakeMs)) {
            case 0:
                DrainTransmitQueue(data, chunk.data());
                break;
            case 1:
                return 1;
            case platform::kWaitTimedOut:
                break;
            default:
                // A failed wait must not turn into a busy loop.
                platform::SleepMs(1);
                break;
        }
    }
}
