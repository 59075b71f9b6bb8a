/*
 * Runs ARM Thumb code in the Unicorn emulator against RAM and peripheral models, and reports to
 * the host how each run ended. The constructor maps memory and installs hooks; Load then places an
 * image, Call or CallAddress prepares registers and stack, and Run starts the core and sorts out
 * the result. Register accesses leave the emulator through the MMIO callbacks and reach the models
 * over the bus. Callbacks report trouble through StopRun, whose text Run turns into a fault. The
 * count of executed instructions is also the clock that the models see.
 */
#include "sim/board/Board.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>

// The emulator library keeps some translation buffers until the process ends; in sanitizer
// builds that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libunicorn.so\n";
}

namespace boardsim {

namespace {

constexpr uint32_t PageSize = 0x1000;
constexpr uint32_t ClockRootEnable = 1u << 31;
// A stack word that still holds this value counts as unused in MeasureStack.
constexpr uint32_t StackPaint = 0xC5C5C5C5;
constexpr uint32_t BreakpointInterrupt = 7;

std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

const char* InterruptName(uint32_t number) {
    switch (number) {
        case 1:
            return "undefined instruction";
        case 2:
            return "supervisor call";
        case 3:
            return "prefetch abort";
        case 4:
            return "data abort (unaligned or bad access)";
        case 5:
        case 6:
            return "interrupt";
        default:
            return "exception";
    }
}

// Indexed by core register number, so 13, 14 and 15 are SP, LR and PC.
const int CoreRegisterIds[16] = {UC_ARM_REG_R0,  UC_ARM_REG_R1, UC_ARM_REG_R2,  UC_ARM_REG_R3,
                                 UC_ARM_REG_R4,  UC_ARM_REG_R5, UC_ARM_REG_R6,  UC_ARM_REG_R7,
                                 UC_ARM_REG_R8,  UC_ARM_REG_R9, UC_ARM_REG_R10, UC_ARM_REG_R11,
                                 UC_ARM_REG_R12, UC_ARM_REG_SP, UC_ARM_REG_LR,  UC_ARM_REG_PC};

}  // namespace

// Glue between the emulator's C callbacks and the board.
struct Board::Hooks {
    // The emulator passes a callback an offset into its mapping; base turns that back into the bus
    // address.
    struct Region {
        Board* board;
        uint32_t base;
    };
    // Held by pointer because the emulator keeps the address of each Region, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Region>> regions;

    static uint32_t Pc(uc_engine* uc) {
        uint32_t pc = 0;
        uc_reg_read(uc, UC_ARM_REG_PC, &pc);
        return pc;
    }

    static uint64_t MmioRead(uc_engine* uc, uint64_t offset, unsigned size, void* user) {
        auto* region = static_cast<Region*>(user);
        uint32_t value = 0;
        std::string error =
            region->board->bus.Read(region->base + static_cast<uint32_t>(offset), size, value);
        if (!error.empty()) {
            // The bus knows nothing of the core, so the address of the accessing instruction is
            // added here.
            region->board->StopRun(error + " by the instruction at " + Hex(Pc(uc)));
        }
        return value;
    }

    static void MmioWrite(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value,
                          void* user) {
        auto* region = static_cast<Region*>(user);
        std::string error = region->board->bus.Write(region->base + static_cast<uint32_t>(offset),
                                                     size, static_cast<uint32_t>(value));
        if (!error.empty()) {
            region->board->StopRun(error + " by the instruction at " + Hex(Pc(uc)));
        }
    }

    // Called for each instruction; this count drives emulated time and the instruction figures in
    // CallResult.
    static void Code(uc_engine*, uint64_t, uint32_t, void* user) {
        ++static_cast<Board*>(user)->executed;
    }

    static void Interrupt(uc_engine* uc, uint32_t number, void* user) {
        auto* board = static_cast<Board*>(user);
        // A breakpoint is a normal way to stop, so it sets a flag and leaves runError empty; Run
        // would otherwise report a fault.
        if (number == BreakpointInterrupt) {
            board->breakpointHit = true;
            uc_emu_stop(uc);
            return;
        }
        board->StopRun(std::string(InterruptName(number)) + " (exception " +
                       std::to_string(number) + ") at " + Hex(Pc(uc)));
    }

