// The cells of a flash memory, kept page by page. A page that holds one value throughout (as
// after an erase or a fill) costs no storage, so a 32 MiB part costs nothing until written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace boardsim {

class FlashArray {
  public:
    explicit FlashArray(uint32_t size, uint8_t fill = 0xFF);

    uint32_t size() const { return total; }
    uint8_t Get(uint32_t address) const;
    // A cell to change (its page gets storage of its own).
    uint8_t& At(uint32_t address);
    uint8_t operator[](uint32_t address) const { return Get(address); }
    uint8_t& operator[](uint32_t address) { return At(address); }

    // Cell &= value: what programming does. Costs nothing where the cell would not change.
    void ClearBits(uint32_t address, uint8_t value);
    void Fill(uint32_t from, uint32_t count, uint8_t value);
    void Fill(uint8_t value) { Fill(0, total, value); }
    void Write(uint32_t from, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Bytes(uint32_t from, uint32_t count) const;
    // Whether every cell of [from, from + count) holds the value (count clipped to the end).
    bool All(uint8_t value, uint32_t from = 0, uint32_t count = 0xFFFFFFFF) const;

  private:
    static constexpr uint32_t PageBits = 12;
    static constexpr uint32_t PageSize = 1u << PageBits;
    struct Page {
        std::unique_ptr<uint8_t[]> cells;  // null: every cell holds `uniform`
        uint8_t uniform = 0xFF;
    };
    uint32_t PageLength(size_t page) const;

    uint32_t total;
    std::vector<Page> pages;
};

}  // namespace boardsim
