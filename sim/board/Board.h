// One simulated microcontroller: a Cortex-M0 class core in the emulator, RAM for the image and
// its stack, and the peripheral models behind the strict memory map (MemoryMap.h). The host side
// loads an image, calls its entry points under an instruction budget and inspects the models.
// Emulated time runs at one core clock per executed instruction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Bus.h"
#include "sim/board/ElfImage.h"
#include "sim/board/MemoryMap.h"
#include "sim/board/SerialMemory.h"
#include "sim/board/SmifPins.h"

struct uc_struct;

namespace boardsim {

struct BoardOptions {
    uint32_t ramBase = 0x08000000;
    uint32_t ramSize = 0x00100000;
    // The stack sits at the top of RAM; it is painted before each call to measure its use.
    // Below it lies an unmapped guard page, so a stack overflow stops the run. Both sizes and
    // the RAM base are multiples of 4 KiB.
    uint32_t stackSize = 0x00002000;
    ClockOptions clocks;
    // Core clock of the emulated time base (what the images' fixed clock set-up assumes).
    uint32_t coreHz = 24000000;
    // The core's bus master number (0..15): 1 an application core; 0 and 14 are other masters.
    unsigned busMaster = 1;
    BootRomOptions bootRom;
};

struct CallResult {
    enum class Outcome : uint8_t {
        Returned,         // the entry point returned to the host; r0 is its result
        Breakpoint,       // a BKPT instruction handed control back; Resume continues
        BudgetExhausted,  // the instruction budget ran out
        Fault,            // unmapped or refused access, bad instruction...; see error
    };
    Outcome outcome = Outcome::Fault;
    uint32_t r0 = 0;
    uint32_t pc = 0;              // where the core stopped (the BKPT, the faulting instruction)
    std::string error;            // empty unless Fault or BudgetExhausted
    uint64_t instructions = 0;    // executed by this call or resume
    uint32_t stackBytesUsed = 0;  // deepest stack use since the call began

