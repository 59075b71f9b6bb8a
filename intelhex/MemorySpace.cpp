/*
 * Stores values and marks for a segmented address space and exchanges them with files. Initialize
 * must come first: it fixes the segment span and location width and creates a table of empty
 * slots. Writers reach a segment through Obtain, which allocates it on demand, while readers use
 * Find, where null means that nothing is stored. Two bitmaps per segment, one for values and one
 * for marks, decide what counts as occupied. ForEachRun turns them into runs of occupied
 * locations, from which the range list and both output formats are made.
 */
#include "intelhex/MemorySpace.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <new>

#include "intelhex/IntelHexGenerator.h"
#include "intelhex/IntelHexReader.h"

namespace {

// One bit per location makes 65,536 / 8 = 8,192 bytes per bitmap.
constexpr uint32_t kBitmapBytes = MemorySpace::kSegmentSize / 8;
// Highest offset in a segment and, as the segment size is a power of two, also the mask that takes
// the offset out of a 32-bit address.
constexpr uint32_t kLastOffset = MemorySpace::kSegmentSize - 1;
constexpr uint32_t kHexBytesPerLine = 251;
const char kByteFormatsOnly[] =
    "Intel hex format is for byte-based architectures only (i.e. 8-bit memory locations)";

// Bits are numbered from the lowest upwards: location 10 is bit 2 of byte 1. Eight locations
// starting at a multiple of 8 therefore share one byte, which the loops below use to handle them
// at once.
bool TestBit(const uint8_t* bitmap, uint32_t n) {
    return (bitmap[n / 8] >> (n % 8)) & 1;
}
void SetBit(uint8_t* bitmap, uint32_t n) {
    bitmap[n / 8] |= static_cast<uint8_t>(1u << (n % 8));
}
void ClearBit(uint8_t* bitmap, uint32_t n) {
    bitmap[n / 8] &= static_cast<uint8_t>(~(1u << (n % 8)));
}

}  // namespace

// A byte in contents counts only while its bit in values is set; clearing the bit leaves the old
// byte behind. The size of contents depends on the location width, so it is allocated separately
// by Obtain.
struct MemorySpace::Segment {
    std::unique_ptr<uint8_t[]> contents;
    uint8_t values[kBitmapBytes] = {};
    uint8_t marks[kBitmapBytes] = {};

    bool Occupied(uint32_t n) const { return TestBit(values, n) || TestBit(marks, n); }
    uint8_t OccupiedByte(uint32_t index) const { return values[index] | marks[index]; }
};

// Defined here because the header only declares Segment, and delete needs the complete type to run
// its destructor.
void MemorySpace::SegmentDeleter::operator()(Segment* segment) const {
    delete segment;
}

namespace {

// Calls onRun(start, length) for each maximal run of occupied locations in [lo, hi].
template <typename Segment, typename OnRun>
void ScanOccupied(const Segment& segment, uint32_t lo, uint32_t hi, OnRun onRun) {
    // Segment is a template parameter because a free function cannot name the private nested type.
    // The counter is 32 bits wide so that it can pass hi when hi is 0xFFFF; a 16-bit one would
    // wrap to 0 and never end.
    uint32_t n = lo;
    while (n <= hi) {
        while (n <= hi && !segment.Occupied(n)) {
            // Skips eight empty locations at once, but only from a byte boundary and when all
            // eight lie within hi, so the scan never jumps past the end.
            bool wholeByte = n % 8 == 0 && n + 7 <= hi && segment.OccupiedByte(n / 8) == 0;
            n += wholeByte ? 8 : 1;
        }
        if (n > hi) {
            return;
        }
        uint32_t start = n;
        while (n <= hi && segment.Occupied(n)) {
            // The same shortcut for full bytes. With locations 5 to 17 occupied and hi = 20, the
            // scan steps through 5, 6 and 7, jumps from 8 to 16, steps through 16 and 17, and
            // reports start 5, length 13.
            bool wholeByte = n % 8 == 0 && n + 7 <= hi && segment.OccupiedByte(n / 8) == 0xFF;
            n += wholeByte ? 8 : 1;
        }
        onRun(start, n - start);
    }
}

}  // namespace

