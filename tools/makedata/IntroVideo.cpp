// The intro clip: out of the dark a warm glow, the title struck in gold with a boom and a
// blade's ring, a light sweeping across it, embers rising; then back to black.
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "makedata/Paint.h"

#include "platform/gfx/Font.h"
#include "platform/video/ClipWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Used both to generate the samples and to fill in the clip's format, so sound and picture keep
// the same clock.
constexpr int kSampleRate = 44100;

// Ramps from 0 to 1 as x goes from a to b, flat at both ends and held outside them. It needs a <
// b, since equal bounds divide by zero. Smooth(0.8, 1.7, 1.25) is halfway and gives 0.5.
float Smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Once GetTitle succeeds, text and glow have the same dimensions, so one index serves both, and
// left and top place that box in the frame. When ok is false, glow is empty and must not be read.
struct Title {
    TextCoverage text;
    std::vector<float> glow;  // the letters blurred wide, 0..1
    int left = 0, top = 0;
    bool ok = false;
};

// Two box passes each way approach a soft Gaussian halo.
std::vector<float> Blur(const TextCoverage& c, int radius) {
    const int w = c.width, h = c.height;
    std::vector<float> a(size_t(w) * h), b(a.size());
    for (size_t i = 0; i < a.size(); ++i) a[i] = c.pixels[i] / 255.0f;
    for (int pass = 0; pass < 2; ++pass) {
        // The rows go from a into b and the columns from b back into a, so each pass ends with its
        // result in a. Clamping repeats the edge pixels, which keeps the divisor at 2 * radius + 1
        // everywhere.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += a[size_t(y) * w + std::clamp(x + k, 0, w - 1)];
                b[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float sum = 0;
                for (int k = -radius; k <= radius; ++k)
                    sum += b[size_t(std::clamp(y + k, 0, h - 1)) * w + x];
                a[size_t(y) * w + x] = sum / (2 * radius + 1);
            }
    }
    return a;
}

const Title& GetTitle() {
    // The static is built on the first call and shared by all later frames, so the costly blur
    // runs once. C++ also makes this first call safe when several threads arrive together.
    static Title title = [] {
        Title t;
        // Wide margins so that the halo fades out inside the box.
        t.ok = GfxRasterizeText(U"Kestrune", "Liberation Serif", 700, 200, 6, t.text);
        if (!t.ok) return t;
        // Two passes of radius 14 spread the letters by at most 28 pixels each way, so with 60 the
        // halo reaches zero before the box ends. A larger radius needs a larger pad.
        const int pad = 60;
        TextCoverage padded;
        padded.width = t.text.width + 2 * pad;
        padded.height = t.text.height + 2 * pad;
        padded.baseline = t.text.baseline + pad;
        padded.pixels.assign(size_t(padded.width) * padded.height, 0);
        for (int y = 0; y < t.text.height; ++y)
            std::copy_n(&t.text.pixels[size_t(y) * t.text.width], t.text.width,
                        &padded.pixels[size_t(y + pad) * padded.width + pad]);
        t.text = std::move(padded);
        // The blur must follow the swap to the padded bitmap, or glow would have the smaller size
        // and IntroFrame's shared index would go wrong.
        t.glow = Blur(t.text, 14);
        t.left = (kIntroWidth - t.text.width) / 2;
        // Puts the baseline 40 pixels below the middle of the frame, whatever height the text box
        // has.
        t.top = kIntroHeight / 2 - t.text.baseline + 40;
        return t;
    }();
    return title;
}

// How much of the warm glow reaches each pixel: strongest behind the title, none at the edges.
const std::vector<float>& Warmth() {
    static const std::vector<float> warmth = [] {
        std::vector<float> w(size_t(kIntroWidth) * kIntroHeight);
        for (int y = 0; y < kIntroHeight; ++y)
            for (int x = 0; x < kIntroWidth; ++x) {
                const float dx = (x - kIntroWidth * 0.5f) / kIntroWidth;
                const float dy = (y - kIntroHeight * 0.5f) / kIntroHeight;
                // Distance is measured in fractions of the frame, with the horizontal part
                // weighted more. The centre gives 1, the middle of the left edge is cut to 0, and
                // the middle of the top edge gives 0.05, which squares to 0.0025.
                const float k = std::max(0.0f, 1.0f - std::sqrt(dx * dx * 1.4f + dy * dy) * 1.9f);
                w[size_t(y) * kIntroWidth + x] = k * k;
            }
        return w;
    }();
    return warmth;
}

struct Colour {
    float r = 0, g = 0, b = 0;
};

