// One overlapped request on a device: its record, its manual-reset completion event and whether
// it is still in flight. The system writes into the record (and into the request's buffer) until
// the request has ended, so neither may move or be freed before that.
#pragma once

#include <windows.h>

#include <cstdint>

namespace platform::win32 {

class COverlappedRequest {
  public:
    COverlappedRequest();
    COverlappedRequest(const COverlappedRequest&) = delete;
    COverlappedRequest& operator=(const COverlappedRequest&) = delete;
    ~COverlappedRequest();

    bool IsValid() const { return event != nullptr; }
    HANDLE Event() const { return event; }
    // The record to cancel this request by; valid for the life of the object.
    OVERLAPPED* Record() { return &overlapped; }

    // A cleared record for the next request, its event reset.
    OVERLAPPED* Prepare();
    enum class Start { Completed, Pending, Failed };
    // Records how a request just started went; after Failed, the system's error code is
    // in StartError().
    Start Track(BOOL startResult);
    DWORD StartError() const { return startError; }
    bool IsPending() const { return pending; }
    // Takes the result of a request that has signalled its event. False with the request still
    // pending (ERROR_IO_INCOMPLETE) when the event came before the request ended: Wine's serial
    // driver can signal a line-event wait's event early. The caller then waits again.
    bool Finish(HANDLE device, DWORD* count);
    // Cancels the request if it is in flight and waits at most limitMs for it to end. False when
    // it is still in flight: its record and buffer must then be left alone for good.
    bool CancelAndSettle(HANDLE device, uint32_t limitMs);

  private:
    OVERLAPPED overlapped{};
    HANDLE event = nullptr;
    bool pending = false;
    DWORD startError = 0;
};

}  // namespace platform::win32