// Works once per object, as FreeSegments keeps the table. After a failed allocation table is still
// null, so the call can be repeated.
std::string MemorySpace::Initialize(uint16_t first, uint16_t last, int bits) {
    if (table != nullptr) {
        return "Already initialized";
    }
    firstSegment = first;
    // A last below first gives a span of the single segment first.
    lastSegment = std::max(first, last);
    bitSize = bits == 16 ? 16 : 8;
    size_t count = static_cast<size_t>(lastSegment - firstSegment) + 1;
    table.reset(new (std::nothrow) SegmentPtr[count]);
    return table != nullptr ? "" : "Out of memory";
}

std::string MemorySpace::FreeSegments() {
    if (table == nullptr) {
        return "Not initialized";
    }
    // The 32-bit counter lets the loop end when lastSegment is 0xFFFF. Values and marks are both
    // lost, but the span and width stay and the space can be filled again.
    for (uint32_t s = firstSegment; s <= lastSegment; ++s) {
        table[s - firstSegment].reset();
    }
    return "";
}

// Does not allocate, so reading leaves the space sparse. Null covers an uninitialised space, a
// segment outside the span and one not yet written or marked.
const MemorySpace::Segment* MemorySpace::Find(uint32_t segment) const {
    if (table == nullptr || !InSpan(segment)) {
        return nullptr;
    }
    return table[segment - firstSegment].get();
}

MemorySpace::Segment* MemorySpace::Obtain(uint32_t segment) {
    if (table == nullptr || !InSpan(segment)) {
        return nullptr;
    }
    SegmentPtr& slot = table[segment - firstSegment];
    if (slot == nullptr) {
        SegmentPtr fresh(new (std::nothrow) Segment);
        if (fresh == nullptr) {
            return nullptr;
        }
        size_t bytes = kSegmentSize * static_cast<size_t>(bitSize / 8);
        // Cleared, so that a marked location without a value is written as 0.
        fresh->contents.reset(new (std::nothrow) uint8_t[bytes]());
        if (fresh->contents == nullptr) {
            return nullptr;
        }
        // The slot is filled only after both allocations succeeded, so a segment found in the
        // table has its contents. On failure fresh releases what was allocated.
        slot = std::move(fresh);
    }
    return slot.get();
}

// Keeps only the low bits that fit the width. With 16 bits the low byte comes first: 0x1234 is
// stored as 0x34, 0x12. With 8 bits 0x1FF becomes 0xFF.
void MemorySpace::Store(Segment& segment, uint32_t offset, int32_t value) {
    if (bitSize == 16) {
        segment.contents[2 * offset] = static_cast<uint8_t>(value);
        segment.contents[2 * offset + 1] = static_cast<uint8_t>(value >> 8);
    } else {
        segment.contents[offset] = static_cast<uint8_t>(value);
    }
    SetBit(segment.values, offset);
}

// Reads back what Store wrote as 0 to 0xFF or 0 to 0xFFFF. The result is never negative, which
// leaves -1 free to mean an empty location. The caller must have checked the value bit.
int32_t MemorySpace::Load(const Segment& segment, uint32_t offset) const {
    if (bitSize == 16) {
        return segment.contents[2 * offset] | segment.contents[2 * offset + 1] << 8;
    }
    return segment.contents[offset];
}

int32_t MemorySpace::GetValue(uint16_t segment, uint16_t offset) const {
    const Segment* s = Find(segment);
    // Only the value bit is tested, so a location that is merely marked reads as empty.
    if (s == nullptr || !TestBit(s->values, offset)) {
        return -1;
    }
    return Load(*s, offset);
}

bool MemorySpace::HasValue(uint16_t segment, uint16_t offset) const {
    return GetValue(segment, offset) != -1;
}

std::string MemorySpace::SetValue(uint16_t segment, uint16_t offset, int32_t value) {
    if (table == nullptr) {
        return "Not initialized";
    }
    if (!InSpan(segment)) {
        return "Address outside of the allowed range";
    }
    Segment* s = Obtain(segment);
    if (s == nullptr) {
        return "Allocation error";
    }
    // Emptying clears just the value bit; a mark on the location stays, and so does the old byte
    // in contents. To store all ones in 16 bits, pass 0xFFFF.
    if (value == -1) {
        ClearBit(s->values, offset);
    } else {
        Store(*s, offset, value);
    }
    return "";
}

std::string MemorySpace::MarkMemoryAddress(uint16_t segment, uint16_t offset) {
    if (table == nullptr) {
        return "Not initialized";
    }
    if (!InSpan(segment)) {
        return "Outside of defined range in MarkMemoryAddress";
    }
    Segment* s = Obtain(segment);
    if (s == nullptr) {
        return "Allocation error in MarkMemoryAddress";
    }
    SetBit(s->marks, offset);
    return "";
}

