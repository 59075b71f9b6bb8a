// Plain or encoded text files through the line reader and the line decoder. The first byte of
// the input is the key.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "intelhex/EncodedLineReader.h"
#include "intelhex/XorEncoderDecoder.h"
#include "tests/intelhex/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    char key[8];
    std::snprintf(key, sizeof key, "%02X", data[0]);
    auto codec = CreateEncoderDecoder("XOR", key);
    std::string path = WriteFuzzInput("fuzz_xor_lines", data + 1, size - 1);
    {
        CEncodedLineReader reader(codec.get(), path.c_str());
        for (int lines = 0; !reader.AtEnd() && lines < 10000; ++lines) {
            reader.GetLine();
        }
    }
    std::vector<std::string> lines;
    codec->DecodeFileToLines(path.c_str(), &lines);
    return 0;
}
