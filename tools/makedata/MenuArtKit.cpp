/*
 * Draws menu shapes, textured surfaces and text into an Image passed by the caller. A shape turns
 * a pixel centre into a signed distance in pixels, negative inside; Cover makes that a 0..1
 * coverage, and Blend lays the colour over what is there. ForBox limits the visited pixels to the
 * shape's bounds and the image. Nothing is kept between calls except the pixels themselves, so
 * call order is layer order: a surface first, then whatever lies on it, with Window cutting
 * through what was drawn before it.
 */
#include "makedata/MenuArtKit.h"

#include "platform/gfx/Font.h"
#include "ui/UIControl.h"

#include <algorithm>
#include <cmath>

namespace {

float Sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Clamping comes before the cast, so overshoot can't wrap round. Rounds to nearest: 0.5 becomes
// 128.
uint8_t Byte(float v) {
    return uint8_t(std::lround(Sat(v) * 255.0f));
}

// Coverage of a pixel centre by a shape whose signed distance is d.
float Cover(float d) {
    // The edge is a ramp one pixel wide: d = -0.5 gives 1, d = 0 gives 0.5, d = 0.5 gives 0.
    return Sat(0.5f - d);
}

// Calls f with the pixel's indices and its centre. The extra pixel on each side leaves room for
// the soft edge; clipping to the image lets f index pixels directly, as Window does.
template <class F>
void ForBox(Image& img, float x0, float y0, float x1, float y1, F f) {
    const int ix0 = std::max(0, int(std::floor(x0)) - 1),
              iy0 = std::max(0, int(std::floor(y0)) - 1);
    const int ix1 = std::min(img.width, int(std::ceil(x1)) + 1);
    const int iy1 = std::min(img.height, int(std::ceil(y1)) + 1);
    for (int y = iy0; y < iy1; ++y)
        for (int x = ix0; x < ix1; ++x) f(x, y, float(x) + 0.5f, float(y) + 0.5f);
}

float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
    const float dx = x1 - x0, dy = y1 - y0;
    const float len2 = dx * dx + dy * dy;
    // Clamping t to the segment is what rounds the ends of a Stroke. A zero-length segment takes t
    // = 0 and becomes a point, which also avoids dividing by zero.
    const float t = len2 > 0 ? Sat(((px - x0) * dx + (py - y0) * dy) / len2) : 0;
    const float ex = px - (x0 + t * dx), ey = py - (y0 + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

Col Hex(uint32_t rgb, float a) {
    return {float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
            float(rgb & 0xFF) / 255.0f, a};
}

// t is not clamped here, so callers keep it within 0..1.
Col Mix(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Col Shade(Col c, float f) {
    return {Sat(c.r * f), Sat(c.g * f), Sat(c.b * f), c.a};
}

void Blend(Image& img, int x, int y, Col c, float cover) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    const float a = Sat(c.a * cover);
    if (a <= 0) return;
    Rgba& d = img.at(x, y);
    const float da = d.a / 255.0f;
    // Colours are stored unpremultiplied, so the weighted sum is divided by the resulting alpha.
    // Half-opaque paint over a half-opaque pixel gives oa = 0.75, with the new colour weighing 0.5
    // / 0.75, or two thirds. Over a fully transparent pixel the old colour drops out.
    const float oa = a + da * (1 - a);
    auto ch = [&](float s, uint8_t dst) {
        return oa > 0 ? (s * a + dst / 255.0f * da * (1 - a)) / oa : 0.0f;
    };
    d = {Byte(ch(c.r, d.r)), Byte(ch(c.g, d.g)), Byte(ch(c.b, d.b)), Byte(oa)};
}

// Overwrites pixels directly, because blending a transparent colour would leave them unchanged.
void ClearRect(Image& img, int x, int y, int w, int h) {
    for (int j = std::max(0, y); j < std::min(img.height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(img.width, x + w); ++i)
            img.at(i, j) = {0, 0, 0, 0};
}

float BoxDistance(float px, float py, float x, float y, float w, float h, float radius) {
    const float cx = x + w / 2, cy = y + h / 2;
    // Measures from a core box shrunk by the radius, then subtracts the radius again. At the
    // centre of a 100 x 40 box with radius 8, qx = -42 and qy = -12, giving -12 - 8 = -20, the
    // distance to the nearest side. The radius should not exceed half the shorter side.
    const float qx = std::fabs(px - cx) - (w / 2 - radius),
                qy = std::fabs(py - cy) - (h / 2 - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

void SurfaceBox(Image& img, float x, float y, float w, float h, Surface s, float radius,
                uint32_t seed) {
    Col top, bottom, border;
    // Defaults for the surfaces that don't set their own below; Tag and Slate use both.
    float borderWidth = 3, grain = 0.06f;
    switch (s) {
        case Surface::Paper:
            top = Hex(0xF1E7CF);
            bottom = Hex(0xE2D3B0);
            border = Hex(0x3B2A1D);
            grain = 0.07f;
            break;
        case Surface::Steel:
            top = Hex(0x474D59);
            bottom = Hex(0x1E2128);
            border = Hex(0x0C0E11);
            borderWidth = 2;
            grain = 0.05f;
            break;
        case Surface::Tag:
            top = Hex(0xF6BE6A);
            bottom = Hex(0xE2893A);
            border = Hex(0x3B2A1D);
            break;
        case Surface::Slate:
            top = Hex(0x2C313B, 0.94f);
            bottom = Hex(0x181B21, 0.94f);
            border = Hex(0xE2701F);
            break;
    }
    ForBox(img, x, y, x + w, y + h, [&](int ix, int iy, float px, float py) {
        const float d = BoxDistance(px, py, x, y, w, h, radius);
        const float cover = Cover(d);
        if (cover <= 0) return;
        const float t = Sat((py - y) / h);
        Col c = Mix(top, bottom, t);
        // Fibres across paper, brushed streaks along steel.
        const float n = s == Surface::Steel
                            ? TileNoise(px / 40.0f, py / 2.0f, 64, seed) - 0.5f
                            : 0.6f * (TileNoise(px / 6.0f, py / 6.0f, 256, seed) - 0.5f) +
                                  0.4f * (TileNoise(px / 1.5f, py / 1.5f, 512, seed + 7) - 0.5f);
        c = Shade(c, 1 + grain * 2 * n);
        // Darker towards the edges, a highlight along the top that fades down the sides.
        const float edge = Sat((-d - borderWidth) / 18.0f);
        c = Shade(c, 0.86f + 0.14f * edge);
        const float fade = Sat(1 - (py - y) / (h * 0.5f));
        if (-d > borderWidth && -d < borderWidth + 2.5f && fade > 0)
            c = Mix(c, Hex(0xFFFFFF, c.a), (s == Surface::Steel ? 0.18f : 0.35f) * fade);
        // Replaces the colour last, so grain, shading and highlight never tint the border. Its
        // alpha of 1 keeps the outline solid even on the translucent Slate.
        if (-d <= borderWidth) c = {border.r, border.g, border.b, 1};
        Blend(img, ix, iy, c, cover);
    });
    if (s == Surface::Steel) {
        // The accent stripe down the left edge.
        ForBox(img, x, y, x + 14, y + h, [&](int ix, int iy, float px, float py) {
            // The larger of two distances is the overlap of two shapes: the box shrunk by its
            // border, and everything left of x + 12. The stripe thus follows the rounded corners
            // without covering the border.
            const float d =
                std::max(BoxDistance(px, py, x, y, w, h, radius) + borderWidth, px - (x + 12));
            Blend(img, ix, iy, Mix(Hex(0xF08A2C), Hex(0xB9441A), Sat((py - y) / h)), Cover(d));
        });
    }
}

void Tape(Image& img, float cx, float cy, float w, float h, float angle, uint32_t seed) {
    const float ca = std::cos(angle), sa = std::sin(angle);
    // Half the diagonal is never longer than (w + h) / 2, so these bounds hold the strip at any
    // angle; the 2 leaves room for the torn ends.
    const float reach = (w + h) / 2 + 2;
    ForBox(img, cx - reach, cy - reach, cx + reach, cy + reach,
           [&](int ix, int iy, float px, float py) {
               // Turns the pixel into the strip's own axes, where it is an upright box.
               const float lx = (px - cx) * ca + (py - cy) * sa;
               const float ly = -(px - cx) * sa + (py - cy) * ca;
               // Torn ends: the short edges wander.
               const float tear = 3 * (TileNoise(ly / 3.0f, float(seed), 64, seed) - 0.5f);
               const float d = std::max(std::fabs(lx) - w / 2 + tear, std::fabs(ly) - h / 2);
               const float n = TileNoise(px / 5.0f, py / 5.0f, 256, seed) - 0.5f;
               Blend(img, ix, iy, Shade(Hex(0xE9DDB5, 0.82f), 1 + 0.08f * n), Cover(d));
           });
}

void Window(Image& img, float x, float y, float w, float h, float frame) {
    ForBox(img, x - frame, y - frame, x + w + frame, y + h + frame,
           [&](int ix, int iy, float px, float py) {
               const float outer =
                   BoxDistance(px, py, x - frame, y - frame, w + 2 * frame, h + 2 * frame, 4);
               if (outer > 0.5f) return;
               const float inner = BoxDistance(px, py, x, y, w, h, 2);
               // Inside the opening the pixel is erased outright, whatever was drawn there.
               if (inner < -0.5f) {
                   img.at(ix, iy) = {0, 0, 0, 0};
                   return;
               }
               Blend(img, ix, iy, Hex(0x2A1F17), Cover(outer));
               if (inner < 0.5f) {
                   Rgba& p = img.at(ix, iy);
                   // Runs after the frame is blended, since Blend can't lower alpha. It fades the
                   // frame out across the opening's edge: inner = 0.25 keeps three quarters of the
                   // alpha.
                   p.a = uint8_t(p.a * Sat(inner + 0.5f));
               }
           });
}

void Polygon(Image& img, const float* xy, int count, Col c) {
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    // Twice the signed area; only its sign is used, so points may run in either direction. The
    // list needs at least one point, as xy[0] is read up front.
    float area = 0;
    for (int i = 0; i < count; ++i)
        area +=
            xy[2 * i] * xy[2 * ((i + 1) % count) + 1] - xy[2 * ((i + 1) % count)] * xy[2 * i + 1];
    const float orient = area < 0 ? -1.0f : 1.0f;
    ForBox(img, x0, y0, x1, y1, [&](int ix, int iy, float px, float py) {
        float d = 0;
        bool inside = true;
        float nearest = 1e9f;
        for (int i = 0; i < count; ++i) {
            const float ax = xy[2 * i], ay = xy[2 * i + 1];
            const float bx = xy[2 * ((i + 1) % count)], by = xy[2 * ((i + 1) % count) + 1];
            const float cross = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
            // In a convex outline an inside point lies on the same side of each edge. For (0,0),
            // (10,0), (0,10) and the point (2,2) the crosses are 20, 60 and 20, so it is inside,
            // with d = -2.
            if (cross * orient < 0) inside = false;
            nearest = std::min(nearest, SegmentDistance(px, py, ax, ay, bx, by));
        }
        d = inside ? -nearest : nearest;
        Blend(img, ix, iy, c, Cover(d));
    });
}

void Disc(Image& img, float cx, float cy, float r, Col c) {
    ForBox(img, cx - r, cy - r, cx + r, cy + r, [&](int ix, int iy, float px, float py) {
        Blend(img, ix, iy, c, Cover(std::hypot(px - cx, py - cy) - r));
    });
}

// The band is centred on r: radius 20 and width 4 cover 18 to 22.
void Ring(Image& img, float cx, float cy, float r, float width, Col c) {
    ForBox(img, cx - r - width, cy - r - width, cx + r + width, cy + r + width,
           [&](int ix, int iy, float px, float py) {
               Blend(img, ix, iy, c,
                     Cover(std::fabs(std::hypot(px - cx, py - cy) - r) - width / 2));
           });
}

void Stroke(Image& img, float x0, float y0, float x1, float y1, float width, Col c) {
    const float r = width / 2;
    ForBox(img, std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r,
           std::max(y0, y1) + r, [&](int ix, int iy, float px, float py) {
               Blend(img, ix, iy, c, Cover(SegmentDistance(px, py, x0, y0, x1, y1) - r));
           });
}

int LabelWidth(const std::u16string& text, int height, int weight) {
    const std::u32string wide(text.begin(), text.end());
    TextCoverage g;
    // Rasterizes with the same arguments as DrawLabel, so the widths agree; 0 if that fails.
    return GfxRasterizeText(wide, kUIFontFace, weight, height, 0, g) ? g.width : 0;
}

int DrawLabel(Image& img, const std::u16string& text, float x, float y, int height, Col c,
              Align align, int weight, float shadow) {
    const std::u32string wide(text.begin(), text.end());
    TextCoverage g;
    if (!GfxRasterizeText(wide, kUIFontFace, weight, height, 0, g)) return 0;
    float left = x;
    if (align == Align::Center) left = x - g.width / 2.0f;
    if (align == Align::Right) left = x - g.width;
    // Snaps to whole pixels so the glyph coverage is copied without resampling. Centring a width
    // of 101 on x = 200 gives 149.5, drawn from 150.
    const int ox = int(std::lround(left)), oy = int(std::lround(y));
    auto paint = [&](int dx, int dy, Col colour) {
        for (int j = 0; j < g.height; ++j)
            for (int i = 0; i < g.width; ++i) {
                const uint8_t a = g.pixels[size_t(j) * g.width + i];
                if (a) Blend(img, ox + i + dx, oy + j + dy, colour, a / 255.0f);
            }
    };
    // Painted first so the text covers it. The offset is cut to whole pixels, its alpha follows
    // the text's, and the returned width leaves it out.
    if (shadow > 0) paint(int(shadow), int(shadow), Hex(0x000000, 0.7f * c.a));
    paint(0, 0, c);
    return g.width;
}
