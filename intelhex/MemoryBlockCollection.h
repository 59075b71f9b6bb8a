// An ordered list of address-tagged byte blocks with an optional launch address, loaded from and
// saved to Intel HEX and HCD files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "intelhex/BlockList.h"
#include "support/MemoryBlock.h"

class CMemoryBlockCollection {
  public:
    // Bytes per Intel HEX line for blocks too long for one line.
    static constexpr uint32_t kLongBlockBytesPerLine = 32;

    void Clear();
    bool IsEmpty() const { return blocks.empty(); }
    size_t GetCount() const { return blocks.size(); }
    void Add(const CMemoryBlock& block) { blocks.push_back(block); }
    BlockList& Blocks() { return blocks; }
    const BlockList& Blocks() const { return blocks; }

    const std::optional<uint32_t>& GetLaunchAddress() const { return launchAddress; }
    void SetLaunchAddress(uint32_t address) { launchAddress = address; }

    // The block holding address, trying hint first; null when none does.
    CMemoryBlock* FindBlock(CMemoryBlock* hint, uint32_t address);
    const CMemoryBlock* FindBlock(const CMemoryBlock* hint, uint32_t address) const;

    std::string SetBytesAtAddress(uint32_t address, const uint8_t* source, uint32_t count);
    std::string GetBytesAtAddress(uint32_t address, uint8_t* destination, uint32_t count) const;
    std::string SortByAddress();

    // Joins address-contiguous neighbours of source, then cuts the result into blocks of at most
    // maximum bytes (0: no cut) in destination. With testNullAddresses a block at address 0 is
    // refused.
    static std::string MergeAndSplit(const CMemoryBlockCollection& source,
                                     CMemoryBlockCollection& destination, uint32_t maximum,
                                     bool testNullAddresses);

    // One block per data record, no merging.
    std::string LoadIntelHex(const char* path);
    std::string SaveToIntelHex(const char* path) const;
    // One block per WRITE_RAM record; reading stops at the first LAUNCH_RAM record.
    std::string LoadHcd(const char* path);
    std::string SaveToHcd(const char* path) const;

  private:
    BlockList blocks;
    std::optional<uint32_t> launchAddress;
};

// Whether a block of length bytes starting at start holds address (blocks may end at 2^32).
inline bool BlockHolds(uint32_t start, uint32_t length, uint32_t address) {
    return address - start < length;
}
