// Writes HCD patch files: WRITE_RAM records for blocks and a closing LAUNCH_RAM record.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "support/MemoryBlock.h"

class CMemoryBlockCollection;

class CHcdWriter {
  public:
    CHcdWriter() = default;
    CHcdWriter(const CHcdWriter&) = delete;
    CHcdWriter& operator=(const CHcdWriter&) = delete;
    ~CHcdWriter();

    std::string Open(const char* path);
    // Records of at most maximumPerRecord data bytes; 0 or anything above what one record holds
    // (251) means 251.
    std::string WriteRam(const CMemoryBlock& block, uint32_t maximumPerRecord);
    std::string WriteLaunch(uint32_t address);
    std::string Close();

    // blocks in order, then additional merged by address contiguity, then the launch record.
    std::string SaveHcd(const char* path, const CMemoryBlockCollection& blocks,
                        const CMemoryBlockCollection& additional, uint32_t launchAddress,
                        uint32_t maximumPerRecord);

  private:
    std::FILE* file = nullptr;
};