    static bool Invalid(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value,
                        void* user) {
        auto* board = static_cast<Board*>(user);
        auto at = static_cast<uint32_t>(address);
        std::string what;
        switch (type) {
            case UC_MEM_WRITE_UNMAPPED:
            case UC_MEM_WRITE_PROT:
                what = "write of " + std::to_string(size) + " bytes (" +
                       Hex(static_cast<uint32_t>(value)) + ") at unmapped address " + Hex(at);
                break;
            case UC_MEM_FETCH_UNMAPPED:
            case UC_MEM_FETCH_PROT:
                what = "instruction fetch at unmapped address " + Hex(at);
                break;
            default:
                what = "read of " + std::to_string(size) + " bytes at unmapped address " + Hex(at);
                break;
        }
        // Unsigned subtraction checks both ends at once. With the default options the guard page
        // starts at 0x080FD000: address 0x080FDFFC gives 0xFFC and counts as stack overflow, while
        // an address below the guard wraps to a huge value and does not.
        uint32_t guard = board->StackBase() - GuardSize;
        if (at - guard < GuardSize) {
            what += " (stack overflow)";
        }
        board->StopRun(what + " by the instruction at " + Hex(Pc(uc)));
        // False tells the emulator that the access was not repaired, so the instruction is not
        // retried.
        return false;
    }
};

// Setup does not throw: a failure leaves its text in initError, which Load and CallAddress return
// before they touch the core.
Board::Board(BoardOptions boardOptions)
    : options(std::move(boardOptions)),
      hooks(std::make_unique<Hooks>()),
      models(*this, options.clocks, options.busMaster, *this, options.bootRom),
      wiring{&TarnelSmif0Board(), &TarnelSmif1Board()} {
    // Must come before MapRegions, which maps the ranges that the bus holds by then.
    ClaimRegions(bus, models);
    models.gpio.OnDrive([this] { WatchResetPins(); });
    for (unsigned block = 0; block < 2; ++block) {
        models.Smif(block).SetEnvironment(this);
    }

    // A low bit set in any of the three values survives the OR, so one remainder tests them all: a
    // stack size of 0x2100 leaves 0x100 and is refused. The second test makes sure some loadable
    // RAM remains below the guard page.
    if ((options.ramBase | options.ramSize | options.stackSize) % PageSize != 0 ||
        options.stackSize + GuardSize >= options.ramSize) {
        initError = "RAM base, RAM size and stack size must be multiples of 4 KiB";
        return;
    }
    uc_err err = uc_open(UC_ARCH_ARM, UC_MODE_THUMB, &engine);
    if (err != UC_ERR_OK) {
        initError = std::string("cannot open the emulator: ") + uc_strerror(err);
        engine = nullptr;
        return;
    }
    // The M-class mode would force another core; the model is selected before any mapping.
    err = uc_ctl_set_cpu_model(engine, UC_CPU_ARM_CORTEX_M0);
    if (err == UC_ERR_OK) {
        // Image code and its data share this mapping, hence all rights. It ends at LoadableEnd,
        // and the stack mapping starts one page higher, which leaves the guard page unmapped.
        err = uc_mem_map(engine, options.ramBase, LoadableEnd() - options.ramBase, UC_PROT_ALL);
    }
    if (err == UC_ERR_OK) {
        err = uc_mem_map(engine, StackBase(), options.stackSize, UC_PROT_READ | UC_PROT_WRITE);
    }
    if (err == UC_ERR_OK) {
        // A return to the host needs an executable page to land on; without read or write rights,
        // stray data accesses there still reach the Invalid hook.
        err = uc_mem_map(engine, StopAddress, PageSize, UC_PROT_EXEC);
    }
    if (err != UC_ERR_OK) {
        initError = std::string("cannot set up the emulator: ") + uc_strerror(err);
        return;
    }
    MapRegions();
    // Every hook goes in before the first run: hooks added later miss translated code.
    uc_hook handle;
    // A begin address above the end address, here 1 and 0, makes a hook cover the whole address
    // space.
    uc_hook_add(engine, &handle, UC_HOOK_CODE, reinterpret_cast<void*>(&Hooks::Code), this, 1, 0);
    uc_hook_add(engine, &handle, UC_HOOK_INTR, reinterpret_cast<void*>(&Hooks::Interrupt), this, 1,
                0);
    uc_hook_add(engine, &handle, UC_HOOK_MEM_INVALID, reinterpret_cast<void*>(&Hooks::Invalid),
                this, 1, 0);
}

Board::~Board() {
    // Null when the emulator could not be opened. The Region objects are members and so outlive
    // the engine that points to them.
    if (engine) {
        uc_close(engine);
    }
}

void Board::MapRegions() {
    // Pages claimed by any model, merged into runs; each run is one MMIO mapping whose accesses
    // go through the bus, which knows the exact registers. Runs are merged as page intervals:
    // the memory windows span tens of thousands of pages.
    std::vector<std::pair<uint64_t, uint64_t>> runs;  // first page, one past the last
    for (const Bus::Range& range : bus.Ranges()) {
        // Rounds outward to whole pages: a range at 0x40010F00 of 0x200 bytes ends at 0x400110FF
        // and gives pages 0x40010 up to, but not including, 0x40012. The 64-bit sum keeps a range
        // that ends at 4 GiB from wrapping.
        runs.emplace_back(range.begin / PageSize,
                          (uint64_t{range.begin} + range.size - 1) / PageSize + 1);
    }
    std::sort(runs.begin(), runs.end());
    std::vector<std::pair<uint64_t, uint64_t>> merged;
    for (const auto& run : runs) {
        // Sorted order means that comparing with the last merged run is enough. Equality joins
        // neighbours too: pages 0x10 to 0x12 and 0x12 to 0x13 become 0x10 to 0x13.
        if (!merged.empty() && run.first <= merged.back().second) {
            // The maximum matters when a run lies inside the previous one and ends earlier.
            merged.back().second = std::max(merged.back().second, run.second);
        } else {
            merged.push_back(run);
        }
    }
    for (const auto& [first, end] : merged) {
        auto base = static_cast<uint32_t>(first * PageSize);
        hooks->regions.push_back(std::make_unique<Hooks::Region>(Hooks::Region{this, base}));
        uc_err err = uc_mmio_map(engine, base, (end - first) * PageSize, &Hooks::MmioRead,
                                 hooks->regions.back().get(), &Hooks::MmioWrite,
                                 hooks->regions.back().get());
        // Keeps the first failure; the remaining runs are still tried.
        if (err != UC_ERR_OK && initError.empty()) {
            initError = "cannot map registers at " + Hex(base) + ": " + uc_strerror(err);
        }
    }
}

void Board::StopRun(const std::string& error) {
    // The first error is the cause; later ones in the same run may just follow from it. Run clears
    // the text before each start.
    if (runError.empty()) {
        runError = error;
    }
    if (engine) {
        uc_emu_stop(engine);
    }
}

bool Board::InRam(uint32_t address, uint32_t size) const {
    // Summed in 64 bits so that an address near the top of the address space cannot wrap into RAM.
    // A block must lie wholly in the loadable part or wholly in the stack; one that touches the
    // guard page is refused.
    uint64_t end = uint64_t{address} + size;
    bool low = address >= options.ramBase && end <= LoadableEnd();
    bool stack = address >= StackBase() && end <= RamEnd();
    return low || stack;
}

// All checks come before the first write, so a refused image leaves RAM, symbols and the earlier
// load address as they were.
std::string Board::Load(const ElfImage& image, uint32_t address) {
    if (!initError.empty()) {
        return initError;
    }
    const ElfSegment* segment = image.CodeSegment();
    if (!segment) {
        return "image has no executable load segment at its entry address";
    }
    if (address % 4 != 0) {
        return "load address " + Hex(address) + " is not word-aligned";
    }
    // InRam also accepts the stack, so the second test keeps the image out of it. That sum cannot
    // wrap, because InRam has already passed.
    if (!InRam(address, segment->memorySize) || address + segment->memorySize > LoadableEnd()) {
        return "image of " + std::to_string(segment->memorySize) +
               " bytes does not fit in RAM at " + Hex(address);
    }
    std::vector<uint8_t> bytes = segment->bytes;
    // The segment may be larger in memory than in the file; the rest, such as zero-initialised
    // data, is cleared explicitly because RAM may hold an earlier image.
    bytes.resize(segment->memorySize, 0);
    uc_mem_write(engine, address, bytes.data(), bytes.size());
    symbols.clear();
    for (const ElfSymbol& symbol : image.Symbols()) {
        // ELF bindings 1 and 2 are global and weak; local symbols are dropped.
        bool global = symbol.binding == 1 || symbol.binding == 2;
        // A symbol below the segment wraps to a large unsigned offset and fails this test as well.
        if (global && symbol.value - segment->address < segment->memorySize) {
            ElfSymbol relocated = symbol;
            // Example: a function with value 0x101 in a segment at 0, loaded at 0x08000000,
            // becomes 0x08000101, and clearing bit 0 gives 0x08000100.
            relocated.value = address + (symbol.value - segment->address);
            if (symbol.type == 2) {
                relocated.value &= ~1u;  // a Thumb function: its first instruction
            }
            symbols.push_back(relocated);
        }
    }
    loadAddress = address;
    loaded = true;
    // A breakpoint in the previous image must not be resumed into the new one.
    haltedAtBreakpoint = false;
    return {};
}

// On an error the output address is left unchanged. If a name occurs twice, the first symbol in
// image order wins.
std::string Board::SymbolAddress(const std::string& name, uint32_t& address) const {
    if (!loaded) {
        return "no image loaded";
    }
    for (const ElfSymbol& symbol : symbols) {
        if (symbol.name == name) {
            address = symbol.value;
            return {};
        }
    }
    return "the image has no global symbol " + name + " in its code segment";
}

CallResult Board::Call(const std::string& entry, const std::vector<uint32_t>& arguments,
                       uint64_t instructionBudget) {
    uint32_t address = 0;
    std::string error = SymbolAddress(entry, address);
    if (!error.empty()) {
        CallResult result;
        result.error = error;
        return result;
    }
    return CallAddress(address, arguments, instructionBudget);
}

// Takes a raw address and needs no loaded image, so code placed with WriteRam can be run as well.
CallResult Board::CallAddress(uint32_t address, const std::vector<uint32_t>& arguments,
                              uint64_t instructionBudget) {
    CallResult result;
    if (!initError.empty()) {
        result.error = initError;
        return result;
    }
    // The ARM calling convention passes further arguments on the stack, which is not set up here.
    if (arguments.size() > 4) {
        result.error = "at most four arguments go in registers";
        return result;
    }
    for (unsigned reg = 0; reg < 13; ++reg) {
        // Registers without an argument are cleared up to R12, so no value from an earlier call
        // leaks into this one.
        uint32_t value = reg < arguments.size() ? arguments[reg] : 0;
        uc_reg_write(engine, CoreRegisterIds[reg], &value);
    }
    // One past the last RAM byte: a push lowers SP before it stores, so the first word lands at
    // RamEnd() - 4.
    uint32_t sp = RamEnd();
    // Bit 0 keeps the core in Thumb state on return; the PC itself then reads as StopAddress,
    // which Run compares against.
    uint32_t lr = StopAddress | 1;
    uc_reg_write(engine, UC_ARM_REG_SP, &sp);
    uc_reg_write(engine, UC_ARM_REG_LR, &lr);
    PaintStack();
    haltedAtBreakpoint = false;
    return Run(address, instructionBudget);
}

// Registers and stack paint stay as they are, so stack use goes on counting from the original
// call. The halt is used up: a second Resume needs another breakpoint.
CallResult Board::Resume(uint64_t instructionBudget) {
    if (!haltedAtBreakpoint) {
        CallResult result;
        result.error = "the core is not halted at a breakpoint";
        return result;
    }
    haltedAtBreakpoint = false;
    // BKPT is a two-byte Thumb instruction: a halt at 0x08000120 continues at 0x08000122.
    return Run(breakpointPc + 2, instructionBudget);
}

CallResult Board::Run(uint32_t startPc, uint64_t budget) {
    CallResult result;
    runError.clear();
    breakpointHit = false;
    // The counter runs for the life of the board, so the share of this run is a difference.
    uint64_t before = executed;
    uc_err err = UC_ERR_OK;
    // The emulator takes a count of zero as no limit, so a zero budget must not start it.
    if (budget > 0) {
        // A count on every start: mixing counted and uncounted runs flushes translated code.
        err = uc_emu_start(engine, startPc | 1, StopAddress, 0, budget);
    }
    result.instructions = executed - before;
    result.pc = CoreRegister(15);
    result.r0 = CoreRegister(0);
    result.stackBytesUsed = MeasureStack();
    // The order of these tests matters. A hook's own text says more than the emulator's error
    // code, so it comes first. The stop address is tested before the budget, so a call that
    // returns on its last allowed instruction still counts as returned.
    if (!runError.empty()) {
        result.outcome = CallResult::Outcome::Fault;
        result.error = runError;
    } else if (breakpointHit) {
        result.outcome = CallResult::Outcome::Breakpoint;
        haltedAtBreakpoint = true;
        // Remembered for Resume, which computes the next instruction from it.
        breakpointPc = result.pc;
    } else if (err != UC_ERR_OK) {
        result.outcome = CallResult::Outcome::Fault;
        result.error =
            std::string("emulator stopped: ") + uc_strerror(err) + " at " + Hex(result.pc);
    } else if (result.pc == StopAddress) {
        result.outcome = CallResult::Outcome::Returned;
    } else if (result.instructions >= budget) {
        result.outcome = CallResult::Outcome::BudgetExhausted;
        result.error =
            "instruction budget of " + std::to_string(budget) + " exhausted at " + Hex(result.pc);
    } else {
        result.outcome = CallResult::Outcome::Fault;
        result.error = "core stopped at " + Hex(result.pc) + " for no known reason";
    }
    return result;
}

void Board::PaintStack() {
    std::vector<uint32_t> paint(options.stackSize / 4, StackPaint);
    uc_mem_write(engine, StackBase(), paint.data(), options.stackSize);
}

uint32_t Board::MeasureStack() const {
    std::vector<uint32_t> words(options.stackSize / 4);
    uc_mem_read(engine, StackBase(), words.data(), options.stackSize);
    // Scans up from the deepest end; the first changed word marks the deepest write. With a stack
    // of 8192 bytes and the first change at word 2000, the use is 8192 - 8000 = 192 bytes. Space
    // reserved but not written does not show.
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != StackPaint) {
            return options.stackSize - static_cast<uint32_t>(i * 4);
        }
    }
    return 0;
}

