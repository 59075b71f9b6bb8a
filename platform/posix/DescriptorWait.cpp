/*
 * Polls a descriptor together with an optional stop event, and goes round again after an
 * interrupted wait with only the time left until the deadline.
 */
#include "platform/posix/DescriptorWait.h"

#include "platform/posix/EventImpl.h"

#include <poll.h>

#include <cerrno>

namespace platform::posix {

DescriptorReadiness WaitForDescriptor(int fd, short events, CEvent* stopEvent,
                                      const CDeadline& deadline) {
    for (;;) {
        // poll() skips an entry whose descriptor is negative, so without a stop event the second
        // slot never reports anything.
        pollfd fds[2] = {{fd, events, 0}, {-1, POLLIN, 0}};
        if (stopEvent != nullptr) {
            if (!stopEvent->IsValid()) {
                return DescriptorReadiness::Failed;
            }
            fds[1].fd = stopEvent->GetImpl().fd;
        }
        const int ready = poll(fds, 2, deadline.RemainingPollMs());
        if (ready < 0 && errno != EINTR) {
            return DescriptorReadiness::Failed;
        }
        if (ready > 0) {
            if ((fds[0].revents & POLLNVAL) != 0) {
                return DescriptorReadiness::Failed;
            }
            if ((fds[0].revents & (events | POLLHUP | POLLERR)) != 0) {
                return DescriptorReadiness::Ready;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                return DescriptorReadiness::Stopped;
            }
        }
        // Checked only after a poll, so even a zero time-out finds a descriptor that is already
        // ready.
        if (deadline.Expired()) {
            return DescriptorReadiness::TimedOut;
        }
    }
}

}  // namespace platform::posix
