/*
 * Stores the cells as pages of 4096, each either one uniform value or an allocated block. Reads go
 * through Get and allocate nothing, while At is the one place that gives a page its block. Fill
 * over a whole page drops the block again; writing equal values cell by cell does not. Get and At
 * don't check the address, whereas the range methods stop at the end of the memory.
 */
#include "sim/board/FlashArray.h"

#include <algorithm>
#include <cstring>

namespace boardsim {

// Rounds up to whole pages: a size of 0x1001 gives 0x2000 >> 12 = 2 pages. The sum is made in 64
// bits so that a size close to 4 GiB does not wrap to 0.
FlashArray::FlashArray(uint32_t size, uint8_t fill)
    : total(size), pages((uint64_t{size} + PageSize - 1) >> PageBits) {
    for (Page& page : pages) {
        page.uniform = fill;
    }
}

uint32_t FlashArray::PageLength(size_t page) const {
    const uint64_t start = uint64_t{page} << PageBits;
    return static_cast<uint32_t>(std::min<uint64_t>(PageSize, total - start));
}

uint8_t FlashArray::Get(uint32_t address) const {
    const Page& page = pages[address >> PageBits];
    return page.cells ? page.cells[address & (PageSize - 1)] : page.uniform;
}

// The reference is good only until a Fill covers the whole page, since that frees the block. The
// non-const operator[] comes here too, so even reading through it allocates.
uint8_t& FlashArray::At(uint32_t address) {
    Page& page = pages[address >> PageBits];
    if (!page.cells) {
        page.cells = std::make_unique<uint8_t[]>(PageSize);
        // The new block must start with the value the page stood for, or the untouched neighbours
        // of the cell would change.
        std::memset(page.cells.get(), page.uniform, PageSize);
    }
    return page.cells[address & (PageSize - 1)];
}

void FlashArray::ClearBits(uint32_t address, uint8_t value) {
    // Bits can only go from 1 to 0: 0xF0 with value 0x3C becomes 0x30. Programming 0xFF changes
    // nothing and so leaves a uniform page without a block.
    if ((Get(address) & value) != Get(address)) {
        At(address) &= value;
    }
}

void FlashArray::Fill(uint32_t from, uint32_t count, uint8_t value) {
    const uint64_t end = std::min<uint64_t>(uint64_t{from} + count, total);
    for (uint64_t at = from; at < end;) {
        const size_t index = static_cast<size_t>(at >> PageBits);
        const uint64_t pageStart = uint64_t{index} << PageBits;
        const uint64_t pageEnd = pageStart + PageLength(index);
        const uint64_t stop = std::min(end, pageEnd);
        Page& page = pages[index];
        // Fill(0x0FFF, 0x1002) writes one cell in page 0, makes page 1 uniform and writes one cell
        // in page 2. A shorter last page counts as whole once its own length is covered.
        if (at == pageStart && stop == pageEnd) {
            page.cells.reset();
            page.uniform = value;
        } else {
            for (uint64_t a = at; a < stop; ++a) {
                At(static_cast<uint32_t>(a)) = value;
            }
        }
        at = stop;
    }
}

void FlashArray::Write(uint32_t from, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size() && from + i < total; ++i) {
        At(static_cast<uint32_t>(from + i)) = bytes[i];
    }
}

std::vector<uint8_t> FlashArray::Bytes(uint32_t from, uint32_t count) const {
    std::vector<uint8_t> bytes;
    for (uint64_t at = from; at < uint64_t{from} + count && at < total; ++at) {
        bytes.push_back(Get(static_cast<uint32_t>(at)));
    }
    return bytes;
}

// A uniform page is settled by one comparison, so checking a large erased memory is quick. An
// empty range gives true.
bool FlashArray::All(uint8_t value, uint32_t from, uint32_t count) const {
    const uint64_t end = std::min<uint64_t>(uint64_t{from} + count, total);
    for (uint64_t at = from; at < end;) {
        const size_t index = static_cast<size_t>(at >> PageBits);
        const uint64_t stop = std::min(end, (uint64_t{index} << PageBits) + PageLength(index));
        const Page& page = pages[index];
        if (!page.cells) {
            if (page.uniform != value) {
                return false;
            }
        } else {
            for (uint64_t a = at; a < stop; ++a) {
                if (page.cells[a & (PageSize - 1)] != value) {
                    return false;
                }
            }
        }
        at = stop;
    }
    return true;
}

}  // namespace boardsim
