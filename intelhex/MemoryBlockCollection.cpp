/*
 * Keeps byte blocks in list order and moves them between memory and Intel HEX or HCD files. A load
 * replaces the list with one block per data record; SortByAddress followed by MergeAndSplit can
 * then turn these into larger contiguous blocks, in that order, since merging looks only at list
 * neighbours. Byte access goes through FindBlock, which maps a 32-bit address to the block
 * covering it. The launch address sits beside the list and reaches files only through the HCD
 * pair. Errors are returned as text, with an empty string for success.
 */
#include "intelhex/MemoryBlockCollection.h"

#include <algorithm>
#include <cstdio>

#include "intelhex/HcdFileReader.h"
#include "intelhex/HcdRecord.h"
#include "intelhex/HcdWriter.h"
#include "intelhex/IntelHexGenerator.h"
#include "intelhex/IntelHexReader.h"

namespace {

bool IsMissing(const char* path) {
    return path == nullptr || *path == '\0';
}

std::string AddressNotFound(uint32_t address) {
    // The text takes 53 characters plus the terminator whatever the address, so 64 bytes hold it.
    char text[64];
    std::snprintf(text, sizeof text, "Could not find memory address %08X in the buffers", address);
    return text;
}

}  // namespace

void CMemoryBlockCollection::Clear() {
    launchAddress.reset();
    blocks.clear();
}

// Where blocks overlap, the hint wins over an earlier block; without a usable hint the first match
// in list order wins. The unsigned subtraction in BlockHolds also rejects addresses below the
// start: 0x0FFF - 0x1000 gives 0xFFFFFFFF, which is not below a length of 0x10.
const CMemoryBlock* CMemoryBlockCollection::FindBlock(const CMemoryBlock* hint,
                                                      uint32_t address) const {
    if (hint != nullptr && BlockHolds(hint->GetAddress(), hint->GetLength(), address)) {
        return hint;
    }
    for (const CMemoryBlock& block : blocks) {
        if (BlockHolds(block.GetAddress(), block.GetLength(), address)) {
            return &block;
        }
    }
    return nullptr;
}

// Runs the const search and casts const away from its result, which is either the caller's own
// mutable hint or a block of this mutable collection.
CMemoryBlock* CMemoryBlockCollection::FindBlock(CMemoryBlock* hint, uint32_t address) {
    return const_cast<CMemoryBlock*>(
        static_cast<const CMemoryBlockCollection*>(this)->FindBlock(hint, address));
}

// Looks up each byte's block anew, so a range may cross from one block into another even if the
// two are not neighbours in the list. Bytes ahead of the first uncovered address are already
// written when the error is returned.
std::string CMemoryBlockCollection::SetBytesAtAddress(uint32_t address, const uint8_t* source,
                                                      uint32_t count) {
    if (source == nullptr || count == 0) {
        return "CMemoryBlockCollection::SetBytesAtAddress:  NULL data specified";
    }
    CMemoryBlock* block = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t current = address + i;
        // Passing the previous block as hint spares a list search until the address leaves that
        // block.
        block = FindBlock(block, current);
        if (block == nullptr) {
            return AddressNotFound(current);
        }
        block->GetData()[current - block->GetAddress()] = source[i];
    }
    return "";
}

// Mirrors SetBytesAtAddress: on an uncovered address, destination already holds the bytes read
// before it.
std::string CMemoryBlockCollection::GetBytesAtAddress(uint32_t address, uint8_t* destination,
                                                      uint32_t count) const {
    if (destination == nullptr || count == 0) {
        return "CMemoryBlockCollection::GetBytesAtAddress:  NULL destination buffer or "
               "nNumBytes=0";
    }
    const CMemoryBlock* block = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t current = address + i;
        block = FindBlock(block, current);
        if (block == nullptr) {
            return AddressNotFound(current);
        }
        destination[i] = block->GetData()[current - block->GetAddress()];
    }
    return "";
}

std::string CMemoryBlockCollection::SortByAddress() {
    // The stable sort keeps blocks with equal addresses in their former order.
    std::stable_sort(blocks.begin(), blocks.end(),
                     [](const CMemoryBlock& a, const CMemoryBlock& b) {
                         return a.GetAddress() < b.GetAddress();
                     });
    return "";
}

