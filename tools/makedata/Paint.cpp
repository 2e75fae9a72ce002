/*
 * Paints illustrations on a float canvas and converts them to 8-bit images at the end. Rect, Line
 * and Ellipse build point lists for Poly, which works out the coverage of each pixel and hands it
 * to Blend; Lettering goes through Blend too, with coverage from the font rasterizer. Blend keeps
 * the colour and the painted cover in step, while Gradient, Glow, Grain and Vignette change the
 * colour alone. That matters to ToImage, whose alpha comes from the cover. Colours may pass 1
 * while painting and are clamped only in ToImage.
 */
#include "makedata/Paint.h"

#include "platform/gfx/Font.h"

#include <algorithm>
#include <cmath>

// t is not clamped here; callers that may leave 0..1 clamp it themselves.
Col Lerp(Col a, Col b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Col operator*(Col c, float k) {
    return {c.r * k, c.g * k, c.b * k};
}
Col operator+(Col a, Col b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}

// An integer mix whose low 24 bits are scaled to 0..1, both ends included. It holds no state, so
// the same n gives the same value in any order of calls.
float Scatter(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return float(n & 0xFFFFFF) / float(0xFFFFFF);
}

// The cover starts at 0 even when a fill colour is given: the fill does not count as painted.
Canvas::Canvas(int w, int h, Col fill)
    : width(w), height(h), px(size_t(w) * h, fill), cover(size_t(w) * h, 0.0f) {}

// Pixels outside the canvas are ignored, so callers need not clip. Cover builds up towards 1
// without passing it: two layers at 0.5 give 0.5, then 0.75.
void Canvas::Blend(int x, int y, Col c, float a) {
    if (x < 0 || y < 0 || x >= width || y >= height || a <= 0) return;
    a = std::min(a, 1.0f);
    Col& d = px[size_t(y) * width + x];
    d = Lerp(d, c, a);
    float& k = cover[size_t(y) * width + x];
    k += (1 - k) * a;
}

void Canvas::Gradient(Col top, Col bottom, float y0, float y1) {
    for (int y = 0; y < height; ++y) {
        // Sampled at the middle of the row: with y0 = 0 and y1 = 4, row 1 gets t = 0.375. y0 and
        // y1 must differ, since their difference is the divisor.
        Col c = Lerp(top, bottom, std::clamp((y + 0.5f - y0) / (y1 - y0), 0.0f, 1.0f));
        std::fill_n(&px[size_t(y) * width], width, c);
    }
}

// Each pixel row is cut into four sub-rows. On each, the crossings with the edges are sorted and
// the spans between them add their exact horizontal share to the row's coverage. Fewer than three
// points draw nothing.
void Canvas::Poly(const std::vector<Pt>& points, Col c, float alpha) {
    if (points.size() < 3) return;
    float top = points[0].y, bottom = points[0].y;
    for (const Pt& p : points) top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    const int y0 = std::max(0, int(std::floor(top))),
              y1 = std::min(height - 1, int(std::ceil(bottom)));
    const int kSub = 4;
    // Coverage of the current row; the name hides the canvas member, which Blend still updates.
    std::vector<float> cover(size_t(width) + 1);
    struct Cross {
        float x;
        int dir;
    };
    std::vector<Cross> xs;
    for (int y = y0; y <= y1; ++y) {
        std::fill(cover.begin(), cover.end(), 0.0f);
        int minX = width, maxX = -1;
        for (int s = 0; s < kSub; ++s) {
            const float sy = y + (s + 0.5f) / kSub;
            xs.clear();
            for (size_t i = 0; i < points.size(); ++i) {
                Pt a = points[i], b = points[(i + 1) % points.size()];
                // An edge counts only if its ends lie on different sides of the sub-row. This
                // drops horizontal edges, which would divide by zero below, and counts a corner
                // shared by two edges once.
                if ((a.y <= sy) == (b.y <= sy)) continue;
                xs.push_back({a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x), b.y > a.y ? 1 : -1});
            }
            std::sort(xs.begin(), xs.end(),
                      [](const Cross& p, const Cross& q) { return p.x < q.x; });
            int wind = 0;
            for (size_t i = 0; i + 1 < xs.size(); ++i) {
                wind += xs[i].dir;
                // A winding of 0 means the span lies outside the shape; overlapping parts that
                // turn the same way stay filled.
                if (wind == 0) continue;
                float xa = std::clamp(xs[i].x, 0.0f, float(width)),
                      xb = std::clamp(xs[i + 1].x, 0.0f, float(width));
                if (xb <= xa) continue;
                // A span clamped to the right border has xb equal to width, so ib is held at the
                // last pixel, which then gets its full share.
                int ia = int(xa), ib = std::min(width - 1, int(xb));
                minX = std::min(minX, ia), maxX = std::max(maxX, ib);
                if (ia == ib) {
                    cover[ia] += (xb - xa) / kSub;
                    continue;
                }
                // A span from 2.25 to 4.5 gives pixel 2 a share of 0.75, pixel 3 a whole one and
                // pixel 4 a half, each divided by the four sub-rows.
                cover[ia] += (ia + 1 - xa) / kSub;
                for (int x = ia + 1; x < ib; ++x) cover[x] += 1.0f / kSub;
                cover[ib] += (xb - ib) / kSub;
            }
        }
        // Blending once per pixel after all sub-rows applies alpha a single time. With no span in
        // the row, minX stays above maxX and the loop does not run.
        for (int x = minX; x <= maxX; ++x)
            if (cover[x] > 0) Blend(x, y, c, std::min(1.0f, cover[x]) * alpha);
    }
}

