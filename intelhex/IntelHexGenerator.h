// Writes Intel HEX files: data records with extended linear address records as needed, an
// optional listing file, and the end record when closed.
#pragma once

#include <cstdint>
#include <cstdio>

#include "intelhex/IntelHexBasics.h"

class CIntelHexGenerator : public CIntelHexBasics {
  public:
    // Bytes per data line when a caller asks for 0.
    static constexpr uint32_t kDefaultBytesPerLine = 16;
    static constexpr uint32_t kMaxBytesPerLine = 255;

    // Opens the output and, when listingPath is not empty, the listing ("wt").
    explicit CIntelHexGenerator(const char* outputPath, const char* listingPath = nullptr);
    CIntelHexGenerator(const CIntelHexGenerator&) = delete;
    CIntelHexGenerator& operator=(const CIntelHexGenerator&) = delete;
    // Closes as Close() does.
    ~CIntelHexGenerator() override;

    bool IsOpen() const { return output != nullptr; }

    // One record line; count at most 255. Returns count, 0 for no data, -1 when not open.
    int WriteRecord(const uint8_t* data, uint32_t address, uint32_t count, uint8_t type);
    // A type-04 record; 0 without writing when onlyIfChanged and upper is the last one written.
    int SetUpperAddress(uint16_t upper, bool onlyIfChanged);
    // Data lines of at most perLineMaximum bytes (0 means 16, above 255 means 255) that never
    // cross a 64 KiB boundary. Returns count, -1 when not open or a write failed.
    int64_t WriteData(const uint8_t* data, uint32_t count, uint32_t address, const char* comment,
                      uint32_t perLineMaximum);
    // Copies the records of another valid Intel HEX file up to its end record. Returns the
    // lines copied, -1 when not open, invalid or unreadable.
    int AppendHexFile(const char* path);
    // "%08X  %s%s\n" per text of a null-terminated list, address advancing by step. Returns the
    // lines written, -1 without a listing.
    int WriteListingLines(const char* const* texts, uint32_t address, uint32_t step,
                          const char* prefix);
    // Writes the end record and closes both files; false when any write to the output failed.
    bool Close();

    uint64_t GetTotalWritten() const { return totalWritten; }

  private:
    bool PutLine(const char* text, size_t length);

    std::FILE* output = nullptr;
    std::FILE* listing = nullptr;
    uint16_t lastUpper = 0;
    bool upperKnown = true;  // false after copied lines, whose address records are not tracked
    uint64_t totalWritten = 0;
    bool writeFailed = false;
};
