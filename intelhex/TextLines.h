// Reads a text file line by line, each line whole whatever its length, without its line feed.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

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
    // The next line (valid until the next call), false at the end of the file. A line keeps
    // every byte it has, zero bytes included.
    bool Next(std::string_view* line);

  private:
    // Moves the unread bytes to the front and reads more after them; false at the end.
    bool Refill();

    std::FILE* file = nullptr;
    // Bytes read from the file; those from start to end are not handed out yet.
    std::vector<char> data;
    size_t start = 0;
    size_t end = 0;
    bool atEnd = false;
};