// Gold from pale at the letters' tops to deep amber at their feet.
Colour Gold(float v) {
    // v runs from 0 at the top to 1 at the foot, with the two blends meeting at mid when v is 0.5.
    // For v = 0.25, k is 0.5 and red is 0.93. Values outside 0..1 would extrapolate, so the caller
    // clamps.
    const Colour top{1.00f, 0.93f, 0.72f}, mid{0.86f, 0.62f, 0.24f}, foot{0.45f, 0.25f, 0.07f};
    if (v < 0.5f) {
        const float k = v / 0.5f;
        return {top.r + (mid.r - top.r) * k, top.g + (mid.g - top.g) * k,
                top.b + (mid.b - top.b) * k};
    }
    const float k = (v - 0.5f) / 0.5f;
    return {mid.r + (foot.r - mid.r) * k, mid.g + (foot.g - mid.g) * k,
            mid.b + (foot.b - mid.b) * k};
}

}  // namespace

// Draws one frame from its index alone, so frames can be made in any order. The layers go
// background, title, rule, embers: the first two overwrite pixels, the last two add to what is
// already there.
void IntroFrame(int index, std::vector<uint8_t>& rgba) {
    rgba.assign(size_t(kIntroWidth) * kIntroHeight * 4, 0);
    const Title& title = GetTitle();
    const float t = float(index) / kIntroFps;
    const float fadeOut = 1.0f - Smooth(4.0f, 4.8f, t);
    const float glowIn = Smooth(0.3f, 1.6f, t);
    const float letters = Smooth(0.8f, 1.7f, t);
    // The flash of the strike, dying away.
    const float flash = t > 0.8f ? std::exp(-(t - 0.8f) * 3.0f) * Smooth(0.8f, 0.9f, t) : 0.0f;
    // The band starts left of the text at -0.3 when t is 1.4, the moment the ring begins in
    // IntroSound, and has passed the right side at 1.3 when t is 2.6.
    const float sweep = -0.3f + (t - 1.4f) / 1.2f * 1.6f;  // the light band's centre, 0..1 across
    const float line = Smooth(1.5f, 2.6f, t) * 360.0f;     // half the rule's length

    const float cx = kIntroWidth * 0.5f;
    const int ruleY = title.top + title.text.baseline + 44;
    const std::vector<float>& warm = Warmth();
    auto put = [&rgba](size_t i, const Colour& c) {
        uint8_t* p = &rgba[i * 4];
        // Clamping first keeps the conversion within a byte, and the added 0.5 rounds to nearest:
        // 1.0 becomes 255.5 and is cut to 255.
        p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[3] = 255;
    };
    // A deep ember-red glow behind the title, black at the edges.
    const float glow = glowIn * fadeOut;
    for (size_t i = 0; i < warm.size(); ++i)
        put(i, {0.30f * warm[i] * glow, 0.10f * warm[i] * glow, 0.035f * warm[i] * glow});

    if (title.ok && letters > 0) {
        for (int ty = 0; ty < title.text.height; ++ty) {
            const int y = title.top + ty;
            if (y < 0 || y >= kIntroHeight) continue;
            // The gradient spans 150 rows, from 140 above the baseline to 10 below it. A row 65
            // above the baseline gets v = 0.5.
            const float v =
                std::clamp(float(ty - (title.text.baseline - 140)) / 150.0f, 0.0f, 1.0f);
            const Colour gold = Gold(v);
            for (int tx = 0; tx < title.text.width; ++tx) {
                const int x = title.left + tx;
                if (x < 0 || x >= kIntroWidth) continue;
                const size_t i = size_t(ty) * title.text.width + tx,
                             o = size_t(y) * kIntroWidth + x;
                const float halo = title.glow[i] * (0.55f * letters + 1.4f * flash);
                // put replaces the pixel, so the background glow is computed again here and the
                // halo added. Where the halo is zero this equals the first layer, so the box shows
                // no border. fadeOut is left out because it is applied once to the finished colour
                // below.
                Colour c{(0.30f * warm[o] * glowIn + halo * 0.95f),
                         (0.10f * warm[o] * glowIn + halo * 0.42f),
                         (0.035f * warm[o] * glowIn + halo * 0.10f)};
                const float a = title.text.pixels[i] / 255.0f * letters;
                if (a > 0) {
                    // The light band leans forward like a blade's edge catching the light.
                    const float u = (float(tx) + 0.35f * float(ty)) / title.text.width;
                    const float band = (u - sweep) / 0.06f;
                    const float shine = std::exp(-band * band) * 0.9f;
                    c.r = c.r * (1 - a) + (gold.r + shine + flash * 0.5f) * a;
                    c.g = c.g * (1 - a) + (gold.g + shine + flash * 0.4f) * a;
                    c.b = c.b * (1 - a) + (gold.b + shine * 0.9f + flash * 0.2f) * a;
                }
                put(o, {c.r * fadeOut, c.g * fadeOut, c.b * fadeOut});
            }
        }
    }
    // A thin gold rule drawn out from the middle under the title, over what lies there.
    if (line > 0) {
        for (int y = ruleY - 2; y <= ruleY + 2; ++y) {
            const float ry = std::abs(float(y - ruleY));
            for (int x = int(cx - line); x <= int(cx + line); ++x) {
                if (x < 0 || x >= kIntroWidth || y < 0 || y >= kIntroHeight) continue;
                const float along = std::abs(x - cx) / line;
                // The rule is at full strength over the inner 55% of its half length and fades to
                // nothing at the tips. Across it, the middle row and its neighbours are full,
                // while the rows two away keep about 0.26.
                const float k =
                    (1.0f - Smooth(0.55f, 1.0f, along)) * (1.0f - Smooth(1.0f, 2.5f, ry)) * fadeOut;
                uint8_t* p = &rgba[(size_t(y) * kIntroWidth + x) * 4];
                // The sum is capped before the cast, as a value over 255 does not fit the byte.
                p[0] = uint8_t(std::min(255.0f, p[0] + 255.0f * 0.85f * k));
                p[1] = uint8_t(std::min(255.0f, p[1] + 255.0f * 0.62f * k));
                p[2] = uint8_t(std::min(255.0f, p[2] + 255.0f * 0.25f * k));
            }
        }
    }

    // Embers drifting up through the glow, each flickering on its own.
    for (int e = 0; e < 70; ++e) {
        // Each ember passes its own three arguments to Scatter, 1 to 3 for the first and 4 to 6
        // for the second, so its speed, column and start do not reuse another ember's draw.
        const float speed = 40.0f + 70.0f * Scatter(e * 3 + 1);
        const float x0 = kIntroWidth * (0.15f + 0.7f * Scatter(e * 3 + 2));
        // fmod sends an ember back to 20 pixels below the frame after 900 pixels of climb. life is
        // zero below the bottom edge and from 620 pixels above it, so the jump is not seen.
        const float y =
            kIntroHeight + 20 - std::fmod(Scatter(e * 3 + 3) * 900.0f + t * speed, 900.0f);
        const float x = x0 + 18.0f * std::sin(t * 1.3f + e);
        const float flicker = 0.6f + 0.4f * std::sin(t * (5.0f + e % 7) + e);
        const float life = Smooth(0.0f, 160.0f, kIntroHeight - y) *
                           (1.0f - Smooth(250.0f, 620.0f, kIntroHeight - y));
        const float bright = flicker * life * glowIn * fadeOut;
        if (bright <= 0.01f) continue;
        for (int py = int(y) - 3; py <= int(y) + 3; ++py)
            for (int px = int(x) - 3; px <= int(x) + 3; ++px) {
                if (px < 0 || py < 0 || px >= kIntroWidth || py >= kIntroHeight) continue;
                const float r2 = (px - x) * (px - x) + (py - y) * (py - y);
                const float k = std::exp(-r2 / 4.0f) * bright;
                uint8_t* p = &rgba[(size_t(py) * kIntroWidth + px) * 4];
                p[0] = uint8_t(std::min(255.0f, p[0] + 255.0f * k));
                p[1] = uint8_t(std::min(255.0f, p[1] + 150.0f * k));
                p[2] = uint8_t(std::min(255.0f, p[2] + 50.0f * k));
            }
    }
}

