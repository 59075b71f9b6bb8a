#include "platform/SerialPort.h"

#include "platform/DebugOutput.h"
#include "platform/win32/DcbSettings.h"
#include "platform/win32/EventImpl.h"
#include "platform/win32/OverlappedRequest.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace platform {

// The portable constants carry the system's own values, so flags pass through unchanged.
static_assert(kPurgeTxAbort == PURGE_TXABORT && kPurgeRxAbort == PURGE_RXABORT &&
              kPurgeTxClear == PURGE_TXCLEAR && kPurgeRxClear == PURGE_RXCLEAR);
static_assert(kModemCtsOn == MS_CTS_ON && kModemDsrOn == MS_DSR_ON && kModemRingOn == MS_RING_ON &&
              kModemRlsdOn == MS_RLSD_ON);
static_assert(kLineErrorRxOver == CE_RXOVER && kLineErrorOverrun == CE_OVERRUN &&
              kLineErrorParity == CE_RXPARITY && kLineErrorFrame == CE_FRAME &&
              kLineErrorBreak == CE_BREAK);
static_assert(kInfiniteWait == INFINITE);

namespace {

// The line events watched while waiting for bytes: modem lines, break and line errors. Nothing
// is done with them; a failing wait for them tells that the device has gone.
constexpr DWORD kCommEventMask = EV_CTS | EV_DSR | EV_RLSD | EV_BREAK | EV_ERR | EV_RING;
constexpr DWORD kModemLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING;
constexpr DWORD kNoMaskApplied = 0xFFFFFFFF;
constexpr uint32_t kReadChunkSize = 1024;
// How long closing waits for a cancelled request before giving it up.
constexpr uint32_t kSettleLimitMs = 5000;

constexpr uint32_t kLineErrors = CE_RXOVER | CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK;

// A port without modem lines (a virtual port, or Wine's driver on a pseudo-terminal) refuses
// the modem calls with this code. As on other systems, that makes them no-ops, not failures.
bool IsMissingModemLines(DWORD error) {
    return error == ERROR_NOT_SUPPORTED;
}

// What the system may still write into while a request is in flight. Kept apart from the port
// object so that a request that will not end can be left with the memory it uses.
struct PortRequests {
    win32::COverlappedRequest read;
    win32::COverlappedRequest commEvent;
    win32::COverlappedRequest write;
    uint8_t readBuffer[kReadChunkSize] = {};
    // Bytes of a finished read that did not fit the caller's buffer yet.
    uint32_t heldOffset = 0;
    uint32_t heldCount = 0;
    DWORD commEvents = 0;
    std::vector<uint8_t> writeBuffer = std::vector<uint8_t>(kReadChunkSize * 4);

    bool IsValid() const { return read.IsValid() && commEvent.IsValid() && write.IsValid(); }
};

DWORD RemainingMs(ULONGLONG start, uint32_t timeoutMs) {
    if (timeoutMs == INFINITE) {
        return INFINITE;
    }
    ULONGLONG spent = GetTickCount64() - start;
    return spent >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - spent);
}

class CWin32SerialPort final : public CSerialPort {
  public:
    CWin32SerialPort(HANDLE handle, std::string device)
        : port(handle), deviceName(std::move(device)), requests(std::make_unique<PortRequests>()) {}
    ~CWin32SerialPort() override;

    const std::string& GetDeviceName() const override { return deviceName; }

    bool GetTimeouts(SerialTimeouts* timeouts) override {
        COMMTIMEOUTS current{};
        if (GetCommTimeouts(port, &current) == 0) {
            return false;
        }
        *timeouts = win32::FromCommTimeouts(current);
        return true;
    }
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        COMMTIMEOUTS wanted = win32::ToCommTimeouts(timeouts);
        return SetCommTimeouts(port, &wanted) != 0;
    }

    bool GetLineSettings(SerialLineSettings* settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (GetCommState(port, &dcb) == 0) {
            return false;
        }
        win32::ReadLineSettings(dcb, settings);
        return true;
    }
    // Starts from the block the port holds, so that the fields the settings do not name stay.
    bool SetLineSettings(const SerialLineSettings& settings) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (GetCommState(port, &dcb) == 0) {
            return false;
        }
        win32::ApplyLineSettings(settings, &dcb);
        return SetCommState(port, &dcb) != 0;
    }
    bool SetQueueSizes(uint32_t receiveBytes, uint32_t transmitBytes) override {
        return SetupComm(port, receiveBytes, transmitBytes) != 0;
    }

    bool SetDtr(bool on) override { return EscapeModemLine(on ? SETDTR : CLRDTR); }
    bool SetRts(bool on) override { return EscapeModemLine(on ? SETRTS : CLRRTS); }
    bool GetModemStatus(uint32_t* status) override {
        DWORD lines = 0;
        *status = 0;
        if (GetCommModemStatus(port, &lines) == 0) {
            return IsMissingModemLines(GetLastError());
        }
        *status = lines;
        return true;
    }

    bool Purge(uint32_t flags) override;
    bool ClearLineErrors(SerialLineStatus* status) override {
        DWORD errors = 0;
        COMSTAT counts{};
        if (ClearCommError(port, &errors, &counts) == 0) {
            return false;
        }
        status->errors = errors & kLineErrors;
        status->inQueue = counts.cbInQue;
        status->outQueue = counts.cbOutQue;
        return true;
    }
    // The device is gone when even its settings cannot be read for these two reasons.
    bool IsAlive() override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (GetCommState(port, &dcb) != 0) {
            return true;
        }
        DWORD error = GetLastError();
        return error != ERROR_INVALID_HANDLE && error != ERROR_ACCESS_DENIED;
    }

    SerialIoResult Read(uint8_t* buffer, uint32_t capacity, uint32_t* count, CEvent& stopEvent,
                        uint32_t timeoutMs) override;
    SerialIoResult Write(const uint8_t* bytes, uint32_t count, uint32_t* written,
                         CEvent& stopEvent) override;

  private:
    enum class ReadStart { Data, InFlight, Failed };

    bool EscapeModemLine(DWORD function) {
        return EscapeCommFunction(port, function) != 0 || IsMissingModemLines(GetLastError());
    }
    ReadStart StartRead(uint32_t capacity);
    bool StartCommEventWait();
    uint32_t HandOut(uint8_t* buffer, uint32_t capacity);

    HANDLE port;
    std::string deviceName;
    std::unique_ptr<PortRequests> requests;
    DWORD wantedEventMask = kCommEventMask;
    DWORD appliedEventMask = kNoMaskApplied;
};

