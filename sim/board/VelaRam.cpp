/*
 * Answers bus accesses to the RAM from two places: the word array, and the CR0 and CR1 registers
 * when the access is in register space. CR0 as it currently stands sets the latency and the wrap
 * length, so a register write changes the timing of the accesses after it. Released counts
 * finished array transactions, and Latency uses that count to choose which access pays for a
 * refresh. The host side functions reach the same array without touching the count.
 */
#include "sim/board/VelaRam.h"

#include <cstdio>

namespace boardsim {

namespace {

constexpr unsigned LatencyByCode[16] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 0, 3, 4};
// WriteRegister refuses a CR0 value with this code, so a bus write cannot select the 0 entry of
// the latency table.
constexpr unsigned ReservedLatencyCode = 13;
constexpr unsigned WrapByCode[4] = {64, 32, 8, 16};
constexpr uint16_t FixedLatency = 1u << 3;
// The register space decodes the whole word address.
constexpr uint32_t RegisterSpaceWords = 1u << 31;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

}  // namespace

VelaRam::VelaRam(VelaRamOptions ramOptions)
    : options(ramOptions),
      words(ramOptions.size / 2, 0),
      cr0(ramOptions.cr0),
      cr1(ramOptions.cr1) {}

std::vector<uint8_t> VelaRam::Bytes(uint32_t byteAddress, uint32_t count) const {
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i) {
        // Addresses wrap at the end of the array: with 0x800000 bytes, two bytes from 0x7FFFFF are
        // the last byte and then byte 0.
        const uint32_t at = (byteAddress + i) % options.size;
        const uint16_t word = words[at / 2];
        bytes.push_back(static_cast<uint8_t>(at % 2 ? word >> 8 : word));
    }
    return bytes;
}

void VelaRam::Load(uint32_t byteAddress, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint32_t at = (byteAddress + static_cast<uint32_t>(i)) % options.size;
        uint16_t& word = words[at / 2];
        // Only the addressed half changes: storing 0xAB into the word 0x1234 gives 0x12AB at an
        // even address and 0xAB34 at an odd one.
        word = at % 2 ? static_cast<uint16_t>((word & 0x00FF) | bytes[i] << 8)
                      : static_cast<uint16_t>((word & 0xFF00) | bytes[i]);
    }
}

void VelaRam::ResetReleased() {
    // The values come from the options again, so a change made through Options() takes effect
    // here. Array contents and the access count stay.
    cr0 = options.cr0;
    cr1 = options.cr1;
}

unsigned VelaRam::LatencyClocks() const {
    return LatencyByCode[(cr0 >> 4) & 0xF];
}

bool VelaRam::MeetsRefresh() const {
    // The count holds finished accesses, hence the + 1 for the current one: with refreshEvery 4
    // and three accesses done, the fourth meets the refresh. Testing for 0 first keeps the modulo
    // from dividing by zero.
    return (cr0 & FixedLatency) == 0 && options.refreshEvery != 0 &&
           (arrayAccesses + 1) % options.refreshEvery == 0;
}

unsigned VelaRam::Latency(const VelaBusAccess& access) const {
    if (access.registerSpace) {
        return access.read ? LatencyClocks() : 0;
    }
    return MeetsRefresh() ? 2 * LatencyClocks() : LatencyClocks();
}

unsigned VelaRam::WrapWords() const {
    return WrapByCode[cr0 & 3];
}

uint32_t VelaRam::AddressSpaceWords(const VelaBusAccess& access) const {
    return access.registerSpace ? RegisterSpaceWords : options.size / 2;
}

bool VelaRam::ReadWord(const VelaBusAccess& access, uint32_t wordAddress, unsigned,
                       uint16_t& value) {
    if (!access.registerSpace) {
        value = words[wordAddress];
        return true;
    }
    if (wordAddress == Cr0Address) {
        value = cr0;
        return true;
    }
    if (wordAddress == Cr1Address) {
        value = cr1;
        return true;
    }
    Diagnose("register read at " + Hex(wordAddress) + ": no register there, lines left undriven");
    return false;
}

void VelaRam::WriteWord(const VelaBusAccess& access, uint32_t wordAddress, uint16_t value) {
    if (access.registerSpace) {
        WriteRegister(wordAddress, value);
        return;
    }
    words[wordAddress] = value;
}

void VelaRam::WriteRegister(uint32_t wordAddress, uint16_t value) {
    // Tested before the address and the latency code, so under this fault even a write that would
    // be refused anyway is reported as ignored.
    if (options.configIgnored) {
        Diagnose("register write of " + Hex(value) + " to " + Hex(wordAddress) +
                 " ignored (fault)");
        return;
    }
    if (wordAddress == Cr0Address) {
        if (((value >> 4) & 0xF) == ReservedLatencyCode) {
            Diagnose("CR0 " + Hex(value) + " refused: latency code 13 is reserved");
            return;
        }
        cr0 = value;
    } else if (wordAddress == Cr1Address) {
        cr1 = value;
    } else {
        Diagnose("register write of " + Hex(value) + " to " + Hex(wordAddress) +
                 " ignored: no register there");
    }
}

void VelaRam::Released(const VelaBusTransaction& transaction) {
    // Incomplete transactions and register accesses do not bring the next refresh closer.
    if (transaction.complete && !transaction.access.registerSpace) {
        ++arrayAccesses;
    }
}

}  // namespace boardsim
