// Reads the data records of an Intel HEX file one by one with absolute addresses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "intelhex/IntelHexBasics.h"
#include "intelhex/TextLines.h"

class CIntelHexReader : public CIntelHexBasics {
  public:
    enum AddressMode { Linear = 1, Segment = 2, Linear32Base = 3 };

    // A first line holding only "$" is passed over.
    CIntelHexReader();
    ~CIntelHexReader() override = default;

    // Opens the file and checks that one of its first six records holds data.
    std::string Open(const char* path);
    bool IsOpen() const { return lines.IsOpen(); }
    void Close() { lines.Close(); }

    // True while records remain; bytes is empty for records without data. At the end record, at
    // the end of the file and at an invalid line the file is closed and false returned; only the
    // invalid line sets the error text.
    bool ReadNext(uint32_t* address, std::vector<uint8_t>* bytes, std::string* error);

  private:
    void ResetState();

    CTextLines lines;
    int lineNumber = 0;
    AddressMode mode = Linear;
    uint32_t upper = 0;
    uint32_t base = 0;
    IntelHexRecord record;
};
