/*
 * Acts as a NOR flash behind the bus: written words are command cycles, and reads return array
 * data, status or configuration. WriteWord passes cycles to Command, whose step variable follows
 * the unlock sequences until they end in an erase, a program or a configuration access. Erases and
 * programs change the array at once and then only set a time until which Busy holds, so nothing
 * runs in the background. Meanwhile reads give status, and writes other than the status command
 * are ignored. Errors gather in one word that the next operation or a clear command resets.
 */
#include "sim/board/VelaFlash.h"

#include <cstdio>
#include <limits>

namespace boardsim {

namespace {

// Higher address bits are ignored in unlock cycles, so 0x12555 matches Unlock1 just as 0x555 does.
constexpr uint32_t CommandAddressMask = 0xFFF;  // bits the command decoder looks at
constexpr uint32_t Unlock1 = 0x555;
constexpr uint32_t Unlock2 = 0x2AA;
constexpr uint16_t Unlock1Value = 0xAA;
constexpr uint16_t Unlock2Value = 0x55;
constexpr uint16_t EraseSetup = 0x80;
constexpr uint16_t SectorErase = 0x30;
constexpr uint16_t ChipErase = 0x10;
constexpr uint16_t WriteToBuffer = 0x25;
constexpr uint16_t ProgramBuffer = 0x29;
constexpr uint16_t WordProgram = 0xA0;
constexpr uint16_t ReadStatus = 0x70;
constexpr uint16_t ClearStatus = 0x71;
constexpr uint16_t LoadConfig = 0x38;
constexpr uint16_t ReadConfig = 0xC7;
constexpr uint16_t Reset = 0xF0;
constexpr uint16_t Erased = 0xFFFF;
constexpr uint64_t Forever = std::numeric_limits<uint64_t>::max();

// Initial latency in clocks, indexed by configuration bits 7..4: 0x00F0 has code 15 and waits 4
// clocks. The 0 at index 13 fills the place of the code LoadConfiguration refuses.
constexpr unsigned LatencyByCode[16] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 20, 0, 3, 4};
constexpr unsigned ReservedLatencyCode = 13;
constexpr unsigned WrapByCode[4] = {64, 32, 8, 16};

unsigned LatencyCode(uint16_t configuration) {
    return (configuration >> 4) & 0xF;
}

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string Cycle(uint32_t address, uint16_t value) {
    return Hex(value) + " to " + Hex(address);
}

}  // namespace

VelaFlash::VelaFlash(VelaFlashOptions flashOptions)
    : options(std::move(flashOptions)), configuration(options.configuration) {
    // SectorWords counts 16-bit words, hence the factor 2 against a size in bytes. A size failing
    // either test falls back to one sector instead of being rounded; the power of two lets Words()
    // - 1 serve as an address mask.
    if (options.size < 2 * SectorWords || (options.size & (options.size - 1)) != 0) {
        options.size = 2 * SectorWords;  // a part has at least one sector, a power of two
    }
    sectors.resize(Sectors());
}

// --- host side ---------------------------------------------------------------------------

uint16_t VelaFlash::Word(uint32_t wordAddress) const {
    wordAddress &= Words() - 1;
    const std::vector<uint16_t>& sector = sectors[wordAddress / SectorWords];
    return sector.empty() ? Erased : sector[wordAddress % SectorWords];
}

std::vector<uint8_t> VelaFlash::Bytes(uint32_t byteAddress, uint32_t count) const {
    std::vector<uint8_t> bytes;
    bytes.reserve(count);
    // The != lets a range run past the top of the 32-bit address, where < would stop at once. Even
    // byte addresses are the low half of a word: bytes 0x34, 0x12 make up the word 0x1234.
    for (uint32_t at = byteAddress; at != byteAddress + count; ++at) {
        const uint16_t word = Word(at / 2);
        bytes.push_back(static_cast<uint8_t>((at & 1) != 0 ? word >> 8 : word));
    }
    return bytes;
}

void VelaFlash::Load(uint32_t byteAddress, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto at = static_cast<uint32_t>(byteAddress + i);
        const uint16_t word = Word(at / 2);
        // Only one half of the word is replaced, so odd starts and lengths keep their neighbours.
        // Unlike a program command, loading can turn 0 bits back to 1 and heeds neither protection
        // nor busy.
        const auto value = (at & 1) != 0 ? static_cast<uint16_t>((word & 0x00FF) | bytes[i] << 8)
                                         : static_cast<uint16_t>((word & 0xFF00) | bytes[i]);
        Set(at / 2, value);
    }
}