// Requests still in flight (the reader's read and line-event wait after a stop) are cancelled
// and waited for before their memory goes.
CWin32SerialPort::~CWin32SerialPort() {
    SetCommMask(port, 0);  // ends a pending line-event wait
    bool readEnded = requests->read.CancelAndSettle(port, kSettleLimitMs);
    bool waitEnded = requests->commEvent.CancelAndSettle(port, kSettleLimitMs);
    bool writeEnded = requests->write.CancelAndSettle(port, kSettleLimitMs);
    if (!readEnded || !waitEnded || !writeEnded) {
        WriteDebugOutput("CSerialPort: a request did not end after cancelling; its buffers stay");
        static_cast<void>(requests.release());
    }
    CloseHandle(port);
}

// A purge with abort ends the requests in flight. Some drivers (Wine's on a pseudo-terminal)
// only clear the queues, so the requests are cancelled here as well; the reader takes the
// cancelled read as aborted and starts a new one.
bool CWin32SerialPort::Purge(uint32_t flags) {
    bool purged = PurgeComm(port, flags) != 0;
    if ((flags & kPurgeRxAbort) != 0) {
        CancelIoEx(port, requests->read.Record());
    }
    if ((flags & kPurgeTxAbort) != 0) {
        CancelIoEx(port, requests->write.Record());
    }
    return purged;
}

uint32_t CWin32SerialPort::HandOut(uint8_t* buffer, uint32_t capacity) {
    uint32_t n = std::min(requests->heldCount, capacity);
    std::memcpy(buffer, requests->readBuffer + requests->heldOffset, n);
    requests->heldOffset += n;
    requests->heldCount -= n;
    return n;
}

CWin32SerialPort::ReadStart CWin32SerialPort::StartRead(uint32_t capacity) {
    DWORD got = 0;
    OVERLAPPED* record = requests->read.Prepare();
    BOOL done = ReadFile(port, requests->readBuffer, std::min(capacity, kReadChunkSize), &got, record);
    switch (requests->read.Track(done)) {
        case win32::COverlappedRequest::Start::Completed:
            requests->heldOffset = 0;
            requests->heldCount = got;
            return ReadStart::Data;
        case win32::COverlappedRequest::Start::Pending:
            return ReadStart::InFlight;
        default:
            return ReadStart::Failed;
    }
}

// Applies the event mask when it changed and starts waiting for line events. A port that has
// no modem lines refuses to wait for their events; it is then watched for break and errors only.
bool CWin32SerialPort::StartCommEventWait() {
    for (;;) {
        if (wantedEventMask != appliedEventMask) {
            if (SetCommMask(port, wantedEventMask) == 0) {
                return false;
            }
            appliedEventMask = wantedEventMask;
        }
        OVERLAPPED* record = requests->commEvent.Prepare();
        BOOL done = WaitCommEvent(port, &requests->commEvents, record);
        if (requests->commEvent.Track(done) != win32::COverlappedRequest::Start::Failed) {
            return true;
        }
        if (!IsMissingModemLines(requests->commEvent.StartError()) ||
            (wantedEventMask & kModemLineEvents) == 0) {
            return false;
        }
        wantedEventMask &= ~kModemLineEvents;
    }
}

