// Reads a text file line by line, each line whole whatever its length, without its line feed.
#pragma once

#include <cstdio>
#include <string_view>

class CTextLines {
  public:
    CTextLines() = default;
    CTextLines(const CTextLines&) = delete;
    CTextLines& operator=(const CTextLines&) = delete;
    ~CTextLines();

    bool Open(const char* path);
    bool IsOpen() const { return file != nullptr; }
    void Close();
    void Rewind();
    // The next line (valid until the next call), false at the end of the file.
    bool Next(std::string_view* line);

  private:
    std::FILE* file = nullptr;
    char* buffer = nullptr;
    size_t capacity = 0;
};
