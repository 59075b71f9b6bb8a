// The calls of the boardsim command line, as one table (name, form, help, what Init is told when
// the call follows it, and the code that runs it), and the session that runs them on a board
// with an image loaded.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Board.h"
#include "sim/board/FlashDevice.h"

namespace boardsim {

class Session;
using CallFields = std::vector<std::string>;

struct CallKind {
    const char* name;
    const char* form;  // as the usage shows it
    const char* help;
    unsigned minFields;  // fields after the name; the last one may hold ':'
    unsigned maxFields;
    uint32_t
        functionCode;  // passed to Init when this call follows it (1 erase, 2 program, 3 verify)
    bool (Session::*run)(const CallFields& fields);
};

const std::vector<CallKind>& CallKinds();
const CallKind* FindCall(const std::string& text);

class Session {
  public:
    Session(Board& board, const ElfImage& image, uint32_t loadAddress, uint64_t budget);

    // What init without ADR passes (by default the descriptor's DevAdr, or 0 without one).
    void SetInitAddress(uint32_t address) { initAddress = address; }

    // Runs one call and prints its line; true when it succeeded. nextCall tells Init what follows.
    bool Run(const std::string& call, const std::string& nextCall);
    // Prints and forgets what the models noted since the last call.
    void PrintDiagnostics(const std::vector<std::shared_ptr<SerialMemory>>& memories);

    bool Init(const CallFields& fields);
    bool Resume(const CallFields& fields);
    bool Load(const CallFields& fields);
    bool UnInit(const CallFields& fields);
    bool EraseSector(const CallFields& fields);
    bool EraseChip(const CallFields& fields);
    bool Program(const CallFields& fields);
    bool Verify(const CallFields& fields);
    bool Dump(const CallFields& fields);
    bool ClockReport(const CallFields& fields);
    bool DriveReport(const CallFields& fields);
    bool SystemCallReport(const CallFields& fields);

  private:
    bool Report(const std::string& label, const CallResult& result);
    bool Malformed();
    uint32_t BufferAddress() const;
    std::string Milliseconds(uint64_t instructions) const;

    Board& board;
    const ElfImage& image;
    uint32_t loadAddress;
    uint64_t budget;
    FlashDeviceInfo device;
    bool hasDescriptor = false;
    uint32_t initAddress = 0;
    std::string call;
    uint32_t nextFunction = 0;
    uint32_t lastFunction = 0;
    // Notes of the IPC channels and the boot ROM already printed.
    size_t ipcNotesShown = 0;
    size_t romNotesShown = 0;
};

}  // namespace boardsim
