// The game's sounds, synthesised: menu clicks, two fighters' voices and blows, and music for
// every location, the menus, the credits and the player's own music folder.
#include "makedata/Audio.h"
#include "makedata/MakeData.h"

#include "engine/sound/GameAudio.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Synthesises the program's sounds as mono float buffers at one fixed sample rate, layers them,
// scales them to a set peak, converts them to 16-bit samples and writes them out. Small generators
// for voice, air, blows and metal build the effects, while the songs are rendered bar by bar from
// a table of styles. The noise comes from seeded generators passed by reference, so a sound
// depends on the order and number of draws before it: one extra draw changes what follows on the
// same generator. A failed write is remembered in the result, but the remaining files are still
// attempted.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Wave = std::vector<float>;

// A linear congruential generator that relies on unsigned wrap-around modulo 2^32. The constructor
// scrambles the seed so that neighbouring seeds, such as the songs' 11 and 12, start far apart.
struct Rng {
    uint32_t state;
    explicit Rng(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    float Next() {  // -1..1
        state = state * 1664525u + 1013904223u;
        // Reading the state as signed and dividing by 2^31 maps the whole 32-bit range onto -1..1.
        return float(int32_t(state)) / 2147483648.0f;
    }
    float Unit() { return 0.5f * (Next() + 1.0f); }
};

// 32-bit FNV-1a. The cast to uint8_t keeps bytes above 127 from being sign-extended, so the result
// does not depend on whether char is signed.
uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// Truncates to whole samples: 0.035 s gives 771.75, hence 771. The argument must not be negative,
// because the result is unsigned.
size_t Samples(double seconds) {
    return size_t(seconds * kRate);
}

// Resonant band-pass (constant peak gain), for formants and filtered noise.
struct BandPass {
    // Coefficients are already divided by a0, and b1 is left out because it is zero for this
    // filter. The x and y pairs hold the last two inputs and outputs.
    double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    // May be called between samples: it replaces the coefficients and keeps the history, which
    // lets Whoosh sweep the centre without restarting the filter. The centre is capped at 9922.5
    // Hz, below the 11025 Hz limit of the sample rate. A higher q narrows the band; q must not be
    // zero.
    void Set(double hz, double q) {
        const double w = 2 * kPi * std::min(hz, kRate * 0.45) / kRate;
        const double alpha = std::sin(w) / (2 * q);
        const double a0 = 1 + alpha;
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2 * std::cos(w) / a0;
        a2 = (1 - alpha) / a0;
    }
    float Run(float x) {
        const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        // The older value has to be moved before the newer one overwrites it, for the inputs and
        // the outputs alike.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return float(y);
    }
};

// One-pole smoother: each step moves y towards the input by the fraction k. A cutoff of 2500 Hz
// gives k of about 0.51, while the default of 1 passes the input unchanged.
struct LowPass {
    float k = 1, y = 0;
    void Set(double hz) { k = float(1 - std::exp(-2 * kPi * hz / kRate)); }
    float Run(float x) { return y += k * (x - y); }
};

// Linear attack, then an exponential fall that reaches e^-4, about 0.018, at the end. That
// remainder would click if cut off, so the last 10 ms are also faded linearly to zero. The 1e-3
// floor avoids dividing by zero when the attack fills the whole length.
float Envelope(double t, double attack, double length) {
    if (t < 0 || t > length) return 0;
    const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
    const double fall =
        std::exp(-4.0 * std::max(0.0, t - attack) / std::max(1e-3, length - attack));
    const double tail = std::min(1.0, (length - t) / 0.01);
    return float(rise * fall * tail);
}

// Adds w starting at sample `at`, growing the target with silence when w reaches past its end.
// Nothing is clipped here, so sums may exceed 1 until the caller normalises them.
void MixInto(Wave& into, const Wave& w, size_t at, float gain = 1.0f) {
    if (into.size() < at + w.size()) into.resize(at + w.size(), 0.0f);
    for (size_t i = 0; i < w.size(); ++i) into[at + i] += gain * w[i];
}

// Scales the buffer so that its loudest sample, of either sign, equals peak. A silent or empty
// buffer is left alone, which avoids a division by zero.
void Normalize(Wave& w, float peak) {
    float m = 0;
    for (float v : w) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : w) v *= peak / m;
}

