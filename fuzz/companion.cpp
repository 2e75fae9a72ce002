// An object sound's .txt companion: its pitch spread and its user value, read beside the sound.
#include <sys/stat.h>

#include "FuzzSupport.h"
#include "engine/sound/Sfx.h"
#include "game/World.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile anchor("anchor", nullptr, 0);  // the run's folder is the working folder
    ::mkdir("Sounds", 0755);
    // A sound need not decode for its companion to be read.
    FuzzInputFile sound("Sounds/object.wav", reinterpret_cast<const uint8_t*>("RIFF"), 4);
    FuzzInputFile file("Sounds/object.txt", data, size);
    char path[256] = "Meshes\\object.x";
    CSfx* slot = nullptr;
    LoadObjectSound(path, &slot);
    delete slot;
    return 0;
}