uint32_t Board::CoreRegister(unsigned number) const {
    uint32_t value = 0;
    // Without an engine, or for a number above 15, the answer is 0.
    if (engine && number < 16) {
        uc_reg_read(engine, CoreRegisterIds[number], &value);
    }
    return value;
}

std::string Board::WriteRam(uint32_t address, const std::vector<uint8_t>& bytes) {
    // The stack is writable too, but the guard page is not; a refused block is not written in
    // part.
    if (!engine || !InRam(address, static_cast<uint32_t>(bytes.size()))) {
        return std::to_string(bytes.size()) + " bytes at " + Hex(address) + " are not in RAM";
    }
    uc_mem_write(engine, address, bytes.data(), bytes.size());
    return {};
}

std::string Board::ReadRam(uint32_t address, uint32_t size, std::vector<uint8_t>& out) const {
    // On an error the output vector keeps its old contents.
    if (!engine || !InRam(address, size)) {
        return std::to_string(size) + " bytes at " + Hex(address) + " are not in RAM";
    }
    out.resize(size);
    uc_mem_read(engine, address, out.data(), size);
    return {};
}

// Goes straight to the bus, not through the core, so an error is returned to the caller and does
// not stop a run.
std::string Board::BusRead(uint32_t address, unsigned size, uint32_t& value) {
    return bus.Read(address, size, value);
}