std::string MemorySpace::MarkMemoryAddressRange(uint16_t segment, uint16_t offset, uint32_t count) {
    if (table == nullptr) {
        return "Not initialized in MarkMemoryAddressRange";
    }
    // Computed in 64 bits because the end may exceed 32: segment 0xFFFF, offset 0xFFF0 and count
    // 0x20 end at 0x100000010, beyond the highest possible spanEnd of 0x100000000, and are
    // refused.
    uint64_t first = static_cast<uint64_t>(segment) * kSegmentSize + offset;
    uint64_t spanEnd = (static_cast<uint64_t>(lastSegment) + 1) * kSegmentSize;
    if (!InSpan(segment) || first + count > spanEnd) {
        return "Outside of defined address range in MarkMemoryAddressRange";
    }
    uint32_t current = segment;
    uint32_t start = offset;
    while (count > 0) {
        Segment* s = Obtain(current);
        if (s == nullptr) {
            return "Allocation error in MarkMemoryAddressRange";
        }
        // Takes the part that fits this segment; the rest continues at offset 0 of the next one.
        uint32_t n = std::min(count, kSegmentSize - start);
        uint32_t end = start + n;  // exclusive
        uint32_t i = start;
        // Single bits up to a byte boundary, then whole bytes, then the remaining bits. For start
        // 5 and end 25 that is 5 to 7, the bytes covering 8 to 23, and 24.
        for (; i < end && i % 8 != 0; ++i) {
            SetBit(s->marks, i);
        }
        for (; i + 8 <= end; i += 8) {
            s->marks[i / 8] = 0xFF;
        }
        for (; i < end; ++i) {
            SetBit(s->marks, i);
        }
        count -= n;
        start = 0;
        ++current;
    }
    return "";
}

// Unlike MarkMemoryAddressRange, this does not refuse a range that leaves the span: outside
// segments use up count without being allocated. Values go straight to Store, so -1 is written as
// all ones here.
std::string MemorySpace::MemFill(uint16_t segment, uint16_t offset, int32_t value, uint32_t count) {
    if (table == nullptr) {
        return "Not initialized";
    }
    uint32_t current = segment;
    uint32_t start = offset;
    // The segment limit ends the fill at the top of the 32-bit space; any count left over is
    // dropped without an error.
    while (count > 0 && current <= 0xFFFF) {
        uint32_t n = std::min(count, kSegmentSize - start);
        if (InSpan(current)) {
            Segment* s = Obtain(current);
            if (s == nullptr) {
                return "Allocation error in MemFill";
            }
            for (uint32_t i = start; i < start + n; ++i) {
                Store(*s, i, value);
            }
        }
        count -= n;
        start = 0;
        ++current;
    }
    return "";
}

template <typename Emit>
void MemorySpace::ForEachRun(uint16_t startSegment, uint16_t startOffset, uint16_t endSegment,
                             uint16_t endOffset, Emit emit) const {
    if (table == nullptr) {
        return;
    }
    // Clips the request to the span. If the two do not meet, from is above to and nothing is
    // visited.
    uint32_t from = std::max(startSegment, firstSegment);
    uint32_t to = std::min(endSegment, lastSegment);
    for (uint32_t seg = from; seg <= to; ++seg) {
        const Segment* s = Find(seg);
        // The offsets bound only the first and last requested segments; those between are scanned
        // whole. If clipping removed the start segment, the scan rightly begins at 0. lo exceeds
        // hi when both ends name one segment with the offsets reversed.
        uint32_t lo = seg == startSegment ? startOffset : 0;
        uint32_t hi = seg == endSegment ? endOffset : kLastOffset;
        if (s == nullptr || lo > hi) {
            continue;
        }
        ScanOccupied(*s, lo, hi,
                     [&](uint32_t start, uint32_t length) { emit(*s, seg, start, length); });
    }
}