// One read request stays in flight from call to call: a call that times out leaves it pending
// for the next one, so no byte is lost between calls.
SerialIoResult CWin32SerialPort::Read(uint8_t* buffer, uint32_t capacity, uint32_t* count,
                                      CEvent& stopEvent, uint32_t timeoutMs) {
    *count = 0;
    if (!requests->IsValid() || !stopEvent.IsValid()) {
        return SerialIoResult::Failed;
    }
    if (capacity == 0) {
        return SerialIoResult::Done;
    }
    if (requests->heldCount != 0) {
        *count = HandOut(buffer, capacity);
        return SerialIoResult::Done;
    }
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (!requests->read.IsPending()) {
            switch (StartRead(capacity)) {
                case ReadStart::Data:
                    *count = HandOut(buffer, capacity);
                    return SerialIoResult::Done;
                case ReadStart::Failed:
                    return SerialIoResult::Failed;
                case ReadStart::InFlight:
                    break;
            }
        }
        if (!requests->commEvent.IsPending() && !StartCommEventWait()) {
            return SerialIoResult::Failed;
        }
        // Bytes first, then the stop request, then line events. A line event that was there at
        // once is not waited for: the others are looked at, and the next pass waits for the next
        // event.
        const bool lineWait = requests->commEvent.IsPending();
        const DWORD left = RemainingMs(start, timeoutMs);
        HANDLE waits[3] = {requests->read.Event(), stopEvent.GetImpl().handle,
                           requests->commEvent.Event()};
        DWORD woken = WaitForMultipleObjects(lineWait ? 3 : 2, waits, FALSE, lineWait ? left : 0);
        DWORD got = 0;
        switch (woken) {
            case WAIT_OBJECT_0:
                if (requests->read.Finish(port, &got)) {
                    requests->heldOffset = 0;
                    requests->heldCount = got;
                    *count = HandOut(buffer, capacity);
                    return SerialIoResult::Done;
                }
                if (requests->read.IsPending()) {
                    // Signalled before it ended: wait again, without spinning.
                    Sleep(1);
                    if (RemainingMs(start, timeoutMs) == 0) {
                        return SerialIoResult::TimedOut;
                    }
                    break;
                }
                if (GetLastError() != ERROR_OPERATION_ABORTED) {
                    return SerialIoResult::Failed;
                }
                break;  // aborted by a purge: start another read
            case WAIT_OBJECT_0 + 1:
                return SerialIoResult::Stopped;
            case WAIT_OBJECT_0 + 2:
                if (!requests->commEvent.Finish(port, &got)) {
                    if (requests->commEvent.IsPending()) {
                        Sleep(1);  // signalled before it ended: wait again, without spinning
                    } else if (GetLastError() != ERROR_OPERATION_ABORTED) {
                        return SerialIoResult::Failed;
                    }
                }
                if (RemainingMs(start, timeoutMs) == 0) {
                    return SerialIoResult::TimedOut;
                }
                break;
            case WAIT_TIMEOUT:
                if (lineWait || left == 0) {
                    return SerialIoResult::TimedOut;
                }
                break;
            default:
                // A failed wait: pause so that a caller that comes straight back does not spin.
                Sleep(1);
                return SerialIoResult::TimedOut;
        }
    }
}

// The bytes are copied first, so that a write the system still holds after a stop never points
// into the caller's buffer. A short write is the write time-out; nothing is retried.
SerialIoResult CWin32SerialPort::Write(const uint8_t* bytes, uint32_t count, uint32_t* written,
                                       CEvent& stopEvent) {
    *written = 0;
    if (!requests->IsValid() || !stopEvent.IsValid()) {
        return SerialIoResult::Failed;
    }
    if (count == 0) {
        return SerialIoResult::Done;
    }
    requests->writeBuffer.assign(bytes, bytes + count);
    DWORD sent = 0;
    OVERLAPPED* record = requests->write.Prepare();
    BOOL done = WriteFile(port, requests->writeBuffer.data(), count, &sent, record);
    switch (requests->write.Track(done)) {
        case win32::COverlappedRequest::Start::Completed:
            *written = sent;
            return sent == count ? SerialIoResult::Done : SerialIoResult::TimedOut;
        case win32::COverlappedRequest::Start::Failed:
            return SerialIoResult::Failed;
        case win32::COverlappedRequest::Start::Pending:
            break;
    }
    HANDLE waits[2] = {requests->write.Event(), stopEvent.GetImpl().handle};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
        // Stopped (or the wait failed): the write is cancelled, not left behind.
        requests->write.CancelAndSettle(port, kSettleLimitMs);
        return SerialIoResult::Stopped;
    }
    if (!requests->write.Finish(port, &sent)) {
        return SerialIoResult::Failed;
    }
    *written = sent;
    return sent == count ? SerialIoResult::Done : SerialIoResult::TimedOut;
}

}  // namespace

// Opened for overlapped I/O without sharing: a second user of the port is refused.
std::unique_ptr<CSerialPort> OpenSerialPort(const std::string& portName) {
    std::string device = SerialDeviceName(portName);
    if (device.empty()) {
        return nullptr;
    }
    HANDLE port = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        return nullptr;
    }
    return std::make_unique<CWin32SerialPort>(port, std::move(device));
}

}  // namespace platform
