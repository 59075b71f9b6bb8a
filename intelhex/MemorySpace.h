// A sparse model of a target's 32-bit address space of 8- or 16-bit locations. The space is cut
// into segments of 65,536 locations, allocated when something is first written or marked into
// them. A location holds a value or is empty, and may also be marked (reserved for output).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A run of occupied locations; it may continue from one segment into the next.
struct MemoryRange {
    uint16_t segment;
    uint16_t offset;
    uint64_t length;
};

class MemorySpace {
  public:
    static constexpr uint32_t kSegmentSize = 0x10000;

    MemorySpace() = default;
    MemorySpace(const MemorySpace&) = delete;
    MemorySpace& operator=(const MemorySpace&) = delete;
    ~MemorySpace() = default;

    // Only segments first..last (inclusive) can hold data. bitSize is 8 or 16 (else 8).
    std::string Initialize(uint16_t firstSegment, uint16_t lastSegment, int bitSize);
    std::string FreeSegments();
    bool IsInitialized() const { return table != nullptr; }
    int GetBitSize() const { return bitSize; }
    uint16_t GetFirstSegment() const { return firstSegment; }
    uint16_t GetLastSegment() const { return lastSegment; }

    // The value, or -1 for an empty location or one outside the space.
    int32_t GetValue(uint16_t segment, uint16_t offset) const;
    bool HasValue(uint16_t segment, uint16_t offset) const;
    // -1 empties the location.
    std::string SetValue(uint16_t segment, uint16_t offset, int32_t value);
    std::string MarkMemoryAddress(uint16_t segment, uint16_t offset);
    // The whole range must lie inside the space; nothing is marked otherwise.
    std::string MarkMemoryAddressRange(uint16_t segment, uint16_t offset, uint32_t count);
    // Segments outside the space take their share of count without effect.
    std::string MemFill(uint16_t segment, uint16_t offset, int32_t value, uint32_t count);

    // Both spans are inclusive; -1 when the space is not initialised.
    int64_t CountValues(uint16_t startSegment, uint16_t startOffset, uint16_t endSegment,
                        uint16_t endOffset) const;
    int64_t CompareWith(const MemorySpace& other, uint16_t startSegment, uint16_t startOffset,
                        uint16_t endSegment, uint16_t endOffset) const;
    // Maximal runs of locations that hold a value or are marked.
    std::vector<MemoryRange> GetValueRanges() const;

    std::string LoadIntelHex(const char* path, uint64_t* count, bool refuseDuplicates);
    // Marked locations without a value are written as 0.
    std::string SaveIntelHexFile(const char* path, uint16_t startSegment, uint16_t startOffset,
                                 uint16_t endSegment, uint16_t endOffset) const;
    std::string SaveOutputByteFile(const char* path, uint16_t startSegment, uint16_t startOffset,
                                   uint16_t endSegment, uint16_t endOffset, bool asText) const;

  private:
    struct Segment;
    struct SegmentDeleter {
        void operator()(Segment* segment) const;
    };
    using SegmentPtr = std::unique_ptr<Segment, SegmentDeleter>;

    bool InSpan(uint32_t segment) const {
        return segment >= firstSegment && segment <= lastSegment;
    }
    const Segment* Find(uint32_t segment) const;
    // The allocated segment, allocating it when needed; null when outside or out of memory.
    Segment* Obtain(uint32_t segment);
    void Store(Segment& segment, uint32_t offset, int32_t value);
    int32_t Load(const Segment& segment, uint32_t offset) const;
    // Calls emit(segment, offset, length) for each occupied run of the span, cut at segment ends.
    template <typename Emit>
    void ForEachRun(uint16_t startSegment, uint16_t startOffset, uint16_t endSegment,
                    uint16_t endOffset, Emit emit) const;

    int bitSize = 8;
    uint16_t firstSegment = 0;
    uint16_t lastSegment = 0;
    std::unique_ptr<SegmentPtr[]> table;
};
