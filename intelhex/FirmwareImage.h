// A firmware image: address-tagged ranges with a start and a launch address, loaded from Intel
// HEX (contiguous data merged, overlaps refused), HCD and NCD files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "intelhex/BlockList.h"
#include "support/MemoryBlock.h"

class CFirmwareImage {
  public:
    void Clear();
    void AddBlock(const CMemoryBlock& block) { ranges.push_back(block); }
    const BlockList& GetBlocks() const { return ranges; }

    size_t GetRangeCount() const { return ranges.size(); }
    uint32_t GetRangeLength(size_t index) const;
    uint32_t GetRangeAddress(size_t index) const;
    const uint8_t* GetRangeData(size_t index) const;
    uint64_t GetTotalLength() const;

    int FindRangeIndex(uint32_t address) const;
    // 0..255, or -1 when no range holds the address.
    int GetByte(uint32_t address) const;

    // Kept only when a range holds the address.
    bool SetStartAddress(uint32_t address);
    bool SetLaunchAddress(uint32_t address);
    bool HasStartAddress() const { return hasStart; }
    uint32_t GetStartAddress() const { return startAddress; }
    bool HasLaunchAddress() const { return hasLaunch; }
    uint32_t GetLaunchAddress() const { return launchAddress; }

    // True when a range meets [address, address + length - 1]; *overlapAddress is the larger of
    // the two start addresses of the first such range.
    bool Overlaps(uint32_t address, uint32_t length, uint32_t* overlapAddress) const;

    std::string SetRangeByte(size_t index, uint32_t offset, uint8_t value);
    std::string SetRangeBytesFromHex(size_t index, uint32_t offset, const char* hexText);

    std::string LoadIntelHex(const char* path, bool clearFirst, bool allowOverlap);
    std::string LoadHcd(const char* path, uint32_t* launchAddressOut, bool merge);
    std::string LoadNcd(const char* path, uint32_t* patchCount);

  private:
    BlockList ranges;
    uint32_t startAddress = 0;
    bool hasStart = false;
    uint32_t launchAddress = 0;
    bool hasLaunch = false;
};

// One HCD record from an open file, with the library's conventions: the error text is set for a
// malformed record; a header cut short at the end of the file ends the records without one.
// data needs room for 256 bytes.
bool ReadHcdRecordEx(std::FILE* file, uint32_t* address, uint32_t* dataCount, uint8_t* data,
                     bool* isLaunch, std::string* error);
