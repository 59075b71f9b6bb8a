// Line-level services of Intel HEX files shared by the reader and the generator: the list of
// lines to pass over, parsing and validating one record line, and the file-level checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Record types the library accepts.
enum IntelHexRecordType : uint16_t {
    kHexData = 0x00,
    kHexEndOfFile = 0x01,
    kHexExtendedSegment = 0x02,
    kHexExtendedLinear = 0x04,
    kHexLinear32Base = 0x05,  // read as a 32-bit base added to the following data addresses
};

// One record line as parsed.
struct IntelHexRecord {
    uint16_t wNumDataBytes = 0;
    uint16_t wAddress = 0;
    uint16_t wType = 0;
    uint16_t wChecksum = 0;
    uint8_t arData[255] = {};
};

// The exact text of the end-of-file record that ends reading.
inline constexpr const char* kIntelHexEndLine = ":00000001FF";

// Removes trailing C-locale white space (line ends included).
std::string_view TrimTrailingSpace(std::string_view line);

class CIntelHexBasics {
  public:
    CIntelHexBasics() = default;
    virtual ~CIntelHexBasics() = default;

    // A line equal to text is skipped when lineNumber matches (counted from 1) or is negative.
    void AddSkipLine(const std::string& text, int lineNumber);
    bool IsSkippedLine(std::string_view line, int lineNumber) const;

    // Reads digits hexadecimal characters at position; false unless all of them are hex digits.
    static bool ParseHexField(std::string_view line, size_t position, size_t digits,
                              uint16_t* value);
    static uint8_t ComputeChecksum(const IntelHexRecord& record);

    bool ValidateIntelHexLine(std::string_view line, int lineNumber, bool verbose,
                              std::string* error, bool* skipped) const;

    // Outputs start at -1; see the record types for what each one sets.
    bool IntelHexLineGetRange(std::string_view line, int lineNumber, bool verbose, int32_t* upper,
                              int32_t* low, int32_t* high, int32_t* segmentFlag,
                              int32_t* baseFlag) const;

    // True when every line up to the first end record validates and that record exists.
    bool IsValidIntelHexFile(bool verbose, const char* path) const;
    // Lowest and highest absolute data address of a valid file with at least one data record.
    bool DetermineHexFileAddressRange(bool verbose, const char* path, uint32_t* lowest,
                                      uint32_t* highest) const;

  protected:
    enum class LineFault {
        None,
        TooShort,
        BadStart,
        BadCount,
        BadAddress,
        BadType,
        UnknownType,
        BadData,
        BadChecksumField,
        ChecksumMismatch,
    };

    // Parses and checks one trimmed line. On BadData *badPair holds the pair index.
    static LineFault ParseLine(std::string_view line, IntelHexRecord& record, int* badPair);
    // Builds the error text and, when verbose, prints the message to standard error.
    static void ReportFault(const char* prefix, LineFault fault, std::string_view line,
                            const IntelHexRecord& record, int badPair, bool verbose,
                            std::string* error);

  private:
    struct SkipEntry {
        std::string text;
        int lineNumber;
    };
    std::vector<SkipEntry> skipList;
};
