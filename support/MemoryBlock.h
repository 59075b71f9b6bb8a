// A run of bytes with an ownership mode, a target address and a tag.
#pragma once

#include <cstdint>

class CMemoryBlock {
  public:
    enum Ownership : uint32_t { Empty = 0, Owned = 1, Borrowed = 2 };

    CMemoryBlock() = default;
    // With Owned the bytes are copied; with Borrowed the caller's pointer is kept as it is.
    CMemoryBlock(const uint8_t* bytes, uint32_t count, uint32_t ownership);
    // count bytes all set to fill, owned.
    CMemoryBlock(uint32_t count, uint8_t fill);
    CMemoryBlock(const CMemoryBlock& other);
    CMemoryBlock& operator=(const CMemoryBlock& other);
    ~CMemoryBlock();

    // Borrow (ownership 2) or copy (any other value). Null bytes with a count give zero bytes.
    void SetBytes(const uint8_t* bytes, uint32_t count, uint32_t ownership);
    void Append(const uint8_t* bytes, uint32_t count);

    void SetAddress(uint32_t value) { address = value; }
    uint32_t GetAddress() const { return address; }
    void SetTag(uint32_t value) { tag = value; }
    uint32_t GetTag() const { return tag; }
    uint8_t* GetData() const { return data; }
    uint32_t GetLength() const { return length; }
    uint32_t GetOwnership() const { return ownership; }

  private:
    void Release();
    void CopyIn(const uint8_t* bytes, uint32_t count);

    uint8_t* data = nullptr;
    uint32_t length = 0;
    uint32_t ownership = Empty;
    uint32_t address = 0;
    uint32_t tag = 0;
};
