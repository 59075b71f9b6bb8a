// Every failure code of tarvis-dq-loader and ombr-dq-loader, each provoked by its fault: a
// memory register that does not take its value, a memory that stays busy or reports an error, a
// step of a transaction the interface never takes (its command queue stays full from that
// transaction on), a busy interface, a delay-locked loop set for the wrong band. Every wait ends
// in bounded time, also where the image's transfer time-out would be "none".
#include <gtest/gtest.h>

#include <functional>

#include "tests/tarvis_ombr/QuadNorBoard.h"

namespace quadnortest {
namespace {

using R = boardsim::RegisterNorRegister;

// A volatile register's key in stuckBits is this base plus the register's number.
constexpr uint32_t Vol = boardsim::RegisterNorFlash::VolatileBase;

// Entries that end a transaction: the last bit, or a release entry.
bool EndsTransaction(uint32_t entry) {
    // Bit 19 is the last bit. Bits 24 to 26 hold the entry's kind, and kind 4 is the release
    // entry: 0x04000000 >> 24 gives 4.
    return (entry & (1u << 19)) != 0 || ((entry >> 24) & 7) == 4;
}

// Start of the `n`-th transaction (from 0) whose command byte is `opcode`, counted from the
// start of the `afterN`-th transaction with `afterOpcode` when that is given; `entries.size()`
// when there is none.
size_t TransactionStart(const std::vector<uint32_t>& entries, uint8_t opcode, unsigned n,
                        uint8_t afterOpcode = 0, unsigned afterN = 0) {
    // Indexes into entries where a transaction begins: the first entry, and each entry that
    // follows one ending a transaction. Searching these alone keeps an address or data entry whose
    // low byte happens to equal the opcode from being taken for a command.
    std::vector<size_t> starts;
    bool start = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (start) {
            starts.push_back(i);
        }
        start = EndsTransaction(entries[i]);
    }
    // The command byte is the low eight bits of a transaction's first entry.
    auto opcodeAt = [&](size_t i) { return static_cast<uint8_t>(entries[i] & 0xFF); };
    size_t from = 0;
    if (afterOpcode != 0) {
        // Stays past the end when the afterN-th match is missing, so the second search finds
        // nothing and the function returns entries.size() instead of a transaction from the wrong
        // place.
        from = starts.size();
        for (size_t k = 0, seen = 0; k < starts.size(); ++k) {
            // The counter moves on matches alone, because && skips seen++ for other opcodes. With
            // afterN = 1 the first match compares 0 and goes on, and the second compares 1 and
            // stops.
            if (opcodeAt(starts[k]) == afterOpcode && seen++ == afterN) {
                from = k;
                break;
            }
        }
    }
    // For {0x05, 0, 0x71, 1} the search starts at the second 0x71 transaction and returns the
    // first 0x05 after it, which is the status read that waits for the second register write. The
    // starting transaction itself is included, so it would count if both opcodes were the same.
    for (size_t k = from, seen = 0; k < starts.size(); ++k) {
        if (opcodeAt(starts[k]) == opcode && seen++ == n) {
            return starts[k];
        }
    }
    return entries.size();
}

// A transaction the interface never takes: the n-th one with this opcode (after the afterN-th
// one with afterOpcode) in what a fault-free run of the call hands over.
struct Refused {
    uint8_t opcode = 0;  // 0: no such fault
    unsigned n = 0;
    uint8_t afterOpcode = 0;
    unsigned afterN = 0;
};

// One row of the table below. A row provokes its failure either through refused or through fault,
// and leaves the other empty. Trailing members that a row omits take their initializers, which
// means no power-up value.
struct FailureCase {
    const char* name;
    const QuadNorImage* image;
    const char* entry;  // "Init", or an entry point called after a fault-free Init
    uint32_t expected;
    Refused refused;
    std::function<void(QuadNorBoard&)> fault;  // set before the call (null: none)
    // A non-volatile register value both memories power up with (value 0: none).
    R powerRegister = R::Status1;
    // A stuck bit keeps the value it powered up with, so it shows as a failure only where that
    // differs from what the image writes. The rows that set this start both memories with the bit
    // at 1. The memory that is not stuck still takes the written value, so the code tells which of
    // the two failed.
    uint8_t powerValue = 0;
};

// The memory at `slot` keeps these bits of a volatile register.
std::function<void(QuadNorBoard&)> Stuck(unsigned slot, R reg, uint8_t bits) {
    // Captured by value, because the function is stored in the table and runs long after Stuck has
    // returned. One slot alone is changed, which is what separates the Memory1 codes from the
    // Memory2 codes.
    return [=](QuadNorBoard& b) {
        b.memory(slot).Options().stuckBits[Vol + static_cast<uint32_t>(reg)] = bits;
    };
}

// Applies the same fault to both memories, for failures whose code does not depend on which memory
// caused them.
std::function<void(QuadNorBoard&)> Memory(std::function<void(boardsim::RegisterNorOptions&)> set) {
    return [=](QuadNorBoard& b) {
        set(b.memory(0).Options());
        set(b.memory(1).Options());
    };
}

std::function<void(QuadNorBoard&)> Block(std::function<void(boardsim::SmifOptions&)> set) {
    return [=](QuadNorBoard& b) { set(b.smif().Options()); };
}

void StuckBusy(boardsim::RegisterNorOptions& o) {
    o.stuckBusy = true;
}
void EraseError(boardsim::RegisterNorOptions& o) {
    o.eraseError = true;
}
void ProgramError(boardsim::RegisterNorOptions& o) {
    o.programError = true;
}
void BusyForEver(boardsim::SmifOptions& o) {
    // The largest count there is, far above the 100 that Prepare puts in zu_smifBusyReads, so the
    // block does not become free within the call. In erase and program calls this hits the switch
    // to command mode, for example 337 for EraseSector on Tarvis.
    o.busyStateReads = ~0u;
}
void BusyAfterFirstModeChange(boardsim::SmifOptions& o) {
    // Lets the switch to command mode through and blocks the one back to memory mode. EraseSector
    // on Tarvis thus gets past 337, does its erase and ends with 343.
    o.busyAfterModeChanges = 1;
}
void NoReceivedBytes(boardsim::SmifOptions& o) {
    // Commands still go out but no status byte comes back, so the wait for the erase has to end by
    // its own bound. It gives the same code as an erase that reports an error.
    o.stallReceive = true;
}

// An image variable at `symbol` + `offset` overwritten before the call.
std::function<void(QuadNorBoard&)> ImageBytes(const char* symbol, uint32_t offset,
                                              std::vector<uint8_t> bytes) {
    // The test applies this after Prepare, so Init cases find the changed bytes when Init runs.
    // WriteRam returns an error text, which is empty on success.
    return [=](QuadNorBoard& b) {
        EXPECT_EQ(b.board().WriteRam(b.LocalAddress(symbol) + offset, bytes), "");
    };
}

std::vector<uint8_t> Le32(uint32_t value) {
    // Least significant byte first, as the image's RAM holds its words: 150000000 is 0x08F0D180
    // and becomes 80 D1 F0 08.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

// Both SlotSetUpRefused rows write 16 to this one byte, a value that the image's slot set-up turns
// down with 281 or 325.
constexpr uint32_t ReadLatencyCodeOffset = 24;  // of smifDev0Cfg

// Tarvis writes Config1 to Config4 and then the scratch register, so n = 0 to 4 in {0x06, n} and
// {0x71, n} picks the register. Its codes rise by ten per register from 231, and the last digit
// names the step: 1 write enable, 2 write, 3 wait, 4 and 5 the check of memory 1 and 2. Ombr first
// writes with 0x01 twice, so its scratch register is the third 0x06 but the first 0x71. Several
// faults may share a code: a refused 0x65 read gives the same 234 as a mismatch in memory 1.
const FailureCase Cases[] = {
    // tarvis-dq-loader: Init.
    {"TarvisSingleResetRefused", &Tarvis, "Init", 221, {0x66, 0}, nullptr},
    {"TarvisQuadResetRefused", &Tarvis, "Init", 222, {0x66, 1}, nullptr},
    {"TarvisConfig1WriteEnableRefused", &Tarvis, "Init", 231, {0x06, 0}, nullptr},
    {"TarvisConfig1WriteRefused", &Tarvis, "Init", 232, {0x71, 0}, nullptr},
    {"TarvisConfig1WaitFailed", &Tarvis, "Init", 233, {0x05, 0, 0x71, 0}, nullptr},
    {"TarvisConfig1Memory1",
     &Tarvis,
     "Init",
     234,
     {},
     Stuck(0, R::Config1, 0x02),
     R::Config1,
     0x02},
    {"TarvisConfig1Memory2",
     &Tarvis,
     "Init",
     235,
     {},
     Stuck(1, R::Config1, 0x02),
     R::Config1,
     0x02},
    {"TarvisConfig1ReadRefused", &Tarvis, "Init", 234, {0x65, 0}, nullptr},
    {"TarvisConfig2WriteEnableRefused", &Tarvis, "Init", 241, {0x06, 1}, nullptr},
    {"TarvisConfig2WriteRefused", &Tarvis, "Init", 242, {0x71, 1}, nullptr},
    {"TarvisConfig2WaitFailed", &Tarvis, "Init", 243, {0x05, 0, 0x71, 1}, nullptr},
    {"TarvisConfig2Memory1", &Tarvis, "Init", 244, {}, Stuck(0, R::Config2, 0x08)},
    {"TarvisConfig2Memory2", &Tarvis, "Init", 245, {}, Stuck(1, R::Config2, 0x08)},
    {"TarvisConfig3WriteEnableRefused", &Tarvis, "Init", 251, {0x06, 2}, nullptr},
    {"TarvisConfig3WriteRefused", &Tarvis, "Init", 252, {0x71, 2}, nullptr},
    {"TarvisConfig3WaitFailed", &Tarvis, "Init", 253, {0x05, 0, 0x71, 2}, nullptr},
    {"TarvisConfig3Memory1", &Tarvis, "Init", 254, {}, Stuck(0, R::Config3, 0x02)},
    {"TarvisConfig3Memory2", &Tarvis, "Init", 255, {}, Stuck(1, R::Config3, 0x02)},
    {"TarvisConfig4WriteEnableRefused", &Tarvis, "Init", 261, {0x06, 3}, nullptr},
    {"TarvisConfig4WriteRefused", &Tarvis, "Init", 262, {0x71, 3}, nullptr},
    {"TarvisConfig4WaitFailed", &Tarvis, "Init", 263, {0x05, 0, 0x71, 3}, nullptr},
    {"TarvisConfig4Memory1", &Tarvis, "Init", 264, {}, Stuck(0, R::Config4, 0x10)},
    {"TarvisConfig4Memory2", &Tarvis, "Init", 265, {}, Stuck(1, R::Config4, 0x10)},
    {"TarvisScratchWriteEnableRefused", &Tarvis, "Init", 271, {0x06, 4}, nullptr},
    {"TarvisScratchWriteRefused", &Tarvis, "Init", 272, {0x71, 4}, nullptr},
    {"TarvisScratchWaitFailed", &Tarvis, "Init", 273, {0x05, 0, 0x71, 4}, nullptr},
    {"TarvisScratchMemory1", &Tarvis, "Init", 274, {}, Stuck(0, R::DataLearning, 0x02)},
    {"TarvisScratchMemory2", &Tarvis, "Init", 275, {}, Stuck(1, R::DataLearning, 0x02)},
    {"TarvisRegisterWriteNeverEnds", &Tarvis, "Init", 233, {}, Memory(StuckBusy)},
    {"TarvisSlotSetUpRefused",
     &Tarvis,
     "Init",
     281,
     {},
     ImageBytes("smifDev0Cfg", ReadLatencyCodeOffset, {16})},
    {"TarvisMemoryModeRefused", &Tarvis, "Init", 283, {}, Block(BusyForEver)},
    // tarvis-dq-loader: erase and program.
    {"TarvisEraseCommandModeRefused", &Tarvis, "EraseSector", 337, {}, Block(BusyForEver)},
    {"TarvisEraseWriteEnableRefused", &Tarvis, "EraseSector", 340, {0x06, 0}, nullptr},
    {"TarvisEraseCommandRefused", &Tarvis, "EraseSector", 341, {0xDC, 0}, nullptr},
    {"TarvisEraseStatusRefused", &Tarvis, "EraseSector", 342, {0x05, 0}, nullptr},
    {"TarvisEraseNeverEnds", &Tarvis, "EraseSector", 342, {}, Memory(StuckBusy)},
    {"TarvisEraseError", &Tarvis, "EraseSector", 342, {}, Memory(EraseError)},
    {"TarvisEraseStatusNeverArrives", &Tarvis, "EraseSector", 342, {}, Block(NoReceivedBytes)},
    {"TarvisEraseMemoryModeRefused",
     &Tarvis,
     "EraseSector",
     343,
     {},
     Block(BusyAfterFirstModeChange)},
    {"TarvisChipCommandModeRefused", &Tarvis, "EraseChip", 348, {}, Block(BusyForEver)},
    {"TarvisChipWriteEnableRefused", &Tarvis, "EraseChip", 349, {0x06, 0}, nullptr},
    {"TarvisChipCommandRefused", &Tarvis, "EraseChip", 350, {0x60, 0}, nullptr},
    {"TarvisChipNeverEnds", &Tarvis, "EraseChip", 351, {}, Memory(StuckBusy)},
    {"TarvisChipMemoryModeRefused", &Tarvis, "EraseChip", 352, {}, Block(BusyAfterFirstModeChange)},
    {"TarvisProgramCommandModeRefused", &Tarvis, "ProgramPage", 376, {}, Block(BusyForEver)},
    {"TarvisProgramWriteEnableRefused", &Tarvis, "ProgramPage", 377, {0x06, 0}, nullptr},
    {"TarvisProgramSendRefused", &Tarvis, "ProgramPage", 378, {0x12, 0}, nullptr},
    {"TarvisProgramNeverEnds", &Tarvis, "ProgramPage", 379, {}, Memory(StuckBusy)},
    {"TarvisProgramError", &Tarvis, "ProgramPage", 379, {}, Memory(ProgramError)},
    {"TarvisProgramMemoryModeRefused",
     &Tarvis,
     "ProgramPage",
     380,
     {},
     Block(BusyAfterFirstModeChange)},

    // ombr-dq-loader: Init.
    {"OmbrDelayLineBelowItsBands",
     &Ombr,
     "Init",
     200,
     {},
     ImageBytes("dll_cfg", 0, Le32(150000000))},
    {"OmbrDelayLineAboveItsBands",
     &Ombr,
     "Init",
     200,
     {},
     ImageBytes("dll_cfg", 0, Le32(400000001))},
    {"OmbrDelayLineForAnotherBandNeverLocks",
     &Ombr,
     "Init",
     215,
     {},
     ImageBytes("dll_cfg", 0, Le32(200000000))},
    {"OmbrResetRefused", &Ombr, "Init", 161, {0x66, 0}, nullptr},
    {"OmbrResetItselfRefused", &Ombr, "Init", 161, {0x99, 0}, nullptr},
    {"OmbrSingleWriteEnableRefused", &Ombr, "Init", 162, {0x06, 0}, nullptr},
    {"OmbrSingleWriteRefused", &Ombr, "Init", 162, {0x01, 0}, nullptr},
    {"OmbrQuadWriteEnableRefused", &Ombr, "Init", 163, {0x06, 1}, nullptr},
    {"OmbrQuadWriteRefused", &Ombr, "Init", 163, {0x01, 1}, nullptr},
    {"OmbrQuadWriteWaitFailed", &Ombr, "Init", 167, {0x05, 0, 0x01, 1}, nullptr},
    {"OmbrRegisterWriteNeverEnds", &Ombr, "Init", 167, {}, Memory(StuckBusy)},
    {"OmbrConfig1Memory1", &Ombr, "Init", 267, {}, Stuck(0, R::Config1, 0x02), R::Config1, 0x02},
    {"OmbrConfig1Memory2", &Ombr, "Init", 272, {}, Stuck(1, R::Config1, 0x02), R::Config1, 0x02},
    {"OmbrConfig1ReadRefused", &Ombr, "Init", 267, {0x65, 0}, nullptr},
    {"OmbrConfig2Memory1", &Ombr, "Init", 278, {}, Stuck(0, R::Config2, 0x01)},
    {"OmbrConfig2Memory2", &Ombr, "Init", 283, {}, Stuck(1, R::Config2, 0x01)},
    {"OmbrConfig3Memory1", &Ombr, "Init", 289, {}, Stuck(0, R::Config3, 0x08)},
    {"OmbrConfig3Memory2", &Ombr, "Init", 294, {}, Stuck(1, R::Config3, 0x08)},
    {"OmbrConfig4Memory1", &Ombr, "Init", 300, {}, Stuck(0, R::Config4, 0x01), R::Config4, 0x01},
    {"OmbrConfig4Memory2", &Ombr, "Init", 305, {}, Stuck(1, R::Config4, 0x01), R::Config4, 0x01},
    {"OmbrScratchWriteEnableRefused", &Ombr, "Init", 164, {0x06, 2}, nullptr},
    {"OmbrScratchWriteRefused", &Ombr, "Init", 165, {0x71, 0}, nullptr},
    {"OmbrScratchWaitFailed", &Ombr, "Init", 166, {0x05, 0, 0x71, 0}, nullptr},
    {"OmbrScratchMemory1", &Ombr, "Init", 315, {}, Stuck(0, R::DataLearning, 0x02)},
    {"OmbrScratchMemory2", &Ombr, "Init", 320, {}, Stuck(1, R::DataLearning, 0x02)},
    {"OmbrSlotSetUpRefused",
     &Ombr,
     "Init",
     325,
     {},
     ImageBytes("smifDev0Cfg", ReadLatencyCodeOffset, {16})},
    {"OmbrMemoryModeRefused", &Ombr, "Init", 327, {}, Block(BusyForEver)},
    // ombr-dq-loader: erase and program.
    {"OmbrEraseCommandModeRefused", &Ombr, "EraseSector", 341, {}, Block(BusyForEver)},
    {"OmbrEraseWriteEnableRefused", &Ombr, "EraseSector", 342, {0x06, 0}, nullptr},
    {"OmbrEraseCommandRefused", &Ombr, "EraseSector", 343, {0xDC, 0}, nullptr},
    {"OmbrEraseStatusRefused", &Ombr, "EraseSector", 347, {0x05, 0}, nullptr},
    {"OmbrEraseNeverEnds", &Ombr, "EraseSector", 347, {}, Memory(StuckBusy)},
    {"OmbrEraseError", &Ombr, "EraseSector", 347, {}, Memory(EraseError)},
    {"OmbrEraseStatusNeverArrives", &Ombr, "EraseSector", 347, {}, Block(NoReceivedBytes)},
    {"OmbrEraseMemoryModeRefused", &Ombr, "EraseSector", 348, {}, Block(BusyAfterFirstModeChange)},
    {"OmbrChipCommandModeRefused", &Ombr, "EraseChip", 355, {}, Block(BusyForEver)},
    {"OmbrChipWriteEnableRefused", &Ombr, "EraseChip", 356, {0x06, 0}, nullptr},
    {"OmbrChipCommandRefused", &Ombr, "EraseChip", 357, {0x60, 0}, nullptr},
    {"OmbrChipNeverEnds", &Ombr, "EraseChip", 358, {}, Memory(StuckBusy)},
    {"OmbrChipMemoryModeRefused", &Ombr, "EraseChip", 359, {}, Block(BusyAfterFirstModeChange)},
    {"OmbrProgramCommandModeRefused", &Ombr, "ProgramPage", 369, {}, Block(BusyForEver)},
    {"OmbrProgramWriteEnableRefused", &Ombr, "ProgramPage", 370, {0x06, 0}, nullptr},
    {"OmbrProgramSendRefused", &Ombr, "ProgramPage", 371, {0x12, 0}, nullptr},
    {"OmbrProgramNeverEnds", &Ombr, "ProgramPage", 377, {}, Memory(StuckBusy)},
    {"OmbrProgramError", &Ombr, "ProgramPage", 377, {}, Memory(ProgramError)},
    {"OmbrProgramMemoryModeRefused",
     &Ombr,
     "ProgramPage",
     378,
     {},
     Block(BusyAfterFirstModeChange)},
};

// Run and Prepare are shared by the fault-free run and the faulty one. Both runs must go through
// the same steps, or an entry index found in the first would point elsewhere in the second.
class QuadNorFailure : public ::testing::TestWithParam<FailureCase> {
  protected:
    // The entry point of the case: Init, or a call that needs no earlier erase.
    static uint32_t Run(QuadNorBoard& b, const FailureCase& c, uint64_t budget,
                        boardsim::CallResult& result) {
        // Calls go through Try with a budget, and the whole result is handed back, so the test can
        // tell a call that returned from one that was stopped.
        const std::string entry = c.entry;
        const uint32_t window = c.image->window;
        if (entry == "Init") {
            result = b.Try("Init", {window, 0, 0}, budget);
        } else if (entry == "ProgramPage") {
            const uint32_t buffer = b.Bytes(Pattern(c.image->page, 3));
            // 0x80000 is the sector size of both images, so this programs the first page of the
            // second sector. The memories are freshly made for each board, which is why no erase
            // comes first.
            result = b.Try("ProgramPage", {window + 0x80000, c.image->page, buffer}, budget);
        } else if (entry == "EraseSector") {
            result = b.Try("EraseSector", {window + 0x80000}, budget);
        } else {
            // What is left in the table is EraseChip, which takes no arguments.
            result = b.Try(entry, {}, budget);
        }
        return result.r0;
    }

    // A board with short waits; Init done unless the case is about Init.
    static void Prepare(QuadNorBoard& b, const FailureCase& c) {
        // The bounds go in before Init, so that they also hold for a fault that strikes within
        // Init.
        b.ShortenWaits();
        b.SetImageWord("zu_smifBusyReads", 100);
        // Erase and program cases need a working Init first, and the test sets faults only after
        // Prepare. ASSERT_EQ leaves just this function when it fails, so the test body still goes
        // on with the failure recorded.
        if (std::string(c.entry) != "Init") {
            ASSERT_EQ(b.Init(), 0u);
        }
        // Drops what Init pushed, so index 0 in QueueEntries is the first entry of the call under
        // test.
        b.smif().ClearLogs();
    }
};

// A refused transaction takes two runs: the first, without faults, finds the index of the
// transaction's first entry, and the second blocks the queue from that index on. Cases with a
// fault function need the second run alone.
TEST_P(QuadNorFailure, EndsTheCallWithItsCode) {
    const FailureCase& c = GetParam();
    constexpr uint64_t Budget = 200000000;
    size_t refuseFrom = 0;
    // The position is measured instead of being written in the table, so the rows stay valid when
    // the image pushes more or fewer entries ahead of the transaction.
    if (c.refused.opcode != 0) {
        // Where the transaction lies in what a fault-free run hands over.
        QuadNorBoard clean(*c.image);
        Prepare(clean, c);
        boardsim::CallResult result;
        // The clean call must succeed, since a run that broke off early could lack the wanted
        // transaction or hold a different sequence.
        ASSERT_EQ(Run(clean, c, Budget, result), 0u);
        const std::vector<uint32_t> entries = clean.QueueEntries();
        refuseFrom = TransactionStart(entries, c.refused.opcode, c.refused.n, c.refused.afterOpcode,
                                      c.refused.afterN);
        // TransactionStart returns entries.size() when nothing matches. Blocking from there would
        // refuse nothing, so the case stops here with a clear message.
        ASSERT_LT(refuseFrom, entries.size()) << "the fault-free run has no such transaction";
    }
    boardsim::RegisterNorOptions memory(c.image->family);
    if (c.powerValue != 0) {
        // Set before the board is built, because the memories take their power-up values from the
        // options they are created with. The register number is the index.
        memory.nonVolatile[static_cast<uint8_t>(c.powerRegister)] = c.powerValue;
    }
    QuadNorBoard b(*c.image, 0, &memory);
    Prepare(b, c);
    if (c.refused.opcode != 0) {
        // The queue takes as many entries as come before the transaction and then stays full. With
        // refuseFrom = 12, entries 0 to 11 go in and entry 12, the one with the command byte, does
        // not. The read count of ~0u keeps it full for the rest of the call.
        b.smif().Options().commandQueueFullAfter = static_cast<unsigned>(refuseFrom);
        b.smif().Options().commandQueueFullReads = ~0u;
    }
    if (c.fault) {
        // Comes after Prepare, so an Init done there ran without the fault and the code can only
        // come from the call under test.
        c.fault(b);
    }
    boardsim::CallResult result;
    EXPECT_EQ(Run(b, c, Budget, result), c.expected) << result.error;
    // The code alone does not prove a proper end, because r0 holds some value even when a call is
    // stopped by its budget or by an error.
    EXPECT_EQ(result.outcome, boardsim::CallResult::Outcome::Returned) << result.error;
    // Whatever failed, the erase and program entry points leave the block in memory mode (unless
    // the block itself refused the switch).
    const std::string entry = c.entry;
    // Checks the erase and program cases that work by a refused transaction. Cases with a fault
    // function are left out, because BusyForEver and BusyAfterFirstModeChange block the mode
    // switch itself.
    if (entry != "Init" && !c.fault) {
        EXPECT_TRUE(b.smif().MemoryMode());
    }
}

// The case name becomes the last part of the test's name, so a single failure code can be run by
// filter. GoogleTest requires these names to be unique and made of letters, digits and
// underscores, which holds for new rows too.
INSTANTIATE_TEST_SUITE_P(Codes, QuadNorFailure, ::testing::ValuesIn(Cases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quadnortest
