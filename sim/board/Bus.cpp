/*
 * Accesses are routed to the model that claimed the address, and each failure comes back as text.
 * The bus stores bare pointers, so the models must outlive it.
 */
#include "sim/board/Bus.h"

#include <cstdio>

namespace boardsim {

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

}  // namespace

void Bus::Claim(uint32_t begin, uint32_t size, Peripheral& model) {
    ranges.push_back({begin, size, &model});
}

Peripheral* Bus::Owner(uint32_t address) const {
    for (const Range& range : ranges) {
        // One unsigned comparison checks both ends: with begin 0x40000000 and size 0x1000, address
        // 0x3FFFFFFF wraps to 0xFFFFFFFF and fails. It also holds for a range that ends at the top
        // of the address space.
        if (address - range.begin < range.size) {
            return range.model;
        }
    }
    return nullptr;
}

std::string Bus::Read(uint32_t address, unsigned size, uint32_t& value) {
    Peripheral* model = Owner(address);
    BusAccess access{address, size, 0, {}};
    // The owner is chosen by the first byte alone. A model that returns false is reported like an
    // unclaimed address; one that sets a fault is named in the text. On either error `value` is
    // left unchanged.
    if (!model || !model->Read(access)) {
        return "read of " + std::to_string(size) + " bytes at unmapped address " + Hex(address);
    }
    if (!access.fault.empty()) {
        return model->Name() + " read at " + Hex(address) + ": " + access.fault;
    }
    value = access.value;
    return {};
}

std::string Bus::Write(uint32_t address, unsigned size, uint32_t value) {
    Peripheral* model = Owner(address);
    BusAccess access{address, size, value, {}};
    if (!model || !model->Write(access)) {
        return "write of " + std::to_string(size) + " bytes (" + Hex(value) +
               ") at unmapped address " + Hex(address);
    }
    if (!access.fault.empty()) {
        return model->Name() + " write at " + Hex(address) + ": " + access.fault;
    }
    return {};
}

}  // namespace boardsim