bool VelaFlash::Busy() const {
    // 0 means no operation has been started. The end of an operation needs no event: the
    // comparison turns false once emulated time reaches busyUntil.
    return busyUntil != 0 && (busyUntil == Forever || NanosecondsNow() < busyUntil);
}

uint16_t VelaFlash::Status() const {
    return static_cast<uint16_t>((Busy() ? 0 : StatusReady) | errors);
}

unsigned VelaFlash::LatencyClocks() const {
    return LatencyByCode[LatencyCode(configuration)];
}

// --- bus side -----------------------------------------------------------------------------

unsigned VelaFlash::Latency(const VelaBusAccess& access) const {
    return access.read ? LatencyClocks() : 0;
}

unsigned VelaFlash::WrapWords() const {
    return WrapByCode[configuration & 3];
}

uint32_t VelaFlash::AddressSpaceWords(const VelaBusAccess&) const {
    return Words();
}

bool VelaFlash::ReadWord(const VelaBusAccess& access, uint32_t wordAddress, unsigned,
                         uint16_t& value) {
    if (access.registerSpace) {
        if (wordAddress == access.wordAddress) {
            Diagnose("read in the register space at " + Hex(wordAddress) +
                     " ignored: the part has no registers there");
        }
        return false;
    }
    // Decided for each word, so a burst begun during an operation without a status command can
    // start with status and go on with array data once the operation ends.
    if (Busy() || nextRead == NextRead::Status) {
        value = Status();
    } else if (nextRead == NextRead::Config) {
        value = configuration;
    } else {
        value = Word(wordAddress);
    }
    return true;
}

void VelaFlash::Released(const VelaBusTransaction& transaction) {
    // A status or configuration read answers one read transaction.
    if (transaction.complete && transaction.access.read && !transaction.words.empty() &&
        !transaction.access.registerSpace) {
        // A read released within its latency returned no word and leaves the choice standing for
        // the next one.
        nextRead = NextRead::Array;
    }
}

void VelaFlash::WriteWord(const VelaBusAccess& access, uint32_t wordAddress, uint16_t value) {
    if (access.registerSpace) {
        Diagnose("write of " + Cycle(wordAddress, value) +
                 " in the register space ignored: the part has no registers there");
        return;
    }
    const uint32_t low = wordAddress & CommandAddressMask;
    if (Busy()) {
        if (low == Unlock1 && value == ReadStatus) {
            nextRead = NextRead::Status;
        } else {
            Diagnose("write of " + Cycle(wordAddress, value) + " ignored: busy");
        }
        return;
    }
    Command(wordAddress, value);
}

void VelaFlash::Command(uint32_t address, uint16_t value) {
    const uint32_t low = address & CommandAddressMask;
    switch (step) {
        case Step::Read:
            if (low == Unlock1 && value == Unlock1Value) {
                step = Step::Unlocked1;
            } else if (low == Unlock1 && value == ReadStatus) {
                nextRead = NextRead::Status;
            } else if (low == Unlock1 && value == ClearStatus) {
                errors = 0;
            } else if (value == Reset) {
                // Accepted at any address. A reset that breaks an unlock sequence gets here
                // through Broken, but a step waiting for data takes it as an ordinary value.
                nextRead = NextRead::Array;
            } else {
                Diagnose("write of " + Cycle(address, value) + " outside a command sequence ignored");
            }
            return;
        case Step::Unlocked1:
            Expected(address, value, Unlock2, Unlock2Value, Step::Unlocked2);
            return;
        case Step::Unlocked2:
            AfterUnlock(address, value);
            return;
        case Step::EraseSetup:
            Expected(address, value, Unlock1, Unlock1Value, Step::EraseUnlocked1);
            return;
        case Step::EraseUnlocked1:
            Expected(address, value, Unlock2, Unlock2Value, Step::EraseUnlocked2);
            return;
        case Step::EraseUnlocked2:
            AfterEraseUnlock(address, value);
            return;
        case Step::WordProgram:
            step = Step::Read;
            Program({{address, value}}, false);
            return;
        case Step::LoadConfig:
            step = Step::Read;
            LoadConfiguration(value);
            return;
        case Step::BufferCount:
        case Step::BufferLoad:
        case Step::BufferConfirm:
            BufferWrite(address, value);
            return;
    }
}

