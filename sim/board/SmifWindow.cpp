// Memory mode of the SMIF block: reads and writes in the memory window become transactions. The
// slot whose region holds the address leads; when it serves a dual-quad pair (its addresses are
// halved), every other enabled slot mapping the address takes part too. Each slot's memory gets
// its own sequence from that slot's registers on that slot's lines, all on the one clock.
//
// A slot whose DEV_ADDR_CONTROL size field is 7 talks to a VelaBus memory. Its transactions start
// with the bus's six-byte command/address phase in three clocks: the command byte of the slot's
// sequence (read/write, register space, burst type in bits 7..5) ORed over the word address laid
// out as the bus defines it (VelaBusDevice.h: bits 31..3 of the word address in bits 44..16, bits
// 2..0 in bits 2..0), the word address being the byte offset in the window halved. Data moves as
// 16-bit words, most significant byte first: the byte at the odd window address goes first, so a
// 16-bit store through the window reaches the memory as the value stored. The bus has no byte
// mask here, so a write must be whole words; a read is widened to whole words.
#include <algorithm>
#include <cstdio>

#include "sim/board/LogTrim.h"
#include "sim/board/SmifBlock.h"
#include "sim/board/VelaBusDevice.h"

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

// Host reads through the window go in chunks of this size when no cache is on.
constexpr uint32_t HostChunk = 256;

using Clock = std::array<Beat, 2>;

bool VelaBusSlot(uint32_t addressControl) {
    return (addressControl & AddrControlSizeMask) == AddrControlVelaBus;
}

// The six bytes of a VelaBus command/address phase, first on the wire first.
std::array<uint8_t, 6> VelaBusHeader(uint8_t command, uint32_t byteOffset) {
    VelaBusAccess where;
    where.wordAddress = byteOffset / 2;
    const uint64_t phase = uint64_t{command} << 40 | where.Encode();
    std::array<uint8_t, 6> bytes{};
    for (unsigned i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<uint8_t>(phase >> (8 * (5 - i)));
    }
    return bytes;
}

// Window order to wire order of a VelaBus transfer and back: the bytes of each word swap.
void SwapWordBytes(std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::swap(bytes[i], bytes[i + 1]);
    }
}

}  // namespace

std::vector<unsigned> SmifBlock::MatchSlots(uint32_t address) const {
    auto maps = [&](unsigned slot) {
        const uint32_t at = Slot0 + slot * SlotStride;
        const uint32_t mask = Peek(at + DevMask);
        return (Peek(at + DevControl) & DevControlEnable) &&
               (address & mask) == (Peek(at + DevBase) & mask);
    };
    std::vector<unsigned> slots;
    for (unsigned slot = 0; slot < 2; ++slot) {
        if (maps(slot)) {
            slots.push_back(slot);
        }
    }
    if (slots.size() == 2 &&
        !(Peek(Slot0 + slots[0] * SlotStride + DevAddrControl) & AddrControlDivideByTwo)) {
        slots.pop_back();  // only a dual-quad pair shares a transaction
    }
    return slots;
}

