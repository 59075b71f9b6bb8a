// Which memories boardsim attaches, and to which pins, for an image: the board each known image
// was built for (by its file name, else by its descriptor), or plain memories on every slot. The
// memory kinds (--memory) are a table as well.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board/Faults.h"
#include "sim/board/FlashDevice.h"
#include "sim/board/SerialMemory.h"
#include "sim/board/SmifPins.h"

namespace boardsim {

struct MemoryKind {
    const char* name;  // --memory NAME
    const char* description;
    uint8_t slots;  // the slots of a block it sits on (bit 0 slot 0): 8-line memories take one
    // A new memory with the faults and, when not 0, the size asked for.
    std::shared_ptr<SerialMemory> (*make)(const FaultSettings& faults, uint32_t size);
};

const std::vector<MemoryKind>& MemoryKinds();
const MemoryKind* FindMemoryKind(const std::string& name);

struct BoardProfile {
    const char* image;   // the image's file name without ".elf"
    const char* memory;  // a memory kind, on both slots of each block used
    bool onBlock[2];
    const SmifWiring* wiring[2];  // null: the default pins
    // The image hands each transaction to the command queue in one burst, so its blocks end a
    // transaction at a gap in the queue, as an interface clocked far faster than the core does.
    bool burstTransactions = false;
    uint32_t initAddress = 0;  // what init without ADR passes; 0: the descriptor's DevAdr
    // The core clock the image brings its board to (the emulated time base); 0: the default.
    uint32_t coreHz = 0;
};

// The board of a known image; null when neither its name nor its descriptor is known.
const BoardProfile* ProfileForImage(const std::string& path, const FlashDeviceInfo* device);

}  // namespace boardsim