// Gives mono without a right channel, otherwise interleaved left and right samples. The shorter
// channel is padded with silence. Values beyond -1..1 are clamped first, since rounding them
// straight into int16_t would overflow.
Pcm ToPcm(const Wave& left, const Wave* right = nullptr) {
    Pcm pcm;
    pcm.rate = kRate;
    pcm.channels = right ? 2 : 1;
    const size_t n = right ? std::max(left.size(), right->size()) : left.size();
    pcm.samples.reserve(n * pcm.channels);
    auto clip = [](float v) { return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)); };
    for (size_t i = 0; i < n; ++i) {
        pcm.samples.push_back(clip(i < left.size() ? left[i] : 0));
        if (right) pcm.samples.push_back(clip(i < right->size() ? (*right)[i] : 0));
    }
    return pcm;
}

// ---- effects ----

struct Vowel {
    // Centre frequencies in Hz of the three resonances that Voice sets up.
    double f1, f2, f3;
};
constexpr Vowel kVowelA{750, 1200, 2600}, kVowelE{500, 1750, 2500}, kVowelO{480, 850, 2500},
    kVowelU{350, 700, 2400}, kVowelUh{620, 1150, 2500};

// A shout or grunt: a glottal pulse train through three formants, with breath.
Wave Voice(double seconds, double f0, double glide, Vowel v, double breath, Rng& rng) {
    // The pitch runs linearly from f0 to f0 * (1 + glide), so a glide of -0.35 ends at 65% of the
    // start. Seconds must be above zero.
    Wave w(Samples(seconds));
    BandPass f[3];
    f[0].Set(v.f1, 6);
    f[1].Set(v.f2, 9);
    f[2].Set(v.f3, 12);
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double pitch = f0 * (1 + glide * t / seconds) * (1 + 0.015 * rng.Next());
        // Phase counts cycles and is accumulated because the pitch changes from sample to sample;
        // computing it as pitch times t would bend the glide.
        phase += pitch / kRate;
        if (phase >= 1) phase -= 1;
        // The pulse is half a sine over the first 40% of the cycle and zero for the rest. Its mean
        // is 0.4 * 2 / pi, about 0.25, so subtracting 0.25 removes nearly all of the constant
        // offset.
        const float pulse = float(phase < 0.4 ? std::sin(kPi * phase / 0.4) : 0.0) - 0.25f;
        const float src = pulse * float(1 - breath) + rng.Next() * float(breath) * 0.6f;
        const float s = f[0].Run(src) * 1.0f + f[1].Run(src) * 0.6f + f[2].Run(src) * 0.25f;
        w[i] = s * Envelope(t, 0.03, seconds);
    }
    return w;
}

// Air moved by a fist, a foot or a swung weapon: noise through a sweeping band-pass.
Wave Whoosh(double seconds, double from, double to, Rng& rng) {
    // Here t is the fraction of the sound, not seconds. The band moves from `from` to `to` while a
    // squared sine swells from silence and dies away again, so no separate fade is needed.
    Wave w(Samples(seconds));
    BandPass bp;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / w.size();
        bp.Set(from + (to - from) * t, 1.5);
        const double swell = std::sin(kPi * t);
        w[i] = bp.Run(rng.Next()) * float(swell * swell);
    }
    return w;
}

// A body blow: a falling low tone under a short slap of noise.
Wave Thud(double seconds, double hz, double slap, Rng& rng) {
    // The tone slides to half its starting pitch. Its decay is much slower than the slap's: after
    // 50 ms about 41% of the tone is left but only 5% of the noise.
    Wave w(Samples(seconds));
    LowPass lp;
    lp.Set(2500);
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        phase += hz * (1.0 - 0.5 * t / seconds) / kRate;
        const float body = float(std::sin(2 * kPi * phase) * std::exp(-t * 18));
        const float hit = lp.Run(rng.Next()) * float(slap * std::exp(-t * 60));
        w[i] = body + hit;
    }
    return w;
}