void VelaFlash::Expected(uint32_t address, uint16_t value, uint32_t wantAddress,
                         uint16_t wantValue, Step next) {
    if ((address & CommandAddressMask) == wantAddress && value == wantValue) {
        step = next;
        return;
    }
    Broken(address, value);
}

void VelaFlash::AfterUnlock(uint32_t address, uint16_t value) {
    // Checked before the address, because this cycle's address names the sector to program and
    // need not be 0x555.
    if (value == WriteToBuffer) {
        step = Step::BufferCount;
        bufferSector = SectorOf(address);
        buffer.clear();
        return;
    }
    if ((address & CommandAddressMask) != Unlock1) {
        Broken(address, value);
        return;
    }
    switch (value) {
        case EraseSetup:
            step = Step::EraseSetup;
            return;
        case WordProgram:
            step = Step::WordProgram;
            return;
        case LoadConfig:
            step = Step::LoadConfig;
            return;
        case ReadConfig:
            step = Step::Read;
            nextRead = NextRead::Config;
            return;
        default:
            Broken(address, value);
    }
}

void VelaFlash::AfterEraseUnlock(uint32_t address, uint16_t value) {
    // Sixth cycle of an erase: 0xAA, 0x55, 0x80, 0xAA, 0x55, then 0x30 at any address in the
    // sector, or 0x10 at 0x555 for the whole chip.
    if (value == SectorErase) {
        step = Step::Read;
        EraseSector(SectorOf(address));
    } else if (value == ChipErase && (address & CommandAddressMask) == Unlock1) {
        step = Step::Read;
        EraseChip();
    } else {
        Broken(address, value);
    }
}

void VelaFlash::Broken(uint32_t address, uint16_t value) {
    Diagnose("command sequence broken by " + Cycle(address, value) + ": back to reading");
    // Must precede the call: from Read, Command does not come back to Broken, so the replay goes
    // one level deep. A second 0xAA at 0x555 thus breaks the first unlock and starts a new one.
    step = Step::Read;
    // The breaking cycle may start a sequence of its own.
    Command(address, value);
}

void VelaFlash::Abort(const std::string& why) {
    Diagnose("write-buffer load aborted: " + why);
    step = Step::Read;
    buffer.clear();
    errors |= StatusAborted | StatusProgramError;
}

void VelaFlash::BufferWrite(uint32_t address, uint16_t value) {
    if (SectorOf(address) != bufferSector) {
        Abort(Cycle(address, value) + " outside the sector at " + Hex(bufferSector * SectorWords));
        return;
    }
    if (step == Step::BufferCount) {
        // The cycle carries the count less one: 0 means 1 word and 0x0F means 16. The count is
        // thus at least 1, which the equality test that ends the load depends on.
        bufferCount = uint32_t{value} + 1;
        if (bufferCount > BufferWords) {
            Abort("a count of " + std::to_string(bufferCount) + " words");
            return;
        }
        step = Step::BufferLoad;
        return;
    }
    if (step == Step::BufferLoad) {
        // The first word fixes the page. Within it words may come in any order, and a repeated
        // address takes up another place in the count.
        if (buffer.empty()) {
            bufferPage = address / BufferWords;
        } else if (address / BufferWords != bufferPage) {
            Abort(Cycle(address, value) + " outside the page of " + Hex(bufferPage * BufferWords));
            return;
        }
        buffer.push_back({address, value});
        if (buffer.size() == bufferCount) {
            step = Step::BufferConfirm;
        }
        return;
    }
    if (value != ProgramBuffer) {
        Abort(Cycle(address, value) + " instead of the program command after " +
              std::to_string(bufferCount) + " words");
        return;
    }
    step = Step::Read;
    const std::vector<BufferedWord> words = std::move(buffer);
    buffer.clear();
    Program(words, true);
}

