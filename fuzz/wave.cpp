// The WAVE reader of the sound effects.
#include "platform/audio/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveFormat format;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    // The samples must lie inside the input; subtracting from its end avoids a sum that could
    // overflow.
    if (ParseWave(data, size, format, samples, sampleBytes) &&
        (samples < data || sampleBytes > size_t(data + size - samples)))
        abort();
    return 0;
}
