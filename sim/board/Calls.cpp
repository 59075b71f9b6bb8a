/*
 * Runs calls written as text, such as "program:ADR:FILE", against an emulated board. Run looks the
 * name up in a table, splits the fields, checks their number and dispatches through a member
 * pointer. Some calls execute functions of the image, others use the memory window or print what
 * the models recorded; each prints its own result and returns whether it succeeded. State carried
 * between calls includes the function code given to the latest Init, which UnInit passes again,
 * and how many notes have been printed.
 */
#include "sim/board/Calls.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "support/NumberText.h"

namespace boardsim {

namespace {

// After the texts come the fewest and most fields, the function code and the method. The code is 1
// for erasing, 2 for programming and 3 for reading back; Init receives the code of the call that
// follows it. A new call needs a row here and a method with the common signature.
const std::vector<CallKind> Kinds = {
    {"init", "init[:ADR]", "Init (without ADR: the image's board window or DevAdr)", 0, 1, 0,
     &Session::Init},
    {"resume", "resume", "go on from the breakpoint where the image halted", 0, 0, 0,
     &Session::Resume},
    {"uninit", "uninit", "UnInit", 0, 0, 0, &Session::UnInit},
    {"erase-sector", "erase-sector:ADR", "EraseSector", 1, 1, 1, &Session::EraseSector},
    {"erase-chip", "erase-chip", "EraseChip", 0, 0, 1, &Session::EraseChip},
    {"program", "program:ADR:FILE", "ProgramPage once per page of the file", 2, 2, 2,
     &Session::Program},
    {"verify", "verify:ADR:FILE", "compare the file with the memory window", 2, 2, 3,
     &Session::Verify},
    {"dump", "dump:ADR:LEN:FILE", "write LEN bytes of the memory window to the file", 3, 3, 3,
     &Session::Dump},
    {"load", "load:ADR:FILE", "write the file through the memory window (as a debugger does)", 2, 2,
     0, &Session::Load},
    {"clocks", "clocks", "the core and every clock root as the clock model computes them", 0, 0, 0,
     &Session::ClockReport},
    {"drives", "drives", "every GPIO drive so far, with its time at the board's core clock", 0, 0,
     0, &Session::DriveReport},
    {"syscalls", "syscalls", "every boot-ROM system call so far: channel, request, answer, when",
     0, 0, 0, &Session::SystemCallReport},
};

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// The parser yields a signed number whose bits are taken over unchanged, so a parsed -1 becomes
// 0xFFFFFFFF. On failure `value` keeps what it had.
bool Number(const std::string& text, uint32_t& value) {
    int32_t parsed = 0;
    if (!ParseNumber(text.c_str(), &parsed)) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Without a colon, find returns npos and substr yields the whole text.
std::string NameOf(const std::string& text) {
    return text.substr(0, text.find(':'));
}

// The fields after the name; the last one takes the rest (a file name may hold ':').
CallFields SplitFields(const std::string& text, unsigned maxFields) {
    // With at most 3 fields, "dump:0x60000000:16:C:out.bin" gives "0x60000000", "16" and
    // "C:out.bin": the third field takes the rest, colon included.
    CallFields fields;
    size_t start = text.find(':');
    while (start != std::string::npos) {
        ++start;
        const size_t colon = text.find(':', start);
        // With maxFields 0 the first test cannot hold, so "uninit:x" still yields one field, which
        // Run then rejects as one too many.
        if (fields.size() + 1 == maxFields || colon == std::string::npos) {
            fields.push_back(text.substr(start));
            break;
        }
        fields.push_back(text.substr(start, colon - start));
        start = colon;
    }
    return fields;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    // Opened at its end so that tellg gives the size; the seek back to 0 must come before the
    // read. An empty file is read successfully as no bytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(in);
}

}  // namespace

const std::vector<CallKind>& CallKinds() {
    return Kinds;
}

const CallKind* FindCall(const std::string& text) {
    const std::string name = NameOf(text);
    for (const CallKind& kind : Kinds) {
        if (name == kind.name) {
            return &kind;
        }
    }
    return nullptr;
}

Session::Session(Board& b, const ElfImage& i, uint32_t load, uint64_t callBudget)
    : board(b), image(i), loadAddress(load), budget(callBudget) {
    // An image without a readable descriptor is still accepted: Init's address then starts as 0,
    // and hasDescriptor guards later use of the device data.
    hasDescriptor = ReadFlashDevice(image, device).empty();
    initAddress = hasDescriptor ? device.address : 0;
}

bool Session::Run(const std::string& text, const std::string& nextCall) {
    call = text;
    const CallKind* kind = FindCall(text);
    const CallKind* next = nextCall.empty() ? nullptr : FindCall(nextCall);
    // Init has to announce what comes next, so the following call is looked up before this one
    // runs: init followed by program passes 2. A missing or unknown next call counts as 0 and is
    // not reported here.
    nextFunction = next ? next->functionCode : 0;
    if (!kind) {
        return Malformed();
    }
    const bool bare = text.find(':') == std::string::npos;
    const CallFields fields = bare ? CallFields() : SplitFields(text, kind->maxFields);
    // The methods index their fields without checking, so the minimum in the table must cover each
    // field that a method reads unconditionally.
    if (fields.size() < kind->minFields || fields.size() > kind->maxFields ||
        (!bare && fields.empty())) {
        return Malformed();
    }
    return (this->*kind->run)(fields);
}

bool Session::Malformed() {
    std::printf("%s: error: malformed call\n", call.c_str());
    return false;
}

// Success means R0 is 0, whether the function returned or stopped at a breakpoint. Other outcomes
// print the error text of the result and count as failures, with the cost still shown.
bool Session::Report(const std::string& label, const CallResult& result) {
    const std::string cost = " (" + std::to_string(result.instructions) + " instructions, " +
                             std::to_string(result.stackBytesUsed) + " bytes of stack)";
    switch (result.outcome) {
        case CallResult::Outcome::Returned:
            if (result.r0 == 0) {
                std::printf("%s: 0%s\n", label.c_str(), cost.c_str());
                return true;
            }
            std::printf("%s: failed with result %u (0x%X)%s\n", label.c_str(), result.r0, result.r0,
                        cost.c_str());
            return false;
        case CallResult::Outcome::Breakpoint:
            std::printf("%s: breakpoint at %s, R0 = %u (0x%X)%s\n", label.c_str(),
                        Hex(result.pc).c_str(), result.r0, result.r0, cost.c_str());
            return result.r0 == 0;
        default:
            std::printf("%s: error: %s%s\n", label.c_str(), result.error.c_str(), cost.c_str());
            return false;
    }
}

bool Session::Init(const CallFields& fields) {
    uint32_t address = initAddress;
    if (!fields.empty() && !Number(fields[0], address)) {
        return Malformed();
    }
    // Kept before the call and whatever its outcome, so that UnInit gets the same code as the
    // latest Init.
    lastFunction = nextFunction;
    // An Init-only image hands over at a breakpoint: init ends there with R0 as the debugger
    // finds it, and `resume` goes on from it.
    return Report("init " + Hex(address), board.Call("Init", {address, 0, nextFunction}, budget));
}

bool Session::Resume(const CallFields&) {
    return Report("resume", board.Resume(budget));
}

bool Session::Load(const CallFields& fields) {
    uint32_t address = 0;
    if (!Number(fields[0], address)) {
        return Malformed();
    }
    const std::string label = "load " + Hex(address) + " " + fields[1];
    std::vector<uint8_t> data;
    if (!ReadFile(fields[1], data)) {
        std::printf("%s: error: cannot read the file\n", label.c_str());
        return false;
    }
    // Whole 16-bit words (a VelaBus memory moves nothing else): an odd start or end is merged
    // with the byte beside it as the window reads it now, which leaves that byte as it was.
    const uint32_t first = address & ~1u;
    const auto end = static_cast<uint32_t>((address + data.size() + 1) & ~size_t{1});
    std::vector<uint8_t> words(end - first);
    std::string error;
    if (first != address) {
        std::vector<uint8_t> edge;
        error = board.ReadWindow(first, 2, edge);
        // The 0 is a filler for a failed read; the error is then set, which skips the write, so
        // the filler does not reach the memory.
        words[0] = edge.empty() ? 0 : edge[0];
    }
    if (error.empty() && end != address + data.size()) {
        std::vector<uint8_t> edge;
        error = board.ReadWindow(end - 2, 2, edge);
        words.back() = edge.size() < 2 ? 0 : edge[1];
    }
    std::copy(data.begin(), data.end(), words.begin() + (address - first));
    // An empty file writes nothing, even at an odd address where a neighbouring byte was read. It
    // is reported as 0 bytes written.
    if (error.empty() && !data.empty()) {
        error = board.WriteWindow(first, words);
    }
    if (!error.empty()) {
        std::printf("%s: error: %s\n", label.c_str(), error.c_str());
        return false;
    }
    std::printf("%s: %zu bytes written\n", label.c_str(), data.size());
    return true;
}

bool Session::UnInit(const CallFields&) {
    return Report("uninit", board.Call("UnInit", {lastFunction}, budget));
}

bool Session::EraseSector(const CallFields& fields) {
    uint32_t address = 0;
    if (!Number(fields[0], address)) {
        return Malformed();
    }
    return Report("erase-sector " + Hex(address), board.Call("EraseSector", {address}, budget));
}

bool Session::EraseChip(const CallFields&) {
    return Report("erase-chip", board.Call("EraseChip", {}, budget));
}

// The page buffer starts at the first multiple of 256 at or after the end of the loaded code
// segment, so that filling it does not overwrite the code. A load address of 0x08000000 with a
// memory size of 0x1234 gives 0x08001300. Without a code segment it is the load address itself,
// rounded up.
uint32_t Session::BufferAddress() const {
    const ElfSegment* segment = image.CodeSegment();
    const uint32_t end = loadAddress + (segment ? segment->memorySize : 0);
    return (end + 0xFF) & ~0xFFu;
}

bool Session::Program(const CallFields& fields) {
    uint32_t address = 0;
    if (!Number(fields[0], address)) {
        return Malformed();
    }
    const std::string& path = fields[1];
    const std::string label = "program " + Hex(address) + " " + path;
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) {
        std::printf("%s: error: cannot read the file\n", label.c_str());
        return false;
    }
    // The fallback of 256 serves images without a descriptor and also keeps a page size of 0 out
    // of the modulo below.
    const uint32_t page = hasDescriptor && device.pageSize != 0 ? device.pageSize : 256;
    const uint32_t buffer = BufferAddress();
    size_t done = 0;
    uint64_t instructions = 0;
    uint32_t stack = 0;
    unsigned calls = 0;
    // An empty file makes no call at all and reports success with 0 calls.
    while (done < data.size()) {
        const uint32_t at = address + static_cast<uint32_t>(done);
        // Pieces end at page boundaries, so no call crosses one. With 256-byte pages, 600 bytes at
        // 0x60000010 go out as 240, 256 and 104 bytes.
        const uint32_t piece =
            std::min<uint32_t>(page - (at % page), static_cast<uint32_t>(data.size() - done));
        const std::vector<uint8_t> bytes(data.begin() + static_cast<long>(done),
                                         data.begin() + static_cast<long>(done + piece));
        // The buffer is refilled for each piece and must be written before the call, which
        // receives its address as the third argument.
        const std::string error = board.WriteRam(buffer, bytes);
        if (!error.empty()) {
            std::printf("%s: error: page buffer: %s\n", label.c_str(), error.c_str());
            return false;
        }
        // The budget applies to each page call, not to the file as a whole.
        const CallResult result = board.Call("ProgramPage", {at, piece, buffer}, budget);
        ++calls;
        instructions += result.instructions;
        // Instructions add up over the calls, while stack use is the deepest single call.
        stack = std::max(stack, result.stackBytesUsed);
        // The first page that does not return 0 ends the loop. Pages before it stay programmed,
        // and the report gives the cost of this page alone.
        if (!(result.Returned() && result.r0 == 0)) {
            return Report(label + " page " + Hex(at), result);
        }
        done += piece;
    }
    std::printf("%s: 0 (%zu bytes in %u calls, %llu instructions, %u bytes of stack)\n",
                label.c_str(), data.size(), calls, static_cast<unsigned long long>(instructions),
                stack);
    return true;
}

bool Session::Verify(const CallFields& fields) {
    uint32_t address = 0;
    if (!Number(fields[0], address)) {
        return Malformed();
    }
    const std::string& path = fields[1];
    const std::string label = "verify " + Hex(address) + " " + path;
    std::vector<uint8_t> expected;
    if (!ReadFile(path, expected)) {
        std::printf("%s: error: cannot read the file\n", label.c_str());
        return false;
    }
    std::vector<uint8_t> actual;
    // The comparison reads the memory window directly and runs no function of the image, so the
    // window must be readable at this point.
    const std::string error =
        board.ReadWindow(address, static_cast<uint32_t>(expected.size()), actual);
    if (!error.empty()) {
        std::printf("%s: error: %s\n", label.c_str(), error.c_str());
        return false;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        // Stops at the first difference and prints its address in the window, not the offset in
        // the file.
        if (actual[i] != expected[i]) {
            std::printf("%s: mismatch at %s: read 0x%02X, expected 0x%02X\n", label.c_str(),
                        Hex(address + static_cast<uint32_t>(i)).c_str(), actual[i], expected[i]);
            return false;
        }
    }
    std::printf("%s: %zu bytes match\n", label.c_str(), expected.size());
    return true;
}

bool Session::Dump(const CallFields& fields) {
    uint32_t address = 0;
    uint32_t length = 0;
    if (!Number(fields[0], address) || !Number(fields[1], length)) {
        return Malformed();
    }
    const std::string& path = fields[2];
    const std::string label = "dump " + Hex(address) + " " + std::to_string(length) + " " + path;
    std::vector<uint8_t> bytes;
    // The window is read before the output file is opened, because opening truncates it: a failed
    // read leaves an existing file as it was.
    const std::string error = board.ReadWindow(address, length, bytes);
    if (!error.empty()) {
        std::printf("%s: error: %s\n", label.c_str(), error.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    // One test covers both steps, since a stream that failed to open stays failed through the
    // write.
    if (!out) {
        std::printf("%s: error: cannot write the file\n", label.c_str());
        return false;
    }
    std::printf("%s: %u bytes written\n", label.c_str(), length);
    return true;
}

bool Session::ClockReport(const CallFields&) {
    const std::vector<std::string> lines = board.Clock().Report();
    // The first line goes beside the label and the rest are indented below it, so the report must
    // hold at least one line.
    std::printf("clocks: %s\n", lines.front().c_str());
    for (size_t i = 1; i < lines.size(); ++i) {
        std::printf("  %s\n", lines[i].c_str());
    }
    return true;
}

// One instruction counts as one core clock: 4,000,000 instructions at 80 MHz are 50.000 ms. The
// rate is asked for when printing, so every time in a report uses the same one. Working in double
// keeps the fraction.
std::string Session::Milliseconds(uint64_t instructions) const {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms",
                  static_cast<double>(instructions) * 1000.0 / board.CoreHz());
    return text;
}

namespace {

// "P1.2 P1.3" for the pins of a set or clear mask.
std::string PinsText(unsigned port, uint32_t mask) {
    std::string text;
    for (unsigned pin = 0; pin < 32; ++pin) {
        if ((mask >> pin) & 1) {
            text += (text.empty() ? "" : " ") + PinText({static_cast<uint8_t>(port),
                                                        static_cast<uint8_t>(pin)});
        }
    }
    // A mask of 0 names no pin, so port 1 would print "P1 (no pin)" and the record still shows up.
    return text.empty() ? "P" + std::to_string(port) + " (no pin)" : text;
}

}  // namespace

bool Session::DriveReport(const CallFields&) {
    const std::vector<PinDriveRecord>& drives = board.Gpio().Drives();
    std::printf("drives: %zu\n", drives.size());
    for (const PinDriveRecord& drive : drives) {
        const std::string port = "P" + std::to_string(drive.port);
        std::string what;
        switch (drive.offset) {
            case gpio::OutSet:
                what = PinsText(drive.port, drive.value) + " set";
                break;
            case gpio::OutClear:
                what = PinsText(drive.port, drive.value) + " clear";
                break;
            case gpio::Out:
                what = port + " out = " + Hex(drive.value);
                break;
            // Offsets other than the three output registers are printed as drive modes, so another
            // kind of record would need its own case.
            default:
                what = port + " drive modes = " + Hex(drive.value);
                break;
        }
        std::printf("  %s at %s\n", what.c_str(), Milliseconds(drive.instructions).c_str());
    }
    return true;
}

bool Session::SystemCallReport(const CallFields&) {
    const std::vector<SystemCallRecord>& calls = board.BootRom().Calls();
    std::printf("syscalls: %zu\n", calls.size());
    for (const SystemCallRecord& c : calls) {
        // The answer and its time are 0 in a record until it is answered, so the flag decides
        // whether they are printed. Of the request, the first word alone is shown.
        const std::string answer = c.answered ? "answer " + Hex(c.answer) + " at " +
                                                    Milliseconds(c.answeredAt)
                                              : "no answer";
        std::printf("  channel %u, master %u: request %s at %s, %s\n", c.channel, c.master,
                    Hex(c.request[0]).c_str(), Milliseconds(c.notifiedAt).c_str(),
                    answer.c_str());
    }
    return true;
}

// Prints the notes gathered since the last time. The SMIF blocks and the memories have their logs
// cleared once printed; the IPC and boot ROM lists are read-only here, so counters in the session
// remember how many were shown.
void Session::PrintDiagnostics(const std::vector<std::shared_ptr<SerialMemory>>& memories) {
    for (unsigned block = 0; block < 2; ++block) {
        for (const std::string& text : board.Smif(block).Diagnostics()) {
            std::printf("  note: %s\n", text.c_str());
        }
        board.Smif(block).ClearLogs();
    }
    // The list holds two slots per block, so index 3 is SMIF1 slot 1. Empty slots are null and are
    // skipped, which keeps this numbering intact.
    for (size_t i = 0; i < memories.size(); ++i) {
        if (!memories[i]) {
            continue;
        }
        for (const std::string& text : memories[i]->Diagnostics()) {
            std::printf("  note: SMIF%zu slot %zu: %s\n", i / 2, i % 2, text.c_str());
        }
        memories[i]->ClearDiagnostics();
    }
    const std::vector<std::string>& ipcNotes = board.Ipc().Diagnostics();
    for (; ipcNotesShown < ipcNotes.size(); ++ipcNotesShown) {
        std::printf("  note: IPC: %s\n", ipcNotes[ipcNotesShown].c_str());
    }
    const std::vector<std::string>& romNotes = board.BootRom().Diagnostics();
    for (; romNotesShown < romNotes.size(); ++romNotesShown) {
        std::printf("  note: boot ROM: %s\n", romNotes[romNotesShown].c_str());
    }
}

}  // namespace boardsim
