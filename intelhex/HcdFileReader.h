// An HCD patch file opened for reading record by record: the console's streaming download and the
// image library's loaders all read files through it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "intelhex/HcdRecord.h"

class CHcdFileReader {
  public:
    CHcdFileReader() = default;
    CHcdFileReader(const CHcdFileReader&) = delete;
    CHcdFileReader& operator=(const CHcdFileReader&) = delete;
    ~CHcdFileReader();

    // Opens the file for reading. False when it is missing or unreadable, and when it is not a
    // regular file: a directory or a device holds no records (and reading a terminal or a pipe
    // could wait for ever), so it is refused before anything is read.
    bool Open(const char* path);
    void Close();
    bool IsOpen() const { return file != nullptr; }

    // The size of the opened file in bytes.
    uint64_t Size() const { return size; }

    // The next record; see ReadHcdRecord. Without an open file it reports a read error.
    HcdReadStatus Next(HcdRecord& record);

  private:
    std::FILE* file = nullptr;
    uint64_t size = 0;
};
