// The framer must account for every byte: the units it hands out, followed by what it still
// holds, are exactly the input; every command unit is as long as its header says.
#include <cstdint>
#include <cstdlib>

#include "sim/hci/CommandFramer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hcisim::CCommandFramer framer;
    hcisim::Bytes seen;
    // Feed in two pieces so that packets split across reads are exercised.
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    for (const auto& piece :
         {std::make_pair(data, split), std::make_pair(data + split, size - split)}) {
        for (const hcisim::Bytes& unit : framer.Feed(piece.first, piece.second)) {
            if (unit.empty()) {
                std::abort();
            }
            if (unit[0] == hcisim::kCommandIndicator &&
                (unit.size() < 4 || unit.size() != 4u + unit[3])) {
                std::abort();
            }
            seen.insert(seen.end(), unit.begin(), unit.end());
        }
    }
    const hcisim::Bytes rest = framer.TakePending();
    seen.insert(seen.end(), rest.begin(), rest.end());
    if (seen != hcisim::Bytes(data, data + size)) {
        std::abort();
    }
    return 0;
}
