// The Ogg Vorbis decoder of the sound effects.
#include "engine/sound/Sfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file(data, data + size);
    WaveFormat format;
    std::vector<char> pcm;
    if (OggDecode(file, false, format, pcm) && pcm.size() % format.blockAlign != 0) abort();
    return 0;
}
