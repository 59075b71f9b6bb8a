/*
 * Reads a 32-bit little-endian Arm executable into sections, segments and symbols that can then be
 * queried by name or address. Loading runs four parsing steps in a fixed order over the raw file
 * bytes: the header check makes the later fixed-offset reads possible, and the symbols need the
 * sections. Any failing step empties the object and returns a text, while success returns an empty
 * string. The raw bytes are dropped at the end, so the queries work on the copies held in the
 * sections and segments.
 */
#include "sim/board/ElfImage.h"

#include <cstdio>
#include <fstream>

namespace boardsim {

namespace {

constexpr uint16_t ExecutableType = 2;  // ET_EXEC
constexpr uint16_t ArmMachine = 40;     // EM_ARM
constexpr uint32_t EabiVersionMask = 0xFF000000;
constexpr uint32_t EabiVersion5 = 0x05000000;
constexpr uint32_t NoBitsSection = 8;  // SHT_NOBITS
constexpr uint32_t SymbolTable = 2;    // SHT_SYMTAB
constexpr uint32_t RelSection = 9;     // SHT_REL
constexpr uint32_t RelaSection = 4;    // SHT_RELA
constexpr uint32_t AllocFlag = 2;      // SHF_ALLOC
constexpr uint32_t LoadSegment = 1;    // PT_LOAD
constexpr uint32_t ExecuteFlag = 1;    // PF_X
constexpr uint32_t HeaderSize = 52;
constexpr uint32_t SectionHeaderSize = 40;
constexpr uint32_t ProgramHeaderSize = 32;
constexpr uint32_t SymbolSize = 16;

// Puts the bytes together by hand, so the result does not depend on the host's byte order or
// alignment. There is no bounds check: callers first establish that the bytes exist, through
// HeaderSize or Inside.
uint32_t Get32(const std::vector<uint8_t>& b, uint64_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint16_t Get16(const std::vector<uint8_t>& b, uint64_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares by subtraction because offset + size could wrap for values taken from the file. In a
// file of 100 bytes, offset 90 with size 20 fails since only 10 bytes remain, while size 0 at
// offset 100 passes.
bool Inside(const std::vector<uint8_t>& b, uint64_t offset, uint64_t size) {
    return offset <= b.size() && size <= b.size() - offset;
}

// A NUL-terminated name inside [tableOffset, tableOffset + tableSize).
bool NameAt(const std::vector<uint8_t>& b, uint32_t tableOffset, uint32_t tableSize, uint32_t index,
            std::string& name) {
    // The caller must already have checked that the table lies inside the file, since the bytes
    // are read without a further test. A name whose terminator would fall beyond the table is
    // refused rather than read on into whatever follows.
    if (index >= tableSize) {
        return false;
    }
    // The sums are made in 64 bits so that an offset near the top of the 32-bit range does not
    // wrap. With a table at 100 of size 20, index 5 searches bytes 105 to 119.
    for (uint64_t at = uint64_t{tableOffset} + index; at < uint64_t{tableOffset} + tableSize;
         ++at) {
        if (b[at] == 0) {
            name.assign(b.begin() + tableOffset + index, b.begin() + static_cast<long>(at));
            return true;
        }
    }
    return false;
}

}  // namespace

std::string ElfImage::LoadFile(const std::string& path) {
    // Opening at the end makes tellg return the file size; the position has to go back to 0 before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return "cannot open " + path;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return "cannot read " + path;
    }
    std::string error = LoadBytes(std::move(bytes));
    // The path is put in front of parsing errors here because LoadBytes does not know it.
    return error.empty() ? error : path + ": " + error;
}

// Takes the bytes by value, so clearing the object first cannot disturb them. The reset also means
// a second load does not add to the sections, segments and symbols of the first.
std::string ElfImage::LoadBytes(std::vector<uint8_t> fileBytes) {
    *this = ElfImage();
    file = std::move(fileBytes);
    // The order matters: ParseHeader proves that the header is there for the others to read, and
    // ParseSymbols looks up its tables in the list ParseSections built.
    for (auto step : {&ElfImage::ParseHeader, &ElfImage::ParseSections, &ElfImage::ParseSegments,
                      &ElfImage::ParseSymbols}) {
        std::string error = (this->*step)();
        if (!error.empty()) {
            *this = ElfImage();
            return error;
        }
    }
    // clear alone would keep the memory allocated. From here on nothing may read `file`.
    file.clear();
    file.shrink_to_fit();
    return {};
}

std::string ElfImage::ParseHeader() {
    // The last header field read is the two bytes at offset 50, so 52 bytes are enough for the
    // fixed-offset reads of the later steps.
    if (file.size() < HeaderSize) {
        return "file too short for an ELF header";
    }
    if (file[0] != 0x7F || file[1] != 'E' || file[2] != 'L' || file[3] != 'F') {
        return "not an ELF file";
    }
    if (file[4] != 1) {
        return "not a 32-bit ELF file";
    }
    if (file[5] != 1) {
        return "not a little-endian ELF file";
    }
    if (Get16(file, 16) != ExecutableType) {
        return "not an executable (ELF type " + std::to_string(Get16(file, 16)) + ")";
    }
    if (Get16(file, 18) != ArmMachine) {
        return "not an Arm image (machine " + std::to_string(Get16(file, 18)) + ")";
    }
    // The entry address is kept as stored; CodeSegment uses it later to pick the segment.
    entry = Get32(file, 24);
    flags = Get32(file, 36);
    // Only the top byte of the flags holds the EABI version, so 0x05000200 passes just as
    // 0x05000000 does.
    if ((flags & EabiVersionMask) != EabiVersion5) {
        char text[64];
        std::snprintf(text, sizeof text, "not Arm EABI version 5 (flags 0x%08X)", flags);
        return text;
    }
    return {};
}

std::string ElfImage::ParseSections() {
    uint32_t offset = Get32(file, 32);
    uint16_t entrySize = Get16(file, 46);
    uint16_t count = Get16(file, 48);
    uint16_t namesIndex = Get16(file, 50);
    if (count == 0) {
        return "no section headers";
    }
    if (entrySize != SectionHeaderSize) {
        return "unexpected section header size " + std::to_string(entrySize);
    }
    // The count is widened before multiplying, and one check of the whole table covers the header
    // reads in the loop below.
    if (!Inside(file, offset, uint64_t{count} * SectionHeaderSize)) {
        return "section headers lie outside the file";
    }
    if (namesIndex >= count) {
        return "section name table index out of range";
    }
    // The name table is itself a section, found by its index. Its range has to be checked before
    // the loop, because NameAt relies on it.
    uint64_t namesHeader = offset + uint64_t{namesIndex} * SectionHeaderSize;
    uint32_t namesOffset = Get32(file, namesHeader + 16);
    uint32_t namesSize = Get32(file, namesHeader + 20);
    if (!Inside(file, namesOffset, namesSize)) {
        return "section name table lies outside the file";
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t at = offset + uint64_t{i} * SectionHeaderSize;
        ElfSection section;
        section.type = Get32(file, at + 4);
        section.flags = Get32(file, at + 8);
        section.address = Get32(file, at + 12);
        section.offset = Get32(file, at + 16);
        section.size = Get32(file, at + 20);
        section.link = Get32(file, at + 24);
        if (!NameAt(file, namesOffset, namesSize, Get32(file, at), section.name)) {
            return "section " + std::to_string(i) + " has a bad name";
        }
        // A no-bits section occupies memory but has no content in the file, and type 0 marks an
        // unused header. Their offset and size are therefore not checked, and their `bytes` stay
        // empty.
        if (section.type != NoBitsSection && section.type != 0) {
            if (!Inside(file, section.offset, section.size)) {
                return "section " + section.name + " lies outside the file";
            }
            section.bytes.assign(file.begin() + section.offset,
                                 file.begin() + section.offset + section.size);
        }
        // Every header is kept, unused ones included, so that an index in this list equals the
        // section index in the file. ParseSymbols depends on that for the link field.
        sections.push_back(std::move(section));
    }
    return {};
}

std::string ElfImage::ParseSegments() {
    uint32_t offset = Get32(file, 28);
    uint16_t entrySize = Get16(file, 42);
    uint16_t count = Get16(file, 44);
    if (count == 0) {
        return "no program headers";
    }
    if (entrySize != ProgramHeaderSize) {
        return "unexpected program header size " + std::to_string(entrySize);
    }
    if (!Inside(file, offset, uint64_t{count} * ProgramHeaderSize)) {
        return "program headers lie outside the file";
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint64_t at = offset + uint64_t{i} * ProgramHeaderSize;
        ElfSegment segment;
        segment.type = Get32(file, at);
        uint32_t fileOffset = Get32(file, at + 4);
        segment.address = Get32(file, at + 8);
        segment.fileSize = Get32(file, at + 16);
        segment.memorySize = Get32(file, at + 20);
        segment.flags = Get32(file, at + 24);
        // Other segment types are recorded without content, and their file range is not checked.
        if (segment.type == LoadSegment) {
            if (!Inside(file, fileOffset, segment.fileSize)) {
                return "segment " + std::to_string(i) + " lies outside the file";
            }
            // Memory may be larger than the file part, as with zero-initialised data. `bytes` then
            // holds the file part alone: 0x100 bytes for a segment of 0x100 in the file and 0x180
            // in memory.
            if (segment.memorySize < segment.fileSize) {
                return "segment " + std::to_string(i) + " is smaller in memory than in the file";
            }
            segment.bytes.assign(file.begin() + fileOffset,
                                 file.begin() + fileOffset + segment.fileSize);
        }
        segments.push_back(std::move(segment));
    }
    return {};
}

// Works through each symbol table in turn. The range of the table itself was checked in
// ParseSections, as its type is neither no-bits nor unused.
std::string ElfImage::ParseSymbols() {
    for (const ElfSection& table : sections) {
        if (table.type != SymbolTable) {
            continue;
        }
        // The link field of the symbol table names its string table.
        uint32_t link = table.link;
        if (link >= sections.size()) {
            return "symbol table names a missing string table";
        }
        const ElfSection& strings = sections[link];
        // Checked again because the link could name a no-bits or unused section, whose range
        // ParseSections lets through.
        if (!Inside(file, strings.offset, strings.size)) {
            return "symbol string table lies outside the file";
        }
        // A partial last entry would make the loop below read past the end of the table: 40 bytes
        // hold two entries and half of a third.
        if (table.size % SymbolSize != 0) {
            return "symbol table size is not a multiple of the entry size";
        }
        for (uint32_t at = table.offset; at < table.offset + table.size; at += SymbolSize) {
            ElfSymbol symbol;
            if (!NameAt(file, strings.offset, strings.size, Get32(file, at), symbol.name)) {
                return "symbol with a bad name";
            }
            symbol.value = Get32(file, at + 4);
            symbol.size = Get32(file, at + 8);
            // One byte holds both values, the binding in the upper four bits and the type in the
            // lower: 0x12 is binding 1, type 2.
            symbol.binding = static_cast<uint8_t>(file[at + 12] >> 4);
            symbol.type = static_cast<uint8_t>(file[at + 12] & 0xF);
            symbol.sectionIndex = Get16(file, at + 14);
            symbols.push_back(std::move(symbol));
        }
    }
    return {};
}

// Returns the first section of that name, or null. The pointer leads into this object's own list
// and is no longer valid after another load.
const ElfSection* ElfImage::FindSection(const std::string& name) const {
    for (const ElfSection& section : sections) {
        if (section.name == name) {
            return &section;
        }
    }
    return nullptr;
}

const ElfSymbol* ElfImage::FindSymbol(const std::string& name) const {
    // Global symbols take precedence over local ones of the same name.
    const ElfSymbol* found = nullptr;
    for (const ElfSymbol& symbol : symbols) {
        // Binding 0 is local. A local symbol is taken only while nothing has been found, whereas a
        // non-local one replaces what is there, so among several non-local symbols the last wins.
        if (symbol.name == name && (!found || symbol.binding != 0)) {
            found = &symbol;
        }
    }
    return found;
}

const ElfSegment* ElfImage::CodeSegment() const {
    for (const ElfSegment& segment : segments) {
        // The unsigned difference tests both ends at once. For a segment at 0x08000000, an entry
        // of 0x08000101 gives 0x101, to be compared with the size; an entry below the segment
        // wraps to a huge number and fails.
        if (segment.type == LoadSegment && (segment.flags & ExecuteFlag) &&
            entry - segment.address < segment.memorySize) {
            return &segment;
        }
    }
    return nullptr;
}

// The range has to lie within a single section, so a read across two neighbouring ones fails.
// Sections without content, such as zero-initialised data, are passed over, and `out` is left
// unchanged on failure.
std::string ElfImage::ReadLinked(uint32_t address, uint32_t size, std::vector<uint8_t>& out) const {
    for (const ElfSection& section : sections) {
        if (!(section.flags & AllocFlag) || section.bytes.empty() || address < section.address) {
            continue;
        }
        uint32_t from = address - section.address;
        // Subtracting avoids a wrap in from + size. In a section of 0x100 bytes, 0x20 bytes from
        // 0xF0 are refused because 0x10 remain.
        if (from <= section.size && size <= section.size - from) {
            out.assign(section.bytes.begin() + from, section.bytes.begin() + from + size);
            return {};
        }
    }
    char text[96];
    std::snprintf(text, sizeof text, "no section holds %u bytes at 0x%08X", size, address);
    return text;
}

bool ElfImage::HasRelocations() const {
    for (const ElfSection& section : sections) {
        if (section.type == RelSection || section.type == RelaSection) {
            return true;
        }
    }
    return false;
}

std::string ImageName(const std::string& path) {
    // Without a slash find_last_of returns npos, and adding 1 wraps it to 0, which keeps the whole
    // text.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".elf";
    // The name must be longer than the suffix, so "out/board.elf" becomes "board" but a file
    // called just ".elf" keeps its name instead of ending up empty.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
        name.resize(name.size() - suffix.size());
    }
    return name;
}

}  // namespace boardsim
