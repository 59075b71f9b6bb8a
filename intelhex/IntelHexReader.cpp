/*
 * Reads an Intel HEX file record by record and gives each data record its absolute address. Open
 * probes the start of the file through ReadNext and then rewinds, so the caller sees it from the
 * first line. ReadNext keeps the current address mode and base between calls. It returns true with
 * empty bytes for skipped lines and address records, and false at the end, where an empty error
 * text means a normal finish.
 */
#include "intelhex/IntelHexReader.h"

namespace {

constexpr int kProbeRecords = 6;

uint32_t BigEndianWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}

}  // namespace

CIntelHexReader::CIntelHexReader() {
    AddSkipLine("$", 1);
}

void CIntelHexReader::ResetState() {
    lineNumber = 0;
    mode = Linear;
    upper = 0;
    base = 0;
}

std::string CIntelHexReader::Open(const char* path) {
    if (lines.IsOpen()) {
        return "Already open!";
    }
    if (path == nullptr || !lines.Open(path)) {
        return std::string("Could not open file ") + (path != nullptr ? path : "");
    }
    ResetState();
    uint32_t address = 0;
    std::vector<uint8_t> bytes;
    std::string error;
    // Skipped lines and address records use up tries as well, so a data byte must turn up within
    // the first six lines.
    for (int records = 0; records < kProbeRecords; ++records) {
        if (!ReadNext(&address, &bytes, &error)) {
            break;
        }
        if (!bytes.empty()) {
            lines.Rewind();
            // The probe has moved lineNumber and perhaps the mode and bases; without this reset,
            // skip entries and addresses would be off on the real pass.
            ResetState();
            return "";
        }
    }
    lines.Close();
    return "Invalid file format: " + error;
}

bool CIntelHexReader::ReadNext(uint32_t* address, std::vector<uint8_t>* bytes, std::string* error) {
    bytes->clear();
    error->clear();
    std::string_view line;
    if (!lines.Next(&line)) {
        lines.Close();
        return false;
    }
    ++lineNumber;
    line = TrimTrailingSpace(line);
    if (IsSkippedLine(line, lineNumber)) {
        return true;
    }
    int badPair = 0;
    LineFault fault = ParseLine(line, record, &badPair);
    if (fault != LineFault::None) {
        std::string validation;
        ReportFault("ValidateIntelHexLine: ", fault, line, record, badPair, false, &validation);
        *error = "Invalid intel hex data format: " + validation;
        lines.Close();
        return false;
    }
    switch (record.wType) {
        case kHexExtendedLinear:
            mode = Linear;
            upper = BigEndianWord(record.arData);
            return true;
        case kHexExtendedSegment:
            mode = Segment;
            upper = BigEndianWord(record.arData);
            return true;
        case kHexLinear32Base:
            mode = Linear32Base;
            // The bytes 08 00 10 00 give the base 0x08001000.
            base = BigEndianWord(record.arData) << 16 | BigEndianWord(record.arData + 2);
            return true;
        case kHexData:
            break;
        default:  // the end record, whatever its exact text
            lines.Close();
            return false;
    }
    // With upper 0x0800 and record address 0x0010, Linear gives 0x08000010 and Segment gives
    // 0x8010. *address is set for data records only.
    switch (mode) {
        case Linear:
            *address = (upper << 16) + record.wAddress;
            break;
        case Segment:
            *address = upper * 16 + record.wAddress;
            break;
        case Linear32Base:
            *address = base + record.wAddress;
            break;
    }
    bytes->assign(record.arData, record.arData + record.wNumDataBytes);
    return true;
}