// Counts values only; marks play no part. A result of 0 means no values in the range, as distinct
// from -1.
int64_t MemorySpace::CountValues(uint16_t startSegment, uint16_t startOffset, uint16_t endSegment,
                                 uint16_t endOffset) const {
    if (table == nullptr) {
        return -1;
    }
    int64_t total = 0;
    uint32_t from = std::max(startSegment, firstSegment);
    uint32_t to = std::min(endSegment, lastSegment);
    for (uint32_t seg = from; seg <= to; ++seg) {
        const Segment* s = Find(seg);
        uint32_t lo = seg == startSegment ? startOffset : 0;
        uint32_t hi = seg == endSegment ? endOffset : kLastOffset;
        if (s == nullptr || lo > hi) {
            continue;
        }
        uint32_t n = lo;
        // Single bits up to a byte boundary, then eight at a time by popcount, then the rest. As
        // hi is inclusive, the range 5 to 24 counts 5 to 7 singly, 8 to 23 as two bytes and 24
        // singly.
        for (; n <= hi && n % 8 != 0; ++n) {
            total += TestBit(s->values, n);
        }
        for (; n + 7 <= hi; n += 8) {
            total += std::popcount(s->values[n / 8]);
        }
        for (; n <= hi; ++n) {
            total += TestBit(s->values, n);
        }
    }
    return total;
}

// Counts locations where both spaces hold a value and the values agree; locations empty in either
// do not count. The ranges hold identical data only if the result equals CountValues of both
// spaces.
int64_t MemorySpace::CompareWith(const MemorySpace& other, uint16_t startSegment,
                                 uint16_t startOffset, uint16_t endSegment,
                                 uint16_t endOffset) const {
    if (table == nullptr) {
        return -1;
    }
    int64_t equal = 0;
    uint32_t from = std::max(startSegment, firstSegment);
    uint32_t to = std::min(endSegment, lastSegment);
    for (uint32_t seg = from; seg <= to; ++seg) {
        const Segment* mine = Find(seg);
        const Segment* theirs = other.Find(seg);
        uint32_t lo = seg == startSegment ? startOffset : 0;
        uint32_t hi = seg == endSegment ? endOffset : kLastOffset;
        if (mine == nullptr || theirs == nullptr || lo > hi) {
            continue;
        }
        for (uint32_t n = lo; n <= hi; ++n) {
            if (TestBit(mine->values, n) && TestBit(theirs->values, n) &&
                Load(*mine, n) == other.Load(*theirs, n)) {
                ++equal;
            }
        }
    }
    return equal;
}

std::vector<MemoryRange> MemorySpace::GetValueRanges() const {
    std::vector<MemoryRange> ranges;
    uint64_t runEnd = 0;  // absolute address one past the last run
    ForEachRun(0, 0, 0xFFFF, 0xFFFF,
               [&](const Segment&, uint32_t seg, uint32_t start, uint32_t length) {
                   uint64_t absolute = static_cast<uint64_t>(seg) * kSegmentSize + start;
                   // Rejoins runs that were cut at a segment end: 0x10 locations at 0x1FFF0 end at
                   // 0x20000, so a run of 0x20 starting there extends the entry to 0x30. The empty
                   // test is needed because runEnd starts at 0, and a run at address 0 would
                   // otherwise match with no entry to extend.
                   if (!ranges.empty() && runEnd == absolute) {
                       ranges.back().length += length;
                   } else {
                       ranges.push_back(
                           {static_cast<uint16_t>(seg), static_cast<uint16_t>(start), length});
                   }
                   runEnd = absolute + length;
               });
    return ranges;
}

// Adds to what the space already holds. After an error the bytes stored before it remain. The
// count covers whole records, including bytes dropped for lying outside the span, but not the
// record that failed.
std::string MemorySpace::LoadIntelHex(const char* path, uint64_t* count, bool refuseDuplicates) {
    *count = 0;
    if (table == nullptr) {
        return "Not initialized";
    }
    if (bitSize != 8) {
        return kByteFormatsOnly;
    }
    CIntelHexReader oReader;
    std::string error = oReader.Open(path);
    if (!error.empty()) {
        return error;
    }
    uint32_t nDataAddr = 0;
    std::vector<uint8_t> vecData;
    while (oReader.ReadNext(&nDataAddr, &vecData, &error)) {
        // A record is stored in pieces that each stay inside one segment.
        uint32_t done = 0;
        const uint32_t total = static_cast<uint32_t>(vecData.size());
        while (done < total) {
            uint32_t address = nDataAddr + done;
            uint32_t offset = address & kLastOffset;
            // Sixteen bytes at 0x0001FFF8 are split into 8 at offset 0xFFF8 of segment 1 and 8 at
            // offset 0 of segment 2.
            uint32_t n = std::min(total - done, kSegmentSize - offset);
            Segment* segment = Obtain(address >> 16);  // null outside the span: dropped
            for (uint32_t i = 0; segment != nullptr && i < n; ++i) {
                // Refuses addresses that held a value before this load as well as repeats within
                // the file. Marks do not count as duplicates.
                if (refuseDuplicates && TestBit(segment->values, offset + i)) {
                    char sErrBuf[512];
                    std::snprintf(sErrBuf, sizeof sErrBuf,
                                  "UNEXPECTED ERROR: intel hex file %s has a byte value at "
                                  "address 0x%08X, but this address has already been set earlier!",
                                  path, address + i);
                    return sErrBuf;
                }
                // Index and location coincide here because the width was checked to be 8 bits.
                segment->contents[offset + i] = vecData[done + i];
                SetBit(segment->values, offset + i);
            }
            done += n;
        }
        *count += vecData.size();
    }
    return error;
}

