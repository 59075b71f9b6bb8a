// NCD files through the firmware image loader.
#include <cstddef>
#include <cstdint>

#include "intelhex/FirmwareImage.h"
#include "tests/intelhex/FuzzInputFile.h"

// Loads the input through a scratch file into a fresh image and drops the result, since malformed
// files are expected.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzInput("fuzz_ncd_reader", data, size);
    CFirmwareImage image;
    uint32_t patches = 0;
    image.LoadNcd(path.c_str(), &patches);
    return 0;
}
