/*
 * Writes a sine tone as a small disc image for the CD tests and returns the path of its cue sheet.
 */
#pragma once
#include "TestSupport.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// A one-track audio disc image: raw 44.1 kHz stereo sectors and its cue sheet.
inline std::string WriteDiscImage(const std::string& dir, double seconds, double hz) {
    // A CD plays 75 sectors a second, so 0.6 seconds make 45 sectors. Each holds 2352 bytes, which
    // is 588 stereo samples of 4 bytes.
    const size_t sectors = size_t(seconds * 75);
    std::vector<uint8_t> bin(sectors * 2352);
    for (size_t i = 0; i < bin.size() / 4; ++i) {
        const double t = double(i) / 44100;
        const int16_t v = int16_t(12000 * std::sin(2 * M_PI * hz * t));
        for (int c = 0; c < 2; ++c) {
            // Both channels get the same sample, low byte first.
            bin[4 * i + 2 * c] = uint8_t(v);
            bin[4 * i + 2 * c + 1] = uint8_t(uint16_t(v) >> 8);
        }
    }
    WriteBytes(dir + "/disc.bin", bin);
    const std::string cue = "FILE \"disc.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    WriteBytes(dir + "/disc.cue", {cue.begin(), cue.end()});
    return dir + "/disc.cue";
}
