// HCD records through the shared record reader (both launch modes) and the collection loader,
// then written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "intelhex/HcdRecord.h"
#include "intelhex/MemoryBlockCollection.h"
#include "tests/intelhex/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzInput("fuzz_hcd_records", data, size);
    for (HcdLaunchData mode : {HcdLaunchData::Skip, HcdLaunchData::Read}) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return 0;
        }
        HcdRecord record;
        while (ReadHcdRecord(file, record, mode) == HcdReadStatus::Record) {
        }
        std::fclose(file);
    }
    CMemoryBlockCollection collection;
    if (collection.LoadHcd(path.c_str()).empty() && !collection.IsEmpty()) {
        collection.SaveToHcd((path + ".out").c_str());
        std::remove((path + ".out").c_str());
    }
    return 0;
}
