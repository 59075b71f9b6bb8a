// An Arm image file as the host sees it: its load segment, its sections and its symbols.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boardsim {

struct ElfSection {
    std::string name;
    uint32_t type = 0;  // SHT_*
    uint32_t flags = 0;
    uint32_t address = 0;
    uint32_t offset = 0;  // in the file
    uint32_t size = 0;
    uint32_t link = 0;           // sh_link
    std::vector<uint8_t> bytes;  // empty for sections without file contents (SHT_NOBITS)
};

struct ElfSegment {
    uint32_t type = 0;   // PT_*
    uint32_t flags = 0;  // PF_X 1, PF_W 2, PF_R 4
    uint32_t address = 0;
    uint32_t fileSize = 0;
    uint32_t memorySize = 0;
    std::vector<uint8_t> bytes;  // fileSize bytes
};

struct ElfSymbol {
    std::string name;
    uint32_t value = 0;
    uint32_t size = 0;
    uint8_t binding = 0;  // STB_LOCAL 0, STB_GLOBAL 1, STB_WEAK 2
    uint8_t type = 0;     // STT_NOTYPE 0, STT_OBJECT 1, STT_FUNC 2
    uint16_t sectionIndex = 0;
};

class ElfImage {
  public:
    // Both return an error text, empty on success. The file must be a 32-bit little-endian Arm
    // EABI version 5 executable; every header, table and name must lie inside the file.
    std::string LoadFile(const std::string& path);
    std::string LoadBytes(std::vector<uint8_t> fileBytes);

    uint32_t Entry() const { return entry; }
    uint32_t Flags() const { return flags; }  // e_flags
    const std::vector<ElfSection>& Sections() const { return sections; }
    const std::vector<ElfSegment>& Segments() const { return segments; }
    const std::vector<ElfSymbol>& Symbols() const { return symbols; }

    const ElfSection* FindSection(const std::string& name) const;
    const ElfSymbol* FindSymbol(const std::string& name) const;
    // The loadable segment that holds the code (PT_LOAD, executable, linked at the entry
    // address); null when there is none.
    const ElfSegment* CodeSegment() const;
    // Bytes of the file that back [address, address + size) of an allocated section, or an error
    // text.
    std::string ReadLinked(uint32_t address, uint32_t size, std::vector<uint8_t>& out) const;
    // True when the file carries relocation records (SHT_REL or SHT_RELA sections).
    bool HasRelocations() const;

  private:
    std::string ParseHeader();
    std::string ParseSections();
    std::string ParseSegments();
    std::string ParseSymbols();

    std::vector<uint8_t> file;
    uint32_t entry = 0;
    uint32_t flags = 0;
    std::vector<ElfSection> sections;
    std::vector<ElfSegment> segments;
    std::vector<ElfSymbol> symbols;
};

// An image's name as the boards know it: the file name without its folder and ".elf".
std::string ImageName(const std::string& path);

}  // namespace boardsim
