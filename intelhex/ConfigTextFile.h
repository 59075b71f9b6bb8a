// Writes configuration and direct-load data in the Intel-HEX-like text form a download tool
// reads: configuration records whose type field carries the upper address bits, then either a
// DIRECT_LOAD section or the end record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/MemoryBlock.h"

// bytesPerLine of 0 means 16; above 255 means 255.
std::string WriteConfigTextFile(const char* path, uint32_t bytesPerLine,
                                const CMemoryBlock& configuration,
                                const std::vector<CMemoryBlock>& directLoad, uint32_t startAddress);
