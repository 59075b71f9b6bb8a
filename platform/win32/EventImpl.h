// The Windows shape of an event: a kernel event object, so that waits on events and on
// overlapped I/O can be combined in one WaitForMultipleObjects.
#pragma once

#include "platform/Event.h"

#include <windows.h>

namespace platform {

struct CEvent::Impl {
    HANDLE handle = nullptr;
};

}  // namespace platform
