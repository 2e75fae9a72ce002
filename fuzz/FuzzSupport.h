#pragma once
// For the targets that read their input as the game reads a file: a fresh temporary working
// folder for the run, and the input written there under the name the reader opens.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

inline void FuzzEnterTempDir() {
    static char dir[] = "/tmp/kestrune-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) abort();
}

inline void FuzzWriteInput(const char* name, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(name, "wb");
    if (!f) abort();
    if (size && std::fwrite(data, 1, size, f) != size) abort();
    std::fclose(f);
}