std::string SmifBlock::WindowAccess(uint32_t address, uint32_t size, bool write,
                                    std::vector<uint8_t>& bytes) {
    const std::string what =
        std::string("memory window ") + (write ? "write" : "read") + " at " + Hex(address);
    if (!Enabled()) {
        return what + " while the block is disabled";
    }
    if (!MemoryMode()) {
        return what + " while the block is in command mode";
    }
    if (env && !env->ClockRootEnabled(index)) {
        return what + " while the block's clock root is disabled";
    }
    if (!DelayLineLocked()) {
        return what + " while the block's delay-locked loop is not locked";
    }
    const std::vector<unsigned> slots = MatchSlots(address);
    if (slots.empty()) {
        return what + ": no enabled slot maps this address";
    }
    const bool cached = (Peek(CacheAControl) & CacheEnable) || (Peek(CacheBControl) & CacheEnable);
    if (write) {
        for (unsigned slot : slots) {
            if (!(Peek(Slot0 + slot * SlotStride + DevControl) & DevControlWriteEnable)) {
                return what + ": slot " + std::to_string(slot) +
                       " does not allow memory-mode writes";
            }
        }
        for (auto& cache : caches) {
            cache.erase(address & ~(CacheLineSize - 1));
            cache.erase((address + size - 1) & ~(CacheLineSize - 1));
        }
        return WindowTransaction(slots, address, size, true, bytes);
    }
    if (!cached) {
        // Reads fetch whole aligned words (byte pairs matter to two memories side by side), from
        // a VelaBus memory the 16-bit words asked for.
        const uint32_t align =
            VelaBusSlot(Peek(Slot0 + slots[0] * SlotStride + DevAddrControl)) ? 1u : 3u;
        const uint32_t first = address & ~align;
        const uint32_t last = (address + size + align) & ~align;
        std::vector<uint8_t> words;
        std::string error = WindowTransaction(slots, first, last - first, false, words);
        bytes.assign(words.begin() + (address - first), words.begin() + (address - first + size));
        return error;
    }
    bytes.clear();
    for (uint32_t at = address; at < address + size;) {
        const uint32_t line = at & ~(CacheLineSize - 1);
        std::vector<uint8_t>* hit = nullptr;
        for (unsigned cache = 0; cache < 2 && !hit; ++cache) {
            auto found = caches[cache].find(line);
            if (found != caches[cache].end()) {
                hit = &found->second;
            }
        }
        std::vector<uint8_t> fetched;
        if (!hit) {
            std::string error = FetchLine(slots, line, fetched);
            if (!error.empty()) {
                return error;
            }
            for (unsigned cache = 0; cache < 2; ++cache) {
                const uint32_t control = cache == 0 ? CacheAControl : CacheBControl;
                if (Peek(control) & CacheEnable) {
                    caches[cache][line] = fetched;
                }
            }
            hit = &fetched;
        }
        const uint32_t end = std::min(address + size, line + CacheLineSize);
        bytes.insert(bytes.end(), hit->begin() + (at - line), hit->begin() + (end - line));
        at = end;
    }
    return {};
}

std::string SmifBlock::FetchLine(const std::vector<unsigned>& slots, uint32_t lineAddress,
                                 std::vector<uint8_t>& line) {
    return WindowTransaction(slots, lineAddress, CacheLineSize, false, line);
}