std::string MemorySpace::SaveIntelHexFile(const char* path, uint16_t startSegment,
                                          uint16_t startOffset, uint16_t endSegment,
                                          uint16_t endOffset) const {
    if (table == nullptr) {
        return "Not initialized in SaveIntelHexFile";
    }
    if (bitSize != 8) {
        return kByteFormatsOnly;
    }
    std::string name = path != nullptr ? path : "";
    CIntelHexGenerator oGen(path);
    if (!oGen.IsOpen()) {
        return "Failed to open output file " + name;
    }
    bool ok = true;
    std::vector<uint8_t> bytes;
    ForEachRun(startSegment, startOffset, endSegment, endOffset,
               [&](const Segment& s, uint32_t seg, uint32_t start, uint32_t length) {
                   bytes.resize(length);
                   for (uint32_t i = 0; i < length; ++i) {
                       // The value bit decides, not the stored byte, since an emptied location
                       // that is still marked may have its old byte in contents.
                       bytes[i] = TestBit(s.values, start + i) ? s.contents[start + i] : 0;
                   }
                   // The write comes before ok in the expression, so later runs are still written
                   // after a failure while ok stays false.
                   ok = oGen.WriteData(bytes.data(), length, seg << 16 | start, nullptr,
                                       kHexBytesPerLine) >= 0 &&
                        ok;
               });
    // Close is called first for the same reason: it must run even when a write has failed.
    ok = oGen.Close() && ok;
    return ok ? "" : "Failed to write output file " + name;
}

std::string MemorySpace::SaveOutputByteFile(const char* path, uint16_t startSegment,
                                            uint16_t startOffset, uint16_t endSegment,
                                            uint16_t endOffset, bool asText) const {
    if (table == nullptr) {
        return "Not initialized in SaveOutputByteFile";
    }
    if (bitSize != 8) {
        return "This output format is for byte-based architectures only (i.e. 8-bit memory "
               "locations)";
    }
    std::string name = path != nullptr ? path : "";
    std::FILE* file = path != nullptr ? std::fopen(path, asText ? "wt" : "wb") : nullptr;
    if (file == nullptr) {
        return "Failed to open output file " + name;
    }
    std::vector<uint8_t> bytes;
    ForEachRun(startSegment, startOffset, endSegment, endOffset,
               [&](const Segment& s, uint32_t seg, uint32_t start, uint32_t length) {
                   bytes.resize(length);
                   for (uint32_t i = 0; i < length; ++i) {
                       bytes[i] = TestBit(s.values, start + i) ? s.contents[start + i] : 0;
                   }
                   // Binary output puts the runs directly one after another, with neither
                   // addresses nor filling for the gaps, so positions in the file match addresses
                   // only within a run.
                   if (!asText) {
                       std::fwrite(bytes.data(), 1, length, file);
                       return;
                   }
                   uint32_t first = seg << 16 | start;
                   // Both ends are inclusive: three bytes from segment 1, offset 0x10 are headed
                   // RANGE 00010010..00010012.
                   std::fprintf(file, "/* RANGE %08X..%08X */\n", first, first + length - 1);
                   for (uint8_t byte : bytes) {
                       std::fprintf(file, "0x%02X\n", byte);
                   }
               });
    // The stream's error flag persists, so one check covers all the writes above. It has to be
    // read before fclose, which ends the stream and may itself fail while flushing buffered data.
    bool ok = std::ferror(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    return ok ? "" : "Failed to write output file " + name;
}
