// The POSIX shape of an event: an eventfd whose counter is non-zero while the event is set, so
// that poll() can wait on events and devices together.
#pragma once

#include "platform/Event.h"

namespace platform {

struct CEvent::Impl {
    int fd = -1;

    // Takes the signal of an auto-reset event; false when another waiter was faster.
    bool TryConsume() const;
};

}  // namespace platform
