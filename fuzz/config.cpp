// config.cpp: the settings file as the game loads it at start.
#include "Config.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("config.cfg", data, size);
    LoadConfig();
    LockPasswordIsDigest();
    return 0;
}
