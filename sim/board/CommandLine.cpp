#include "sim/board/CommandLine.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

#include "sim/board/Board.h"
#include "sim/board/FlashDevice.h"
#include "sim/board/SimpleSerialMemory.h"
#include "sim/board/TarnelFlash.h"
#include "support/NumberText.h"

namespace boardsim {

namespace {

constexpr uint32_t DefaultLoadAddress = 0x08000000;
// A BKPT loop is reported once per distinct halt, up to this many halts.
constexpr unsigned MaxHalts = 16;

const char* const Usage =
    "usage: boardsim IMAGE.elf [--load ADDR] [--budget N] [--memory simple|tarnel-dq]\n"
    "                [--memory-size N] [--clocks five-large|two-large|one-large]\n"
    "                [--fault NAME]... [--diagnostics] CALL...\n"
    "calls:  init[:ADR]  uninit  erase-sector:ADR  erase-chip  program:ADR:FILE\n"
    "        verify:ADR:FILE  dump:ADR:LEN:FILE  clocks\n"
    "faults: stuck-busy  protect:SECTOR  smif-stall-tx  smif-stall-rx  smif-busy\n"
    "        smif-queue-full:ENTRIES  smif-busy-after-mode:CHANGES\n"
    "        tarnel-dq only: erase-error  program-error  config-ignored\n"
    "        clock model: ";

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

bool Number(const std::string& text, uint32_t& value) {
    int32_t parsed = 0;
    if (!ParseNumber(text.c_str(), &parsed)) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

std::vector<std::string> SplitCall(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // The file name is the last field and may itself contain ':'.
    for (int field = 0; field < 3; ++field) {
        size_t colon = text.find(':', start);
        if (colon == std::string::npos) {
            break;
        }
        parts.push_back(text.substr(start, colon - start));
        start = colon + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

struct Settings {
    std::string imagePath;
    uint32_t loadAddress = DefaultLoadAddress;
    uint64_t budget = DefaultInstructionBudget;
    SimpleSerialMemoryOptions memory;
    bool tarnel = false;  // two Tarnel memories in dual-quad on each block
    TarnelFlashOptions tarnelMemory;
    SmifOptions smif;
    ClockOptions clocks;
    bool clockVariantGiven = false;  // else the variant of the image's board
    bool diagnostics = false;  // print what the memories and interfaces ignored, per call
    std::vector<std::string> calls;
};

std::string ParseArguments(const std::vector<std::string>& arguments, Settings& settings) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        auto value = [&](uint32_t& out) {
            return i + 1 < arguments.size() && Number(arguments[++i], out);
        };
        uint32_t number = 0;
        if (arg == "--load") {
            if (!value(settings.loadAddress)) {
                return "--load needs an address";
            }
        } else if (arg == "--budget") {
            if (!value(number) || number == 0) {
                return "--budget needs a positive number";
            }
            settings.budget = number;
        } else if (arg == "--memory-size") {
            if (!value(number) || number == 0 || (number & (number - 1)) != 0 ||
                number < settings.memory.sectorSize) {
                return "--memory-size needs a power of two of at least one sector";
            }
            settings.memory.size = number;
            settings.tarnelMemory.size = number;
        } else if (arg == "--memory") {
            std::string kind = i + 1 < arguments.size() ? arguments[++i] : "";
            if (kind != "simple" && kind != "tarnel-dq") {
                return "--memory needs simple or tarnel-dq";
            }
            settings.tarnel = kind == "tarnel-dq";
        } else if (arg == "--clocks") {
            std::optional<ClockVariant> variant =
                ClockVariantNamed(i + 1 < arguments.size() ? arguments[++i] : "");
            if (!variant) {
                return "--clocks needs five-large, two-large or one-large";
            }
            settings.clocks.variant = *variant;
            settings.clockVariantGiven = true;
        } else if (arg == "--diagnostics") {
            settings.diagnostics = true;
        } else if (arg == "--fault") {
            if (i + 1 >= arguments.size()) {
                return "--fault needs a name";
            }
            std::string fault = arguments[++i];
            if (fault == "stuck-busy") {
                settings.memory.stuckBusy = true;
                settings.tarnelMemory.stuckBusy = true;
            } else if (fault.rfind("protect:", 0) == 0 && Number(fault.substr(8), number)) {
                settings.memory.protectedSectors.insert(number);
                settings.tarnelMemory.protectedSectors.insert(number);
            } else if (fault == "erase-error") {
                settings.tarnelMemory.eraseError = true;
            } else if (fault == "program-error") {
                settings.tarnelMemory.programError = true;
            } else if (fault == "config-ignored") {
                settings.tarnelMemory.configIgnored = true;
            } else if (fault == "smif-stall-tx") {
                settings.smif.stallTransmit = true;
            } else if (fault == "smif-stall-rx") {
                settings.smif.stallReceive = true;
            } else if (fault == "smif-busy") {
                settings.smif.busyStateReads = ~0u;
            } else if (fault.rfind("smif-queue-full:", 0) == 0 &&
                       Number(fault.substr(16), number)) {
                settings.smif.commandQueueFullAfter = number;
                settings.smif.commandQueueFullReads = 1;
            } else if (fault.rfind("smif-busy-after-mode:", 0) == 0 &&
                       Number(fault.substr(21), number) && number != 0) {
                settings.smif.busyAfterModeChanges = number;
            } else if (!ParseClockFault(fault, settings.clocks.faults)) {
                return "unknown fault " + fault;
            }
        } else if (arg.rfind("--", 0) == 0) {
            return "unknown option " + arg;
        } else if (settings.imagePath.empty()) {
            settings.imagePath = arg;
        } else {
            settings.calls.push_back(arg);
        }
    }
    if (settings.imagePath.empty()) {
        return "no image given";
    }
    if (settings.calls.empty()) {
        return "no call given";
    }
    if (!settings.clockVariantGiven) {
        settings.clocks.variant = ClockVariantForImage(settings.imagePath);
    }
    return {};
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(in);
}

class Session {
  public:
    Session(Settings& s, Board& b, const ElfImage& i) : settings(s), board(b), image(i) {
        hasDescriptor = ReadFlashDevice(image, device).empty();
    }

    // Returns true when the call succeeded.
    bool Run(const std::string& call, const std::string& nextCall);
    // Prints and forgets what the models noted since the last call.
    void PrintDiagnostics(const std::vector<std::shared_ptr<PhasedMemory>>& memories);

  private:
    bool Report(const std::string& label, const CallResult& result);
    bool RunInit(const std::string& label, uint32_t address, uint32_t function);
    bool Program(uint32_t address, const std::string& path);
    bool Verify(uint32_t address, const std::string& path);
    bool Dump(uint32_t address, uint32_t length, const std::string& path);
    uint32_t BufferAddress() const;

    Settings& settings;
    Board& board;
    const ElfImage& image;
    FlashDeviceInfo device;
    bool hasDescriptor = false;
    uint32_t lastFunction = 0;
};

bool Session::Report(const std::string& label, const CallResult& result) {
    std::string cost = " (" + std::to_string(result.instructions) + " instructions, " +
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

bool Session::RunInit(const std::string& label, uint32_t address, uint32_t function) {
    lastFunction = function;
    CallResult result = board.Call("Init", {address, 0, function}, settings.budget);
    bool ok = Report(label, result);
    // An Init-only image hands over at a breakpoint; continue through further halts until it
    // returns or halts again where it already did (a breakpoint loop).
    std::vector<uint32_t> halts;
    while (result.outcome == CallResult::Outcome::Breakpoint && halts.size() < MaxHalts) {
        halts.push_back(result.pc);
        result = board.Resume(settings.budget);
        if (result.outcome == CallResult::Outcome::Breakpoint) {
            bool repeated = false;
            for (uint32_t pc : halts) {
                repeated = repeated || pc == result.pc;
            }
            if (repeated) {
                break;
            }
            ok = Report(label, result);
        } else if (result.outcome != CallResult::Outcome::BudgetExhausted) {
            ok = Report(label + " after the breakpoint", result) && ok;
        }
    }
    return ok;
}

uint32_t Session::BufferAddress() const {
    const ElfSegment* segment = image.CodeSegment();
    uint32_t end = settings.loadAddress + (segment ? segment->memorySize : 0);
    return (end + 0xFF) & ~0xFFu;
}

bool Session::Program(uint32_t address, const std::string& path) {
    std::string label = "program " + Hex(address) + " " + path;
    std::vector<uint8_t> data;
    if (!ReadFile(path, data)) {
        std::printf("%s: error: cannot read the file\n", label.c_str());
        return false;
    }
    uint32_t page = hasDescriptor && device.pageSize != 0 ? device.pageSize : 256;
    uint32_t buffer = BufferAddress();
    size_t done = 0;
    uint64_t instructions = 0;
    uint32_t stack = 0;
    unsigned calls = 0;
    while (done < data.size()) {
        uint32_t at = address + static_cast<uint32_t>(done);
        uint32_t piece =
            std::min<uint32_t>(page - (at % page), static_cast<uint32_t>(data.size() - done));
        std::vector<uint8_t> bytes(data.begin() + static_cast<long>(done),
                                   data.begin() + static_cast<long>(done + piece));
        std::string error = board.WriteRam(buffer, bytes);
        if (!error.empty()) {
            std::printf("%s: error: page buffer: %s\n", label.c_str(), error.c_str());
            return false;
        }
        CallResult result = board.Call("ProgramPage", {at, piece, buffer}, settings.budget);
        ++calls;
        instructions += result.instructions;
        stack = std::max(stack, result.stackBytesUsed);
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

bool Session::Verify(uint32_t address, const std::string& path) {
    std::string label = "verify " + Hex(address) + " " + path;
    std::vector<uint8_t> expected;
    if (!ReadFile(path, expected)) {
        std::printf("%s: error: cannot read the file\n", label.c_str());
        return false;
    }
    std::vector<uint8_t> actual;
    std::string error = board.ReadWindow(address, static_cast<uint32_t>(expected.size()), actual);
    if (!error.empty()) {
        std::printf("%s: error: %s\n", label.c_str(), error.c_str());
        return false;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        if (actual[i] != expected[i]) {
            std::printf("%s: mismatch at %s: read 0x%02X, expected 0x%02X\n", label.c_str(),
                        Hex(address + static_cast<uint32_t>(i)).c_str(), actual[i], expected[i]);
            return false;
        }
    }
    std::printf("%s: %zu bytes match\n", label.c_str(), expected.size());
    return true;
}

bool Session::Dump(uint32_t address, uint32_t length, const std::string& path) {
    std::string label = "dump " + Hex(address) + " " + std::to_string(length) + " " + path;
    std::vector<uint8_t> bytes;
    std::string error = board.ReadWindow(address, length, bytes);
    if (!error.empty()) {
        std::printf("%s: error: %s\n", label.c_str(), error.c_str());
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    if (!out) {
        std::printf("%s: error: cannot write the file\n", label.c_str());
        return false;
    }
    std::printf("%s: %u bytes written\n", label.c_str(), length);
    return true;
}

void Session::PrintDiagnostics(const std::vector<std::shared_ptr<PhasedMemory>>& memories) {
    for (unsigned block = 0; block < 2; ++block) {
        for (const std::string& text : board.Smif(block).Diagnostics()) {
            std::printf("  note: %s\n", text.c_str());
        }
        board.Smif(block).ClearLogs();
    }
    for (size_t i = 0; i < memories.size(); ++i) {
        for (const std::string& text : memories[i]->Diagnostics()) {
            std::printf("  note: SMIF%zu slot %zu: %s\n", i / 2, i % 2, text.c_str());
        }
        memories[i]->ClearDiagnostics();
        memories[i]->ClearLog();
    }
}

uint32_t FunctionCode(const std::string& call) {
    // CMSIS function codes: 1 erase, 2 program, 3 verify.
    if (call.rfind("erase", 0) == 0) {
        return 1;
    }
    if (call.rfind("program", 0) == 0) {
        return 2;
    }
    if (call.rfind("verify", 0) == 0 || call.rfind("dump", 0) == 0) {
        return 3;
    }
    return 0;
}

bool Session::Run(const std::string& call, const std::string& nextCall) {
    std::vector<std::string> parts = SplitCall(call);
    const std::string& name = parts[0];
    uint32_t address = 0;
    uint32_t length = 0;
    auto bad = [&] {
        std::printf("%s: error: malformed call\n", call.c_str());
        return false;
    };
    if (name == "init" && parts.size() <= 2) {
        if (parts.size() == 2 && !Number(parts[1], address)) {
            return bad();
        }
        if (parts.size() == 1) {
            address = hasDescriptor ? device.address : 0;
        }
        return RunInit("init " + Hex(address), address, FunctionCode(nextCall));
    }
    if (name == "clocks" && parts.size() == 1) {
        std::vector<std::string> lines = board.Clock().Report();
        std::printf("clocks: %s\n", lines.front().c_str());
        for (size_t i = 1; i < lines.size(); ++i) {
            std::printf("  %s\n", lines[i].c_str());
        }
        return true;
    }
    if (name == "uninit" && parts.size() == 1) {
        return Report("uninit", board.Call("UnInit", {lastFunction}, settings.budget));
    }
    if (name == "erase-sector" && parts.size() == 2 && Number(parts[1], address)) {
        return Report("erase-sector " + Hex(address),
                      board.Call("EraseSector", {address}, settings.budget));
    }
    if (name == "erase-chip" && parts.size() == 1) {
        return Report("erase-chip", board.Call("EraseChip", {}, settings.budget));
    }
    if (name == "program" && parts.size() == 3 && Number(parts[1], address)) {
        return Program(address, parts[2]);
    }
    if (name == "verify" && parts.size() == 3 && Number(parts[1], address)) {
        return Verify(address, parts[2]);
    }
    if (name == "dump" && parts.size() == 4 && Number(parts[1], address) &&
        Number(parts[2], length)) {
        return Dump(address, length, parts[3]);
    }
    return bad();
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments) {
    Settings settings;
    std::string error = ParseArguments(arguments, settings);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n%s%s\n", error.c_str(), Usage, ClockFaultNames);
        return 2;
    }
    // Check every call before running any, so a typo does not leave a half-done job.
    for (const std::string& call : settings.calls) {
        static const char* const names[] = {"init",   "uninit", "erase-sector", "erase-chip",
                                            "program", "verify", "dump",        "clocks"};
        std::string name = SplitCall(call)[0];
        bool known = false;
        for (const char* candidate : names) {
            known = known || name == candidate;
        }
        if (!known) {
            std::fprintf(stderr, "boardsim: unknown call %s\n%s%s\n", call.c_str(), Usage,
                         ClockFaultNames);
            return 2;
        }
    }
    ElfImage image;
    error = image.LoadFile(settings.imagePath);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    BoardOptions options;
    options.clocks = settings.clocks;
    Board board(options);
    std::vector<std::shared_ptr<PhasedMemory>> memories;
    for (unsigned block = 0; block < 2; ++block) {
        board.Smif(block).Options() = settings.smif;
        for (unsigned slot = 0; slot < 2; ++slot) {
            if (settings.tarnel) {
                memories.push_back(std::make_shared<TarnelFlash>(settings.tarnelMemory));
            } else {
                memories.push_back(std::make_shared<SimpleSerialMemory>(settings.memory));
            }
            board.AttachMemory(block, slot, memories.back());
        }
    }
    error = board.Load(image, settings.loadAddress);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    Session session(settings, board, image);
    bool allOk = true;
    for (size_t i = 0; i < settings.calls.size(); ++i) {
        std::string next = i + 1 < settings.calls.size() ? settings.calls[i + 1] : "";
        allOk = session.Run(settings.calls[i], next) && allOk;
        if (settings.diagnostics) {
            session.PrintDiagnostics(memories);
        }
    }
    std::fflush(stdout);
    return allOk ? 0 : 1;
}

}  // namespace boardsim
