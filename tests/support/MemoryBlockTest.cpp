/*
 * Checks who owns the bytes of a CMemoryBlock and when they are copied. Owned blocks hold a
 * private copy, while borrowed ones point at the caller's buffer until an operation such as Append
 * makes them owned. The tests tell the two apart by comparing GetData with the source pointer, and
 * check contents through a helper that copies them into a vector.
 */
#include "support/MemoryBlock.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A block without data gives an empty vector, so no pointer arithmetic is done on null.
std::vector<uint8_t> Bytes(const CMemoryBlock& b) {
    return b.GetData() ? std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetLength())
                       : std::vector<uint8_t>{};
}

TEST(MemoryBlock, OwnedCopyIsIndependentOfCallerBuffer) {
    uint8_t source[] = {1, 2, 3};
    CMemoryBlock block(source, 3, CMemoryBlock::Owned);
    // Changing the source after construction shows that the block does not read through to it.
    source[0] = 9;
    EXPECT_EQ(Bytes(block), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_NE(block.GetData(), source);
}

TEST(MemoryBlock, BorrowedBlockAndItsCopySharePointerAndFreeNothing) {
    static uint8_t source[] = {4, 5};
    CMemoryBlock block(source, 2, CMemoryBlock::Borrowed);
    block.SetAddress(0x1000);
    block.SetTag(7);
    CMemoryBlock copy(block);
    EXPECT_EQ(copy.GetData(), source);
    EXPECT_EQ(copy.GetOwnership(), CMemoryBlock::Borrowed);
    EXPECT_EQ(copy.GetAddress(), 0x1000u);
    EXPECT_EQ(copy.GetTag(), 7u);
    // Destroying both must not free the static array (ASan would report it).
}

TEST(MemoryBlock, CopyAssignmentOfOwnedBlockMakesOwnCopy) {
    uint8_t source[] = {1, 2};
    CMemoryBlock a(source, 2, CMemoryBlock::Owned);
    // The target starts with another length and other bytes, so the assignment has to replace
    // both.
    CMemoryBlock b(4, 0xAA);
    b = a;
    EXPECT_NE(b.GetData(), a.GetData());
    EXPECT_EQ(Bytes(b), Bytes(a));
    const CMemoryBlock& same = b;
    // An assignment that released the old bytes before copying would lose them here.
    b = same;  // self-assignment keeps the bytes
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{1, 2}));
}

TEST(MemoryBlock, EmptyCases) {
    uint8_t byte = 1;
    // The constructor turns a null source into an empty block whatever the length, unlike SetBytes
    // below, which makes zero bytes of that length.
    EXPECT_EQ(CMemoryBlock(nullptr, 3, CMemoryBlock::Owned).GetLength(), 0u);
    EXPECT_EQ(CMemoryBlock(&byte, 0, CMemoryBlock::Owned).GetData(), nullptr);
    EXPECT_EQ(CMemoryBlock(0, 0xFF).GetData(), nullptr);
    // The braces matter: with parentheses this line would declare a function.
    CMemoryBlock copyOfEmpty{CMemoryBlock()};
    EXPECT_EQ(copyOfEmpty.GetLength(), 0u);
}

TEST(MemoryBlock, FilledBlock) {
    CMemoryBlock block(3, 0xFF);
    EXPECT_EQ(Bytes(block), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(block.GetOwnership(), CMemoryBlock::Owned);
}

TEST(MemoryBlock, SetBytesModes) {
    static uint8_t source[] = {7, 8};
    CMemoryBlock block(3, 0x11);
    block.SetBytes(source, 2, CMemoryBlock::Borrowed);
    EXPECT_EQ(block.GetData(), source);
    block.SetBytes(source, 2, 0);  // any mode but borrowed copies
    EXPECT_NE(block.GetData(), source);
    EXPECT_EQ(block.GetOwnership(), CMemoryBlock::Owned);
    block.SetBytes(nullptr, 4, CMemoryBlock::Borrowed);  // zero bytes, owned
    EXPECT_EQ(Bytes(block), (std::vector<uint8_t>{0, 0, 0, 0}));
    block.SetBytes(nullptr, 0, CMemoryBlock::Owned);
    EXPECT_EQ(block.GetData(), nullptr);
}

TEST(MemoryBlock, AppendKeepsOrderAndTakesOwnershipOfBorrowedBytes) {
    uint8_t first[] = {1, 2};
    uint8_t second[] = {3, 4, 5};
    CMemoryBlock owned(first, 2, CMemoryBlock::Owned);
    owned.Append(second, 3);
    EXPECT_EQ(Bytes(owned), (std::vector<uint8_t>{1, 2, 3, 4, 5}));

    // Growing a borrowed block cannot happen in the caller's two-byte array, so the bytes move to
    // a buffer that the block owns.
    CMemoryBlock borrowed(first, 2, CMemoryBlock::Borrowed);
    borrowed.Append(second, 1);
    EXPECT_EQ(Bytes(borrowed), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(borrowed.GetOwnership(), CMemoryBlock::Owned);
    EXPECT_EQ(first[0], 1);  // the borrowed source is untouched

    CMemoryBlock empty;
    empty.Append(second, 2);
    EXPECT_EQ(Bytes(empty), (std::vector<uint8_t>{3, 4}));
    // A null source adds nothing, even with a length of 5.
    empty.Append(nullptr, 5);
    EXPECT_EQ(empty.GetLength(), 2u);
}

}  // namespace
