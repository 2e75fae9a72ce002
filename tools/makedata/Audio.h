#pragma once
// PCM sound for the generated data, written as WAVE or Ogg Vorbis.
#include <cstdint>
#include <string>
#include <vector>

struct Pcm {
    int channels = 1;
    int rate = 22050;
    std::vector<int16_t> samples;  // interleaved
};

// Ogg Vorbis at the encoder's quality (-0.1..1); false when the encoder refuses the format.
bool EncodeOgg(const Pcm& pcm, float quality, std::vector<uint8_t>& out);
std::vector<uint8_t> EncodeWave(const Pcm& pcm);

bool WriteWave(const std::string& dir, const std::string& relativePath, const Pcm& pcm);
bool WriteOgg(const std::string& dir, const std::string& relativePath, const Pcm& pcm,
              float quality = 0.3f);
