/*
 * Holds a run of bytes that is either a heap copy the block frees or a borrowed pointer it leaves
 * alone, with ownership recording which. Replacing the content goes through Release, so an old
 * heap buffer is freed once. Allocation uses nothrow new, so running out of memory throws nothing.
 */
#include "support/MemoryBlock.h"

#include <cstring>
#include <new>

CMemoryBlock::CMemoryBlock(const uint8_t* bytes, uint32_t count, uint32_t ownershipMode) {
    if (bytes == nullptr || count == 0) {
        return;
    }
    ownership = ownershipMode;
    if (ownershipMode == Owned) {
        CopyIn(bytes, count);
    } else if (ownershipMode == Borrowed) {
        data = const_cast<uint8_t*>(bytes);
        length = count;
    }
}

CMemoryBlock::CMemoryBlock(uint32_t count, uint8_t fill) {
    if (count == 0) {
        return;
    }
    data = new (std::nothrow) uint8_t[count];
    if (data != nullptr) {
        std::memset(data, fill, count);
        length = count;
        ownership = Owned;
    }
}

CMemoryBlock::CMemoryBlock(const CMemoryBlock& other) : address(other.address), tag(other.tag) {
    // A copy of a borrowed block shares the pointer, so the bytes must outlive both blocks;
    // otherwise the copy gets its own buffer.
    if (other.ownership == Borrowed) {
        data = other.data;
        length = other.length;
        ownership = Borrowed;
    } else if (other.data != nullptr && other.length != 0) {
        CopyIn(other.data, other.length);
        ownership = Owned;
    }
}

CMemoryBlock& CMemoryBlock::operator=(const CMemoryBlock& other) {
    // Without this test, Release would free the very bytes about to be copied.
    if (this == &other) {
        return *this;
    }
    Release();
    address = other.address;
    tag = other.tag;
    if (other.ownership == Borrowed) {
        data = other.data;
        length = other.length;
        ownership = Borrowed;
    } else if (other.data != nullptr && other.length != 0) {
        CopyIn(other.data, other.length);
        ownership = Owned;
    }
    return *this;
}

CMemoryBlock::~CMemoryBlock() {
    Release();
}

void CMemoryBlock::SetBytes(const uint8_t* bytes, uint32_t count, uint32_t ownershipMode) {
    Release();
    if (count == 0) {
        return;
    }
    if (bytes == nullptr) {
        // The trailing parentheses zero the buffer: a null source with a count asks for that many
        // zero bytes.
        data = new (std::nothrow) uint8_t[count]();
        if (data != nullptr) {
            length = count;
            ownership = Owned;
        }
    } else if (ownershipMode == Borrowed) {
        data = const_cast<uint8_t*>(bytes);
        length = count;
        ownership = Borrowed;
    } else {
        CopyIn(bytes, count);
        ownership = data != nullptr ? Owned : Empty;
    }
}

void CMemoryBlock::Append(const uint8_t* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) {
        return;
    }
    if (data == nullptr || length == 0) {
        SetBytes(bytes, count, Owned);
        return;
    }
    // A total past 32 bits cannot be represented; the block stays as it was.
    if (count > UINT32_MAX - length) {
        // With a length of 4294967290, a count of 5 still fits and 6 does not.
        return;
    }
    // The old buffer is released only after both copies, so a failed allocation changes nothing
    // and bytes may point into this block. A borrowed block becomes owned here.
    uint8_t* grown = new (std::nothrow) uint8_t[length + count];
    if (grown == nullptr) {
        return;
    }
    std::memcpy(grown, data, length);
    std::memcpy(grown + length, bytes, count);
    uint32_t newLength = length + count;
    Release();
    data = grown;
    length = newLength;
    ownership = Owned;
}

// Resetting ownership makes a second call harmless; address and tag are kept.
void CMemoryBlock::Release() {
    if (ownership == Owned) {
        delete[] data;
    }
    data = nullptr;
    length = 0;
    ownership = Empty;
}

// Overwrites data without freeing it, so the block must be empty beforehand. Setting ownership is
// left to the caller.
void CMemoryBlock::CopyIn(const uint8_t* bytes, uint32_t count) {
    data = new (std::nothrow) uint8_t[count];
    if (data == nullptr) {
        length = 0;
        return;
    }
    std::memcpy(data, bytes, count);
    length = count;
}
