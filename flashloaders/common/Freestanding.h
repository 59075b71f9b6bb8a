// Base of every Arm image source: fixed-width types, the build options of the shared code and
// the visibility rule. Everything declared after this header is hidden, so only the entry points
// and FlashDevice stay global in the image; hidden symbols are also reached PC-relative instead
// of through a GOT.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "flashloaders/common/ImageOptions.h"

#pragma GCC visibility push(hidden)

// An entry point the host calls by name.
#define IMAGE_ENTRY extern "C" __attribute__((visibility("default"), used, noinline))
