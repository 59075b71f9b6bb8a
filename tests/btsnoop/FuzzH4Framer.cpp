// The H4 framer must account for every byte: the units it hands out, followed by what it still
// holds, are exactly the input; every unit that starts with an indicator is a packet exactly as
// long as its header says, and no other unit contains an indicator.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "transport/H4Framer.h"

namespace {

size_t PacketSize(const CH4Framer::Bytes& unit, const H4PacketLayout& layout) {
    if (unit.size() < 1u + layout.headerSize) {
        return 0;
    }
    size_t length = 0;
    for (uint8_t i = 0; i < layout.lengthSize; ++i) {
        length |= static_cast<size_t>(unit[1u + layout.lengthOffset + i]) << (8 * i);
    }
    return 1u + layout.headerSize + length;
}

void CheckUnit(const CH4Framer::Bytes& unit) {
    if (unit.empty()) {
        std::abort();
    }
    for (const H4PacketLayout& layout : {kH4Event, kH4AclData}) {
        if (unit[0] == layout.indicator) {
            if (unit.size() != PacketSize(unit, layout)) {
                std::abort();
            }
            return;
        }
    }
    for (const uint8_t byte : unit) {
        if (byte == kH4Event.indicator || byte == kH4AclData.indicator) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CH4Framer framer({kH4Event, kH4AclData});
    CH4Framer::Bytes seen;
    // Three pieces, so that packets split across reads, even in their header, are exercised.
    const size_t first = size > 0 ? data[0] % (size + 1) : 0;
    const size_t second = first + (size > 1 ? data[1] % (size - first + 1) : 0);
    const size_t cuts[] = {0, first, second, size};
    for (size_t i = 0; i + 1 < std::size(cuts); ++i) {
        for (const CH4Framer::Bytes& unit : framer.Feed(data + cuts[i], cuts[i + 1] - cuts[i])) {
            CheckUnit(unit);
            seen.insert(seen.end(), unit.begin(), unit.end());
        }
    }
    const CH4Framer::Bytes rest = framer.TakePending();
    seen.insert(seen.end(), rest.begin(), rest.end());
    if (seen != CH4Framer::Bytes(data, data + size)) {
        std::abort();
    }
    return 0;
}