void SmifBlock::BuildRun(SlotRun& run, unsigned slot, bool primary, bool shared, uint32_t address,
                         uint32_t size, bool write, const std::vector<uint8_t>& bytes) {
    const uint32_t at = Slot0 + slot * SlotStride;
    const uint32_t control = Peek(at + DevControl);
    const uint32_t addressControl = Peek(at + DevAddrControl);
    const uint32_t offset = address & ~Peek(at + DevMask);
    const uint32_t device = (addressControl & AddrControlDivideByTwo) ? offset / 2 : offset;
    const uint32_t cmd = Peek(at + (write ? WriteCmd : ReadCmd));
    const uint32_t addr = Peek(at + (write ? WriteAddr : ReadAddr));
    const uint32_t mode = Peek(at + (write ? WriteMode : ReadMode));
    const uint32_t dummy = Peek(at + (write ? WriteDummy : ReadDummy));
    const uint32_t data = Peek(at + (write ? WriteData : ReadData));

    run.slot = slot;
    run.primary = primary;
    run.clocks.clear();
    run.data.clear();
    using Phase = BusSegment::Phase;
    const bool velaBus = VelaBusSlot(addressControl);
    // Beats of one phase (bytes out, or `count` bytes in when values is null), grouped into
    // clocks: two to a clock at double data rate. A VelaBus word arrives high byte first.
    const uint32_t inOrder = velaBus ? 1 : 0;
    auto phase = [&](const uint8_t* values, size_t count, LineFormat format, Phase what) {
        const Lane lane = SlotLane(control, format, shared && format.width == 3);
        bool half = false;
        for (size_t i = 0; i < count; ++i) {
            for (unsigned k = 0; k < lane.BeatsPerByte(); ++k) {
                const Beat beat = values ? OutBeat(values[i], lane, k) : InBeat(lane, k);
                if (!values) {
                    run.data.push_back({run.clocks.size() - (half ? 1 : 0), half ? 1u : 0u,
                                        static_cast<uint32_t>(i) ^ inOrder, lane, k});
                }
                if (half) {
                    run.clocks.back()[1] = beat;
                } else {
                    run.clocks.push_back({beat, format.ddr ? Beat() : beat});
                }
                half = format.ddr && !half;
            }
        }
        if (primary && values && count != 0) {
            auto& logged = Segment(BusSegment::Kind::Out, format, what).bytes;
            logged.insert(logged.end(), values, values + count);
        }
    };
    if (velaBus) {
        // Command byte and address share the three clocks of one phase.
        const std::array<uint8_t, 6> header = VelaBusHeader(static_cast<uint8_t>(cmd), offset);
        phase(header.data(), header.size(), FormatOf(addr), Phase::Address);
    } else {
        uint8_t header[4];
        size_t length = 0;
        if (Presence(cmd) >= 2) {
            header[length++] = static_cast<uint8_t>(cmd >> 8);
        }
        if (Presence(cmd) != 0) {
            header[length++] = static_cast<uint8_t>(cmd);
        }
        phase(header, length, FormatOf(cmd), Phase::Command);
        length = 0;
        for (unsigned i = std::min((addressControl & 7) + 1, 4u); i-- > 0;) {
            header[length++] = static_cast<uint8_t>(device >> (8 * i));
        }
        phase(header, length, FormatOf(addr), Phase::Address);
    }
    uint8_t header[2];
    size_t length = 0;
    if (Presence(mode) >= 2) {
        header[length++] = static_cast<uint8_t>(mode >> 8);
    }
    if (Presence(mode) != 0) {
        header[length++] = static_cast<uint8_t>(mode);
    }
    phase(header, length, FormatOf(mode), Phase::Mode);
    if (Presence(dummy) != 0) {
        const unsigned cycles = (dummy & 0x1F) + 1;
        run.clocks.insert(run.clocks.end(), cycles, Clock{});
        if (primary) {
            Segment(BusSegment::Kind::Dummy, FormatOf(data), Phase::Dummy).cycles += cycles;
        }
    }
    if (!write) {
        phase(nullptr, size, FormatOf(data), Phase::Data);
    } else if (velaBus) {
        std::vector<uint8_t> wire = bytes;
        SwapWordBytes(wire);
        phase(wire.data(), wire.size(), FormatOf(data), Phase::Data);
    } else {
        phase(bytes.data(), bytes.size(), FormatOf(data), Phase::Data);
    }
}

