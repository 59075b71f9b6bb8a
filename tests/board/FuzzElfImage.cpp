// Image files come from the command line: the ELF reader must refuse anything malformed with a
// reason and never read outside the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/board/ElfImage.h"
#include "sim/board/FlashDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    boardsim::ElfImage image;
    if (image.LoadBytes(std::vector<uint8_t>(data, data + size)).empty()) {
        boardsim::FlashDeviceInfo device;
        (void)boardsim::ReadFlashDevice(image, device);
        (void)image.CodeSegment();
        std::vector<uint8_t> bytes;
        (void)image.ReadLinked(0, 16, bytes);
    }
    return 0;
}
