/*
 * Turns the argument list into settings, builds a simulated board to match the image and runs the
 * requested calls on it in order. Arguments are checked completely before the image is opened. The
 * image then selects a board profile, which supplies the memories, wiring and core frequency that
 * the command line leaves open. The board is created from finished options, gets its memories, and
 * is loaded before one session runs the calls. Functions that can fail return an error text, empty
 * on success, and the outcome becomes the exit status.
 */
#include "sim/board/CommandLine.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "sim/board/Board.h"
#include "sim/board/BoardProfiles.h"
#include "sim/board/Calls.h"
#include "sim/board/Faults.h"
#include "support/NumberText.h"

namespace boardsim {

namespace {

constexpr uint32_t DefaultLoadAddress = 0x08000000;

// Filled by ParseArguments and read-only afterwards. The clock variant has no field of its own: it
// lives in `faults.clocks`, which is later copied whole into the board options.
struct Settings {
    std::string imagePath;
    uint32_t loadAddress = DefaultLoadAddress;
    uint64_t budget = DefaultInstructionBudget;
    const MemoryKind* memory = nullptr;  // null: the image's own
    uint32_t memorySize = 0;             // 0: the kind's own
    FaultSettings faults;
    bool clockVariantGiven = false;  // else the clock variant of the image's board
    unsigned busMaster = BoardOptions().busMaster;
    bool diagnostics = false;        // print what the memories and interfaces ignored, per call
    std::vector<std::string> calls;
};

// The memory, call and fault lists come from their tables, so a new entry shows up by itself. The
// names after --clocks are written out here and again in the error text of ParseArguments, and
// both must follow ClockVariantNamed.
void PrintUsage() {
    std::string kinds;
    for (const MemoryKind& kind : MemoryKinds()) {
        kinds += (kinds.empty() ? "" : "|") + std::string(kind.name);
    }
    std::fprintf(stderr,
                 "usage: boardsim IMAGE.elf [--load ADDR] [--budget N] [--memory %s]\n"
                 "                [--memory-size N]\n"
                 "                [--clocks five-large|five-large-high|two-large|one-large]\n"
                 "                [--bus-master N] [--fault NAME]... [--diagnostics] CALL...\n"
                 "Without --memory: the memories of the board the image was built for.\n"
                 "calls:\n",
                 kinds.c_str());
    for (const CallKind& kind : CallKinds()) {
        std::fprintf(stderr, "  %-24s %s\n", kind.form, kind.help);
    }
    std::fprintf(stderr, "faults:\n");
    for (const FaultKind& kind : FaultKinds()) {
        // A fault that takes an argument is shown as name:argument; a null argument means the name
        // stands alone.
        const std::string form =
            std::string(kind.name) + (kind.argument ? std::string(":") + kind.argument : "");
        std::fprintf(stderr, "  %-24s %s\n", form.c_str(), kind.help);
    }
    std::fprintf(stderr, "  clock model:        %s\n", ClockFaultNames);
}

// `value` is written only on success, so text that does not parse leaves the caller's variable as
// it was. The signed result is carried over bit for bit.
bool Number(const std::string& text, uint32_t& value) {
    int32_t parsed = 0;
    if (!ParseNumber(text.c_str(), &parsed)) {
        return false;
    }
    value = static_cast<uint32_t>(parsed);
    return true;
}

// Options and plain words may be mixed in any order: the first plain word is the image and later
// ones are calls. Returns the first error met, or an empty string.
std::string ParseArguments(const std::vector<std::string>& arguments, Settings& settings) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool more = i + 1 < arguments.size();
        uint32_t number = 0;
        if (arg == "--load") {
            // `more` is tested first, so `++i` is not evaluated when the option is the last
            // argument. The increment also consumes the value, which keeps the loop from taking it
            // for an image or a call.
            if (!more || !Number(arguments[++i], settings.loadAddress)) {
                return "--load needs an address";
            }
        } else if (arg == "--budget") {
            if (!more || !Number(arguments[++i], number) || number == 0) {
                return "--budget needs a positive number";
            }
            settings.budget = number;
        } else if (arg == "--memory-size") {
            // A power of two shares no bit with the number below it: 0x20000 & 0x1FFFF is 0,
            // whereas 0x18000 & 0x17FFF is 0x10000 and is refused. The lower limit also keeps out
            // 0, which stands for the size of the memory kind.
            if (!more || !Number(arguments[++i], number) || number < 0x10000 ||
                (number & (number - 1)) != 0) {
                return "--memory-size needs a power of two of at least 64 KiB";
            }
            settings.memorySize = number;
        } else if (arg == "--memory") {
            settings.memory = more ? FindMemoryKind(arguments[++i]) : nullptr;
            if (!settings.memory) {
                return "--memory needs one of the memory kinds";
            }
        } else if (arg == "--clocks") {
            const std::optional<ClockVariant> variant =
                ClockVariantNamed(more ? arguments[++i] : "");
            if (!variant) {
                return "--clocks needs five-large, five-large-high, two-large or one-large";
            }
            settings.faults.clocks.variant = *variant;
            settings.clockVariantGiven = true;
        } else if (arg == "--bus-master") {
            if (!more || !Number(arguments[++i], number) || number > 15) {
                return "--bus-master needs a number from 0 to 15";
            }
            settings.busMaster = number;
        } else if (arg == "--diagnostics") {
            settings.diagnostics = true;
        } else if (arg == "--fault") {
            if (!more) {
                return "--fault needs a name";
            }
            // Repeated --fault options add up, since each one is applied to the same settings.
            const std::string error = ApplyFault(arguments[++i], settings.faults);
            if (!error.empty()) {
                return error;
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
    // Decided after the loop, because both the image name and --clocks may come late in the
    // arguments.
    if (!settings.clockVariantGiven) {
        settings.faults.clocks.variant = ClockVariantForImage(settings.imagePath);
    }
    // Every call is checked before any runs, so a typo does not leave a half-done job.
    for (const std::string& call : settings.calls) {
        if (!FindCall(call)) {
            return "unknown call " + call;
        }
    }
    return {};
}

const BoardProfile* ProfileOf(const Settings& settings, const ElfImage& image) {
    FlashDeviceInfo device;
    // An image without a readable flash device descriptor is not an error; the profile is then
    // looked up by path alone.
    const bool hasDevice = ReadFlashDevice(image, device).empty();
    return ProfileForImage(settings.imagePath, hasDevice ? &device : nullptr);
}

// Attaches the memories and sets the pins; prints which. Returns the memories, two per block.
std::vector<std::shared_ptr<SerialMemory>> AttachMemories(const Settings& settings, Board& board,
                                                          const BoardProfile* profile) {
    // The memory given on the command line wins, then the profile's, then "simple". A profile has
    // to name a kind that FindMemoryKind knows, because the result is used below without a check.
    const MemoryKind* kind = settings.memory;
    if (!kind) {
        kind = FindMemoryKind(profile ? profile->memory : "simple");
    }
    // The entry for a slot is 2 * block + slot, and slots left without a memory stay null. A kind
    // for slot 1 alone, on both blocks, fills entries 1 and 3.
    std::vector<std::shared_ptr<SerialMemory>> memories(4);
    std::string where;
    for (unsigned block = 0; block < 2; ++block) {
        // The whole option set is assigned first and the profile's transaction rule second; the
        // other way round the assignment would wipe it out. Both, like the wiring, also apply to a
        // block that gets no memory.
        board.Smif(block).Options() = settings.faults.smif;
        board.Smif(block).Options().gapEndsTransaction = profile && profile->burstTransactions;
        if (profile && profile->wiring[block]) {
            board.SetSmifWiring(block, *profile->wiring[block]);
        }
        // Without a profile both blocks get memories.
        if (profile && !profile->onBlock[block]) {
            continue;
        }
        for (unsigned slot = 0; slot < 2; ++slot) {
            // The shift binds tighter than the mask: `slots` of 2 gives 2 & 1 for slot 0, which is
            // skipped, and 2 & 2 for slot 1.
            if (!(kind->slots & 1u << slot)) {
                continue;
            }
            memories[2 * block + slot] = kind->make(settings.faults, settings.memorySize);
            // A memory with all eight data lines sits on lines 0..7 behind either select.
            const int firstLine = memories[2 * block + slot]->IoLines() == 8 ? 0 : -1;
            board.AttachMemory(block, slot, memories[2 * block + slot], firstLine);
        }
        where += (where.empty() ? "" : " and ") + std::string("SMIF") + std::to_string(block);
    }
    std::string why = "no board known for this image";
    if (profile && *profile->image) {
        why = "the board of " + std::string(profile->image);
    } else if (profile) {
        why = "an image of its family by its descriptor";
    }
    // Comes last so that it replaces the profile's reason, as the option replaces the profile's
    // memory.
    if (settings.memory) {
        why = "--memory";
    }
    const char* slots = kind->slots == 3 ? "slots 0 and 1" : kind->slots == 1 ? "slot 0" : "slot 1";
    std::printf("memories: %s (%s) on %s %s, %s\n", kind->name, kind->description, where.c_str(),
                slots, why.c_str());
    return memories;
}

}  // namespace

// Returns 2 for bad arguments, along with the usage text, and 1 when the image cannot be read or
// loaded or a call fails.
int RunCommandLine(const std::vector<std::string>& arguments) {
    Settings settings;
    std::string error = ParseArguments(arguments, settings);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        PrintUsage();
        return 2;
    }
    ElfImage image;
    error = image.LoadFile(settings.imagePath);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    const BoardProfile* profile = ProfileOf(settings, image);
    BoardOptions options;
    options.clocks = settings.faults.clocks;
    options.bootRom = settings.faults.bootRom;
    options.busMaster = settings.busMaster;
    // A frequency of 0 means the profile sets none, and the default of the board options stays.
    if (profile && profile->coreHz != 0) {
        options.coreHz = profile->coreHz;
    }
    Board board(options);
    const std::vector<std::shared_ptr<SerialMemory>> memories =
        AttachMemories(settings, board, profile);
    error = board.Load(image, settings.loadAddress);
    if (!error.empty()) {
        std::fprintf(stderr, "boardsim: %s\n", error.c_str());
        return 1;
    }
    Session session(board, image, settings.loadAddress, settings.budget);
    if (profile && profile->initAddress != 0) {
        session.SetInitAddress(profile->initAddress);
    }
    bool allOk = true;
    for (size_t i = 0; i < settings.calls.size(); ++i) {
        const std::string next = i + 1 < settings.calls.size() ? settings.calls[i + 1] : "";
        // Run stands on the left of && so that it is executed even after an earlier call has
        // failed; swapped, the first failure would silently skip the rest. The session is also
        // told the call that follows, or an empty string at the end.
        allOk = session.Run(settings.calls[i], next) && allOk;
        if (settings.diagnostics) {
            session.PrintDiagnostics(memories);
        }
    }
    std::fflush(stdout);
    return allOk ? 0 : 1;
}

}  // namespace boardsim
