/*
 * Wraps a Windows kernel event object and offers waits on one event or on a short list. A failed
 * creation leaves the handle null, which the methods and the list waits report as failure instead
 * of passing it to the system. Both list waits first collect their handles with FillHandleSet.
 */
#include "platform/Event.h"

#include "platform/win32/EventImpl.h"

#include <array>

namespace platform {

namespace {

// As on POSIX: more than any caller needs, and far below the system's limit of 64.
constexpr size_t kMaxWaitEvents = 8;

using HandleSet = std::array<HANDLE, kMaxWaitEvents>;

// Copies the handles in list order, so an index the system returns is also the index in events.
// One null or invalid event refuses the whole list, and the callers then drop the partly filled
// set.
bool FillHandleSet(std::span<CEvent* const> events, HandleSet* handles) {
    if (events.empty() || events.size() > kMaxWaitEvents) {
        return false;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == nullptr || !events[i]->IsValid()) {
            return false;
        }
        (*handles)[i] = events[i]->GetImpl().handle;
    }
    return true;
}

}  // namespace

CEvent::CEvent(ResetMode resetMode, bool initiallySet)
    : mode(resetMode), impl(std::make_unique<Impl>()) {
    impl->handle = CreateEventW(nullptr, resetMode == ManualReset ? TRUE : FALSE,
                                initiallySet ? TRUE : FALSE, nullptr);
}

CEvent::~CEvent() {
    if (impl->handle != nullptr) {
        CloseHandle(impl->handle);
    }
}

bool CEvent::IsValid() const {
    return impl->handle != nullptr;
}

bool CEvent::Set() {
    return IsValid() && SetEvent(impl->handle) != 0;
}

bool CEvent::Reset() {
    return IsValid() && ResetEvent(impl->handle) != 0;
}

bool CEvent::Wait(uint32_t timeoutMs) {
    // A time-out and a failed wait both give false.
    return IsValid() && WaitForSingleObject(impl->handle, timeoutMs) == WAIT_OBJECT_0;
}

// The system's own wait already has the contract: the lowest signalled index wins and only
// that event is consumed.
int WaitForAnyEvent(std::span<CEvent* const> events, uint32_t timeoutMs) {
    HandleSet handles{};
    if (!FillHandleSet(events, &handles)) {
        return kWaitFailed;
    }
    const auto count = static_cast<DWORD>(events.size());
    DWORD result = WaitForMultipleObjects(count, handles.data(), FALSE, timeoutMs);
    // With three events, results 0 to 2 are indexes; WAIT_TIMEOUT (258) and WAIT_FAILED
    // (0xFFFFFFFF) lie above any count allowed here.
    if (result < WAIT_OBJECT_0 + count) {
        return static_cast<int>(result - WAIT_OBJECT_0);
    }
    return result == WAIT_TIMEOUT ? kWaitTimedOut : kWaitFailed;
}

bool WaitForAllEvents(std::span<CEvent* const> events, uint32_t timeoutMs) {
    HandleSet handles{};
    if (!FillHandleSet(events, &handles)) {
        return false;
    }
    const auto count = static_cast<DWORD>(events.size());
    // The system resets auto-reset events only once all are signalled together, so a time-out
    // consumes none of them.
    return WaitForMultipleObjects(count, handles.data(), TRUE, timeoutMs) < WAIT_OBJECT_0 + count;
}

}  // namespace platform
