// Waiting for a descriptor to become ready while watching a stop event and a deadline.
#pragma once

#include "platform/Event.h"
#include "platform/posix/Deadline.h"

namespace platform::posix {

enum class DescriptorReadiness {
    Ready,     // the asked events, a hang-up or an error (the next call on it tells which)
    Stopped,   // the stop event is set
    TimedOut,  // the deadline passed
    Failed,    // the wait itself failed
};

// stopEvent may be null and is only looked at, never consumed. A descriptor that is ready wins
// over a stop event set at the same time, so that what has already arrived is still taken.
DescriptorReadiness WaitForDescriptor(int fd, short events, CEvent* stopEvent,
                                      const CDeadline& deadline);

}  // namespace platform::posix
