/*
 * Paints surface and particle textures from noise and simple geometry and saves them as image
 * files. WriteSurface drives the surface path: Render asks Shade for the colour at every pixel
 * centre, then a 64 by 64 companion is worked out from the finished pixels and the factor Shine
 * gives that surface. SurfaceFile supplies the file names for the same Surface values, so the
 * enum, the name table and the switches must be kept in step. WriteParticleTextures is a separate
 * path that shapes its puffs with alpha.
 */
#include "makedata/ArenaTextures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// WriteSurface reads every fourth pixel to fill its 64 by 64 companion, so that step has to change
// along with this size.
constexpr int kSize = 256;

// Clamping comes before the cast, so overbright colours stop at 255 instead of wrapping; adding
// 0.5 rounds, so 0.5 becomes 128.
uint8_t B(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
Rgba C(float r, float g, float b, float a = 1) {
    return {B(r), B(g), B(b), B(a)};
}
Rgba Scale(float r, float g, float b, float k) {
    return C(r * k, g * k, b * k);
}

// Noise at several scales, tileable over the texture.
float Fbm(float u, float v, uint32_t seed, int octaves = 4, int base = 4) {
    float sum = 0, amp = 0.5f, norm = 0;
    int period = base;
    for (int o = 0; o < octaves; ++o) {
        // Coordinate scale and period are the same number, so u = 0 and u = 1 fall on the same
        // noise cell and the edges meet. The seed shifts by 17 per octave so the layers don't
        // repeat one another.
        sum += amp * TileNoise(u * period, v * period, period, seed + o * 17);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    // Four octaves weigh 0.5 + 0.25 + 0.125 + 0.0625 = 0.9375; dividing by that keeps thresholds
    // comparable whatever the octave count. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

// Floor rather than truncation keeps negative input in 0..1: -0.25 gives 0.75. ChainLink needs
// this for u - v.
float Frac(float x) {
    return x - std::floor(x);
}

// Distance to the nearest line of a grid of n cells, 0..0.5.
float GridDist(float x, int n) {
    // The result is in cells, not texture widths: x = 0.3 with n = 8 gives 2.4, so 0.4 of a cell.
    // A fixed threshold therefore draws thinner lines as n grows.
    float f = Frac(x * n);
    return std::min(f, 1 - f);
}

// Works out a pixel's colour from its position alone, with u and v in 0..1, and keeps nothing
// between calls. Surfaces that share a case part ways in later branches, so a change to their
// shared noise alters them together.
Rgba Shade(Surface s, float u, float v) {
    switch (s) {
        case Surface::Concrete:
        case Surface::ConcreteLines: {
            float n = Fbm(u, v, 11, 5, 4);
            float spots = TileNoise(u * 32, v * 32, 32, 3) > 0.8f ? 0.9f : 1.0f;
            float k = (0.55f + 0.3f * n) * spots;
            if (s == Surface::ConcreteLines) {
                float stripe = std::fabs(u - 0.5f) < 0.03f ? 1.0f : 0.0f;
                if (stripe > 0 && Fbm(u, v, 5) > 0.35f) return Scale(0.85f, 0.7f, 0.15f, k + 0.3f);
            }
            return Scale(0.62f, 0.6f, 0.57f, k + 0.2f);
        }
        case Surface::Brick: {
            int row = int(v * 8);
            float x = u * 4 + (row % 2) * 0.5f;
            bool mortar = Frac(v * 8) < 0.1f || Frac(x) < 0.05f;
            float n = Fbm(u, v, 21);
            if (mortar) return Scale(0.7f, 0.68f, 0.62f, 0.6f + 0.3f * n);
            // Flooring x gives all pixels of a brick in this row the same noise input, so it gets
            // one flat tone.
            float tone = 0.75f + 0.25f * TileNoise(std::floor(x) * 3.1f, row * 1.7f, 64, 9);
            return Scale(0.62f, 0.3f, 0.22f, tone * (0.8f + 0.3f * n));
        }
        case Surface::WhiteTiles:
        case Surface::PoolTiles: {
            float g = std::min(GridDist(u, 8), GridDist(v, 8));
            float n = Fbm(u, v, 31, 3, 8);
            if (g < 0.05f) return Scale(0.55f, 0.57f, 0.58f, 0.8f + 0.2f * n);
            if (s == Surface::PoolTiles) return Scale(0.35f, 0.65f, 0.8f, 0.85f + 0.2f * n);
            return Scale(0.9f, 0.92f, 0.9f, 0.85f + 0.15f * n);
        }
        case Surface::Water: {
            float w = Fbm(u, v, 41, 4, 4);
            // Peaks where the noise crosses 0.5, and the sixth power thins the peak into bright
            // lines: noise 0.5 gives 1, noise 0.6 gives 0.8 to the sixth, about 0.26.
            float caustic = std::pow(1 - std::fabs(Fbm(u * 1.0f, v, 43, 3, 8) - 0.5f) * 2, 6.0f);
            return C(0.1f + 0.3f * caustic, 0.45f + 0.2f * w + 0.3f * caustic, 0.6f + 0.2f * w);
        }
        case Surface::Asphalt:
        case Surface::ParkingLines: {
            float n = Fbm(u, v, 51, 5, 8);
            float grit = TileNoise(u * 128, v * 128, 128, 7);
            float k = 0.25f + 0.15f * n + 0.1f * grit;
            if (s == Surface::ParkingLines && (u < 0.04f || u > 0.96f) && Fbm(u, v, 2) > 0.3f)
                return Scale(0.9f, 0.9f, 0.85f, 0.9f + 0.1f * grit);
            return Scale(0.9f, 0.9f, 0.95f, k);
        }
        case Surface::Dirt: {
            float n = Fbm(u, v, 61, 5, 4);
            float pebble = TileNoise(u * 64, v * 64, 64, 8) > 0.75f ? 1.15f : 1.0f;
            return Scale(0.45f, 0.36f, 0.25f, (0.7f + 0.45f * n) * pebble);
        }
        case Surface::Sand: {
            float n = Fbm(u, v, 71, 5, 8);
            return Scale(0.78f, 0.68f, 0.5f, 0.75f + 0.3f * n);
        }
        case Surface::SteelPlate: {
            float n = Fbm(u, v, 81, 4, 4);
            float seam = std::min(GridDist(u, 2), GridDist(v, 2)) < 0.01f ? 0.6f : 1.0f;
            float rivet = 1.0f;
            float ru = Frac(u * 2), rv = Frac(v * 2);
            for (float c : {0.06f, 0.94f})
                for (float d : {0.06f, 0.94f})
                    if (std::hypot(ru - c, rv - d) < 0.025f) rivet = 1.3f;
            float diamond = 0.92f + 0.08f * (GridDist(u + v, 24) < 0.15f);
            return Scale(0.55f, 0.57f, 0.6f, (0.7f + 0.3f * n) * seam * rivet * diamond);
        }
        case Surface::Rust: {
            float n = Fbm(u, v, 91, 5, 4);
            float patch = Fbm(u, v, 93, 4, 8);
            float streak = Fbm(u * 0.25f, v, 95, 3, 8);
            if (patch > 0.58f) return Scale(0.55f, 0.3f, 0.14f, 0.6f + 0.5f * n);
            return Scale(0.36f, 0.38f, 0.36f, 0.6f + 0.3f * n + 0.3f * streak);
        }
        case Surface::CrateWood:
        case Surface::Planks:
        case Surface::Pallet: {
            int planks = s == Surface::Pallet ? 4 : 5;
            float p = Frac(v * planks);
            float grain = Fbm(u * 0.25f, v * 4, 101, 4, 4);
            float plank = TileNoise(std::floor(v * planks) * 5.3f, 1, 64, 13);
            float k = 0.75f + 0.25f * plank + 0.2f * (grain - 0.5f);
            if (p < 0.04f || p > 0.96f) k *= 0.45f;
            // The gap between pallet boards is painted, not transparent: the last fifth of a board
            // turns near black and overrides the edge darkening above.
            if (s == Surface::Pallet && p > 0.8f) return C(0.1f, 0.09f, 0.08f);
            if (s == Surface::CrateWood) {
                float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
                if (edge < 0.08f) k *= 0.8f;
                float diag = std::fabs(u - v);
                if (diag < 0.06f && edge >= 0.08f) k *= 0.85f;
                return Scale(0.72f, 0.55f, 0.33f, k);
            }
            return Scale(0.6f, 0.45f, 0.3f, k);
        }
        case Surface::Facade: {
            float n = Fbm(u, v, 111, 3, 4);
            float cu = Frac(u * 4), cv = Frac(v * 4);
            bool window = cu > 0.22f && cu < 0.78f && cv > 0.25f && cv < 0.72f;
            if (window) {
                // Numbers the 16 windows so a whole window shares one lit value: u = 0.6, v = 0.3
                // gives 2 + 1 * 4 = 6.
                int wi = int(u * 4) + int(v * 4) * 4;
                float lit = TileNoise(float(wi) * 1.3f, 0.5f, 64, 17);
                if (cu > 0.48f && cu < 0.52f) return C(0.85f, 0.85f, 0.8f);
                if (lit > 0.7f) return C(0.95f, 0.8f, 0.5f);
                return C(0.25f + 0.1f * cv, 0.32f + 0.1f * cv, 0.4f + 0.15f * cv);
            }
            bool balcony = cv > 0.75f && cv < 0.86f;
            if (balcony) return Scale(0.6f, 0.6f, 0.58f, 0.8f + 0.2f * n);
            float panel = std::min(GridDist(u, 4), GridDist(v, 4)) < 0.012f ? 0.7f : 1.0f;
            float tint = TileNoise(std::floor(u * 4) * 2.1f, std::floor(v * 4) * 3.3f, 64, 19);
            return Scale(0.8f, 0.76f, 0.66f + 0.1f * tint, (0.75f + 0.2f * n) * panel);
        }
        case Surface::FactoryWindow: {
            float g = std::min(GridDist(u, 6), GridDist(v, 4));
            if (g < 0.06f) return C(0.2f, 0.22f, 0.24f);
            float dirt = Fbm(u, v, 121, 3, 4);
            return Scale(0.85f, 0.9f, 0.95f, 0.8f + 0.2f * dirt);
        }
        case Surface::Sky: {
            float h = 1 - v;
            // Noise up to 0.5 is clear sky and about 0.83 is full cloud; the second factor thins
            // the clouds out towards v = 1.
            float cloud = std::clamp((Fbm(u, v * 0.5f, 131, 5, 4) - 0.5f) * 3.0f, 0.0f, 1.0f) *
                          std::clamp(h * 1.4f, 0.0f, 1.0f);
            float r = 0.55f + 0.3f * (1 - h), g = 0.68f + 0.2f * (1 - h), b = 0.9f;
            return C(r + (0.95f - r) * cloud, g + (0.95f - g) * cloud, b + (0.96f - b) * cloud);
        }
        case Surface::Mat: {
            float n = Fbm(u, v, 141, 4, 8);
            float ring = std::fabs(std::hypot(u - 0.5f, v - 0.5f) - 0.42f) < 0.02f ? 1.0f : 0.0f;
            if (ring > 0) return C(0.8f, 0.1f, 0.1f);
            return Scale(0.15f, 0.2f, 0.35f, 0.8f + 0.3f * n);
        }
        case Surface::ChainLink: {
            float a = GridDist(u + v, 16), b = GridDist(u - v, 16);
            float wire = std::min(a, b);
            if (wire < 0.07f) return C(0.7f, 0.72f, 0.74f, 1);
            // Alpha 0 between the wires is the reason this surface is saved as PNG, since JPEG has
            // no alpha channel.
            return C(0.3f, 0.3f, 0.3f, 0);
        }
        case Surface::Rubber: {
            float tread = GridDist(u, 24) < 0.2f ? 0.7f : 1.0f;
            return Scale(0.16f, 0.16f, 0.17f, tread * (0.8f + 0.3f * Fbm(u, v, 151)));
        }
        case Surface::CarRed:
        case Surface::CarBlue:
        case Surface::CarGrey: {
            float n = Fbm(u, v, 161, 3, 2);
            float seam = GridDist(u, 3) < 0.006f ? 0.6f : 1.0f;
            float scratch = Fbm(u * 4, v, 163, 3, 8) > 0.72f ? 0.8f : 1.0f;
            float k = (0.85f + 0.2f * n) * seam * scratch;
            if (s == Surface::CarRed) return Scale(0.65f, 0.12f, 0.1f, k);
            if (s == Surface::CarBlue) return Scale(0.15f, 0.3f, 0.6f, k);
            return Scale(0.55f, 0.56f, 0.58f, k);
        }
        case Surface::Plastic: {
            float n = Fbm(u, v, 171, 3, 4);
            return Scale(0.2f, 0.45f, 0.25f, 0.8f + 0.2f * n);
        }
        case Surface::Lamp:
            return C(1, 0.97f, 0.88f);
        case Surface::Scaffold: {
            float stripe = Frac((u + v) * 4) < 0.5f;
            return stripe ? C(0.85f, 0.55f, 0.1f) : C(0.55f, 0.56f, 0.58f);
        }
        case Surface::Grass: {
            float n = Fbm(u, v, 181, 5, 8);
            float blade = TileNoise(u * 128, v * 128, 128, 3);
            return Scale(0.3f, 0.5f, 0.2f, 0.6f + 0.3f * n + 0.2f * blade);
        }
        case Surface::Seats: {
            float row = Frac(v * 6);
            if (row < 0.3f) return C(0.2f, 0.2f, 0.22f);
            float n = Fbm(u, v, 191, 3, 8);
            return Scale(0.6f, 0.12f, 0.12f, 0.8f + 0.3f * n);
        }
        case Surface::CarGlass: {
            if (GridDist(u, 2) < 0.04f || v < 0.06f || v > 0.94f) return C(0.12f, 0.12f, 0.13f);
            float sky = 1 - v;
            return C(0.18f + 0.25f * sky, 0.22f + 0.28f * sky, 0.28f + 0.3f * sky);
        }
        case Surface::TestGrid: {
            bool check = (int(u * 4) + int(v * 4)) % 2 == 0;
            float line = std::min(GridDist(u, 16), GridDist(v, 16)) < 0.04f ? 0.85f : 1.0f;
            return check ? Scale(0.7f, 0.7f, 0.72f, line) : Scale(0.5f, 0.52f, 0.55f, line);
        }
    }
    // Loud magenta for a value without a case. The switch has no default, so compilers can warn
    // when an enumerator is left out.
    return C(1, 0, 1);
}

// How much a surface shines, 0..1.
float Shine(Surface s) {
    switch (s) {
        case Surface::Water:
            return 0.9f;
        case Surface::WhiteTiles:
        case Surface::PoolTiles:
            return 0.45f;
        case Surface::CarRed:
        case Surface::CarBlue:
        case Surface::CarGrey:
        case Surface::CarGlass:
            return 0.6f;
        case Surface::SteelPlate:
        case Surface::FactoryWindow:
            return 0.35f;
        case Surface::Plastic:
        case Surface::Mat:
            return 0.2f;
        default:
            return 0.04f;
    }
}

Image Render(Surface s) {
    Image img(kSize, kSize);
    // Sampling at pixel centres keeps u and v strictly between 0 and 1 (0.002 to 0.998), so cell
    // numbers such as int(v * 8) stay in 0..7.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            img.at(x, y) = Shade(s, (x + 0.5f) / kSize, (y + 0.5f) / kSize);
    return img;
}

}  // namespace

std::string SurfaceFile(Surface s) {
    // Indexed by the enum value, so the order must match the enum: Brick is 2 and yields
    // brick.jpg. The size hangs on CarGlass being the last enumerator; one added after it would be
    // read past the end.
    static const char* const names[int(Surface::CarGlass) + 1] = {
        "concrete",  "concrete_lines", "brick",    "tiles_white", "tiles_pool", "water",
        "asphalt",   "parking_lines",  "dirt",     "sand",        "steel",      "rust",
        "crate",     "planks",         "pallet",   "facade",      "window",     "sky",
        "mat",       "chainlink",      "rubber",   "car_red",     "car_blue",   "car_grey",
        "plastic",   "lamp",           "scaffold", "grass",       "seats",      "testgrid",
        "car_glass",
    };
    return std::string(names[int(s)]) + (s == Surface::ChainLink ? ".png" : ".jpg");
}

bool WriteSurface(const std::string& dir, const std::string& rel, Surface s) {
    Image img = Render(s);
    bool ok = s == Surface::ChainLink ? WritePng(dir, rel, img) : WriteJpg(dir, rel, img, 88);
    Image sl(64, 64);
    float k = Shine(s);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Rgba& c = img.at(x * 4, y * 4);
            float lum = (c.r + c.g + c.b) / (3 * 255.0f);
            // Brightness varies the shine between 60 and 100 percent of k: water with a luminance
            // of 0.5 gets 0.9 * 0.8 = 0.72.
            sl.at(x, y) =
                C(k * (0.6f + 0.4f * lum), k * (0.6f + 0.4f * lum), k * (0.6f + 0.4f * lum));
        }
    // Both extensions are four characters long, so car_red.jpg becomes car_red_SL.jpg. The
    // caller's rel must carry such an extension.
    std::string base = rel.substr(0, rel.size() - 4);
    // The write stands left of && so the companion is attempted even after the main texture
    // failed.
    return WriteJpg(dir, base + "_SL.jpg", sl, 85) && ok;
}

bool WriteParticleTextures(const std::string& dir) {
    const struct {
        const char* name;
        float r, g, b, core, lumpy;
    } kinds[] = {
        {"smoke", 0.45f, 0.43f, 0.42f, 0.0f, 0.6f},
        {"dust", 0.8f, 0.7f, 0.55f, 0.0f, 0.8f},
        {"steam", 0.95f, 0.96f, 0.98f, 0.1f, 0.5f},
        {"spark", 1.0f, 0.75f, 0.3f, 0.6f, 0.0f},
    };
    bool ok = true;
    for (const auto& k : kinds) {
        Image img(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                float u = (x + 0.5f) / 64, v = (y + 0.5f) / 64;
                float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                float lump = k.lumpy * (TileNoise(u * 6, v * 6, 6, 7) - 0.5f);
                float a = std::clamp(1 - d + lump, 0.0f, 1.0f);
                a = a * a;
                // The test avoids dividing by a zero core. The glow ends at d = core / 0.6, so a
                // spark's 0.6 reaches d = 1 and steam's 0.1 about 0.17.
                float core = k.core > 0 ? std::pow(std::max(0.0f, 1 - d / k.core * 0.6f), 2.0f) : 0;
                img.at(x, y) = C(k.r + core, k.g + core, k.b + core, a);
            }
        ok = WritePng(dir, std::string("textures/particles/") + k.name + ".png", img) && ok;
    }
    return ok;
}