// Metal on metal: inharmonic partials ringing down.
Wave Clang(double seconds, double hz, Rng& rng) {
    // Higher partials start quieter and die sooner: the first decays at 6 per second, the fifth at
    // 26. The callers' highest hz is 480, which puts the top partial at 6384 Hz; an hz above about
    // 829 would push it past half the sample rate and fold it back.
    Wave w(Samples(seconds));
    const double ratios[] = {1.0, 2.76, 5.40, 8.93, 13.3};
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        double s = 0;
        for (int k = 0; k < 5; ++k)
            s += std::sin(2 * kPi * hz * ratios[k] * t) * std::exp(-t * (6 + 5 * k)) / (1 + k);
        w[i] = float(s * 0.6) + rng.Next() * float(0.3 * std::exp(-t * 90));
    }
    return w;
}

// A tone blended with noise centred an octave above it. The decay is scaled to the length, so
// clicks of different lengths end at the same e^-5, under 1% of the start. The factor 3 makes up
// for the level the band-pass takes from the noise.
Wave Click(double seconds, double hz, double noise, Rng& rng) {
    Wave w(Samples(seconds));
    BandPass bp;
    bp.Set(hz * 2, 2);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double env = std::exp(-t * 5.0 / seconds);
        w[i] = float((std::sin(2 * kPi * hz * t) * (1 - noise) + bp.Run(rng.Next()) * noise * 3) *
                     env);
    }
    return w;
}

// ---- menu ----

// ---- fighters ----

// One fighter sound by its file name: attacks shout and swing, defences groan under a blow.
Wave FighterSound(const std::string& name, double voicePitch, Rng& rng) {
    // The name alone selects the recipe, and the tests run from special to general. "block.wav"
    // must precede the "block" prefix, and "jump_def.wav" must precede the "_def" branch, or a
    // landing would get a groan.
    const bool def = name.find("_def") != std::string::npos;
    const bool weapon = name.find("weapon") != std::string::npos;
    const bool kombo = name.rfind("kombo", 0) == 0;
    const bool kick = name.rfind("kick", 0) == 0;
    const bool jump = name.find("jump") != std::string::npos;
    const bool duck = name.find("duck") != std::string::npos;
    // Varies the fighter's pitch by up to 8% either way: 120 Hz becomes 110.4 to 129.6 Hz.
    const double p = voicePitch * (0.92 + 0.16 * rng.Unit());
    const Vowel shouts[] = {kVowelA, kVowelE, kVowelUh};
    const Vowel groans[] = {kVowelU, kVowelO, kVowelUh};
    Wave w;
    if (name == "block.wav") {
        // The arm moves first and the thud starts 50 ms later, under the end of the swing.
        MixInto(w, Whoosh(0.12, 500, 900, rng), 0, 0.4f);
        MixInto(w, Thud(0.15, 110, 0.6, rng), Samples(0.05), 0.7f);
        return w;
    }
    if (name.rfind("block", 0) == 0) {  // a blow caught on the arms or on a weapon
        if (weapon)
            MixInto(w, Clang(0.5, 420 + 60 * rng.Unit(), rng), 0, 0.8f);
        else
            MixInto(w, Thud(0.2, 95, 1.0, rng), 0, 0.9f);
        MixInto(w, Voice(0.18, p * 0.9, -0.2, kVowelUh, 0.4, rng), Samples(0.03), 0.5f);
        return w;
    }
    if (name == "throw.wav") {
        MixInto(w, Voice(0.45, p * 1.1, 0.25, kVowelA, 0.2, rng), 0, 1.0f);
        MixInto(w, Whoosh(0.35, 300, 1400, rng), Samples(0.15), 0.6f);
        return w;
    }
    if (name == "jump.wav") {
        MixInto(w, Voice(0.16, p * 1.15, 0.15, kVowelUh, 0.35, rng), 0, 0.8f);
        return w;
    }
    if (name == "jump_def.wav") {  // landing
        MixInto(w, Thud(0.22, 70, 0.5, rng), 0, 1.0f);
        return w;
    }
    if (def) {
        // The blow lands, then the groan.
        const double blow = kombo ? 0.28 : 0.2;
        if (weapon) MixInto(w, Clang(0.35, 260 + 80 * rng.Unit(), rng), 0, 0.5f);
        MixInto(w, Thud(blow, duck ? 130 : 90, kick ? 1.2 : 0.9, rng), 0, 1.0f);
        const double groan = kombo ? 0.55 : 0.3 + 0.1 * rng.Unit();
        // The vowel is picked from the current state without a new draw. That state depends on how
        // many noise samples the blow used, so changing the blow's length can also change the
        // vowel.
        MixInto(w, Voice(groan, p * 0.85, -0.35, groans[rng.state % 3], 0.3, rng), Samples(0.05),
                0.8f);
        return w;
    }
    // Attacks: a shout over the swing.
    const double shout = kombo ? 0.5 : (kick ? 0.28 : 0.2) + 0.06 * rng.Unit();
    // Jump attacks are pitched higher, and a kombo has a fixed half-second shout that rises by 30%
    // instead of 10%.
    MixInto(
        w,
        Voice(shout, p * (jump ? 1.2 : 1.05), kombo ? 0.3 : 0.1, shouts[rng.state % 3], 0.2, rng),
        0, 1.0f);
    // The swing's band climbs to three times its lower edge: 600 to 1800 Hz for a plain punch, 250
    // to 750 Hz for a weapon, which sounds heavier.
    const double swing = kick ? 0.3 : 0.18;
    const double low = weapon ? 250 : (kick ? 350 : 600);
    MixInto(w, Whoosh(swing, low, low * 3, rng), Samples(0.04), weapon ? 0.9f : 0.6f);
    // A kombo gets a second swing. The first lasts from 0.04 to 0.22 s and this one from 0.25 to
    // 0.43 s, both within the shout.
    if (kombo) MixInto(w, Whoosh(swing, low, low * 2.5, rng), Samples(0.25), 0.6f);
    return w;
}

