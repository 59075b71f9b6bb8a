// Memory mode of the SMIF block: reads and writes in the memory window become transactions
// built from the sequence registers of the slot whose region holds the address.
#include <algorithm>
#include <cstdio>

#include "sim/board/SmifBlock.h"

namespace boardsim {

using namespace smif;

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

LineFormat FormatOf(uint32_t reg) {
    return {static_cast<uint8_t>((reg >> 16) & 3), ((reg >> 18) & 1) != 0};
}

unsigned Presence(uint32_t reg) {
    return reg >> 30;
}

// Host reads through the window go in chunks of this size when no cache is on; with a VelaBus
// memory in cache-line pieces, which a burst never wraps inside.
constexpr uint32_t HostChunk = 256;

// DEV_ADDR_CONTROL address-length code 7: the six-byte VelaBus command/address phase (the
// command byte, then five address bytes).
constexpr uint32_t VelaBusAddressCode = 7;
constexpr unsigned VelaBusAddressBytes = 5;

bool IsVelaBus(uint32_t addressControl) {
    return (addressControl & 7) == VelaBusAddressCode;
}

// Bits 39..0 of the VelaBus command/address word for a word address: bits 31..3 of the address
// from bit 16 up (the highest of them share the command byte), bits 2..0 at the bottom.
uint64_t VelaBusAddressWord(uint32_t wordAddress) {
    return (uint64_t{wordAddress >> 3} << 16 | (wordAddress & 7)) & 0xFFFFFFFFFFull;
}

}  // namespace

int SmifBlock::MatchSlot(uint32_t address) const {
    for (unsigned slot = 0; slot < 2; ++slot) {
        uint32_t at = Slot0 + slot * SlotStride;
        if (!(Peek(at + DevControl) & DevControlEnable)) {
            continue;
        }
        uint32_t mask = Peek(at + DevMask);
        if ((address & mask) == (Peek(at + DevBase) & mask)) {
            return static_cast<int>(slot);
        }
    }
    return -1;
}

std::string SmifBlock::WindowAccess(uint32_t address, uint32_t size, bool write,
                                    std::vector<uint8_t>& bytes) {
    const char* what = write ? "write" : "read";
    if (!Enabled()) {
        return std::string("memory window ") + what + " at " + Hex(address) +
               " while the block is disabled";
    }
    if (!MemoryMode()) {
        return std::string("memory window ") + what + " at " + Hex(address) +
               " while the block is in command mode";
    }
    int slot = MatchSlot(address);
    if (slot < 0) {
        return std::string("memory window ") + what + " at " + Hex(address) +
               ": no enabled slot maps this address";
    }
    uint32_t slotBase = Slot0 + static_cast<uint32_t>(slot) * SlotStride;
    bool cached = (Peek(CacheAControl) & CacheEnable) || (Peek(CacheBControl) & CacheEnable);
    if (write) {
        if (!(Peek(slotBase + DevControl) & DevControlWriteEnable)) {
            return "memory window write at " + Hex(address) + ": slot " + std::to_string(slot) +
                   " does not allow memory-mode writes";
        }
        for (auto& cache : caches) {
            cache.erase(address & ~(CacheLineSize - 1));
            cache.erase((address + size - 1) & ~(CacheLineSize - 1));
        }
        return WindowTransaction(static_cast<unsigned>(slot), address, size, true, bytes);
    }
    if (!cached) {
        // Reads fetch whole aligned words (byte pairs matter to two memories side by side).
        uint32_t first = address & ~3u;
        uint32_t last = (address + size + 3) & ~3u;
        std::vector<uint8_t> words;
        std::string error =
            WindowTransaction(static_cast<unsigned>(slot), first, last - first, false, words);
        bytes.assign(words.begin() + (address - first), words.begin() + (address - first + size));
        return error;
    }
    bytes.clear();
    for (uint32_t at = address; at < address + size;) {
        uint32_t line = at & ~(CacheLineSize - 1);
        std::vector<uint8_t>* hit = nullptr;
        for (unsigned cache = 0; cache < 2; ++cache) {
            auto found = caches[cache].find(line);
            if (found != caches[cache].end() && !hit) {
                hit = &found->second;
            }
        }
        std::vector<uint8_t> fetched;
        if (!hit) {
            std::string error = FetchLine(static_cast<unsigned>(slot), line, fetched);
            if (!error.empty()) {
                return error;
            }
            for (unsigned cache = 0; cache < 2; ++cache) {
                uint32_t control = cache == 0 ? CacheAControl : CacheBControl;
                if (Peek(control) & CacheEnable) {
                    caches[cache][line] = fetched;
                }
            }
            hit = &fetched;
        }
        uint32_t end = std::min(address + size, line + CacheLineSize);
        bytes.insert(bytes.end(), hit->begin() + (at - line), hit->begin() + (end - line));
        at = end;
    }
    return {};
}

std::string SmifBlock::FetchLine(unsigned slot, uint32_t lineAddress, std::vector<uint8_t>& line) {
    return WindowTransaction(slot, lineAddress, CacheLineSize, false, line);
}

