// Cuts the byte stream from the host into HCI command packets.
#pragma once

#include "sim/hci/HciPackets.h"
#include "transport/H4Framer.h"

namespace hcisim {

// Feed hands out every unit completed: a whole command packet, or a run of bytes that did not
// start with the command indicator (ended by the next indicator). TakePending hands out whatever
// is buffered (an unfinished packet or stray bytes) and starts afresh. The controller takes
// nothing but commands, so anything else is stray bytes.
class CCommandFramer : public CH4Framer {
  public:
    CCommandFramer() : CH4Framer({kH4Command}) {}
};

}  // namespace hcisim
