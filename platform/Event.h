// Events that threads wait on: manual-reset (stays signalled until Reset) or auto-reset (one
// successful wait consumes the signal), with waits on one, any or all of them.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace platform {

inline constexpr uint32_t kInfiniteWait = 0xFFFFFFFF;

class CEvent {
  public:
    enum ResetMode { ManualReset, AutoReset };

    explicit CEvent(ResetMode mode, bool initiallySet = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;
    ~CEvent();

    // False when the operating system refused to create the event; every other call then fails.
    bool IsValid() const;
    ResetMode GetResetMode() const { return mode; }

    bool Set();
    bool Reset();
    // True when the event was signalled within the time-out; an auto-reset event is consumed.
    bool Wait(uint32_t timeoutMs);

    // The implementation's own state, for the rest of the platform layer only.
    struct Impl;
    Impl& GetImpl() const { return *impl; }

  private:
    ResetMode mode;
    std::unique_ptr<Impl> impl;
};

// Results of WaitForAnyEvent other than the index of the signalled event.
inline constexpr int kWaitTimedOut = -1;
inline constexpr int kWaitFailed = -2;

// Waits until one of the events is signalled. Returns the lowest index among the signalled
// events (consuming it when auto-reset), kWaitTimedOut or kWaitFailed.
int WaitForAnyEvent(std::span<CEvent* const> events, uint32_t timeoutMs);

// Waits until all the events are signalled at once, then consumes the auto-reset ones.
// True on success, false on time-out or failure.
bool WaitForAllEvents(std::span<CEvent* const> events, uint32_t timeoutMs);

}  // namespace platform