bool WriteFighterSounds(const std::string& dir) {
    bool ok = true;
    const struct {
        const char* folder;
        double pitch;
    } sets[] = {{"sounds/fighter1/", 120.0}, {"sounds/fighter2/", 150.0}};
    for (const auto& set : sets) {
        for (const char16_t* file : kFighterSoundFiles) {
            const std::string name = Utf16ToUtf8(file);
            // Seeding from folder and name makes a file independent of its place in the list, and
            // gives the two fighters different takes of the same sound.
            Rng rng(Hash(std::string(set.folder) + name));
            Wave w = FighterSound(name, set.pitch, rng);
            Normalize(w, 0.8f);
            ok = WriteWave(dir, set.folder + name, ToPcm(w)) && ok;
        }
    }
    return ok;
}

// ---- music ----

struct Style {
    const char* path;
    double bpm;
    int root;          // MIDI note of the key
    // Left empty in the table in WriteMusic, which copies the scale in before rendering.
    int scale[7];      // semitones above the root
    int chords[4];     // scale degrees of the progression
    int bars;          // a multiple of 4, so that the progression loops
    int beat;          // 0 straight, 1 half-time, 2 four on the floor
    double metal;      // metallic hits (0 none)
    double arp;        // level of the arpeggio
    double padCutoff;  // brightness of the pad
    uint32_t seed;
};

constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
// Differs from the minor scale in the sixth note alone, 9 semitones instead of 8.
constexpr int kDorian[7] = {0, 2, 3, 5, 7, 9, 10};
constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};

// Equal temperament around A at 440 Hz, note 69. Note 45 lies 24 semitones lower, so it gives 110
// Hz.
double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Degrees outside 0..6 move into other octaves, with rounding towards minus infinity for
// negatives. Degree 8 is scale[1] plus 12; degree -1 is scale[6] minus 12, which in minor is 2
// semitones below the root.
int Degree(const int scale[7], int root, int degree) {
    return root + scale[((degree % 7) + 7) % 7] +
           12 * (degree >= 0 ? degree / 7 : (degree - 6) / 7);
}

// The pitch drops from 135 Hz towards 45 Hz within the first tenth of a second, which gives the
// beat its punch.
Wave Kick() {
    Wave w(Samples(0.3));
    double phase = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        phase += (45 + 90 * std::exp(-t * 30)) / kRate;
        w[i] = float(std::sin(2 * kPi * phase) * std::exp(-t * 9));
    }
    return w;
}

// Band-passed noise for the rattle over a 185 Hz tone for the drum's body, the tone fading faster.
Wave Snare(Rng& rng) {
    Wave w(Samples(0.2));
    BandPass bp;
    bp.Set(1800, 0.8);
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        w[i] = float(bp.Run(rng.Next()) * 1.6 * std::exp(-t * 22) +
                     0.5 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 30));
    }
    return w;
}

