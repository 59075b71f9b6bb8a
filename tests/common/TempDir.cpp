#include "tests/common/TempDir.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>

// A new folder with a random name; creating it fails when the name is taken, so two tests never
// share one. Written without mkdtemp so that the Windows build of the tests has it too.
TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "dovrel-test-%012llx",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
        std::error_code error;
        if (std::filesystem::create_directory(base / name, error)) {
            root = (base / name).generic_string();
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& text) const {
    return WriteBytes(name, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string TempDir::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string path = Path(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr ||
        (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())) {
        throw std::runtime_error("cannot write " + path);
    }
    std::fclose(file);
    return path;
}

namespace {

std::vector<uint8_t> ReadFile(const std::string& path, const char* mode) {
    std::vector<uint8_t> bytes;
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        return bytes;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return bytes;
}

}  // namespace

std::vector<uint8_t> ReadBytes(const std::string& path) {
    return ReadFile(path, "rb");
}

// In text mode, as a text reader on the system sees the file: Windows line ends read as "\n".
std::string ReadText(const std::string& path) {
    std::vector<uint8_t> bytes = ReadFile(path, "r");
    return std::string(bytes.begin(), bytes.end());
}
