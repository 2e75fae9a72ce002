#pragma once
// Writes a video clip with FFmpeg's encoders: MPEG-4 pictures and Vorbis sound in a Matroska
// file. The same input gives the same bytes: the encoders and the muxer run bit-exact on one
// thread, and nothing that varies (dates, identifiers, versions) is written.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ClipFormat {
    int width = 0, height = 0;  // 0: no picture
    int fps = 25;
    int quantizer = 3;  // 1 (finest) .. 31
    int sampleRate = 44100;
    int channels = 2;           // 0: no sound
    float soundQuality = 0.4f;  // -0.1 .. 1
};

// fill(index, rgba) draws picture `index` into width x height RGBA bytes, top row first.
using ClipFrameFill = std::function<void(int index, std::vector<uint8_t>& rgba)>;

// `pcm` holds interleaved 16-bit samples of `channels` channels. False when an encoder or
// the file refuses.
bool WriteClip(const std::string& path, const ClipFormat& format, int frames,
               const ClipFrameFill& fill, const std::vector<int16_t>& pcm);