std::string Board::BusWrite(uint32_t address, unsigned size, uint32_t value) {
    return bus.Write(address, size, value);
}

std::string Board::ReadWindow(uint32_t address, uint32_t size, std::vector<uint8_t>& out) {
    for (unsigned block = 0; block < 2; ++block) {
        // The start address alone chooses the block, which then handles the whole length.
        if (Smif(block).IsWindow(address)) {
            return Smif(block).ReadWindow(address, size, out);
        }
    }
    return Hex(address) + " is not in a memory window";
}

std::string Board::WriteWindow(uint32_t address, const std::vector<uint8_t>& bytes) {
    for (unsigned block = 0; block < 2; ++block) {
        if (Smif(block).IsWindow(address)) {
            return Smif(block).WriteWindow(address, bytes);
        }
    }
    return Hex(address) + " is not in a memory window";
}

void Board::AttachMemory(unsigned block, unsigned slot, std::shared_ptr<SerialMemory> memory,
                         int firstLine) {
    if (memory) {
        // Must happen before the pointer is moved into Attach below, which leaves it empty.
        memory->SetTime(this);
    }
    const unsigned first = firstLine >= 0 ? static_cast<unsigned>(firstLine) : 4 * (slot & 1);
    Smif(block).Attach(slot, std::move(memory), first);
}

