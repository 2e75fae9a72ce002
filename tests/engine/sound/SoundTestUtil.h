#pragma once
// Fixtures for the sound tests: generated sounds in a temporary folder, and OpenAL's
// wave-file driver capturing what the game plays.
#include "TestSupport.h"
#include "makedata/Audio.h"

#include <cstdint>
#include <string>
#include <vector>

// A sine tone of the given length, with short fades so that its ends are clean.
Pcm Tone(double seconds, double hz, int channels = 1, int rate = 22050, double level = 0.5);

// OpenAL reads its driver choice once a process, at the first device it opens, so these
// must run before that. Each returns false when this process already chose otherwise (the
// tests run one a process under ctest; a test that gets false skips).
// The null driver: a device that plays into nothing.
bool UseNullDevice();
// The wave-file driver writing to outWav.
bool UseWaveCapture(const std::string& dir, const std::string& outWav);
// A driver that cannot open: no sound device.
bool UseNoSoundDevice(const std::string& dir);
// True once the wave-file writer opened outWav; false when an earlier test in this process
// already settled OpenAL's driver.
bool IsCapturing(const std::string& outWav);

struct Capture {
    int rate = 0;
    int channels = 0;
    std::vector<float> left, right;  // -1..1
};
bool ReadCapture(const std::string& path, Capture& out);

// Root mean square of a channel over [begin, end) samples.
double Rms(const std::vector<float>& channel, size_t begin, size_t end);
// Runs of sound in a channel: [start, end) sample ranges where the level stays above a
// threshold, gaps shorter than minGap samples joined.
struct Burst {
    size_t start, end;
};
std::vector<Burst> Bursts(const std::vector<float>& channel, int rate, float threshold = 0.02f);

// Lets the mixer run for a while (wall time: the devices play in real time).
void SleepMs(int ms);
