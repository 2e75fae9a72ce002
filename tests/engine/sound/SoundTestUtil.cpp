/*
 * Generates sine samples, steers OpenAL Soft to a silent, file-writing or unopenable driver
 * through environment variables, and measures what was captured. The first driver function to run
 * stores a key for the rest of the process, and a later call succeeds only with the same key. Once
 * playback has written the wave file, it is decoded into two float channels, which the level and
 * burst functions then take as plain arrays.
 */
#include "engine/sound/SoundTestUtil.h"

#include "platform/audio/WaveFile.h"
#include "TestSupport.h"
#include "platform/fs/Path.h"

#include <chrono>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

Pcm Tone(double seconds, double hz, int channels, int rate, double level) {
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    const size_t frames = size_t(seconds * rate);
    // The fades last 5 ms, which is 110 frames at 22050 Hz. In a tone shorter than two fades the
    // fade-out overrides the fade-in where they overlap.
    const size_t fade = size_t(rate * 0.005);
    pcm.samples.resize(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        double env = 1.0;
        if (i < fade) env = double(i) / fade;
        if (frames - i < fade) env = double(frames - i) / fade;
        const double v = level * env * std::sin(2 * M_PI * hz * double(i) / rate);
        for (int c = 0; c < channels; ++c) pcm.samples[i * channels + c] = int16_t(v * 32767);
    }
    return pcm;
}

static void WriteConfig(const std::string& dir, const std::string& text) {
    const std::string conf = dir + "/alsoft.conf";
    WriteBytes(conf, std::vector<uint8_t>(text.begin(), text.end()));
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

static std::string g_chosenDriver;

static bool Choose(const std::string& key) {
    if (g_chosenDriver.empty()) g_chosenDriver = key;
    return g_chosenDriver == key;
}

bool UseNullDevice() {
    if (!Choose("null")) return false;
    setenv("ALSOFT_DRIVERS", "null", 1);
    return true;
}

bool UseWaveCapture(const std::string& dir, const std::string& outWav) {
    // The path is part of the key, so a second capture to another file in the same process is
    // refused.
    if (!Choose("wave " + outWav)) return false;
    WriteConfig(dir,
                "[general]\nchannels = stereo\nsample-type = int16\nhrtf = false\n"
                "output-limiter = false\ndither = false\n"
                "[wave]\nfile = " +
                    outWav + "\n");
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

bool UseNoSoundDevice(const std::string& dir) {
    if (!Choose("none")) return false;
    WriteConfig(dir, "[wave]\nfile =\n");
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return true;
}

bool IsCapturing(const std::string& outWav) {
    // Opening for reading creates nothing, so the file exists only if something else wrote it.
    FILE* f = std::fopen(outWav.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

bool ReadCapture(const std::string& path, Capture& out) {
    std::vector<uint8_t> bytes = ReadBytes(path);
    if (bytes.empty()) return false;
    WaveFormat f;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!ParseWave(bytes.data(), bytes.size(), f, data, size)) return false;
    // The decoder below takes two bytes a sample, so other depths are refused.
    if (f.bitsPerSample != 16 || f.channels < 1) return false;
    out.rate = int(f.samplesPerSec);
    out.channels = f.channels;
    const size_t frames = size / f.blockAlign;
    out.left.resize(frames);
    out.right.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const uint8_t* frame = data + i * f.blockAlign;
        auto sample = [&](int c) {
            // Bytes are little-endian, and the cast restores the sign: 00 80 becomes -32768, so
            // -1.0.
            return int16_t(frame[2 * c] | frame[2 * c + 1] << 8) / 32768.0f;
        };
        out.left[i] = sample(0);
        out.right[i] = sample(f.channels > 1 ? 1 : 0);
    }
    return true;
}

double Rms(const std::vector<float>& channel, size_t begin, size_t end) {
    if (end > channel.size()) end = channel.size();
    // An empty range gives 0 instead of a division by zero.
    if (begin >= end) return 0;
    double sum = 0;
    for (size_t i = begin; i < end; ++i) sum += double(channel[i]) * channel[i];
    return std::sqrt(sum / double(end - begin));
}

std::vector<Burst> Bursts(const std::vector<float>& channel, int rate, float threshold) {
    std::vector<Burst> bursts;
    // Joins gaps of up to 20 ms, 441 samples at 22050 Hz. A wave dips below the threshold at every
    // zero crossing, and without this a tone would split into many bursts.
    const size_t minGap = size_t(rate * 0.02);
    size_t lastLoud = 0;
    bool in = false;
    for (size_t i = 0; i < channel.size(); ++i) {
        if (std::fabs(channel[i]) < threshold) continue;
        if (in && i - lastLoud <= minGap) {
            lastLoud = i;
            continue;
        }
        // The stored end is provisional until the next burst starts or the channel runs out.
        if (in) bursts.back().end = lastLoud + 1;
        bursts.push_back({i, i + 1});
        in = true;
        lastLoud = i;
    }
    if (in) bursts.back().end = lastLoud + 1;
    return bursts;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