void Board::SetSmifWiring(unsigned block, const SmifWiring& pins) {
    // Just the address is kept, so the wiring must stay alive while the board uses it.
    wiring[block & 1] = &pins;
    // Taken again from the new pins, so that changing the wiring is not seen as a reset release by
    // WatchResetPins.
    resetHeld[block & 1] = ResetHeld(block & 1);
}

bool Board::ResetHeld(unsigned block) const {
    const std::optional<PinRef>& pin = wiring[block & 1]->reset;
    constexpr unsigned HighImpedance = 0;
    // The low three bits of the drive mode decide, so a mode of 8 counts as high impedance just
    // like 0. Wiring without a reset pin is never held.
    return pin && !models.gpio.OutputLevel(pin->port, pin->pin) &&
           (models.gpio.DriveMode(pin->port, pin->pin) & 7) != HighImpedance;
}

// The memories start over when their reset input is let go.
void Board::WatchResetPins() {
    for (unsigned block = 0; block < 2; ++block) {
        const bool held = ResetHeld(block);
        // Acts on the change from held to released; further GPIO writes with the pin already
        // released do not reset the memories again.
        if (resetHeld[block] && !held) {
            for (unsigned slot = 0; slot < 2; ++slot) {
                if (SerialMemory* memory = models.Smif(block).Memory(slot)) {
                    memory->ResetReleased();
                }
            }
        }
        resetHeld[block] = held;
    }
}

