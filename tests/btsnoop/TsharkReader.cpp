/*
 * Runs tshark twice over the same trace, once for chosen fields as tab-separated columns and once
 * for a hex dump, and joins the two outputs by position: the n-th dumped record supplies the bytes
 * of the n-th field line. Failed runs, lines with an unexpected column count and differing record
 * counts end up in the problems text, so the records are complete only when that text is empty.
 */
#include "tests/btsnoop/TsharkReader.h"

#include <cctype>
#include <sstream>

#include "tests/common/ProgramRun.h"

namespace {

// The order here is the column order that ReadWithTshark picks apart by index, so a change needs
// both places.
const std::string kFields[] = {"frame.time_epoch", "hci_h4.direction", "hci_h4.type",
                               "bthci_cmd.opcode", "bthci_evt.code",   "bthci_evt.opcode",
                               "_ws.malformed"};

// tshark says this on every start as root; it is no complaint about the file.
bool IsRootWarning(const std::string& line) {
    return line.rfind("Running as user \"root\"", 0) == 0;
}

// Empty lines are kept, since RecordBytes needs them to tell records apart.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!IsRootWarning(line)) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Empty columns are kept so that an absent field holds its place: "a", two tabs and "b" give "a",
// "" and "b".
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> columns;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = line.find('\t', start);
        columns.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) {
            return columns;
        }
        start = tab + 1;
    }
}

// The hex dump of -x: per record, lines of "OOOO  hh hh ... hh   text", 16 bytes a line, the
// records apart by an empty line. Only the hex columns are read: the text may hold anything.
std::vector<std::string> RecordBytes(const std::vector<std::string>& lines) {
    std::vector<std::string> records;
    bool inRecord = false;
    for (const std::string& line : lines) {
        if (line.empty()) {
            inRecord = false;
            continue;
        }
        if (!inRecord) {
            records.emplace_back();
            inRecord = true;
        }
        // The first pair stands at column 6, after the offset and two blanks, and the sixteenth at
        // 51. A shorter last line ends sooner: after four bytes, column 18 is blank and stops the
        // loop before the text.
        for (size_t at = 6; at + 1 < line.size() && at < 6 + 16 * 3; at += 3) {
            if (std::isxdigit(static_cast<unsigned char>(line[at])) == 0 ||
                std::isxdigit(static_cast<unsigned char>(line[at + 1])) == 0) {
                break;
            }
            std::string& bytes = records.back();
            bytes += bytes.empty() ? "" : " ";
            bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(line[at])));
            bytes += static_cast<char>(std::toupper(static_cast<unsigned char>(line[at + 1])));
        }
    }
    return records;
}

}  // namespace

bool TsharkInstalled() {
    // Being static, this starts tshark once per process; later calls reuse the answer.
    static const bool installed = RunShell("tshark --version").status == 0;
    return installed;
}

DecodedTrace ReadWithTshark(const std::string& path) {
    DecodedTrace trace;
    // occurrence=f prints only the first value of a repeated field, so each column holds at most
    // one.
    std::string fieldsCommand = "tshark -r '" + path + "' -T fields -E occurrence=f";
    for (const std::string& field : kFields) {
        fieldsCommand += " -e " + field;
    }
    const ProgramRun fields = RunShell(fieldsCommand);
    const ProgramRun dump = RunShell("tshark -r '" + path + "' -x");
    if (fields.status != 0 || dump.status != 0) {
        trace.problems = "tshark failed:\n" + fields.output + dump.output;
        return trace;
    }
    for (const std::string& line : Lines(fields.output)) {
        const std::vector<std::string> columns = SplitTabs(line);
        if (columns.size() != std::size(kFields)) {
            trace.problems += line + "\n";
            continue;
        }
        DecodedRecord record;
        record.epochSeconds = std::stod(columns[0]);
        record.direction = columns[1];
        record.type = columns[2];
        record.opcode = columns[3];
        record.eventCode = columns[4];
        record.eventOpcode = columns[5];
        record.malformed = !columns[6].empty();
        trace.records.push_back(record);
    }
    const std::vector<std::string> bytes = RecordBytes(Lines(dump.output));
    // Pairing by index needs equal counts; otherwise the records go back with their bytes empty.
    if (bytes.size() != trace.records.size()) {
        trace.problems += "the hex dump has " + std::to_string(bytes.size()) + " records, not " +
                          std::to_string(trace.records.size()) + "\n" + dump.output;
        return trace;
    }
    for (size_t i = 0; i < bytes.size(); ++i) {
        trace.records[i].bytes = bytes[i];
    }
    return trace;
}
