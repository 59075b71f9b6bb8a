// Single lines through the validator and the range reader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "intelhex/IntelHexReader.h"

// Passes the raw input as one line, uncopied and without a terminating zero, to the validator and
// then to the range reader; what either reports is dropped, as malformed lines are expected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view line(reinterpret_cast<const char*>(data), size);
    CIntelHexReader reader;
    std::string error;
    bool skipped = false;
    reader.ValidateIntelHexLine(line, 1, false, &error, &skipped);
    int32_t upper = 0, low = 0, high = 0, segment = 0, base = 0;
    reader.IntelHexLineGetRange(line, 2, false, &upper, &low, &high, &segment, &base);
    return 0;
}
