/*
 * Produces Intel HEX text from binary data and can keep a readable listing beside it. WriteData
 * cuts its input into lines and has SetUpperAddress announce each new upper address half; both go
 * through WriteRecord, which formats a line, and PutLine, which writes it. AppendHexFile copies
 * lines from another file straight to PutLine. The last upper half written is shared state between
 * these calls, and a failed write is remembered until Close reports it.
 */
#include "intelhex/IntelHexGenerator.h"

#include <algorithm>

#include "intelhex/TextLines.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

char* PutHexByte(char* out, uint32_t value) {
    out[0] = kHexDigits[(value >> 4) & 0xF];
    out[1] = kHexDigits[value & 0xF];
    return out + 2;
}

}  // namespace

CIntelHexGenerator::CIntelHexGenerator(const char* outputPath, const char* listingPath) {
    if (outputPath != nullptr && *outputPath != '\0') {
        output = std::fopen(outputPath, "wt");
    }
    if (output != nullptr) {
        // setvbuf has to come before any other operation on the stream. A failed open is not
        // reported here; IsOpen tells the caller.
        std::setvbuf(output, nullptr, _IOFBF, 1 << 16);
    }
    if (listingPath != nullptr && *listingPath != '\0') {
        listing = std::fopen(listingPath, "wt");
    }
}

CIntelHexGenerator::~CIntelHexGenerator() {
    // The result is dropped here, so a caller who needs to know whether the file was completely
    // written has to call Close itself.
    Close();
}

bool CIntelHexGenerator::PutLine(const char* text, size_t length) {
    if (std::fwrite(text, 1, length, output) != length) {
        // The flag is never reset: after one failed write, later lines report failure even if they
        // get through.
        writeFailed = true;
    }
    return !writeFailed;
}

int CIntelHexGenerator::WriteRecord(const uint8_t* data, uint32_t address, uint32_t count,
                                    uint8_t type) {
    if (output == nullptr) {
        return -1;
    }
    if (count == 0) {
        return 0;
    }
    count = std::min(count, kMaxBytesPerLine);
    // ":" count address(4) type data checksum "\n"
    char line[1 + 2 + 4 + 2 + 2 * kMaxBytesPerLine + 2 + 1];
    char* p = line;
    *p++ = ':';
    p = PutHexByte(p, count);
    // Only the low 16 bits of address go into the record; the upper half must already have been
    // announced through SetUpperAddress.
    p = PutHexByte(p, (address >> 8) & 0xFF);
    p = PutHexByte(p, address & 0xFF);
    p = PutHexByte(p, type);
    // The checksum is summed while the digits are written. Upper 0x0800 gives 2 + 4 + 8 = 0x0E,
    // hence F2 and the line :020000040800F2.
    uint32_t sum = count + ((address >> 8) & 0xFF) + (address & 0xFF) + type;
    for (uint32_t i = 0; i < count; ++i) {
        p = PutHexByte(p, data[i]);
        sum += data[i];
    }
    p = PutHexByte(p, (0x100 - (sum & 0xFF)) & 0xFF);
    *p++ = '\n';
    return PutLine(line, static_cast<size_t>(p - line)) ? static_cast<int>(count) : -1;
}

int CIntelHexGenerator::SetUpperAddress(uint16_t upper, bool onlyIfChanged) {
    if (output == nullptr) {
        return -1;
    }
    if (onlyIfChanged && upperKnown && upper == lastUpper) {
        return 0;
    }
    const uint8_t bytes[2] = {static_cast<uint8_t>(upper >> 8), static_cast<uint8_t>(upper)};
    lastUpper = upper;
    upperKnown = true;
    return WriteRecord(bytes, 0, 2, kHexExtendedLinear);
}

int64_t CIntelHexGenerator::WriteData(const uint8_t* data, uint32_t count, uint32_t address,
                                      const char* comment, uint32_t perLineMaximum) {
    if (output == nullptr) {
        return -1;
    }
    if (comment != nullptr && listing != nullptr) {
        std::fprintf(listing, "%08X  %s\n", address, comment);
    }
    if (perLineMaximum == 0) {
        perLineMaximum = kDefaultBytesPerLine;
    }
    perLineMaximum = std::min(perLineMaximum, kMaxBytesPerLine);
    // Until data has been written, the upper address record is forced, even for upper half 0, so
    // the first data does not rely on a reader's default.
    if (SetUpperAddress(static_cast<uint16_t>(address >> 16), totalWritten != 0) < 0) {
        return -1;
    }
    uint32_t done = 0;
    while (done < count) {
        uint32_t current = address + done;
        // On the first pass this normally finds the upper half unchanged and writes nothing; it
        // matters once current has crossed into the next 64 KiB.
        if (SetUpperAddress(static_cast<uint16_t>(current >> 16), true) < 0) {
            return -1;
        }
        // Between 1 and 0x10000, so n is never 0. 32 bytes at 0x0800FFF8 with 16 per line become 8
        // bytes at FFF8, a record for upper 0x0801, then 16 bytes at 0000 and 8 at 0010.
        uint32_t toBoundary = 0x10000 - (current & 0xFFFF);
        uint32_t n = std::min({count - done, perLineMaximum, toBoundary});
        if (WriteRecord(data + done, current, n, kHexData) < 0) {
            return -1;
        }
        done += n;
    }
    totalWritten += count;
    return count;
}

int CIntelHexGenerator::AppendHexFile(const char* path) {
    // The file is validated in full before anything is copied, so an invalid one adds nothing to
    // the output.
    if (output == nullptr || !IsValidIntelHexFile(true, path)) {
        return -1;
    }
    CTextLines lines;
    if (!lines.Open(path)) {
        return -1;
    }
    // The copied records may count on starting with upper half 0, so an earlier different value
    // must be cancelled first.
    if (SetUpperAddress(0, true) < 0) {
        return -1;
    }
    int copied = 0;
    std::string_view line;
    int lineNumber = 0;
    while (lines.Next(&line)) {
        line = TrimTrailingSpace(line);
        ++lineNumber;
        if (line == kIntelHexEndLine) {
            break;
        }
        if (IsSkippedLine(line, lineNumber)) {
            continue;
        }
        if (!PutLine(line.data(), line.size()) || !PutLine("\n", 1)) {
            return -1;
        }
        ++copied;
    }
    // Forces the next SetUpperAddress to write its record even if the value equals lastUpper.
    upperKnown = false;
    return copied;
}

int CIntelHexGenerator::WriteListingLines(const char* const* texts, uint32_t address, uint32_t step,
                                          const char* prefix) {
    if (listing == nullptr) {
        return -1;
    }
    int count = 0;
    for (; texts != nullptr && texts[count] != nullptr; ++count) {
        std::fprintf(listing, "%08X  %s%s\n", address, prefix != nullptr ? prefix : "",
                     texts[count]);
        address += step;
    }
    return count;
}

bool CIntelHexGenerator::Close() {
    bool ok = !writeFailed;
    if (output != nullptr) {
        // The call stands before && ok so that the end record is still written, and the file still
        // closed, after an earlier failure.
        ok = std::fprintf(output, "%s\n", kIntelHexEndLine) > 0 && ok;
        ok = std::fclose(output) == 0 && ok;
        output = nullptr;
    }
    if (listing != nullptr) {
        std::fclose(listing);
        listing = nullptr;
    }
    return ok;
}