std::string SmifBlock::WindowTransaction(const std::vector<unsigned>& slots, uint32_t address,
                                         uint32_t size, bool write, std::vector<uint8_t>& bytes) {
    for (unsigned slot : slots) {
        const uint32_t at = Slot0 + slot * SlotStride;
        const bool halved = (Peek(at + DevAddrControl) & AddrControlDivideByTwo) != 0;
        if (halved && (((address & ~Peek(at + DevMask)) | size) & 1)) {
            return "memory window " + std::string(write ? "write" : "read") + " at " +
                   Hex(address) + " of " + std::to_string(size) +
                   " bytes splits a dual-quad byte pair";
        }
        if (VelaBusSlot(Peek(at + DevAddrControl)) && ((address | size) & 1)) {
            return "memory window " + std::string(write ? "write" : "read") + " at " +
                   Hex(address) + " of " + std::to_string(size) +
                   " bytes is not whole 16-bit words (a VelaBus slot moves words)";
        }
    }
    if (lines.Selected()) {
        Diagnose("memory-mode access while a command-mode transaction is open");
        Close();
    }
    uint8_t select = 0;
    for (unsigned slot : slots) {
        select = static_cast<uint8_t>(select | 1u << slot);
    }
    openSelect = select;
    TrimLog(transactions);
    transactions.push_back({select, true, address, false, {}});
    const bool shared = slots.size() == 2;
    std::vector<SlotRun>& runs = slotRuns;
    runs.resize(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        BuildRun(runs[i], slots[i], i == 0, shared, address, size, write, bytes);
    }
    lines.Select(select, Signals());
    size_t total = 0;
    for (const SlotRun& run : runs) {
        total = std::max(total, run.clocks.size());
    }
    std::vector<std::array<uint8_t, 2>>& seen = levelsSeen;
    seen.resize(total);
    bool differ = false;
    for (size_t c = 0; c < total; ++c) {
        Clock merged{};
        for (const SlotRun& run : runs) {
            if (c >= run.clocks.size()) {
                continue;
            }
            for (unsigned half = 0; half < 2; ++half) {
                const Beat& beat = run.clocks[c][half];
                Beat& into = merged[half];
                const auto both = static_cast<uint8_t>(into.drive & beat.drive);
                differ = differ || ((into.level ^ beat.level) & both) != 0;
                into.level =
                    static_cast<uint8_t>((into.level & ~beat.drive) | (beat.level & beat.drive));
                into.drive = static_cast<uint8_t>(into.drive | beat.drive);
                into.sample = static_cast<uint8_t>(into.sample | beat.sample);
            }
        }
        seen[c] = ClockPair(merged[0], merged[1]);
    }
    if (differ) {
        Diagnose("the sequences of slots 0 and 1 drive one line two ways");
    }
    lines.Release();
    transactions.back().closed = true;
    if (!write) {
        // Bits no slot reads come from lines nobody drives for them: high.
        bytes.assign(size, 0xFF);
        for (const SlotRun& run : runs) {
            if (!shared && !run.primary) {
                continue;
            }
            for (const SlotRun::DataBeat& d : run.data) {
                bytes[d.byte] = static_cast<uint8_t>((bytes[d.byte] & ~d.lane.Bits(d.k)) |
                                                     InBits(seen[d.clock][d.half], d.lane, d.k));
            }
        }
        const uint32_t data = Peek(Slot0 + slots[0] * SlotStride + ReadData);
        auto& logged = Segment(BusSegment::Kind::In, FormatOf(data), BusSegment::Phase::Data).bytes;
        logged.insert(logged.end(), bytes.begin(), bytes.end());
    }
    return {};
}

std::string SmifBlock::ReadWindow(uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
    out.clear();
    while (size > 0) {
        // A VelaBus slot is read a line at a time, as the bus would fetch it: one long transfer
        // would wrap inside the memory's burst group when the slot reads wrapped bursts.
        const std::vector<unsigned> slots = MatchSlots(address);
        const bool velaBus =
            !slots.empty() && VelaBusSlot(Peek(Slot0 + slots[0] * SlotStride + DevAddrControl));
        const uint32_t most = velaBus ? CacheLineSize : HostChunk;
        const uint32_t chunk = std::min(size, most - (address % most));
        std::vector<uint8_t> part;
        std::string error = WindowAccess(address, chunk, false, part);
        if (error.empty() && !lineError.empty()) {
            error = Name() + ": " + lineError;
        }
        lineError.clear();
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
    std::vector<uint8_t> copy = bytes;
    std::string error = WindowAccess(address, static_cast<uint32_t>(bytes.size()), true, copy);
    if (error.empty() && !lineError.empty()) {
        error = Name() + ": " + lineError;
    }
    lineError.clear();
    return error;
}

}  // namespace boardsim