Wave Hat(Rng& rng, double length) {
    Wave w(Samples(length));
    float prev = 0;
    for (size_t i = 0; i < w.size(); ++i) {
        const float n = rng.Next();
        const float hp = n - prev;  // crude high-pass
        prev = n;
        w[i] = hp * float(0.5 * std::exp(-double(i) / kRate * 5 / length));
    }
    return w;
}

// A saw note through a low-pass, for bass and pad voices.
Wave SawNote(double hz, double seconds, double cutoff, double attack, double detune) {
    // Two saws, the second slightly sharp, beat slowly against each other: at 220 Hz a detune of
    // 0.006 gives 1.3 beats a second. Starting the second at 0.37 of a cycle keeps them from
    // lining up on the first sample.
    Wave w(Samples(seconds));
    LowPass lp1, lp2;
    lp1.Set(cutoff);
    lp2.Set(cutoff);
    double p1 = 0, p2 = 0.37;
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        p1 += hz / kRate;
        p2 += hz * (1 + detune) / kRate;
        p1 -= std::floor(p1);
        p2 -= std::floor(p2);
        const float s = float((2 * p1 - 1) + (2 * p2 - 1)) * 0.5f;
        const double rise = std::min(1.0, t / attack);
        const double tail = std::min(1.0, (seconds - t) / 0.05);
        // Two one-pole filters in a row cut the harsh upper harmonics twice as steeply as one.
        w[i] = lp2.Run(lp1.Run(s)) * float(rise * tail);
    }
    return w;
}

// Three harmonics with a fast decay. The 4 ms rise softens the start.
Wave Pluck(double hz, double seconds) {
    Wave w(Samples(seconds));
    for (size_t i = 0; i < w.size(); ++i) {
        const double t = double(i) / kRate;
        const double s = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t) +
                         0.15 * std::sin(6 * kPi * hz * t);
        w[i] = float(s * std::exp(-t * 7) * std::min(1.0, t / 0.004));
    }
    return w;
}

