// Whole Intel HEX files through every loader and file check.
#include <cstddef>
#include <cstdint>

#include "intelhex/FirmwareImage.h"
#include "intelhex/IntelHexBasics.h"
#include "intelhex/MemoryBlockCollection.h"
#include "intelhex/MemorySpace.h"
#include "tests/intelhex/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzInput("fuzz_ihex_reader", data, size);
    CFirmwareImage image;
    image.LoadIntelHex(path.c_str(), true, false);
    image.LoadIntelHex(path.c_str(), false, true);
    CMemoryBlockCollection collection;
    collection.LoadIntelHex(path.c_str());
    MemorySpace space;
    space.Initialize(0, 3, 8);  // a small span keeps memory bounded; the rest is dropped
    uint64_t count = 0;
    space.LoadIntelHex(path.c_str(), &count, true);
    space.GetValueRanges();
    CIntelHexBasics basics;
    uint32_t low = 0, high = 0;
    basics.IsValidIntelHexFile(false, path.c_str());
    basics.DetermineHexFileAddressRange(false, path.c_str(), &low, &high);
    return 0;
}
