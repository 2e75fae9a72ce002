#pragma once
// RIFF WAVE files: the format chunk and the sample data, with every chunk length checked
// against the file.
#include "platform/sys/Result.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// Finds the format and the data of a WAVE image. False for anything malformed: a chunk that
// runs past the end, a format chunk shorter than 16 bytes, no data chunk, zero channels or
// block size. The data pointer points into the image.
bool ParseWave(const uint8_t* image, size_t size, WaveFormat& format, const uint8_t*& data,
               size_t& dataSize);

// The reader the sound layer opens a file with: the whole file is read and parsed once.
class CWaveSource {
public:
    // path is a game path (any case, backslashes).
    HResult Open(const std::string& path);
    void Close();
    // Null until a file opened.
    const WaveFormat* Format() const { return open ? &format : nullptr; }
    const uint8_t* Data() const { return data; }
    size_t DataSize() const { return dataSize; }

private:
    std::vector<uint8_t> image;
    WaveFormat format;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    bool open = false;
};

// A canonical PCM WAVE image (for the data writer and tests).
std::vector<uint8_t> MakeWaveImage(const WaveFormat& format, const void* data, size_t size);
