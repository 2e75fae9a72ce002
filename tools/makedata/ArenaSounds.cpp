// The arenas' sounds: object impacts, the cart's creak, a crate breaking apart, each floor's
// footfall and the ambient sounds of every place. Mono, for the 3D world sounds.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "makedata/Audio.h"
#include "makedata/MakeData.h"

namespace {

// Samples per second. Tones must stay below half of it, 11025 Hz, or they fold back to lower
// pitches.
constexpr int kRate = 22050;
constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;

// A linear congruential generator giving values from -1 to just under 1. The product is meant to
// wrap at 32 bits. The same seed repeats the same noise, so the sounds come out alike on every
// run.
struct Noise {
    uint32_t s;
    float operator()() {
        s = s * 1103515245u + 12345u;
        return float((s >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }
};

// One-pole filters: smooth (low) and what smoothing leaves (high).
struct OnePole {
    // a is the share of the distance to the input covered in one sample, about 0.23 for 900 Hz; y
    // is the last output. High also moves y, so a filter takes one call per sample, either Low or
    // High.
    float a, y = 0;
    explicit OnePole(float hz) : a(1 - std::exp(-kTwoPi * hz / kRate)) {}
    float Low(float x) { return y += a * (x - y); }
    float High(float x) { return x - Low(x); }
};

using Voice = std::function<float(float t, Noise& n)>;

// Calls the voice once per sample, in order, because voices keep filter state between calls. The
// result is scaled so that its loudest sample reaches peak before the fades; inside a voice only
// the relative levels count.
Pcm Render(float seconds, uint32_t seed, const Voice& voice, float peak = 0.8f) {
    Pcm pcm;
    pcm.rate = kRate;
    pcm.channels = 1;
    size_t count = size_t(seconds * kRate);
    std::vector<float> w(count);
    Noise n{seed};
    // Starts above zero so that a silent voice does not divide by zero.
    float m = 1e-6f;
    for (size_t i = 0; i < count; ++i) {
        w[i] = voice(float(i) / kRate, n);
        m = std::max(m, std::fabs(w[i]));
    }
    // Short fades keep the ends clean.
    for (size_t i = 0; i < count; ++i) {
        // Ramps over 64 samples, about 3 ms, from zero at the first sample and back to zero at the
        // last, which avoids clicks.
        float edge = std::min(1.0f, std::min(float(i), float(count - 1 - i)) / 64.0f);
        pcm.samples.push_back(int16_t(std::lround(w[i] / m * peak * edge * 32767)));
    }
    return pcm;
}

// The part above the next lower whole number, so negative input also lands in 0..1: -0.25 gives
// 0.75.
float Frac(float x) {
    return x - std::floor(x);
}

// Is 1 at t = 0 and falls to about 0.37 after 1 / rate seconds, so rate 45 leaves a burst of some
// 22 ms.
float Decay(float t, float rate) {
    return std::exp(-t * rate);
}

// A knock on a body: a tone that drops, with a burst of filtered noise.
Pcm Impact(uint32_t seed, float tone, float drop, float noiseHz, float ring, float length) {
    OnePole lp(noiseHz);
    return Render(length, seed, [=](float t, Noise& n) mutable {
        // With tone 180 and drop 0.4, f starts at 252 and settles at 180.
        float f = tone * (1 + drop * Decay(t, 30));
        float body = std::sin(kTwoPi * f * t) * Decay(t, ring);
        float hit = lp.Low(n()) * Decay(t, 45) * 3;
        return body + hit;
    });
}

// A metal body: inharmonic partials ringing.
Pcm Clang(uint32_t seed, float base, float length) {
    // The ratios are not whole numbers, which makes the ring sound like metal and not like a
    // string. The highest partial is 8.93 times base, so base has to stay below about 1234 Hz for
    // this sample rate.
    const float ratios[] = {1, 2.76f, 5.4f, 8.93f};
    OnePole hp(2000);
    return Render(length, seed, [=](float t, Noise& n) mutable {
        float s = 0;
        for (int i = 0; i < 4; ++i)
            s += std::sin(kTwoPi * base * ratios[i] * t) * Decay(t, 6.0f + i * 5) / (i + 1);
        return s + hp.High(n()) * Decay(t, 80) * 0.8f;
    });
}

// Wood splitting: a run of cracks.
Pcm Crack(uint32_t seed) {
    OnePole lp(3500);
    return Render(0.6f, seed, [=](float t, Noise& n) mutable {
        float s = 0;
        for (float at : {0.0f, 0.07f, 0.12f, 0.25f, 0.31f}) {
            float d = t - at;
            // A crack counts only from its own start; before it, d is negative and Decay would be
            // above 1.
            if (d >= 0) s += Decay(d, 40) * (1 + std::sin(kTwoPi * 180 * d));
        }
        return lp.Low(n()) * s * 2;
    });
}

// A dry wheel: a squeak whose pitch wanders with the turn.
Pcm Creak(uint32_t seed) {
    float phase = 0;
    OnePole lp(2500);
    return Render(1.2f, seed, [=](float t, Noise& n) mutable {
        float f = 420 + 120 * std::sin(kTwoPi * 1.7f * t) + 40 * std::sin(kTwoPi * 5.3f * t);
        // Adds up the phase sample by sample, as the pitch keeps changing between 260 and 580 Hz.
        // Multiplying f by t would let the changes grow with time.
        phase += f / kRate;
        float saw = 2 * (phase - std::floor(phase)) - 1;
        float amp = 0.6f + 0.4f * std::sin(kTwoPi * 0.8f * t);
        return lp.Low(saw * amp + 0.1f * n());
    });
}

// A footfall or a body on the floor: the floor's own colour of thud.
Pcm Ground(uint32_t seed, float lowHz, float grit, float tone) {
    OnePole lp(lowHz);
    OnePole hp(1800);
    return Render(0.35f, seed, [=](float t, Noise& n) mutable {
        // One noise value feeds both filters, so thud and scrape are the low and high parts of the
        // same noise.
        float x = n();
        float thud = lp.Low(x) * Decay(t, 18) * 4 + std::sin(kTwoPi * tone * t) * Decay(t, 25);
        // The last factor swings between 0 and 1, 23 times a second, which breaks the scrape into
        // grains; grit sets how loud it is.
        float scrape = hp.High(x) * grit * Decay(t, 10) * (0.5f + 0.5f * std::sin(kTwoPi * 23 * t));
        return thud + scrape;
    });
}

// Long ambient beds: hum, wind, drips, birds, traffic, a crowd.
Pcm Hum(uint32_t seed) {
    OnePole lp(400);
    return Render(
        4.0f, seed,
        [=](float t, Noise& n) mutable {
            float s = 0;
            // Mains hum: 50 Hz and its multiples up to 250, the h-th at 1 / h² of the first. These
            // tones and the machine's complete whole cycles in the four seconds.
            for (int h = 1; h <= 5; ++h) s += std::sin(kTwoPi * 50.0f * h * t) / float(h * h);
            float machine = 0.3f * std::sin(kTwoPi * 3.0f * t) * std::sin(kTwoPi * 210 * t);
            return s + machine + lp.Low(n()) * 1.5f;
        },
        0.5f);
}

Pcm Wind(uint32_t seed) {
    OnePole a(300), b(900);
    return Render(
        5.0f, seed,
        [=](float t, Noise& n) mutable {
            // Two slow sines of unrelated length keep the gusts from repeating evenly. gust stays
            // in 0..1, so the wind's level moves between 0.3 and 1.3 and does not die away.
            float gust =
                0.5f + 0.5f * std::sin(kTwoPi * 0.23f * t) * std::sin(kTwoPi * 0.11f * t + 1);
            float x = n();
            return (a.Low(x) * 2 + b.Low(x) * 0.5f) * (0.3f + gust);
        },
        0.5f);
}

Pcm Drip(uint32_t seed) {
    return Render(
        0.4f, seed,
        [](float t, Noise&) {
            // f falls from 2300 towards 900. The voice uses no noise, so the seed does not change
            // the sound.
            float f = 900 + 1400 * Decay(t, 25);
            return std::sin(kTwoPi * f * t) * Decay(t, 14);
        },
        0.6f);
}

Pcm Birds(uint32_t seed) {
    return Render(
        1.6f, seed,
        [](float t, Noise&) {
            float s = 0;
            for (float at : {0.0f, 0.18f, 0.36f, 0.9f, 1.05f}) {
                float d = t - at;
                // Chirps last 0.12 s and start at least 0.15 s apart, so they do not overlap.
                if (d < 0 || d > 0.12f) continue;
                float f = 3200 + 1500 * std::sin(kTwoPi * 14 * d);
                // The second sine is half a wave over the chirp, rising from zero and returning to
                // it, so no chirp starts or stops with a click.
                s += std::sin(kTwoPi * f * d) * std::sin(kPi * d / 0.12f);
            }
            return s;
        },
        0.5f);
}

Pcm Traffic(uint32_t seed) {
    OnePole lp(220);
    return Render(
        6.0f, seed,
        [=](float t, Noise& n) mutable {
            // A bell curve around the middle, at 3 s: the level rises from about 0.25 at the ends
            // to 1.25 as the car passes, and the engine's f from 70 to 80.
            float pass = std::exp(-std::pow((t - 3.0f) / 1.2f, 2.0f));
            float engine = std::sin(kTwoPi * (70 + 10 * pass) * t) * 0.3f;
            return (lp.Low(n()) * 3 + engine) * (0.25f + pass);
        },
        0.5f);
}

Pcm Crowd(uint32_t seed) {
    OnePole lo(700), hi(250);
    return Render(
        5.0f, seed,
        [=](float t, Noise& n) mutable {
            float x = n();
            // Subtracting the lower low-pass from the higher one leaves the band between roughly
            // 250 and 700 Hz. Both must get the same x, or the low part would not cancel.
            float band = lo.Low(x) - hi.Low(x);
            float swell = 0.6f + 0.4f * std::sin(kTwoPi * 0.2f * t);
            // One cheer around 3.2 s, over a murmur that swells once in the five seconds.
            float cheer = std::exp(-std::pow((t - 3.2f) / 0.5f, 2.0f)) * 1.5f;
            return band * 3 * (swell + cheer);
        },
        0.5f);
}

Pcm Machine(uint32_t seed) {
    OnePole lp(1200);
    return Render(
        2.0f, seed,
        [=](float t, Noise& n) mutable {
            // beat runs from 0 to 1 twice a second and restarts the stamp. Decay counts in beats
            // here, so the stamp fades twice as fast in seconds as its rate of 25 suggests.
            float beat = Frac(t * 2.0f);
            float stamp = Decay(beat, 25) * (std::sin(kTwoPi * 90 * t) + lp.Low(n()) * 2);
            return stamp + 0.2f * std::sin(kTwoPi * 120 * t);
        },
        0.6f);
}

}  // namespace

// Renders the whole set in memory first and then writes it. The flag of an entry picks the writer
// and has to agree with the extension in its path.
bool WriteArenaSounds(const std::string& dir) {
    struct File {
        std::string path;
        Pcm pcm;
        bool ogg;
    };
    std::vector<File> files;
    auto ogg = [&](const char* p, Pcm pcm) { files.push_back({p, std::move(pcm), true}); };
    auto wav = [&](const char* p, Pcm pcm) { files.push_back({p, std::move(pcm), false}); };
    ogg("sounds/Dynamic/skrzynka.ogg", Impact(1, 180, 0.4f, 900, 28, 0.35f));
    ogg("sounds/Dynamic/skrzynka_break.ogg", Crack(2));
    ogg("sounds/Dynamic/wozek_kolko_Joint.ogg", Creak(3));
    ogg("sounds/Dynamic/beczka.ogg", Clang(4, 140, 0.9f));
    ogg("sounds/Dynamic/wozek_rama.ogg", Clang(5, 320, 0.5f));
    ogg("sounds/Dynamic/opona.ogg", Impact(6, 70, 0.2f, 300, 20, 0.3f));
    wav("sounds/Dynamic/default.wav", Impact(7, 120, 0.3f, 600, 30, 0.3f));
    ogg("sounds/parking/Dynamic/wozek_siatka.ogg", Clang(8, 520, 0.6f));
    wav("sounds/weapon/default.wav", Clang(9, 610, 0.5f));
    struct Place {
        const char* folder;  // the arena file's name: its floor
        // low is the cutoff of the noise in Hz, grit the strength of the scrape, tone the pitch of
        // the thud. The impact below uses the same low, with the tone raised by half: 70 becomes
        // 105 for factory.
        float low, grit, tone;
    } places[] = {
        {"factory", 500, 0.2f, 70}, {"basen", 1400, 0.05f, 140}, {"zlomowisko", 350, 0.8f, 55},
        {"budowa", 400, 1.0f, 60},  {"parking", 550, 0.3f, 75},  {"blokowisko", 450, 0.4f, 65},
        {"klatka", 250, 0.05f, 50}, {"test", 600, 0.1f, 80},
    };
    // Takes two seeds per place, 100 to 115 for the eight, clear of the fixed seeds used above and
    // below.
    uint32_t seed = 100;
    for (const Place& p : places) {
        std::string g = std::string("sounds/") + p.folder + "/ground.ogg";
        // The mesh folder's name is the arena's, in other letter case: one folder on disk.
        std::string d = std::string("sounds/") + p.folder + "/default.wav";
        files.push_back({g, Ground(seed++, p.low, p.grit, p.tone), true});
        files.push_back({d, Impact(seed++, p.tone * 1.5f, 0.3f, p.low, 24, 0.3f), false});
    }
    ogg("sounds/factory/hum.ogg", Hum(201));
    ogg("sounds/factory/press.ogg", Machine(202));
    ogg("sounds/basen/drip.ogg", Drip(203));
    ogg("sounds/basen/hall.ogg", Wind(204));
    ogg("sounds/zlomowisko/wind.ogg", Wind(205));
    ogg("sounds/zlomowisko/clank.ogg", Clang(206, 90, 1.5f));
    ogg("sounds/budowa/wind.ogg", Wind(207));
    ogg("sounds/budowa/hammer.ogg", Machine(208));
    ogg("sounds/parking/hum.ogg", Hum(209));
    ogg("sounds/parking/drip.ogg", Drip(210));
    ogg("sounds/blokowisko/birds.ogg", Birds(211));
    ogg("sounds/blokowisko/traffic.ogg", Traffic(212));
    ogg("sounds/klatka/crowd.ogg", Crowd(213));
    ogg("sounds/test/hum.ogg", Hum(214));
    bool ok = true;
    for (const File& f : files)
        ok = (f.ogg ? WriteOgg(dir, f.path, f.pcm, 0.3f) : WriteWave(dir, f.path, f.pcm)) && ok;
    return ok;
}