// Source and destination must be different objects, because destination is cleared before source
// is read. The launch address of source is not carried over.
std::string CMemoryBlockCollection::MergeAndSplit(const CMemoryBlockCollection& source,
                                                  CMemoryBlockCollection& destination,
                                                  uint32_t maximum, bool testNullAddresses) {
    destination.Clear();
    if (testNullAddresses) {
        for (const CMemoryBlock& block : source.blocks) {
            if (block.GetAddress() == 0) {
                return "An unexpected NULL address encountered in one of the original buffers";
            }
        }
    }
    BlockList vecMergedBuffers;
    for (const CMemoryBlock& block : source.blocks) {
        if (!vecMergedBuffers.empty()) {
            CMemoryBlock& last = vecMergedBuffers.back();
            // Summed in 64 bits so that a block ending at 2^32 is not joined to one at address 0:
            // 0xFFFFFFF0 + 0x10 gives 0x100000000, not 0.
            if (static_cast<uint64_t>(last.GetAddress()) + last.GetLength() == block.GetAddress()) {
                last.Append(block.GetData(), block.GetLength());
                continue;
            }
        }
        vecMergedBuffers.push_back(block);
    }
    for (const CMemoryBlock& merged : vecMergedBuffers) {
        uint32_t piece = maximum == 0 ? merged.GetLength() : maximum;
        // Pieces are counted from the start of the merged block, not aligned to multiples of
        // maximum. With maximum 4, ten bytes at 0x100 become 4 at 0x100, 4 at 0x104 and 2 at
        // 0x108. Blocks of length 0 yield no piece.
        for (uint32_t offset = 0; offset < merged.GetLength(); offset += piece) {
            uint32_t n = std::min(piece, merged.GetLength() - offset);
            CMemoryBlock& part =
                destination.blocks.emplace_back(merged.GetData() + offset, n, CMemoryBlock::Owned);
            part.SetAddress(merged.GetAddress() + offset);
            if (n < piece) {
                break;  // keeps offset from wrapping on the last piece
            }
        }
    }
    return "";
}

std::string CMemoryBlockCollection::LoadIntelHex(const char* path) {
    if (IsMissing(path)) {
        return "NULL or empty file name specified";
    }
    CIntelHexReader oReader;
    std::string error = oReader.Open(path);
    if (!error.empty()) {
        return error;
    }
    // Cleared only once the file has opened, so a failed Open leaves the old contents in place. An
    // invalid line met later leaves the blocks read so far.
    Clear();
    uint32_t nAddress = 0;
    std::vector<uint8_t> vecBytes;
    while (oReader.ReadNext(&nAddress, &vecBytes, &error)) {
        if (vecBytes.empty()) {
            continue;
        }
        CMemoryBlock& oNewBytes = blocks.emplace_back(
            vecBytes.data(), static_cast<uint32_t>(vecBytes.size()), CMemoryBlock::Owned);
        oNewBytes.SetAddress(nAddress);
    }
    return error;
}

std::string CMemoryBlockCollection::SaveToIntelHex(const char* path) const {
    if (IsMissing(path)) {
        return "NULL or empty file name specified";
    }
    if (blocks.empty()) {
        return "No data to save";
    }
    CIntelHexGenerator oGen(path);
    for (const CMemoryBlock& block : blocks) {
        // A block that fits one line keeps its own line; a longer one is cut in even lines.
        uint32_t perLine = block.GetLength() <= CIntelHexGenerator::kMaxBytesPerLine
                               ? block.GetLength()
                               : kLongBlockBytesPerLine;
        // Empty blocks write no line, and a negative result from WriteData means failure.
        if (block.GetLength() != 0 && oGen.WriteData(block.GetData(), block.GetLength(),
                                                     block.GetAddress(), nullptr, perLine) < 0) {
            return "SaveToIntelHex output error";
        }
    }
    if (!oGen.Close()) {
        return "SaveToIntelHex output error";
    }
    return "";
}

std::string CMemoryBlockCollection::LoadHcd(const char* path) {
    if (IsMissing(path)) {
        return "NULL or empty file name specified";
    }
    CHcdFileReader file;
    if (!file.Open(path)) {
        return std::string("Failed to open file ") + path;
    }
    // Also resets the launch address, which the loop below needs: a leftover one would end it
    // before the first record.
    Clear();
    std::string error;
    HcdRecord record;
    // Tests whether a launch address is present, not its value, so a launch record with address 0
    // ends the loop too.
    while (!launchAddress && error.empty()) {
        HcdReadStatus status = file.Next(record);
        // A header cut short at the end of the file ends the records like the end itself.
        if (status == HcdReadStatus::EndOfFile || status == HcdReadStatus::PartialHeader) {
            break;
        }
        if (status == HcdReadStatus::BadHeader || status == HcdReadStatus::ReadError) {
            error = HcdReadStatusText(status);
        } else if (status != HcdReadStatus::Record) {
            // This reader takes address and data in one read, so both shortfalls read alike.
            error = HcdReadStatusText(HcdReadStatus::ShortData);
        } else if (record.isLaunch) {
            launchAddress = record.address;
        } else {
            CMemoryBlock oNewBytes(record.data, record.dataCount, CMemoryBlock::Owned);
            oNewBytes.SetAddress(record.address);
            blocks.push_back(oNewBytes);
        }
    }
    return error;
}

std::string CMemoryBlockCollection::SaveToHcd(const char* path) const {
    if (IsMissing(path)) {
        return "NULL or empty file name specified";
    }
    if (blocks.empty()) {
        return "No data to save";
    }
    CHcdWriter writer;
    std::string error = writer.Open(path);
    for (size_t i = 0; error.empty() && i < blocks.size(); ++i) {
        // One record per block; a block longer than a record holds is cut into full records.
        error = writer.WriteRam(blocks[i], blocks[i].GetLength());
    }
    // The launch record has to follow the data, since LoadHcd stops reading at it. It is written
    // even when no launch address is set, with address 0.
    if (error.empty()) {
        error = writer.WriteLaunch(launchAddress.value_or(0));
    }
    if (error.empty()) {
        error = writer.Close();
    }
    return error;
}