void VelaFlash::LoadConfiguration(uint16_t value) {
    if (options.configIgnored) {
        Diagnose("configuration " + Hex(value) + " ignored (fault)");
        return;
    }
    // Refusing leaves the old value in force; 0x00D0, for example, has code 13.
    if (LatencyCode(value) == ReservedLatencyCode) {
        Diagnose("configuration " + Hex(value) + " refused: latency code 13 is reserved");
        return;
    }
    // A new latency applies from the next transaction, since the running one has already fixed its
    // own.
    configuration = value;
}

// --- operations ---------------------------------------------------------------------------

void VelaFlash::StartOperation() {
    // Has to run before Refused and Finish set their bits, which would otherwise be wiped.
    errors = 0;
    nextRead = NextRead::Array;
}

bool VelaFlash::Refused(uint32_t sector, const char* what) {
    if (options.protectedSectors.count(sector) == 0) {
        return false;
    }
    Diagnose(std::string(what) + " in protected sector " + std::to_string(sector) + " refused");
    // EraseSector and Program return without Finish after this, so the part reports the refusal at
    // once and does not turn busy.
    errors |= StatusProtected;
    return true;
}

void VelaFlash::Finish(uint32_t microseconds, bool failed, uint16_t errorBit) {
    if (failed) {
        errors |= errorBit;
    }
    if (options.stuckBusy) {
        options.stuckBusy = false;
        busyUntil = Forever;
        return;
    }
    // Widened to 64 bits because 32 would overflow beyond about 4.29 s. The extra 1 keeps the
    // result nonzero, as 0 means idle: 200 us started at 1000 ns gives 201001.
    busyUntil = NanosecondsNow() + uint64_t{microseconds} * 1000 + 1;
}

void VelaFlash::EraseSector(uint32_t sector) {
    StartOperation();
    ++erases;
    if (Refused(sector, "erase")) {
        return;
    }
    if (!options.eraseError) {
        EraseWords(sector);
    }
    Finish(options.times.sectorErase, options.eraseError, StatusEraseError);
}

void VelaFlash::EraseChip() {
    StartOperation();
    ++erases;
    // With the erase fault set, the loop ends before the first sector. Otherwise protected sectors
    // are skipped, leaving their error bit set, while the rest are erased.
    for (uint32_t sector = 0; sector < Sectors() && !options.eraseError; ++sector) {
        if (!Refused(sector, "chip erase")) {
            EraseWords(sector);
        }
    }
    Finish(options.times.chipErase, options.eraseError, StatusEraseError);
}

void VelaFlash::Program(const std::vector<BufferedWord>& words, bool buffered) {
    StartOperation();
    ++programs;
    // Checking the first word is enough, as BufferWrite keeps a load within one sector.
    if (words.empty() || Refused(SectorOf(words.front().address), "program")) {
        return;
    }
    if (!options.programError) {
        for (const BufferedWord& word : words) {
            const uint16_t before = Word(word.address);
            // Programming only clears bits. 0x0FF0 over 0xFF0F asks for the bits 0x00F0 to go back
            // to 1, which is noted, and 0x0F00 is stored.
            if ((word.value & ~before) != 0) {
                Diagnose("program of " + Cycle(word.address, word.value) + " over " + Hex(before) +
                         ": bits stay 0");
            }
            Set(word.address, before & word.value);
        }
    }
    Finish(buffered ? options.times.bufferProgram : options.times.wordProgram,
           options.programError, StatusProgramError);
}

// --- array --------------------------------------------------------------------------------

uint32_t VelaFlash::SectorOf(uint32_t wordAddress) const {
    return (wordAddress & (Words() - 1)) / SectorWords;
}

void VelaFlash::Set(uint32_t wordAddress, uint16_t value) {
    wordAddress &= Words() - 1;
    std::vector<uint16_t>& sector = sectors[wordAddress / SectorWords];
    if (sector.empty()) {
        // The erased value changes nothing in an empty sector, so memory is allocated only when
        // another value arrives.
        if (value == Erased) {
            return;
        }
        sector.assign(SectorWords, Erased);
    }
    sector[wordAddress % SectorWords] = value;
}

void VelaFlash::EraseWords(uint32_t sector) {
    // Swapping with a temporary releases the memory, which clear() would keep as capacity; Word
    // then reads the empty sector as erased.
    std::vector<uint16_t>().swap(sectors[sector]);
}

}  // namespace boardsim
