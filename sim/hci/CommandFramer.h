// Cuts the byte stream from the host into HCI command packets.
#pragma once

#include "sim/hci/HciPackets.h"

namespace hcisim {

class CCommandFramer {
  public:
    // Feeds received bytes; returns every unit completed by them, in order. A unit is a whole
    // command packet, or a run of bytes that did not start with the command indicator (ended by
    // the next indicator).
    std::vector<Bytes> Feed(const uint8_t* bytes, size_t count);

    // Hands out whatever is buffered (an unfinished packet or stray bytes) and starts afresh.
    Bytes TakePending();

  private:
    bool PendingIsCommand() const { return !pending.empty() && pending[0] == kCommandIndicator; }
    bool PendingCommandComplete() const;

    Bytes pending;
};

}  // namespace hcisim