    bool Returned() const { return outcome == Outcome::Returned; }
    bool Completed() const { return outcome == Outcome::Returned; }
};

class Board : public InstructionClock,
              public TimeSource,
              public SmifEnvironment,
              public RamPort {
  public:
    // Where a return to the host lands: no model claims it on any board.
    static constexpr uint32_t StopAddress = 0x3FFFF000;

    explicit Board(BoardOptions options = {});
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Copies the image's code segment to a word-aligned RAM address below the stack and keeps
    // its symbols for Call. Returns an error text, empty on success.
    std::string Load(const ElfImage& image, uint32_t loadAddress);
    uint32_t LoadAddress() const { return loadAddress; }
    // Address of a global symbol of the loaded image (load address + value; for a function the
    // address of its first instruction, without the Thumb bit), or an error text.
    std::string SymbolAddress(const std::string& name, uint32_t& address) const;

    // Calls an entry point of the loaded image with up to four arguments in R0..R3, a fresh
    // stack and LR at the stop address.
    CallResult Call(const std::string& entry, const std::vector<uint32_t>& arguments,
                    uint64_t instructionBudget);
    CallResult CallAddress(uint32_t address, const std::vector<uint32_t>& arguments,
                           uint64_t instructionBudget);
    // Continues after a breakpoint at the next instruction.
    CallResult Resume(uint64_t instructionBudget);

    // Core registers 0..15 (13 SP, 14 LR, 15 PC).
    uint32_t CoreRegister(unsigned number) const;

    // RAM as the host sees it (error text when outside RAM). Safe while the core runs (the
    // boot ROM writes its answers from inside a register access).
    std::string WriteRam(uint32_t address, const std::vector<uint8_t>& bytes) override;
    std::string ReadRam(uint32_t address, uint32_t size, std::vector<uint8_t>& out) const override;
    uint32_t RamBase() const { return options.ramBase; }
    uint32_t RamEnd() const { return options.ramBase + options.ramSize; }
    uint32_t StackBase() const { return RamEnd() - options.stackSize; }
    // End of the RAM an image and its buffers may use (the guard page follows).
    uint32_t LoadableEnd() const { return StackBase() - GuardSize; }
    static constexpr uint32_t GuardSize = 0x1000;

    // Any address of the memory map as the core would access it (registers with their side
    // effects, memory windows). Error text for unclaimed or refused accesses.
    std::string BusRead(uint32_t address, unsigned size, uint32_t& value);
    std::string BusWrite(uint32_t address, unsigned size, uint32_t value);
    // Reads and writes through a SMIF memory window (0x60000000... SMIF0, 0x80000000... SMIF1).
    std::string ReadWindow(uint32_t address, uint32_t size, std::vector<uint8_t>& out);
    std::string WriteWindow(uint32_t address, const std::vector<uint8_t>& bytes);

    // Puts a memory model behind a slot (0 or 1) of SMIF block 0 or 1, on the data lines from
    // firstLine up (default: slot 0 on lines 0..3, slot 1 on lines 4..7).
    void AttachMemory(unsigned block, unsigned slot, std::shared_ptr<SerialMemory> memory,
                      int firstLine = -1);
    // The pins the board connects to a block's signals (by default the Tarnel boards' pins).
    void SetSmifWiring(unsigned block, const SmifWiring& wiring);
    const SmifWiring& Wiring(unsigned block) const { return *wiring[block & 1]; }
    // What a debugger script would do before driving a block by hand: enable its clock root
    // and route its pins. Returns an error text, empty on success.
    std::string ConnectSmif(unsigned block);

    SmifBlock& Smif(unsigned block) { return models.Smif(block & 1); }
    GpioPorts& Gpio() { return models.gpio; }
    Hsiom& PinRouting() { return models.hsiom; }
    Watchdog& Wdt() { return models.watchdog; }
    SysTick& Tick() { return models.systick; }
    Clocks& Clock() { return models.clocks; }
    Nvic& InterruptController() { return models.nvic; }
    IpcChannels& Ipc() { return models.ipc; }
    // The boot ROM, with every answer due by now worked out.
    boardsim::BootRom& BootRom();
    Bus& MemoryMap() { return bus; }
    uint32_t CoreHz() const { return options.coreHz; }

    uint64_t InstructionsNow() const override { return executed; }
    uint64_t NanosecondsNow() const override;
    bool ClockRootEnabled(unsigned block) const override;
    SmifSignals Signals(unsigned block) const override;
    std::optional<uint64_t> ClockHz(unsigned block) const override;
    uint64_t CoreInstructions() const override { return executed; }

  private:
    struct Hooks;
    friend struct Hooks;
    void MapRegions();
    void StopRun(const std::string& error);
    bool InRam(uint32_t address, uint32_t size) const;
    // The memories of a block whose wiring has a reset pin are held in reset while the pin is
    // driven low (output 0, drive mode other than high impedance).
    bool ResetHeld(unsigned block) const;
    void WatchResetPins();
    void PaintStack();
    uint32_t MeasureStack() const;
    CallResult Run(uint32_t startPc, uint64_t budget);

    BoardOptions options;
    uc_struct* engine = nullptr;
    std::unique_ptr<Hooks> hooks;
    Bus bus;
    BoardModels models;
    const SmifWiring* wiring[2];
    bool resetHeld[2] = {false, false};

    std::vector<ElfSymbol> symbols;
    uint32_t loadAddress = 0;
    bool loaded = false;
    uint64_t executed = 0;

    std::string initError;  // the emulator could not be set up
    // Set by the hooks during a run.
    std::string runError;
    bool breakpointHit = false;
    bool haltedAtBreakpoint = false;
    uint32_t breakpointPc = 0;
};

// Instruction budget large enough for any entry point of the images on a sane memory.
constexpr uint64_t DefaultInstructionBudget = 200000000;

}  // namespace boardsim