// Sizes both channels for the whole song first, then adds every part into them. At 128 bpm a beat
// is 0.46875 s and a bar 1.875 s, so 8 bars take 15 s, or 330750 samples.
void RenderMusic(const Style& s, Wave& left, Wave& right) {
    Rng rng(s.seed);
    const double beat = 60.0 / s.bpm;
    const double bar = 4 * beat;
    const size_t length = Samples(bar * s.bars);
    left.assign(length, 0.0f);
    right.assign(length, 0.0f);
    const Wave kick = Kick();
    const Wave snare = Snare(rng);
    // Braced initialisers run left to right, so the two hats take their noise from the generator
    // in a fixed order.
    const Wave hats[2] = {Hat(rng, 0.07), Hat(rng, 0.04)};
    // Notes repeat with the progression: each is made once.
    std::map<std::pair<int, int>, Wave> made;
    // Calls make only on the first request for a key. Kind keeps the instruments apart: 0 metal, 1
    // bass, 2 pad, 3 arpeggio. The key must cover whatever changes the sound, or a wrong note is
    // reused. The returned references stay valid because a std::map does not move its elements
    // when it grows.
    auto once = [&](int kind, int key, auto make) -> const Wave& {
        auto it = made.find({kind, key});
        if (it == made.end()) it = made.emplace(std::make_pair(kind, key), make()).first;
        return it->second;
    };
    auto at = [&](double seconds) { return Samples(seconds); };
    // Pan runs from -1, left, to 1, right: a gain of 0.25 at pan 0.3 gives 0.175 and 0.325.
    // Whatever rings past the end of the song is dropped, which keeps the length exact.
    auto both = [&](const Wave& w, size_t pos, float gain, float pan) {
        const float l = gain * (1 - pan), r = gain * (1 + pan);
        for (size_t i = 0; i < w.size() && pos + i < length; ++i) {
            left[pos + i] += l * w[i];
            right[pos + i] += r * w[i];
        }
    };
    for (int b = 0; b < s.bars; ++b) {
        const double t0 = b * bar;
        const int chord = s.chords[b % 4];
        const bool intro = b < 2;  // the loop opens thinner and fills in
        // Drums.
        for (int q = 0; q < 4; ++q) {
            const double t = t0 + q * beat;
            // Four on the floor kicks on each beat, straight on the first and third. Half-time
            // kicks on the first, adding the third in odd bars and, just below, an offbeat after
            // the fourth in even bars.
            const bool kickHere = s.beat == 2 || q == 0 || (s.beat == 0 && q == 2) ||
                                  (s.beat == 1 && q == 2 && b % 2 == 1);
            if (kickHere) both(kick, at(t), 0.9f, 0);
            if (s.beat == 1 && q == 3 && b % 2 == 0) both(kick, at(t + beat / 2), 0.6f, 0);
            const bool snareHere = s.beat == 1 ? q == 2 : (q == 1 || q == 3);
            if (snareHere && !intro) both(snare, at(t), 0.5f, 0.05f);
            for (int e = 0; e < 2; ++e)
                both(hats[e], at(t + e * beat / 2), intro ? 0.15f : 0.25f, 0.3f);
            // A hit falls on the offbeat after the fourth beat, plus one after the second beat in
            // the last bar of each four. Three pitches, 300, 340 and 380 Hz, rotate with the bar.
            if (s.metal > 0 && (q == 3 || (b % 4 == 3 && q == 1)))
                both(once(0, b % 3, [&] { return Clang(0.4, 300 + 40 * (b % 3), rng); }),
                     at(t + beat / 2), float(0.12 * s.metal), -0.4f);
        }
        // Bass: the chord's root in eighths.
        const int bassNote = Degree(s.scale, s.root - 24, chord);
        for (int e = 0; e < 8; ++e) {
            // The fourth and eighth notes are left out about half the time. The order of the tests
            // matters: a random number is drawn for those two steps alone.
            if (e % 4 == 3 && rng.Unit() < 0.5) continue;
            const int note = bassNote + (e == 6 ? 12 : 0);
            both(once(1, note,
                      [&] { return SawNote(NoteHz(note), beat / 2 * 0.9, 380, 0.005, 0.003); }),
                 at(t0 + e * beat / 2), 0.35f, 0);
        }
        // Pad: the chord held across the bar, spread left and right.
        for (int v = 0; v < 3; ++v) {
            // Stacks every other scale degree into a triad. In minor with root 45, chord 5 uses
            // degrees 5, 7 and 9, giving notes 53, 57 and 60.
            const int note = Degree(s.scale, s.root, chord + 2 * v);
            // The detune differs by voice, so v is part of the key; multiplying by 4 leaves room
            // for its values 0 to 2.
            const Wave& pad = once(2, note * 4 + v, [&] {
                return SawNote(NoteHz(note), bar, s.padCutoff, bar * 0.3, 0.006 + 0.002 * v);
            });
            both(pad, at(t0), 0.12f, float(v - 1) * 0.5f);
        }
        // Arpeggio in sixteenths with an echo.
        if (s.arp > 0 && !intro) {
            for (int x = 0; x < 16; ++x) {
                // Stepping by 3 modulo 5 visits the five steps in a scattered order, shifted by
                // the bar number. Steps 0 to 4 become offsets of 0, 2, 4, 7 and 9 degrees: the
                // triad, then its first two notes an octave up.
                const int step = (x * 3 + b) % 5;
                const int note =
                    Degree(s.scale, s.root + 12, chord + (step % 3) * 2 + (step / 3) * 7);
                const Wave& p = once(3, note, [&] { return Pluck(NoteHz(note), beat * 0.6); });
                const double t = t0 + x * beat / 4;
                both(p, at(t), float(0.18 * s.arp), 0.35f);
                // The echo comes three sixteenths later, quieter and on the opposite side.
                both(p, at(t + beat * 0.75), float(0.08 * s.arp), -0.45f);
            }
        }
    }
}

