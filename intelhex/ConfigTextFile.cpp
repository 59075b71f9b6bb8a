/*
 * Writes one configuration block as checksummed hex records, then either the direct-load blocks as
 * hex lines without checksum or a closing line. Record addresses run on from startAddress, not
 * from the configuration block's own address, whereas direct-load lines use the addresses of their
 * blocks. The result is an error message, empty on success.
 */
#include "intelhex/ConfigTextFile.h"

#include <algorithm>
#include <cstdio>

#include "intelhex/IntelHexBasics.h"

namespace {

constexpr uint32_t kDirectLoadBytesPerLine = 16;

void WriteConfigurationRecord(std::FILE* file, const uint8_t* data, uint32_t count,
                              uint32_t address) {
    // Forcing bit 15 on loses nothing, because the type holds address >> 15, plus one: address
    // 0x12345 gives field 0xA345 and type 3. The type keeps eight bits, so addresses 0x800000
    // apart get the same header.
    uint32_t addressField = (address & 0xFFFF) | 0x8000;
    uint32_t type = ((address >> 15) + 1) & 0xFF;
    std::fprintf(file, ":%02X%04X%02X", count, addressField, type);
    uint32_t sum = count + (addressField >> 8) + (addressField & 0xFF) + type;
    for (uint32_t i = 0; i < count; ++i) {
        std::fprintf(file, "%02X", data[i]);
        sum += data[i];
    }
    // Makes all bytes of the record sum to 0 modulo 256; the outer mask turns 0x100 into 00.
    std::fprintf(file, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

void WriteDirectLoadBlock(std::FILE* file, const CMemoryBlock& block) {
    for (uint32_t done = 0; done < block.GetLength();) {
        uint32_t n = std::min(block.GetLength() - done, kDirectLoadBytesPerLine);
        std::fprintf(file, "%08x-%02x-", block.GetAddress() + done, n);
        for (uint32_t i = 0; i < n; ++i) {
            std::fprintf(file, "%02X", block.GetData()[done + i]);
        }
        std::fprintf(file, "\n");
        done += n;
    }
}

}  // namespace

std::string WriteConfigTextFile(const char* path, uint32_t bytesPerLine,
                                const CMemoryBlock& configuration,
                                const std::vector<CMemoryBlock>& directLoad,
                                uint32_t startAddress) {
    std::FILE* file = path != nullptr ? std::fopen(path, "wt") : nullptr;
    if (file == nullptr) {
        return std::string("Failed to open file ") + (path != nullptr ? path : "");
    }
    if (bytesPerLine == 0) {
        bytesPerLine = 16;
    }
    // The count field has two hex digits, so 255 is the most it can state.
    bytesPerLine = std::min<uint32_t>(bytesPerLine, 255);
    uint32_t address = startAddress;
    for (uint32_t done = 0; done < configuration.GetLength();) {
        uint32_t n = std::min(configuration.GetLength() - done, bytesPerLine);
        WriteConfigurationRecord(file, configuration.GetData() + done, n, address);
        address += n;
        done += n;
    }
    if (!directLoad.empty()) {
        std::fprintf(file, "DIRECT_LOAD\n\n");
        for (const CMemoryBlock& block : directLoad) {
            WriteDirectLoadBlock(file, block);
        }
        std::fprintf(file, ".\n\n");
    } else {
        std::fprintf(file, "%s\n", kIntelHexEndLine);
    }
    // Buffered output may reach the disk only now, so a full disk can first show here.
    if (std::fclose(file) != 0) {
        return std::string("Failed to write file ") + path;
    }
    return "";
}
