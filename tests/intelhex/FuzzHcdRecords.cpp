// HCD records through the shared file reader (as the console's download reads them) and the
// collection loader, then written back.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "intelhex/HcdFileReader.h"
#include "intelhex/MemoryBlockCollection.h"
#include "tests/intelhex/FuzzInputFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = WriteFuzzInput("fuzz_hcd_records", data, size);
    CHcdFileReader reader;
    if (!reader.Open(path.c_str())) {
        return 0;
    }
    HcdRecord record;
    uint64_t bytesRead = 0;
    while (reader.Next(record) == HcdReadStatus::Record) {
        // Every record read is whole and inside the file: the reader can never run ahead of it.
        bytesRead += hcd::kHeaderSize + hcd::kAddressSize + record.dataCount;
        if (record.dataCount > hcd::kMaxDataBytes || bytesRead > reader.Size()) {
            __builtin_trap();
        }
    }
    reader.Close();
    CMemoryBlockCollection collection;
    if (collection.LoadHcd(path.c_str()).empty() && !collection.IsEmpty()) {
        collection.SaveToHcd((path + ".out").c_str());
        std::remove((path + ".out").c_str());
    }
    return 0;
}
