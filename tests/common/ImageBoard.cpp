/*
 * Loads an ELF image into a simulated board's RAM and lets tests call its functions and exchange
 * data with it. Arguments that are pointers come from a scratch area handed out upwards by Space,
 * which Bytes, Words and the stack argument stub share through scratchNext_. Calls go by entry
 * name through Try, or by symbol through LocalAddress and CallLocal. Problems are reported as test
 * failures instead of exceptions, so helpers return zeros or empty data and the test runs on.
 */
#include "tests/common/ImageBoard.h"

#include <gtest/gtest.h>

namespace boardtest {

namespace {

// Far above any image and well below the stack: the page buffer, then the scratch area.
constexpr uint32_t PageBufferOffset = 0x40000;
// Leaves 0x10000 bytes for the page buffer; anything longer would run into the scratch area.
constexpr uint32_t ScratchOffset = 0x50000;

std::vector<uint8_t> LittleEndian(uint32_t value) {
    std::vector<uint8_t> bytes;
    for (unsigned i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    return bytes;
}

// The start of the mangled name of a function `outer::name` in a namespace: the parameter
// types follow it.
std::string MangledPrefix(const std::string& qualified) {
    // Each part is written as its length and its text, so "a::Foo" becomes "_ZN1a3FooE".
    std::string prefix = "_ZN";
    size_t start = 0;
    while (true) {
        const size_t end = qualified.find("::", start);
        // For the last part end is npos, and the huge count makes substr take the rest.
        const std::string part = qualified.substr(start, end - start);
        prefix += std::to_string(part.size()) + part;
        if (end == std::string::npos) {
            return prefix + "E";
        }
        start = end + 2;
    }
}

}  // namespace

std::string ImagePath(const std::string& image) {
    return std::string(DOVREL_IMAGES_DIR) + "/" + image + ".elf";
}

std::vector<uint8_t> Pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The sequence depends on the seed alone, so a test can rebuild the expected bytes instead of
    // keeping them.
    uint32_t state = seed * 2654435761u + 1;
    for (auto& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<uint8_t>(state >> 16);
    }
    return bytes;
}

ImageBoard::ImageBoard(const std::string& image, uint32_t loadOffset, uint64_t callBudget,
                       boardsim::BoardOptions options)
    : board_(options), imageName_(image), callBudget_(callBudget) {
    // Done before loading, so scratchNext_ has a value even when the constructor returns early.
    ResetScratch();
    const std::string loaded = elf_.LoadFile(ImagePath(image));
    if (!loaded.empty()) {
        ADD_FAILURE() << "cannot load " << image << ": " << loaded;
        return;
    }
    const std::string placed = board_.Load(elf_, board_.RamBase() + loadOffset);
    if (!placed.empty()) {
        ADD_FAILURE() << "cannot place " << image << ": " << placed;
    }
}

boardsim::CallResult ImageBoard::Try(const std::string& entry,
                                     const std::vector<uint32_t>& arguments, uint64_t budget) {
    // A budget of 0 stands for the one given to the constructor.
    return board_.Call(entry, arguments, budget != 0 ? budget : callBudget_);
}

uint32_t ImageBoard::Call(const std::string& entry, const std::vector<uint32_t>& arguments) {
    const boardsim::CallResult result = Try(entry, arguments);
    EXPECT_TRUE(result.Returned())
        << imageName_ << " " << entry << " did not return: " << result.error;
    return result.r0;
}

uint32_t ImageBoard::LocalAddress(const std::string& symbol) {
    const boardsim::ElfSymbol* found = elf_.FindSymbol(symbol);
    // An exact match wins. Only a name with "::" falls back to the mangled prefix, which ignores
    // parameter types, so overloads all match and are reported as ambiguous.
    if (found == nullptr && symbol.find("::") != std::string::npos) {
        const std::string prefix = MangledPrefix(symbol);
        for (const boardsim::ElfSymbol& candidate : elf_.Symbols()) {
            if (candidate.name.compare(0, prefix.size(), prefix) == 0) {
                EXPECT_EQ(found, nullptr) << imageName_ << " has several functions " << symbol;
                found = &candidate;
            }
        }
    }
    EXPECT_NE(found, nullptr) << imageName_ << " has no symbol " << symbol;
    // Bit 0 of a Thumb function's symbol marks the instruction set and isn't part of the address:
    // 0x1235 means code at 0x1234. A result of 0 means the symbol wasn't found.
    return found ? board_.LoadAddress() + (found->value & ~1u) : 0;
}

uint32_t ImageBoard::CallLocal(const std::string& symbol, const std::vector<uint32_t>& arguments) {
    const uint32_t target = LocalAddress(symbol);
    // Up to four arguments fit in R0 to R3; with more, the call goes to a stub that places the
    // rest.
    const boardsim::CallResult result =
        arguments.size() <= 4
            ? board_.CallAddress(target, arguments, callBudget_)
            : board_.CallAddress(StackArgumentStub(target, arguments),
                                 {arguments.begin(), arguments.begin() + 4}, callBudget_);
    EXPECT_TRUE(result.Returned()) << symbol << " did not return: " << result.error;
    return result.r0;
}

// Thumb code in scratch RAM that puts the arguments after the fourth on the stack, as the
// calling convention wants them, and calls the function; R0..R3 pass through untouched.
uint32_t ImageBoard::StackArgumentStub(uint32_t target, const std::vector<uint32_t>& arguments) {
    const uint32_t extra = static_cast<uint32_t>(arguments.size() - 4);
    // One extra argument reserves two words. The push of two registers takes 8 bytes as well, so
    // alignment holds.
    const uint32_t words = (extra + 1) & ~1u;  // the stack stays 8-byte aligned at the call
    std::vector<uint32_t> literals(arguments.begin() + 4, arguments.end());
    // The target is the last literal, and its set bit 0 keeps the processor in Thumb state at blx.
    literals.push_back(target | 1);
    // push {r4, lr}; sub sp; (ldr r4, =arg; str r4, [sp, #4i]) per argument; ldr r4, =target;
    // blx r4; add sp; pop {r4, pc}; then the literals, word-aligned.
    const uint32_t codeHalfwords = 2 + 2 * extra + 1 + 1 + 2;
    // The middle 4 leaves room for aligning the literals. One extra argument needs 8 halfwords and
    // 2 literals: 16 + 4 + 8 = 28 bytes.
    const uint32_t stub = Space(codeHalfwords * 2 + 4 + 4 * static_cast<uint32_t>(literals.size()));
    const uint32_t literalBase = (stub + codeHalfwords * 2 + 3) & ~3u;
    std::vector<uint16_t> code;
    auto loadLiteral = [&](uint32_t index) {
        const uint32_t at = stub + static_cast<uint32_t>(code.size()) * 2;
        // A PC-relative load counts from the instruction's address plus 4, rounded down to a word.
        // With one extra argument the first load sits at stub + 4 and the literals at stub + 16,
        // so the offset is (16 - 8) / 4 = 2 words and the code 0x4C02.
        const uint32_t pc = (at + 4) & ~3u;
        code.push_back(static_cast<uint16_t>(0x4C00 | ((literalBase + 4 * index - pc) / 4)));
    };
    // r4 is the stub's work register and must be preserved for the caller, hence the push; lr is
    // saved because blx overwrites it.
    code.push_back(0xB510);
    // The immediate counts words, not bytes, here and in the matching add below.
    code.push_back(static_cast<uint16_t>(0xB080 | words));
    for (uint32_t i = 0; i < extra; ++i) {
        loadLiteral(i);
        code.push_back(static_cast<uint16_t>(0x9400 | i));
    }
    loadLiteral(extra);
    code.push_back(0x47A0);
    code.push_back(static_cast<uint16_t>(0xB000 | words));
    // Popping the saved lr into pc returns to the caller, with the function's result still in r0.
    code.push_back(0xBD10);
    std::vector<uint8_t> bytes;
    for (uint16_t half : code) {
        bytes.push_back(static_cast<uint8_t>(half));
        bytes.push_back(static_cast<uint8_t>(half >> 8));
    }
    EXPECT_EQ(board_.WriteRam(stub, bytes), "");
    std::vector<uint8_t> pool;
    for (uint32_t literal : literals) {
        const std::vector<uint8_t> one = LittleEndian(literal);
        pool.insert(pool.end(), one.begin(), one.end());
    }
    EXPECT_EQ(board_.WriteRam(literalBase, pool), "");
    return stub;
}

void ImageBoard::SetImageWord(const std::string& symbol, uint32_t value) {
    const uint32_t at = LocalAddress(symbol);
    // A missing symbol has already been reported by LocalAddress; skipping the write keeps address
    // 0 untouched.
    if (at != 0) {
        EXPECT_EQ(board_.WriteRam(at, LittleEndian(value)), "");
    }
}

uint32_t ImageBoard::ImageWord(const std::string& symbol) {
    const uint32_t at = LocalAddress(symbol);
    // ReadWords returns the requested number of words even when the read fails, so the index is
    // valid.
    return at != 0 ? ReadWords(at, 1)[0] : 0;
}

uint32_t ImageBoard::ProgramPage(uint32_t address, const std::vector<uint8_t>& bytes) {
    // Every call reuses this one buffer, so the scratch area doesn't shrink with the number of
    // pages.
    const uint32_t buffer = board_.RamBase() + PageBufferOffset;
    EXPECT_EQ(board_.WriteRam(buffer, bytes), "");
    return Call("ProgramPage", {address, static_cast<uint32_t>(bytes.size()), buffer});
}

void ImageBoard::ResetScratch() {
    // Nothing is cleared, but later allocations overwrite the earlier ones, so addresses handed
    // out before must no longer be used.
    scratchNext_ = board_.RamBase() + ScratchOffset;
}

uint32_t ImageBoard::Space(uint32_t size, uint8_t fill) {
    const uint32_t address = scratchNext_;
    // Sizes are rounded up to whole words, which keeps each block word-aligned: 5 bytes take 8.
    scratchNext_ += (size + 3u) & ~3u;
    EXPECT_EQ(board_.WriteRam(address, std::vector<uint8_t>(size, fill)), "");
    return address;
}

uint32_t ImageBoard::Bytes(const std::vector<uint8_t>& bytes) {
    const uint32_t address = Space(static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(board_.WriteRam(address, bytes), "");
    return address;
}

uint32_t ImageBoard::Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : words) {
        const std::vector<uint8_t> one = LittleEndian(word);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return Bytes(bytes);
}

std::vector<uint8_t> ImageBoard::Read(uint32_t address, uint32_t size) {
    std::vector<uint8_t> out;
    EXPECT_EQ(board_.ReadRam(address, size, out), "");
    return out;
}

std::vector<uint32_t> ImageBoard::ReadWords(uint32_t address, uint32_t count) {
    const std::vector<uint8_t> bytes = Read(address, count * 4);
    std::vector<uint32_t> words(count);
    // After a failed or short read the size test stops the loop at once and the words stay 0.
    for (uint32_t i = 0; i < count && bytes.size() == count * 4; ++i) {
        words[i] = uint32_t{bytes[4 * i]} | uint32_t{bytes[4 * i + 1]} << 8 |
                   uint32_t{bytes[4 * i + 2]} << 16 | uint32_t{bytes[4 * i + 3]} << 24;
    }
    return words;
}

std::vector<uint8_t> ImageBoard::Window(uint32_t address, uint32_t size) {
    std::vector<uint8_t> bytes;
    const std::string error = board_.ReadWindow(address, size, bytes);
    EXPECT_EQ(error, "") << "window read at " << std::hex << address;
    // Partial data from a failed read is dropped, so it can't pass for a real result.
    return error.empty() ? bytes : std::vector<uint8_t>{};
}

std::vector<std::string> ImageBoard::TakeDiagnostics(
    boardsim::SmifBlock& block, std::initializer_list<boardsim::SerialMemory*> memories) {
    // Messages are copied before the logs are cleared below: the block's first, then each memory's
    // in the order given.
    std::vector<std::string> all = block.Diagnostics();
    for (boardsim::SerialMemory* memory : memories) {
        all.insert(all.end(), memory->Diagnostics().begin(), memory->Diagnostics().end());
        memory->ClearDiagnostics();
    }
    block.ClearLogs();
    return all;
}

}  // namespace boardtest
