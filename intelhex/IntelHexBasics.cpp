/*
 * Turns one line of Intel HEX text into a checked record and reports what is wrong with it.
 * ValidateIntelHexLine and IntelHexLineGetRange share one path: trim the line, let the skip list
 * pass it over, then hand it to ParseLine, whose fault code ReportFault turns into text. The first
 * answers only whether the line is acceptable, while the second also extracts the address parts
 * the line carries. The skip list is the one piece of state; parsing itself is static and works on
 * a record owned by the caller.
 */
#include "intelhex/IntelHexBasics.h"

#include <array>
#include <cstdio>

namespace {

// Digit values by character, -1 for anything that is not a hexadecimal digit. A table keeps
// the per-character cost of large files low.
constexpr std::array<int8_t, 256> MakeHexTable() {
    // The whole table starts at -1, because a zero left by the initializer would make a non-digit
    // read as the digit 0.
    std::array<int8_t, 256> table{};
    for (size_t c = 0; c < table.size(); ++c) {
        table[c] = -1;
    }
    for (int digit = 0; digit < 10; ++digit) {
        table[static_cast<size_t>('0' + digit)] = static_cast<int8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        table[static_cast<size_t>('A' + digit)] = static_cast<int8_t>(10 + digit);
        table[static_cast<size_t>('a' + digit)] = static_cast<int8_t>(10 + digit);
    }
    return table;
}

constexpr std::array<int8_t, 256> kHexTable = MakeHexTable();

int HexValue(char c) {
    // The cast keeps characters above 0x7F from becoming negative indexes where char is signed.
    return kHexTable[static_cast<unsigned char>(c)];
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Data bytes an address record must carry; any count is fine for data and end records.
int RequiredCount(uint16_t type) {
    switch (type) {
        case kHexExtendedSegment:
        case kHexExtendedLinear:
            return 2;
        case kHexLinear32Base:
            return 4;
        default:
            // Both data and end records and unknown types come out as -1, so ParseLine has to tell
            // these apart itself.
            return -1;
    }
}

// The shortest record has no data: the colon, 2 count, 4 address, 2 type and 2 checksum characters
// make 11. Data starts after the first 9 of them.
constexpr size_t kMinLineLength = 11;
constexpr size_t kDataPosition = 9;

}  // namespace

std::string_view TrimTrailingSpace(std::string_view line) {
    while (!line.empty() && IsSpace(line.back())) {
        line.remove_suffix(1);
    }
    return line;
}

void CIntelHexBasics::AddSkipLine(const std::string& text, int lineNumber) {
    skipList.push_back({text, lineNumber});
}

bool CIntelHexBasics::IsSkippedLine(std::string_view line, int lineNumber) const {
    for (const SkipEntry& entry : skipList) {
        // The comparison is exact and callers pass trimmed lines, so an entry whose text ends in
        // white space matches nothing they pass.
        if (line == entry.text && (entry.lineNumber == lineNumber || entry.lineNumber < 0)) {
            return true;
        }
    }
    return false;
}

bool CIntelHexBasics::ParseHexField(std::string_view line, size_t position, size_t digits,
                                    uint16_t* value) {
    // The position is tested first so that the unsigned subtraction cannot wrap.
    if (position > line.size() || line.size() - position < digits) {
        return false;
    }
    // Digits collect in a local, so *value is left alone when a later character fails. "1A" gives
    // 1, then 1 * 16 + 10 = 26. Four digits fill the 16 bits; with more, the leading ones would be
    // shifted out.
    uint16_t result = 0;
    for (size_t i = 0; i < digits; ++i) {
        int digit = HexValue(line[position + i]);
        if (digit < 0) {
            return false;
        }
        result = static_cast<uint16_t>(result * 16 + static_cast<uint16_t>(digit));
    }
    *value = result;
    return true;
}

// Two's complement of the byte sum, so that adding the checksum to that sum gives 0 in the low
// byte. For :00000001FF the sum is 1 and the result 0x100 - 1 = 0xFF; a sum whose low byte is 0
// gives 0x100, which the cast cuts to 0.
uint8_t CIntelHexBasics::ComputeChecksum(const IntelHexRecord& record) {
    uint32_t sum = 0;
    sum += record.wNumDataBytes;
    sum += static_cast<uint32_t>(record.wAddress >> 8) + (record.wAddress & 0xFFu);
    sum += record.wType;
    for (uint16_t i = 0; i < record.wNumDataBytes; ++i) {
        sum += record.arData[i];
    }
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

// Works from left to right and stops at the first fault, so after a failure the record is only
// partly filled. *badPair is written for BadData alone. The line must already be trimmed, because
// trailing white space would break the exact length test at the end.
CIntelHexBasics::LineFault CIntelHexBasics::ParseLine(std::string_view line, IntelHexRecord& record,
                                                      int* badPair) {
    if (line.size() < kMinLineLength) {
        return LineFault::TooShort;
    }
    if (line[0] != ':') {
        return LineFault::BadStart;
    }
    if (!ParseHexField(line, 1, 2, &record.wNumDataBytes)) {
        return LineFault::BadCount;
    }
    if (!ParseHexField(line, 3, 4, &record.wAddress)) {
        return LineFault::BadAddress;
    }
    if (!ParseHexField(line, 7, 2, &record.wType)) {
        return LineFault::BadType;
    }
    int required = RequiredCount(record.wType);
    // The negative result covers data and end records too, hence the two explicit tests before the
    // type is called unknown. Type 03, for example, ends here.
    if (record.wType != kHexData && record.wType != kHexEndOfFile && required < 0) {
        return LineFault::UnknownType;
    }
    // An address record of the wrong size would be read from bytes it does not have.
    if (required >= 0 && record.wNumDataBytes != required) {
        return LineFault::BadCount;
    }
    // The count comes from two hex digits, so it is at most 255 and fits arData. If the line is
    // shorter than the count promises, ParseHexField fails at the first missing pair and that is
    // reported as BadData.
    for (uint16_t i = 0; i < record.wNumDataBytes; ++i) {
        uint16_t value = 0;
        if (!ParseHexField(line, kDataPosition + 2u * i, 2, &value)) {
            *badPair = i;
            return LineFault::BadData;
        }
        record.arData[i] = static_cast<uint8_t>(value);
    }
    // The checksum is all that follows the data: exactly two digits, so that nothing after a
    // record can pass unseen.
    size_t checksumPosition = kDataPosition + 2u * record.wNumDataBytes;
    // A count that is too small or too large by one pair is caught here. In :01000000FF the last
    // two characters are taken as the data byte, the checksum would start at 11, and a length of
    // 11 is not the 13 required.
    if (line.size() != checksumPosition + 2 ||
        !ParseHexField(line, checksumPosition, 2, &record.wChecksum)) {
        return LineFault::BadChecksumField;
    }
    if (record.wChecksum != ComputeChecksum(record)) {
        return LineFault::ChecksumMismatch;
    }
    return LineFault::None;
}

void CIntelHexBasics::ReportFault(const char* prefix, LineFault fault, std::string_view line,
                                  const IntelHexRecord& record, int badPair, bool verbose,
                                  std::string* error) {
    const char* message = "";
    switch (fault) {
        case LineFault::TooShort:
            message = "Line too short: ";
            break;
        case LineFault::BadStart:
            message = "Unexpected starting character: ";
            break;
        case LineFault::BadCount:
            message = "Failed to parse #data bytes: ";
            break;
        case LineFault::BadAddress:
            message = "Failed to parse loading address: ";
            break;
        case LineFault::BadType:
            message = "Failed to parse record type: ";
            break;
        case LineFault::UnknownType:
            message = "Unrecognized record type: ";
            break;
        case LineFault::BadData:
            message = "Failed to parse data value: ";
            break;
        case LineFault::BadChecksumField:
            message = "Failed to parse checksum: ";
            break;
        case LineFault::ChecksumMismatch:
            message = "Checksum mismatch on line: ";
            break;
        case LineFault::None:
            return;
    }
    // The error text is built whether or not verbose is set; the pair index and the computed
    // checksum go only to standard error.
    if (error != nullptr) {
        *error = std::string(prefix) + message;
        error->append(line);
    }
    if (!verbose) {
        return;
    }
    // The view need not end in a null character, so the prints pass its length as the precision.
    int length = static_cast<int>(line.size());
    if (fault == LineFault::BadData) {
        std::fprintf(stderr, "%sFailed to parse data value [%0d]: %.*s\n", prefix, badPair, length,
                     line.data());
        return;
    }
    std::fprintf(stderr, "%s%s%.*s\n", prefix, message, length, line.data());
    if (fault == LineFault::ChecksumMismatch) {
        // The recomputed checksum is meaningful here because ParseLine reports a mismatch only
        // after the count, address, type and data have been read.
        std::fprintf(stderr, "                      Computed %2X   Parsed %2X\n",
                     ComputeChecksum(record), record.wChecksum);
    }
}

bool CIntelHexBasics::ValidateIntelHexLine(std::string_view line, int lineNumber, bool verbose,
                                           std::string* error, bool* skipped) const {
    line = TrimTrailingSpace(line);
    // The skip test comes before parsing because a skipped line may be no record at all. Such a
    // line counts as valid, and only *skipped tells it from a checked one.
    bool skip = IsSkippedLine(line, lineNumber);
    if (skipped != nullptr) {
        *skipped = skip;
    }
    if (skip) {
        return true;
    }
    IntelHexRecord record;
    int badPair = 0;
    LineFault fault = ParseLine(line, record, &badPair);
    ReportFault("ValidateIntelHexLine: ", fault, line, record, badPair, verbose, error);
    return fault == LineFault::None;
}

// Fills only the outputs that belong to the record type and leaves the rest at -1. A skipped line
// and an end record both return true with all five at -1. The output pointers are written without
// a test and must not be null.
bool CIntelHexBasics::IntelHexLineGetRange(std::string_view line, int lineNumber, bool verbose,
                                           int32_t* upper, int32_t* low, int32_t* high,
                                           int32_t* segmentFlag, int32_t* baseFlag) const {
    *upper = *low = *high = *segmentFlag = *baseFlag = -1;
    line = TrimTrailingSpace(line);
    if (IsSkippedLine(line, lineNumber)) {
        return true;
    }
    IntelHexRecord record;
    int badPair = 0;
    LineFault fault = ParseLine(line, record, &badPair);
    if (fault != LineFault::None) {
        ReportFault("IntelHexLineGetRange: ", fault, line, record, badPair, verbose, nullptr);
        return false;
    }
    // Joins two data bytes, high byte first: 08 00 becomes 0x0800. ParseLine has already ensured
    // that address records hold the 2 or 4 bytes read through it.
    auto word = [&record](int index) {
        return static_cast<int32_t>(record.arData[index] << 8 | record.arData[index + 1]);
    };
    switch (record.wType) {
        // The range is inclusive and not wrapped at 16 bits: 16 bytes at 0x0010 give 0x0010 to
        // 0x001F, and 2 bytes at 0xFFFF end at 0x10000. A record without data gives a high one
        // below low, which callers can use to recognize it.
        case kHexData:
            *low = record.wAddress;
            *high = static_cast<int32_t>(record.wAddress) + record.wNumDataBytes - 1;
            break;
        case kHexExtendedLinear:
            *upper = word(0);
            *segmentFlag = 0;
            break;
        case kHexExtendedSegment:
            *upper = word(0);
            *segmentFlag = 1;
            break;
        // Here low carries the lower half of the base and not a data address, so callers must look
        // at baseFlag before they use low.
        case kHexLinear32Base:
            *upper = word(0);
            *low = word(2);
            *baseFlag = 1;
            break;
        default:
            break;
    }
    return true;
}
