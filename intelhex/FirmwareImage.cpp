/*
 * Keeps the ranges of a firmware image in the order they were loaded and answers lookups by
 * searching them from the front. LoadIntelHex gathers records with adjoining addresses into one
 * run and stores the run as a range once a gap or the end of the data closes it. The start and
 * launch addresses are accepted only when a stored range holds them, so they have to be set after
 * the data. Editing and loading report failure as text, with an empty string for success.
 */
#include "intelhex/FirmwareImage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "intelhex/IntelHexReader.h"
#include "intelhex/MemoryBlockCollection.h"
#include "support/NumberText.h"

namespace {

constexpr uint32_t kHexTextCapacity = 8192;

}  // namespace

void CFirmwareImage::Clear() {
    ranges.clear();
    startAddress = launchAddress = 0;
    // The flags, not the values, tell whether an address is set, since 0 is a valid address.
    hasStart = hasLaunch = false;
}

uint32_t CFirmwareImage::GetRangeLength(size_t index) const {
    return index < ranges.size() ? ranges[index].GetLength() : 0;
}

uint32_t CFirmwareImage::GetRangeAddress(size_t index) const {
    return index < ranges.size() ? ranges[index].GetAddress() : 0;
}

const uint8_t* CFirmwareImage::GetRangeData(size_t index) const {
    return index < ranges.size() ? ranges[index].GetData() : nullptr;
}

uint64_t CFirmwareImage::GetTotalLength() const {
    // Summed in 64 bits because several 32-bit lengths can exceed 32 bits together. Bytes covered
    // by two overlapping ranges count twice.
    uint64_t total = 0;
    for (const CMemoryBlock& range : ranges) {
        total += range.GetLength();
    }
    return total;
}

