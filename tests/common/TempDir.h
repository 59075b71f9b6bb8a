// A scratch folder for one test, removed with everything in it at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TempDir {
  public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::string& Root() const { return root; }
    std::string Path(const std::string& name) const { return root + "/" + name; }
    // Writes the text or bytes to name and returns the full path.
    std::string Write(const std::string& name, const std::string& text) const;
    std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const;

  private:
    std::string root;
};

std::string ReadText(const std::string& path);
std::vector<uint8_t> ReadBytes(const std::string& path);
