#pragma once
// For the targets that read their input as the game reads a file: the input written under the
// name the reader opens, in the run's own temporary folder, which is the working folder while
// the object lives (so the paths given to the fuzzer keep their meaning).
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>

class FuzzInputFile {
public:
    FuzzInputFile(const char* name, const uint8_t* data, size_t size) : name(name) {
        if (!getcwd(previous, sizeof previous) || chdir(Dir()) != 0) abort();
        FILE* f = std::fopen(name, "wb");
        if (!f || (size && std::fwrite(data, 1, size, f) != size)) abort();
        std::fclose(f);
    }
    ~FuzzInputFile() {
        std::remove(name);
        if (chdir(previous) != 0) abort();
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    // The run's temporary folder, where a target may write the files its input names.
    static const char* Dir() {
        static char dir[] = "/tmp/kestrune-fuzz-XXXXXX";
        static bool made = [] {
            if (!mkdtemp(dir)) return false;
            atexit([] { rmdir(dir); });
            return true;
        }();
        return made ? dir : "/nonexistent";
    }

private:
    const char* name;
    char previous[PATH_MAX];
};