bool WriteMusic(const std::string& dir) {
    const Style styles[] = {
        {"sounds/Musics/fabryka.ogg", 128, 45, {}, {0, 0, 5, 6}, 8, 2, 1.0, 0.5, 900, 11},
        {"sounds/Musics/basen.ogg", 100, 50, {}, {0, 3, 4, 2}, 8, 0, 0.0, 1.0, 1600, 12},
        {"sounds/Musics/zlomowisko.ogg", 110, 40, {}, {0, 5, 3, 4}, 8, 0, 1.6, 0.3, 700, 13},
        {"sounds/Musics/budowa.ogg", 124, 43, {}, {0, 6, 5, 4}, 8, 2, 0.8, 0.6, 1000, 14},
        {"sounds/Musics/parking.ogg", 96, 48, {}, {0, 5, 2, 6}, 8, 1, 0.0, 0.7, 1200, 15},
        {"sounds/Musics/blokowisko.ogg", 90, 41, {}, {0, 3, 5, 4}, 8, 1, 0.3, 0.5, 1100, 16},
        {"sounds/Musics/klatka.ogg", 140, 38, {}, {0, 1, 5, 4}, 8, 2, 1.2, 0.8, 800, 17},
        {"sounds/Musics/menu.ogg", 105, 47, {}, {0, 5, 3, 6}, 8, 0, 0.0, 0.6, 1400, 18},
        {"sounds/Musics/credits.ogg", 92, 52, {}, {0, 4, 5, 3}, 8, 1, 0.0, 1.0, 2000, 19},
        {"sounds/mymusic/nocna_zmiana.ogg", 118, 44, {}, {0, 6, 4, 5}, 8, 2, 0.5, 0.7, 1300, 20},
        {"sounds/mymusic/deszcz.ogg", 84, 49, {}, {0, 3, 5, 4}, 8, 1, 0.0, 0.9, 1700, 21},
        {"sounds/mymusic/ostatnia_runda.ogg", 134, 42, {}, {0, 5, 6, 4}, 8, 0, 0.9, 0.6, 900, 22},
    };
    // Matched to the styles by position, so a song added to one table needs its scale at the same
    // index here.
    const int* scales[] = {kMinor, kDorian, kMinor, kMinor, kMinor,  kDorian,
                           kMinor, kDorian, kMajor, kMinor, kDorian, kMinor};
    bool ok = true;
    size_t i = 0;
    for (Style s : styles) {
        std::copy(scales[i], scales[i] + 7, s.scale);
        ++i;
        Wave left, right;
        RenderMusic(s, left, right);
        // One peak is taken over both channels, because scaling them separately would shift the
        // stereo balance.
        float peak = 0;
        for (size_t k = 0; k < left.size(); ++k)
            peak = std::max({peak, std::fabs(left[k]), std::fabs(right[k])});
        if (peak > 0)
            for (size_t k = 0; k < left.size(); ++k) {
                left[k] *= 0.85f / peak;
                right[k] *= 0.85f / peak;
            }
        ok = WriteOgg(dir, s.path, ToPcm(left, &right), 0.2f) && ok;
    }
    return ok;
}

}  // namespace

// The clicks share one generator, so the order in which they are made is part of how they sound:
// "Type" and both halves of "click2" draw before the items in the list.
bool WriteMenuSounds(const std::string& dir) {
    Rng rng(7);
    struct Item {
        const char* name;
        Wave wave;
    };
    Wave type = Click(0.035, 1900, 0.7, rng);
    Wave click2 = Click(0.09, 520, 0.2, rng);
    // A second, higher tone enters halfway through the first and stretches the sound to about 115
    // ms.
    MixInto(click2, Click(0.07, 780, 0.2, rng), Samples(0.045), 0.8f);
    const Item items[] = {
        {"click1", Click(0.07, 1250, 0.35, rng)},
        {"click2", click2},
        {"over", Click(0.05, 2600, 0.1, rng)},
        {"Type", type},
    };
    bool ok = true;
    // Taken by value, because Normalize changes the wave in place and the list is const.
    for (Item it : items) {
        Normalize(it.wave, 0.7f);
        ok = WriteWave(dir, std::string("sounds/Menu/") + it.name + ".wav", ToPcm(it.wave)) && ok;
    }
    return ok;
}

bool WriteSounds(const std::string& dir) {
    bool ok = WriteMenuSounds(dir);
    // The call stands before `&& ok` so that it still runs when an earlier group has failed.
    ok = WriteFighterSounds(dir) && ok;
    ok = WriteMusic(dir) && ok;
    return ok;
}