std::vector<int16_t> IntroSound() {
    // Multiplying before dividing keeps the integer result exact to within one sample; the other
    // order would lose the remainder of the rate.
    const int frames = kIntroFrames * kSampleRate / kIntroFps;
    std::vector<float> left(frames), right(frames);
    uint32_t noiseState = 0x2545F491u;
    auto noise = [&noiseState] {
        // A xorshift generator: the state must not start at zero, or it would stay there. Boom and
        // swish draw from the same state, so changing when one draws also changes the other's
        // noise. The result is scaled to -1..1.
        noiseState ^= noiseState << 13;
        noiseState ^= noiseState >> 17;
        noiseState ^= noiseState << 5;
        return float(noiseState) / 2147483648.0f - 1.0f;
    };
    double boomPhase = 0, lowpass = 0, swishLow = 0, swishBand = 0;
    // The blade's ring: inharmonic partials, slightly apart in the two ears.
    const double partials[][3] = {{1318, 1.9, 0.30},
                                  {2113, 1.5, 0.22},
                                  {3349, 1.1, 0.14},
                                  {4827, 0.8, 0.09},
                                  {6551, 0.5, 0.05}};
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / kSampleRate;
        const double fade = 1.0 - Smooth(4.0f, 4.9f, float(t));
        // A low drone swelling under the whole opening.
        const double swell = Smooth(0.0f, 1.5f, float(t)) * fade;
        double drone = 0.10 * std::sin(2 * kPi * 55.0 * t) + 0.05 * std::sin(2 * kPi * 82.4 * t) +
                       0.03 * std::sin(2 * kPi * 110.3 * t + std::sin(2 * kPi * 0.3 * t));
        drone *= swell;
        // The strike: a falling boom with a dull thump of noise.
        double boom = 0;
        if (t >= 0.8) {
            const double s = t - 0.8;
            // The phase is summed sample by sample because the pitch falls, from 96 Hz at the
            // strike towards 36 Hz; at s = 0.2 it is about 58 Hz. The strike time of 0.8 matches
            // the flash in IntroFrame.
            boomPhase += 2 * kPi * (36.0 + 60.0 * std::exp(-s * 5.0)) / kSampleRate;
            // A one-pole filter lets through only the dull part of the noise. The factor s * 200
            // below ramps the boom in over 5 milliseconds to avoid a click.
            lowpass += (noise() - lowpass) * 0.02;
            boom = (0.85 * std::sin(boomPhase) + 2.5 * lowpass) * std::exp(-s * 1.6) *
                   std::min(1.0, s * 200.0);
        }
        // A rising swish leading into the ring.
        double swish = 0;
        if (t >= 1.0 && t < 1.6) {
            const double s = (t - 1.0) / 0.4;
            const double k = 0.05 + 0.25 * std::min(1.0, s);
            // The difference of two low-pass filters leaves a band of noise, and the growing k
            // moves that band upwards. The sine envelope peaks at t = 1.2 and closes at 1.4, when
            // the ring starts.
            swishLow += (noise() - swishLow) * k;
            swishBand += (swishLow - swishBand) * 0.5 * k;
            swish = (swishLow - swishBand) * 0.35 * std::sin(kPi * std::min(1.0, s)) *
                    (t < 1.4 ? 1.0 : std::exp(-(t - 1.4) * 20.0));
        }
        double ringL = 0, ringR = 0;
        if (t >= 1.4) {
            const double s = t - 1.4;
            for (const auto& p : partials) {
                const double env = p[2] * std::exp(-s / p[1]) * std::min(1.0, s * 400.0);
                ringL += env * std::sin(2 * kPi * p[0] * s);
                // The right ear is tuned 0.3% higher, about 4 Hz for the first partial, and starts
                // at another phase, so the ring widens and beats slowly.
                ringR += env * std::sin(2 * kPi * p[0] * 1.003 * s + 0.7);
            }
        }
        left[i] = float((drone + boom + swish + ringL * 0.6) * fade);
        right[i] = float((drone + boom + swish * 0.8 + ringR * 0.6) * fade);
    }
    // The small starting value keeps the division defined if all samples are silent. The gain then
    // puts the loudest sample at about 27852, inside the 16-bit range.
    float peak = 1e-6f;
    for (int i = 0; i < frames; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    const float gain = 0.85f / peak;
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        pcm[size_t(i) * 2] = int16_t(std::lround(left[i] * gain * 32767.0f));
        pcm[size_t(i) * 2 + 1] = int16_t(std::lround(right[i] * gain * 32767.0f));
    }
    return pcm;
}

bool WriteIntroVideo(const std::string& dir) {
    // Checked before anything is drawn, because IntroFrame would otherwise render frames without a
    // title and report nothing.
    if (!GetTitle().ok) {
        std::fprintf(stderr, "makedata: no Liberation Serif for the intro's title\n");
        return false;
    }
    ClipFormat format;
    format.width = kIntroWidth;
    format.height = kIntroHeight;
    format.fps = kIntroFps;
    format.quantizer = 3;
    format.sampleRate = kSampleRate;
    format.channels = 2;
    // The folders come first, and && stops here if they fail, so neither the sound nor a frame is
    // computed in vain.
    return MakeParentDirs(dir, "lg.iva") &&
           WriteClip(JoinDataPath(dir, "lg.iva"), format, kIntroFrames, IntroFrame, IntroSound());
}
