#include "sim/hci/CommandFramer.h"

namespace hcisim {

bool CCommandFramer::PendingCommandComplete() const {
    return pending.size() >= kCommandHeaderSize &&
           pending.size() == kCommandHeaderSize + pending[3];
}

std::vector<Bytes> CCommandFramer::Feed(const uint8_t* bytes, size_t count) {
    std::vector<Bytes> units;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        // An indicator ends a run of stray bytes; inside a command it is just data.
        if (byte == kCommandIndicator && !pending.empty() && !PendingIsCommand()) {
            units.push_back(TakePending());
        }
        pending.push_back(byte);
        if (PendingIsCommand() && PendingCommandComplete()) {
            units.push_back(TakePending());
        }
    }
    return units;
}

Bytes CCommandFramer::TakePending() {
    Bytes taken;
    taken.swap(pending);
    return taken;
}

}  // namespace hcisim