void Canvas::Rect(float x0, float y0, float x1, float y1, Col c, float alpha) {
    Poly({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, c, alpha);
}

void Canvas::Line(Pt a, Pt b, float w, Col c, float alpha) {
    float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
    // A line without length has no direction to divide by, so it draws nothing.
    if (len <= 0) return;
    // The normal scaled to half the width; the ends are cut square at a and b.
    float nx = -dy / len * w / 2, ny = dx / len * w / 2;
    Poly({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
         c, alpha);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, Col c, float alpha) {
    std::vector<Pt> p;
    // The ellipse is a polygon of 48 corners, so very large ones show straight sides.
    const int n = 48;
    for (int i = 0; i < n; ++i) {
        float t = 2 * 3.14159265f * i / n;
        p.push_back({cx + std::cos(t) * rx, cy + std::sin(t) * ry});
    }
    Poly(p, c, alpha);
}

// Adds to the colour instead of blending. The falloff (1 - d)² is smooth at the rim: halfway out d
// is 0.25 and the light is 0.5625 of the strength.
void Canvas::Glow(float cx, float cy, float rx, float ry, Col c, float strength) {
    const int x0 = std::max(0, int(cx - rx)), x1 = std::min(width - 1, int(cx + rx));
    const int y0 = std::max(0, int(cy - ry)), y1 = std::min(height - 1, int(cy + ry));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            float u = (x + 0.5f - cx) / rx, v = (y + 0.5f - cy) / ry, d = u * u + v * v;
            if (d >= 1) continue;
            float k = (1 - d) * (1 - d) * strength;
            Col& p = px[size_t(y) * width + x];
            p = p + c * k;
        }
}

// Joins a coarser noise, read at a third of the pixel scale, with one value per pixel. The result
// multiplies the colour, so black stays black.
void Canvas::Grain(float amount, uint32_t seed) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float n = TileNoise(x / 3.0f, y / 3.0f, 1 << 12, seed) - 0.5f;
            float f =
                1 + n * amount * 2 + (Scatter(uint32_t(y * width + x) ^ seed) - 0.5f) * amount;
            Col& p = px[size_t(y) * width + x];
            p = p * f;
        }
}

void Canvas::Vignette(float strength) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float u = (x + 0.5f) / width * 2 - 1, v = (y + 0.5f) / height * 2 - 1;
            // d is 0.5 at the middle of a side and about 1 in a corner, so the darkening is a
            // quarter of the strength there and the whole strength in the corner.
            float d = std::min(1.0f, (u * u + v * v) / 2);
            Col& p = px[size_t(y) * width + x];
            p = p * (1 - strength * d * d);
        }
}

// Returns false with the canvas untouched if the text can't be rasterized.
bool Canvas::Lettering(const std::u32string& text, float cx, float baseline, int h, Col top,
                       Col bottom, int outline, int tracking, const std::string& family) {
    TextCoverage t;
    if (!GfxRasterizeText(text, family, 700, h, tracking, t)) return false;
    // Margin around the letters so the grown outline is not cut off; topY takes it off again to
    // put the baseline where asked.
    const int pad = outline + 8;
    const int w = t.width + 2 * pad, hh = t.height + 2 * pad;
    std::vector<float> fill(size_t(w) * hh), edge(fill.size());
    for (int y = 0; y < t.height; ++y)
        for (int x = 0; x < t.width; ++x)
            fill[size_t(y + pad) * w + x + pad] = t.pixels[size_t(y) * t.width + x] / 255.0f;
    // The outline: the letters grown by a disc.
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            float m = 0;
            for (int dy = -outline; dy <= outline; ++dy)
                for (int dx = -outline; dx <= outline; ++dx) {
                    int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= hh) continue;
                    float d = std::sqrt(float(dx * dx + dy * dy));
                    if (d > outline + 0.5f) continue;
                    // The disc's rim is softened: for outline 3 the weight is 1 up to d = 3, about
                    // 0.84 at 3.16 and 0.5 at 3.5.
                    m = std::max(
                        m, fill[size_t(sy) * w + sx] * std::min(1.0f, outline + 0.5f - d + 0.5f));
                }
            edge[size_t(y) * w + x] = m;
        }
    const int left = int(cx) - w / 2, topY = int(baseline) - t.baseline - pad;
    const int shadow = std::max(3, outline);
    // The shadow of the whole word goes down before any letter, or one letter's shadow would
    // darken its neighbour.
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            float e = edge[size_t(y) * w + x];
            Blend(left + x + shadow, topY + y + shadow, {0, 0, 0}, e * 0.55f);
        }
    for (int y = 0; y < hh; ++y) {
        Col c = Lerp(top, bottom, std::clamp(float(y - pad) / float(t.height), 0.0f, 1.0f));
        for (int x = 0; x < w; ++x) {
            Blend(left + x, topY + y, {0.02f, 0.02f, 0.02f}, edge[size_t(y) * w + x]);
            Blend(left + x, topY + y, c, fill[size_t(y) * w + x]);
        }
    }
    return true;
}

// Blending over black leaves colours already multiplied by their cover, so dividing by it restores
// them: white at half cover is stored as 0.5 and comes out as 1 with alpha 0.5. Zero cover returns
// early, which also avoids the division.
Image Canvas::ToImage(bool withAlpha) const {
    Image img(width, height);
    auto b = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < px.size(); ++i) {
        float k = withAlpha ? cover[i] : 1.0f;
        if (k <= 0) {
            img.pixels[i] = {0, 0, 0, 0};
            continue;
        }
        img.pixels[i] = {b(px[i].r / k), b(px[i].g / k), b(px[i].b / k), b(k)};
    }
    return img;
}
