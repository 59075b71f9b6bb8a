/*
 * Stores written bytes in 4096-byte pages made on first use, each with one bit per byte that tells
 * whether it was written. Write fills both, Read trusts the bit and not the byte, and WriteToFile
 * walks the pages in address order to print only what was written.
 */
#include "sim/hci/RamImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hcisim {

void CRamImage::Write(uint32_t address, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Addresses wrap at 4 GiB, as on the controller's 32-bit bus.
        const uint32_t at = address + static_cast<uint32_t>(i);
        // Address 00201004 lands in page 0x201 at offset 4.
        std::unique_ptr<Page>& page = pages[at / kPageSize];
        if (page == nullptr) {
            page = std::make_unique<Page>();
        }
        const uint32_t offset = at % kPageSize;
        // Counting only on the first write keeps the total at distinct addresses, however often a
        // block is sent again.
        if (!page->written.test(offset)) {
            page->written.set(offset);
            ++writtenCount;
        }
        page->bytes[offset] = bytes[i];
    }
}

std::optional<uint8_t> CRamImage::Read(uint32_t address) const {
    const auto found = pages.find(address / kPageSize);
    const uint32_t offset = address % kPageSize;
    if (found == pages.end() || !found->second->written.test(offset)) {
        return std::nullopt;
    }
    return found->second->bytes[offset];
}

std::string CRamImage::WriteToFile(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    // No 32-bit address equals this, so the first byte found opens a line.
    uint64_t nextAddress = UINT64_MAX;  // the address that would continue the current line
    unsigned onLine = 0;
    for (const auto& [number, page] : pages) {
        for (uint32_t offset = 0; offset < kPageSize; ++offset) {
            if (!page->written.test(offset)) {
                continue;
            }
            const uint64_t address = uint64_t{number} * kPageSize + offset;
            // Lines break at gaps and after 16 bytes, not at page ends: 20 bytes from 00201004
            // give one line there and a second at 00201014 with four.
            if (address != nextAddress || onLine == 16) {
                std::fprintf(file, onLine == 0 ? "%08llX" : "\n%08llX",
                             static_cast<unsigned long long>(address));
                onLine = 0;
            }
            std::fprintf(file, " %02X", page->bytes[offset]);
            ++onLine;
            nextAddress = address + 1;
        }
    }
    if (onLine != 0) {
        std::fputc('\n', file);
    }
    // fclose flushes the buffered text, so a failure at that point still reaches the caller.
    return std::fclose(file) == 0 ? "" : "cannot write " + path;
}

}  // namespace hcisim
