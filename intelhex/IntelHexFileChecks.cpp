// The file-level checks of CIntelHexBasics.
#include <cstdio>

#include "intelhex/IntelHexBasics.h"
#include "intelhex/TextLines.h"

namespace {

// The absolute address arithmetic of DetermineHexFileAddressRange.
struct AddressState {
    uint32_t linear32Base = 0;
    // While set, the 32-bit base replaces hi16Address altogether; the next segment or linear
    // address record clears it again.
    bool linear32BaseRec = false;
    uint32_t hi16Address = 0;
    bool extendedSegments = false;

    // With hi16Address 0x1234 and low 0x0010, segments give 0x12340 + 0x10 = 0x12350, while linear
    // addressing gives 0x12340010. Before any address record the upper part is 0 and the result is
    // low itself.
    uint32_t Absolute(uint32_t low) const {
        if (linear32BaseRec) {
            return linear32Base + low;
        }
        return extendedSegments ? hi16Address * 16 + low : (hi16Address << 16) + low;
    }
};

}  // namespace

bool CIntelHexBasics::IsValidIntelHexFile(bool verbose, const char* path) const {
    if (path == nullptr || *path == '\0') {
        if (verbose) {
            std::fprintf(stderr, "IsValidIntelHexFile: Null or empty file name!\n");
        }
        return false;
    }
    CTextLines lines;
    if (!lines.Open(path)) {
        if (verbose) {
            std::fprintf(stderr, "IsValidIntelHexFile: Failed to open file %s for reading!\n",
                         path);
        }
        return false;
    }
    std::string_view line;
    int lineNumber = 0;
    while (lines.Next(&line)) {
        line = TrimTrailingSpace(line);
        // Skipped lines are counted too, since skip entries refer to positions in the file,
        // starting at 1.
        ++lineNumber;
        // The line check is kept silent so that a bad line yields just the one message below,
        // which names the file.
        if (!ValidateIntelHexLine(line, lineNumber, false, nullptr, nullptr)) {
            if (verbose) {
                std::fprintf(stderr, "IsValidIntelHexFile: Invalid format in file %s:   %.*s \n",
                             path, static_cast<int>(line.size()), line.data());
            }
            return false;
        }
        // Only this exact text ends the check, and whatever follows it is not looked at. An end
        // record spelled otherwise, such as :00000001ff, merely validates as a line and reading
        // goes on.
        if (line == kIntelHexEndLine) {
            return true;
        }
    }
    if (verbose) {
        std::fprintf(stderr, "IsValidIntelHexFile: No end of data record (%s) found in file %s!\n",
                     kIntelHexEndLine, path);
    }
    return false;
}

bool CIntelHexBasics::DetermineHexFileAddressRange(bool verbose, const char* path, uint32_t* lowest,
                                                   uint32_t* highest) const {
    if (path == nullptr || *path == '\0') {
        if (verbose) {
            std::fprintf(stderr, "DetermineHexFileAddressRange: Null or empty file name!\n");
        }
        return false;
    }
    CTextLines lines;
    if (!lines.Open(path)) {
        if (verbose) {
            std::fprintf(stderr,
                         "DetermineHexFileAddressRange: Failed to open file %s for reading!\n",
                         path);
        }
        return false;
    }
    AddressState state;
    bool haveData = false;
    uint32_t low = 0;
    uint32_t high = 0;
    std::string_view line;
    int lineNumber = 0;
    while (lines.Next(&line)) {
        line = TrimTrailingSpace(line);
        ++lineNumber;
        int32_t upper = 0, lo16 = 0, hi16 = 0, segment = 0, base = 0;
        if (!IntelHexLineGetRange(line, lineNumber, false, &upper, &lo16, &hi16, &segment, &base)) {
            if (verbose) {
                std::fprintf(stderr,
                             "DetermineHexFileAddressRange: Invalid format in file %s:   %.*s \n",
                             path, static_cast<int>(line.size()), line.data());
            }
            return false;
        }
        // The results are stored only here, so the caller's variables stay untouched on every
        // failure. A file that ends properly but holds no data returns false without a message.
        if (line == kIntelHexEndLine) {
            if (haveData) {
                *lowest = low;
                *highest = high;
            }
            return haveData;
        }
        // The base test must come first, because a 32-bit base record also fills lo16 and could
        // otherwise be taken for an address. Upper 0x0800 and lo16 0x1000 give the base
        // 0x08001000. Skipped lines and end records leave everything at -1 and match no branch.
        if (base == 1) {
            state.linear32Base = static_cast<uint32_t>(upper) << 16 | static_cast<uint32_t>(lo16);
            state.linear32BaseRec = true;
        } else if (segment >= 0) {
            state.hi16Address = static_cast<uint32_t>(upper);
            state.extendedSegments = segment == 1;
            // The newest address record wins, so an earlier 32-bit base stops applying.
            state.linear32BaseRec = false;
        } else if (lo16 >= 0 && hi16 >= lo16) {  // a data record holding at least one byte
            // With linear upper 0x0800, a record covering 0x0010 to 0x001F gives first 0x08000010
            // and last 0x0800001F.
            uint32_t first = state.Absolute(static_cast<uint32_t>(lo16));
            uint32_t last = first + static_cast<uint32_t>(hi16 - lo16);
            // Until haveData is set, low and high are placeholders; comparing against the initial
            // 0 would pin the lowest address at 0.
            low = haveData && low < first ? low : first;
            high = haveData && high > last ? high : last;
            haveData = true;
        }
    }
    if (verbose) {
        std::fprintf(stderr,
                     "DetermineHexFileAddressRange: No end of data record (%s) found in file %s!\n",
                     kIntelHexEndLine, path);
    }
    return false;
}