std::string SmifBlock::WindowTransaction(unsigned slot, uint32_t address, uint32_t size, bool write,
                                         std::vector<uint8_t>& bytes) {
    uint32_t at = Slot0 + slot * SlotStride;
    uint32_t offset = address & ~Peek(at + DevMask);
    uint32_t addressControl = Peek(at + DevAddrControl);
    bool dualQuad = (addressControl & AddrControlDivideByTwo) != 0;
    if (dualQuad && ((offset | size) & 1)) {
        return "memory window " + std::string(write ? "write" : "read") + " at " + Hex(address) +
               " of " + std::to_string(size) + " bytes splits a dual-quad byte pair";
    }
    if (open) {
        Diagnose("memory-mode access while a command-mode transaction is open");
        Close();
    }
    if (IsVelaBus(addressControl) && ((offset | size) & 1)) {
        return "memory window " + std::string(write ? "write" : "read") + " at " + Hex(address) +
               " of " + std::to_string(size) + " bytes splits a 16-bit VelaBus word";
    }
    uint32_t deviceAddress = dualQuad ? offset / 2 : offset;
    uint32_t cmd = Peek(at + (write ? WriteCmd : ReadCmd));
    uint32_t addr = Peek(at + (write ? WriteAddr : ReadAddr));
    uint32_t mode = Peek(at + (write ? WriteMode : ReadMode));
    uint32_t dummy = Peek(at + (write ? WriteDummy : ReadDummy));
    uint32_t data = Peek(at + (write ? WriteData : ReadData));

    Open(static_cast<uint8_t>(dualQuad ? 3u : 1u << slot));
    transactions.back().memoryMode = true;
    transactions.back().windowAddress = address;
    using Phase = BusSegment::Phase;
    if (Presence(cmd) == 2 || Presence(cmd) == 3) {
        DriveOut(static_cast<uint8_t>(cmd >> 8), FormatOf(cmd), Phase::Command);
    }
    if (Presence(cmd) != 0) {
        DriveOut(static_cast<uint8_t>(cmd), FormatOf(cmd), Phase::Command);
    }
    const bool velaBus = IsVelaBus(addressControl);
    if (velaBus) {
        // The command byte opened the 48-bit command/address word; five address bytes follow.
        const uint64_t word = VelaBusAddressWord(deviceAddress / 2);
        for (unsigned i = VelaBusAddressBytes; i-- > 0;) {
            DriveOut(static_cast<uint8_t>(word >> (8 * i)), FormatOf(addr), Phase::Address);
        }
    } else {
        unsigned addressBytes = (addressControl & 7) + 1;
        for (unsigned i = addressBytes; i-- > 0;) {
            DriveOut(static_cast<uint8_t>(deviceAddress >> (8 * i)), FormatOf(addr),
                     Phase::Address);
        }
    }
    if (Presence(mode) >= 2) {
        DriveOut(static_cast<uint8_t>(mode >> 8), FormatOf(mode), Phase::Mode);
    }
    if (Presence(mode) != 0) {
        DriveOut(static_cast<uint8_t>(mode), FormatOf(mode), Phase::Mode);
    }
    if (Presence(dummy) != 0) {
        DriveDummy((dummy & 0x1F) + 1, FormatOf(data), Phase::Dummy);
    }
    // A VelaBus word goes most significant byte first: the byte at the odd address leads.
    const uint32_t swap = velaBus ? 1 : 0;
    if (write) {
        for (uint32_t i = 0; i < size; ++i) {
            DriveOut(bytes[i ^ swap], FormatOf(data), Phase::Data);
        }
    } else {
        bytes.assign(size, 0);
        for (uint32_t i = 0; i < size; ++i) {
            bytes[i ^ swap] = DriveIn(FormatOf(data), Phase::Data);
        }
    }
    Close();
    return {};
}

bool SmifBlock::VelaBusAt(uint32_t address) const {
    int slot = MatchSlot(address);
    return slot >= 0 &&
           IsVelaBus(Peek(Slot0 + static_cast<uint32_t>(slot) * SlotStride + DevAddrControl));
}

std::string SmifBlock::ReadWindow(uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
    out.clear();
    while (size > 0) {
        uint32_t piece = VelaBusAt(address) ? CacheLineSize : HostChunk;
        uint32_t chunk = std::min(size, piece - (address % piece));
        std::vector<uint8_t> part;
        std::string error = WindowAccess(address, chunk, false, part);
        if (!error.empty()) {
            return error;
        }
        out.insert(out.end(), part.begin(), part.end());
        address += chunk;
        size -= chunk;
    }
    return {};
}

std::string SmifBlock::WriteWindow(uint32_t address, const std::vector<uint8_t>& bytes) {
    if (bytes.empty() || !VelaBusAt(address)) {
        std::vector<uint8_t> copy = bytes;
        return WindowAccess(address, static_cast<uint32_t>(bytes.size()), true, copy);
    }
    // A VelaBus memory takes whole 16-bit words in bursts that must not wrap: the host writes
    // cache-line pieces, and a byte that shares its word with one outside the data is merged
    // with the word as read first (this model drives no byte masks).
    uint32_t first = address & ~1u;
    uint32_t end = (address + static_cast<uint32_t>(bytes.size()) + 1) & ~1u;
    std::vector<uint8_t> words;
    if (first != address || end != address + bytes.size()) {
        std::string error = ReadWindow(first, end - first, words);
        if (!error.empty()) {
            return error;
        }
    } else {
        words.resize(bytes.size());
    }
    std::copy(bytes.begin(), bytes.end(), words.begin() + (address - first));
    for (uint32_t at = first; at < end;) {
        uint32_t chunk = std::min(end - at, CacheLineSize - (at % CacheLineSize));
        std::vector<uint8_t> part(words.begin() + (at - first), words.begin() + (at - first + chunk));
        std::string error = WindowAccess(at, chunk, true, part);
        if (!error.empty()) {
            return error;
        }
        at += chunk;
    }
    return {};
}

}  // namespace boardsim
