#include "platform/Event.h"

#include "platform/posix/Deadline.h"
#include "platform/posix/EventImpl.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace platform {

namespace {

// More than any caller needs; keeps the waits free of allocations.
constexpr size_t kMaxWaitEvents = 8;

using PollSet = std::array<pollfd, kMaxWaitEvents>;

bool FillPollSet(std::span<CEvent* const> events, PollSet* fds) {
    if (events.empty() || events.size() > kMaxWaitEvents) {
        return false;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i] == nullptr || !events[i]->IsValid()) {
            return false;
        }
        (*fds)[i] = pollfd{events[i]->GetImpl().fd, POLLIN, 0};
    }
    return true;
}

// Consumes every auto-reset event of the set; false when one of them was taken meanwhile.
bool ConsumeAutoResetEvents(std::span<CEvent* const> events) {
    bool all = true;
    for (CEvent* event : events) {
        if (event->GetResetMode() == CEvent::AutoReset && !event->GetImpl().TryConsume()) {
            all = false;
        }
    }
    return all;
}

}  // namespace

bool CEvent::Impl::TryConsume() const {
    eventfd_t value = 0;
    return eventfd_read(fd, &value) == 0;
}

CEvent::CEvent(ResetMode resetMode, bool initiallySet)
    : mode(resetMode), impl(std::make_unique<Impl>()) {
    impl->fd = eventfd(initiallySet ? 1 : 0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CEvent::~CEvent() {
    if (impl->fd >= 0) {
        close(impl->fd);
    }
}

bool CEvent::IsValid() const {
    return impl->fd >= 0;
}

bool CEvent::Set() {
    return IsValid() && eventfd_write(impl->fd, 1) == 0;
}

bool CEvent::Reset() {
    if (!IsValid()) {
        return false;
    }
    eventfd_t value = 0;
    return eventfd_read(impl->fd, &value) == 0 || errno == EAGAIN;
}

bool CEvent::Wait(uint32_t timeoutMs) {
    CEvent* self = this;
    return WaitForAnyEvent(std::span<CEvent* const>(&self, 1), timeoutMs) == 0;
}

int WaitForAnyEvent(std::span<CEvent* const> events, uint32_t timeoutMs) {
    PollSet fds{};
    if (!FillPollSet(events, &fds)) {
        return kWaitFailed;
    }
    posix::CDeadline deadline(timeoutMs);
    for (;;) {
        int ready = poll(fds.data(), events.size(), deadline.RemainingPollMs());
        if (ready < 0 && errno != EINTR) {
            return kWaitFailed;
        }
        for (size_t i = 0; ready > 0 && i < events.size(); ++i) {
            if ((fds[i].revents & (POLLERR | POLLNVAL)) != 0) {
                return kWaitFailed;
            }
            if ((fds[i].revents & POLLIN) != 0 &&
                (events[i]->GetResetMode() == CEvent::ManualReset ||
                 events[i]->GetImpl().TryConsume())) {
                return static_cast<int>(i);
            }
        }
        // Either nothing was signalled or every auto-reset signal went to another waiter.
        if (deadline.Expired()) {
            return kWaitTimedOut;
        }
    }
}

bool WaitForAllEvents(std::span<CEvent* const> events, uint32_t timeoutMs) {
    PollSet fds{};
    if (!FillPollSet(events, &fds)) {
        return false;
    }
    posix::CDeadline deadline(timeoutMs);
    for (;;) {
        if (poll(fds.data(), events.size(), 0) < 0 && errno != EINTR) {
            return false;
        }
        // Wait only on the events that are not signalled yet, then look at all of them again.
        PollSet missing{};
        size_t nMissing = 0;
        for (size_t i = 0; i < events.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) {
                missing[nMissing++] = pollfd{fds[i].fd, POLLIN, 0};
            }
        }
        // Unlike a single atomic acquisition, an auto-reset event taken here by a competing
        // waiter makes this wait go round again; no caller shares auto-reset events that way.
        if (nMissing == 0 && ConsumeAutoResetEvents(events)) {
            return true;
        }
        if (deadline.Expired()) {
            return false;
        }
        if (nMissing > 0 && poll(missing.data(), nMissing, deadline.RemainingPollMs()) < 0 &&
            errno != EINTR) {
            return false;
        }
    }
}

}  // namespace platform