boardsim::BootRom& Board::BootRom() {
    models.bootRom.Serve();
    return models.bootRom;
}

uint64_t Board::NanosecondsNow() const {
    // Multiplied before dividing to keep the fraction: at 24 MHz, 24 instructions give 1000 ns,
    // and a single one gives 41.
    return executed * 1000000000ull / options.coreHz;
}

bool Board::ClockRootEnabled(unsigned block) const {
    return (models.clocks.Register(SmifClockRootRegister(*wiring[block & 1])) & ClockRootEnable) !=
           0;
}

std::optional<uint64_t> Board::ClockHz(unsigned block) const {
    return models.clocks.RootHz(wiring[block & 1]->clockRoot);
}

SmifSignals Board::Signals(unsigned block) const {
    SmifSignals signals;
    const SmifWiring& pins = *wiring[block & 1];
    auto routed = [&](PinRef pin) {
        return models.hsiom.Routing(pin.port, pin.pin) == pins.routing;
    };
    std::string missing;
    // Tests one pin and, if it is not routed, adds its name to the list, so that the message names
    // all missing pins together.
    auto check = [&](PinRef pin, const std::string& what) {
        if (routed(pin)) {
            return true;
        }
        missing += (missing.empty() ? "" : ", ") + what + " (" + PinText(pin) + ")";
        return false;
    };
    signals.clock = check(pins.clock, "clock");
    signals.selects = 0;
    for (unsigned slot = 0; slot < 2; ++slot) {
        if (check(pins.select[slot], "select " + std::to_string(slot))) {
            // One bit per slot: both selects routed give 3.
            signals.selects = static_cast<uint8_t>(signals.selects | 1u << slot);
        }
    }
    signals.dataLines = 0;
    for (unsigned line = 0; line < 8; ++line) {
        if (check(pins.data[line], "data line " + std::to_string(line))) {
            signals.dataLines = static_cast<uint8_t>(signals.dataLines | 1u << line);
        }
    }
    if (!missing.empty()) {
        signals.missing =
            "pins not routed to the block on the " + std::string(pins.name) + ": " + missing;
    }
    if (ResetHeld(block)) {
        // The reset pin can be dereferenced here because ResetHeld is true only when the wiring
        // has one.
        signals.inReset =
            "the memories are held in reset (" + PinText(*pins.reset) + " driven low)";
    }
    return signals;
}

// Uses the bus as the core would. The first error ends the sequence and is returned, but writes
// already made stay in place.
std::string Board::ConnectSmif(unsigned block) {
    const uint32_t root = SmifClockRootRegister(*wiring[block & 1]);
    uint32_t value = 0;
    std::string error = bus.Read(root, 4, value);
    if (error.empty()) {
        // Read first and written back with the enable bit added, so the other settings of the
        // clock root survive.
        error = bus.Write(root, 4, value | ClockRootEnable);
    }
    const SmifWiring& pins = *wiring[block & 1];
    auto route = [&](PinRef pin) {
        // One byte per pin: pin 3 of port 2 is at HsiomBase + 2 * HsiomStride + 3.
        const uint32_t at = gpio::HsiomBase + pin.port * gpio::HsiomStride + pin.pin;
        // Once an error is set, the remaining calls do nothing, which preserves the first error
        // text.
        if (error.empty()) {
            error = bus.Write(at, 1, pins.routing);
        }
    };
    route(pins.clock);
    route(pins.select[0]);
    route(pins.select[1]);
    for (PinRef pin : pins.data) {
        route(pin);
    }
    return error;
}

}  // namespace boardsim
