// The ordered block list of the image containers. A deque never moves its elements as it grows,
// which matters because a block copies its bytes whenever it is copied.
#pragma once

#include <deque>

#include "support/MemoryBlock.h"

using BlockList = std::deque<CMemoryBlock>;
