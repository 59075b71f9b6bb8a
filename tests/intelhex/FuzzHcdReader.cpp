// HCD files through the firmware image loader, merged and not.
#include <cstddef>
#include <cstdint>

#include "intelhex/FirmwareImage.h"
#include "tests/intelhex/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzInput("fuzz_hcd_reader", data, size);
    CFirmwareImage image;
    uint32_t launch = 0;
    image.LoadHcd(path.c_str(), &launch, true);
    image.GetTotalLength();
    image.LoadHcd(path.c_str(), &launch, false);
    return 0;
}
