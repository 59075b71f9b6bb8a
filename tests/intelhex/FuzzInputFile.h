// The loaders under fuzzing read files: each input goes to a scratch file of this process.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline std::string WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
    // A memory-backed folder where there is one: a disk file per input slows fuzzing tenfold.
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/";
    std::string path = folder + std::string(name) + "-" + std::to_string(getpid());
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}