// Where ranges overlap, the one stored first wins, and GetByte reads from that one.
int CFirmwareImage::FindRangeIndex(uint32_t address) const {
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (BlockHolds(ranges[i].GetAddress(), ranges[i].GetLength(), address)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CFirmwareImage::GetByte(uint32_t address) const {
    int index = FindRangeIndex(address);
    if (index < 0) {
        return -1;
    }
    const CMemoryBlock& range = ranges[static_cast<size_t>(index)];
    // The lookup guarantees that the address lies in the range: for a range at 0x1000, address
    // 0x1004 reads index 4.
    return range.GetData()[address - range.GetAddress()];
}

bool CFirmwareImage::SetStartAddress(uint32_t address) {
    // A refused address leaves the earlier one in force.
    if (FindRangeIndex(address) < 0) {
        return false;
    }
    startAddress = address;
    hasStart = true;
    return true;
}

bool CFirmwareImage::SetLaunchAddress(uint32_t address) {
    if (FindRangeIndex(address) < 0) {
        return false;
    }
    launchAddress = address;
    hasLaunch = true;
    return true;
}

bool CFirmwareImage::Overlaps(uint32_t address, uint32_t length, uint32_t* overlapAddress) const {
    if (length == 0) {
        return false;
    }
    // The inclusive end is kept in 64 bits so that it cannot wrap: 0xFFFFFFF0 with length 0x20
    // ends at 0x10000000F.
    uint64_t last = static_cast<uint64_t>(address) + length - 1;
    for (const CMemoryBlock& range : ranges) {
        // An empty range at address 0 would otherwise get an end of 0 - 1, which wraps to the
        // largest value and seems to meet everything.
        if (range.GetLength() == 0) {
            continue;
        }
        uint64_t rangeLast = static_cast<uint64_t>(range.GetAddress()) + range.GetLength() - 1;
        // Two inclusive spans meet when each starts no later than the other ends. For 0x100..0x10F
        // against 0x108..0x117 both tests hold, and the reported address is 0x108.
        if (range.GetAddress() <= last && address <= rangeLast) {
            if (overlapAddress != nullptr) {
                *overlapAddress = range.GetAddress() > address ? range.GetAddress() : address;
            }
            return true;
        }
    }
    return false;
}

// The offset counts from the start of the range; it is not a device address.
std::string CFirmwareImage::SetRangeByte(size_t index, uint32_t offset, uint8_t value) {
    if (index >= ranges.size()) {
        return "Invalid range index.";
    }
    if (offset >= ranges[index].GetLength()) {
        return "Invalid byte offset.";
    }
    ranges[index].GetData()[offset] = value;
    return "";
}

std::string CFirmwareImage::SetRangeBytesFromHex(size_t index, uint32_t offset,
                                                 const char* hexText) {
    if (index >= ranges.size()) {
        return "Invalid range index.";
    }
    // The text is parsed into a scratch buffer first, so the range stays unchanged unless all the
    // bytes parse and fit.
    std::vector<uint8_t> arBuf(kHexTextCapacity);
    uint32_t nNumBytes = 0;
    if (!ParseHexByteSequence(hexText, arBuf.data(), kHexTextCapacity, &nNumBytes) ||
        nNumBytes == 0) {
        return "Failed to parse hex bytes.";
    }
    CMemoryBlock& range = ranges[index];
    // In 32 bits, offset 0xFFFFFFFF plus 2 bytes would wrap to 1 and pass the test.
    if (static_cast<uint64_t>(offset) + nNumBytes > range.GetLength()) {
        return "Invalid byte offset and/or data size.";
    }
    for (uint32_t i = 0; i < nNumBytes; ++i) {
        range.GetData()[offset + i] = arBuf[i];
    }
    return "";
}

std::string CFirmwareImage::LoadIntelHex(const char* path, bool clearFirst, bool allowOverlap) {
    if (clearFirst) {
        Clear();
    }
    CIntelHexReader oReader;
    std::string error = oReader.Open(path);
    if (!error.empty()) {
        return error;
    }
    // The run grows as needed: a contiguous run longer than 16 MiB is kept whole. Every data
    // byte takes at least two characters of the file, which bounds the room a run can need.
    std::vector<uint8_t> run;
    std::error_code sizeUnknown;
    uintmax_t fileSize = std::filesystem::file_size(path, sizeUnknown);
    run.reserve(sizeUnknown ? 1u << 16
                            : static_cast<size_t>(std::min<uintmax_t>(fileSize / 2, UINT32_MAX)));
    uint32_t runStart = 0;
    uint64_t nextAddress = 0;  // one past the run; 64 bits so a run can end at 0xFFFFFFFF
    bool anyRead = false;
    bool haveCandidate = false;
    uint32_t candidate = 0;

    // Stores the gathered run as a range. The overlap test covers ranges from before this load as
    // well as runs closed earlier in it. An empty run, as on the first record, is no error.
    auto closeRun = [&]() -> std::string {
        if (run.empty()) {
            return "";
        }
        uint32_t length = static_cast<uint32_t>(run.size());
        uint32_t nOverlapAddr = 0;
        if (!allowOverlap && Overlaps(runStart, length, &nOverlapAddr)) {
            char sText[64];
            std::snprintf(sText, sizeof sText, "Data overlap at address 0x%08X", nOverlapAddr);
            return sText;
        }
        // run is cleared and refilled for the next range, so the block needs bytes of its own.
        CMemoryBlock& oSeg = ranges.emplace_back(run.data(), length, CMemoryBlock::Owned);
        oSeg.SetAddress(runStart);
        return "";
    };

    uint32_t nAddr = 0;
    std::vector<uint8_t> vecDataBytes;
    while (error.empty() && oReader.ReadNext(&nAddr, &vecDataBytes, &error)) {
        // A record without data must neither cut the run nor supply the start address.
        if (vecDataBytes.empty()) {
            continue;
        }
        // A run is cut before it would outgrow what one block can count.
        bool full = run.size() + vecDataBytes.size() > UINT32_MAX;
        // After 16 bytes at 0x0100 nextAddress is 0x0110: a record there extends the run, while
        // one at 0x0200 closes it and opens another.
        if (!anyRead || nAddr != nextAddress || full) {
            error = closeRun();
            if (!error.empty()) {
                break;
            }
            // Only remembered for now, because SetStartAddress would refuse an address whose run
            // is not yet stored.
            if (!anyRead && !hasStart) {
                candidate = nAddr;
                haveCandidate = true;
            }
            run.clear();
            runStart = nAddr;
            nextAddress = nAddr;
            anyRead = true;
        }
        run.insert(run.end(), vecDataBytes.begin(), vecDataBytes.end());
        nextAddress += vecDataBytes.size();
    }
    // No later record closes the last run, so it is closed here. After an error the unfinished run
    // is dropped, but ranges already stored remain.
    if (error.empty()) {
        error = closeRun();
    }
    if (!hasStart && haveCandidate) {
        SetStartAddress(candidate);
    }
    return error;
}
