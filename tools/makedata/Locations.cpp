// Each location's files besides its arena: the loading picture, the loading frame, the
// ground shadow texture and the light of the place as lighting and specular cube maps.
#include "makedata/CubeMap.h"
#include "makedata/MakeData.h"
#include "makedata/Paint.h"
#include "platform/fs/Path.h"
#include "platform/gfx/ImageFile.h"

#include <algorithm>
#include <cmath>

namespace {

// The painters below mostly place things by literal pixel numbers, with 512 as the middle, so
// changing these two constants would crop or pad the pictures and not rescale them.
constexpr int kW = 1024, kH = 768;

// One-point perspective from a camera at eye height, looking down +z.
struct View {
    // vx and vy are the vanishing point in pixels, f the pixels per unit of slope and eye the
    // camera's height over the floor. A scene may override them, but has to do so before its first
    // call of P.
    float vx = 512, vy = 400, f = 520, eye = 1.7f;
    // Screen y grows downward, so points below the eye land under vy. With the defaults the floor
    // corner (-14, 0, 60) lands at x = 512 - 14 / 60 * 520 = 390.7 and y = 400 + 1.7 / 60 * 520 =
    // 414.7. The division needs z above 0, which is why the floors and walls start at z = 1 and
    // not at the camera.
    Pt P(float x, float y, float z) const { return {vx + x / z * f, vy - (y - eye) / z * f}; }
};

// The share of haze grows with depth but never quite reaches 1: none at z = 0, 63% at z = dist,
// and 78% for z = 60 with dist = 40. A smaller dist means thicker haze.
Col Fog(Col base, Col fog, float z, float dist) {
    return Lerp(base, fog, 1 - std::exp(-z / dist));
}

// A floor or ceiling at height y from z0 to z1, in strips that fade into the haze.
template <class Shade>
void Level(Canvas& c, const View& v, float x0, float x1, float y, float z0, float z1, Shade shade) {
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        // Depths are spaced by a constant ratio, not a constant step: from 1 to 60 in 40 strips
        // each one ends about 10.8% farther away than it starts. Even steps would spend most
        // strips on the far end, where they are thinner than a pixel, and leave coarse bands of
        // colour nearby. z0 has to be above 0 for the ratio to exist.
        float a = z0 * std::pow(z1 / z0, float(i) / n),
              b = z0 * std::pow(z1 / z0, float(i + 1) / n);
        // Each strip reaches a little into the next, so that no seam shows between them.
        float e = i + 1 < n ? b * 1.02f : b;
        // Strips are painted from near to far, so the 2% by which one overreaches is painted over
        // by the next. The colour is taken once per strip, at the middle of its depth.
        c.Poly({v.P(x0, y, a), v.P(x1, y, a), v.P(x1, y, e), v.P(x0, y, e)}, shade((a + b) / 2));
    }
}

// A side wall at x from z0 to z1.
template <class Shade>
void Side(Canvas& c, const View& v, float x, float y0, float y1, float z0, float z1, Shade shade) {
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        float a = z0 * std::pow(z1 / z0, float(i) / n),
              b = z0 * std::pow(z1 / z0, float(i + 1) / n);
        // Same overlap as in Level. The last strip gets none, so the wall ends at exactly z1 and
        // doesn't run past the back wall standing there.
        float e = i + 1 < n ? b * 1.02f : b;
        c.Poly({v.P(x, y0, a), v.P(x, y1, a), v.P(x, y1, e), v.P(x, y0, e)}, shade((a + b) / 2));
    }
}

// A box standing on the floor, its front and the side facing the middle.
void Block(Canvas& c, const View& v, float x0, float x1, float y1, float z0, float z1, Col front,
           Col side) {
    // The visible side is the one nearer the middle: a box from 7.5 to 11 shows its face at 7.5,
    // one from -10 to -8 its face at -8. The choice assumes that the box lies wholly to one side
    // of x = 0, as those placed below do.
    float sx = x0 > 0 ? x0 : x1;
    // There is no depth test, so the order of the three faces decides what covers what: the side
    // goes first and the front is painted over their shared edge.
    c.Poly({v.P(sx, 0, z0), v.P(sx, y1, z0), v.P(sx, y1, z1), v.P(sx, 0, z1)}, side);
    c.Poly({v.P(x0, 0, z0), v.P(x1, 0, z0), v.P(x1, y1, z0), v.P(x0, y1, z0)}, front);
    c.Poly({v.P(x0, y1, z0), v.P(x1, y1, z0), v.P(x1, y1, z1), v.P(x0, y1, z1)}, side * 1.2f);
}

// The name of the place at the top between the fighters' heads, and a darker band where the loading
// text sits.
void Finish(Canvas& c, const std::u32string& name, uint32_t seed) {
    // The darkening fades in over 40 pixels from left and right and over 24 from top and bottom.
    // At x = 400, y = 248 both ramps stand at 0.5, so black is blended in at 0.35 * 0.25, about
    // 0.09, against 0.35 in the middle.
    for (int y = 236; y < 332; ++y)
        for (int x = 380; x < 720; ++x) {
            float u = std::min({(x - 380) / 40.0f, (720 - x) / 40.0f, 1.0f});
            float w = std::min({(y - 236) / 24.0f, (332 - y) / 24.0f, 1.0f});
            c.Blend(x, y, {0, 0, 0}, 0.35f * u * w);
        }
    // Each painter calls Finish last, so grain and vignette lie over the whole scene. The
    // lettering comes after both, otherwise the vignette would dim the name near the top edge. The
    // seed differs per picture, which keeps the grain from repeating.
    c.Grain(0.05f, seed);
    c.Vignette(0.55f);
    c.Lettering(name, 512, 98, 50, {1.0f, 0.96f, 0.84f}, {0.95f, 0.66f, 0.25f}, 4, 6);
}

// Paints back to front by hand: nothing is sorted by depth, so whatever is drawn later covers what
// is there already. The shell of the hall has to come first, then the windows, pillars, trusses
// and lamps, and the machines last. The other painters rely on the same rule.
Canvas Factory() {
    Canvas c(kW, kH);
    View v;
    const Col haze{0.2f, 0.12f, 0.06f};
    Level(c, v, -14, 14, 12, 1, 60, [&](float z) {
        return Fog({0.05f, 0.035f, 0.03f}, haze, z, 40);
    });
    Level(c, v, -14, 14, 0, 1, 60, [&](float z) {
        return Fog({0.24f, 0.17f, 0.11f}, haze, z, 30);
    });
    for (float x : {-14.0f, 14.0f})
        Side(c, v, x, 0, 12, 1, 60, [&](float z) {
            return Fog({0.16f, 0.1f, 0.07f}, haze, z, 35);
        });
    // Back wall with its tall windows on the night outside.
    c.Poly({v.P(-14, 0, 60), v.P(14, 0, 60), v.P(14, 12, 60), v.P(-14, 12, 60)},
           {0.28f, 0.18f, 0.1f});
    // Five windows start at x = -11, -6, -1, 4 and 9. Each is 3.4 wide, so the last ends at 12.4,
    // inside the wall's edge at 14.
    for (int i = 0; i < 5; ++i) {
        float x = -11 + i * 5.0f;
        c.Poly({v.P(x, 3, 59.9f), v.P(x + 3.4f, 3, 59.9f), v.P(x + 3.4f, 10.5f, 59.9f),
                v.P(x, 10.5f, 59.9f)},
               {0.2f, 0.27f, 0.36f});
        for (int k = 1; k < 4; ++k)
            c.Line(v.P(x, 3 + k * 1.9f, 59.8f), v.P(x + 3.4f, 3 + k * 1.9f, 59.8f), 1.2f,
                   {0.1f, 0.07f, 0.05f});
        c.Line(v.P(x + 1.7f, 3, 59.8f), v.P(x + 1.7f, 10.5f, 59.8f), 1.2f, {0.1f, 0.07f, 0.05f});
    }
    // Side-wall windows and pillars.
    for (float z = 6; z < 60; z += 6) {
        for (float x : {-13.95f, 13.95f}) {
            Col win = Fog({0.16f, 0.2f, 0.27f}, haze, z, 40);
            c.Poly({v.P(x, 5, z), v.P(x, 10, z), v.P(x, 10, z + 3.5f), v.P(x, 5, z + 3.5f)}, win);
        }
        // These are left edges, and each pillar is 0.8 wide. That is why the values aren't
        // mirrored: the pillars cover -13 to -12.2 and 12.2 to 13, which is symmetrical. The loop
        // runs from near to far, yet they don't cover one another: at z = 48 a left pillar ends at
        // screen x 382, and the next one starts at 387.
        for (float x : {-13.0f, 12.2f})
            Block(c, v, x, x + 0.8f, 12, z, z + 0.8f, Fog({0.09f, 0.06f, 0.04f}, haze, z, 40),
                  Fog({0.14f, 0.09f, 0.06f}, haze, z, 40));
    }
    // Roof trusses with lamps under them.
    for (float z = 4; z < 60; z += 8) {
        Col steel = Fog({0.04f, 0.03f, 0.02f}, haze, z, 45);
        // Dividing a line's width by z gives it a constant real thickness. 180 / z is 45 pixels at
        // z = 4 and 3.5 at z = 52, in both cases 180 / 520, about 0.35 units, in the scene.
        c.Line(v.P(-14, 10.5f, z), v.P(14, 10.5f, z), 180 / z, steel);
        c.Line(v.P(-14, 11.8f, z), v.P(14, 11.8f, z), 90 / z, steel);
        // Fourteen slanting struts of 2 units each fill the span from -14 to 14, so this count is
        // tied to the width of the hall.
        for (int k = 0; k < 14; ++k) {
            float x = -14 + k * 2.0f;
            c.Line(v.P(x, 10.5f, z), v.P(x + 2, 11.8f, z), 60 / z, steel);
        }
    }
    for (float z = 8; z < 58; z += 8)
        for (float x : {-6.0f, 6.0f}) {
            Pt p = v.P(x, 9.8f, z);
            c.Line(v.P(x, 10.5f, z), p, 30 / z, {0.05f, 0.03f, 0.02f});
            c.Ellipse(p.x, p.y, 500 / z, 180 / z, {1.0f, 0.86f, 0.55f});
            c.Glow(p.x, p.y, 5000 / z, 3600 / z, {1.0f, 0.52f, 0.16f}, 0.3f);
            // The lamp's light on the floor is found by projecting the same x and z at height 0.
            // Its glow is five times as wide as it is high, because the floor is seen at a flat
            // angle.
            Pt f = v.P(x, 0, z);
            c.Glow(f.x, f.y, 4000 / z, 800 / z, {0.9f, 0.5f, 0.18f}, 0.22f);
        }
    // Machines and crates along the walls, a crane hook in the middle.
    Block(c, v, -5, -2.5f, 2.2f, 20, 23, {0.13f, 0.09f, 0.06f}, {0.2f, 0.13f, 0.08f});
    Block(c, v, 7.5f, 11, 2.2f, 14, 18, {0.16f, 0.1f, 0.06f}, {0.24f, 0.15f, 0.09f});
    Block(c, v, -10, -8, 1.4f, 24, 26, {0.2f, 0.13f, 0.07f}, {0.27f, 0.17f, 0.1f});
    Block(c, v, 8, 10.5f, 4, 28, 34, {0.11f, 0.08f, 0.05f}, {0.18f, 0.12f, 0.07f});
    c.Glow(512, 440, 600, 300, {0.45f, 0.25f, 0.08f}, 0.12f);
    Finish(c, U"FABRYKA", 101);
    return c;
}

Canvas Pool() {
    Canvas c(kW, kH);
    View v;
    // Only the eye is raised here. The vanishing point stays at y = 400, but the floor spreads
    // farther down the picture, which shows more of the water's surface.
    v.eye = 2.2f;
    const Col haze{0.55f, 0.72f, 0.76f};
    auto tile = [&](Col base, float z) { return Fog(base, haze, z, 45); };
    Level(c, v, -16, 16, 11, 1, 60, [&](float z) { return tile({0.42f, 0.5f, 0.52f}, z); });
    Level(c, v, -16, 16, 0, 1, 60, [&](float z) { return tile({0.62f, 0.7f, 0.7f}, z); });
    for (float x : {-16.0f, 16.0f})
        Side(c, v, x, 0, 11, 1, 60, [&](float z) { return tile({0.58f, 0.7f, 0.72f}, z); });
    c.Poly({v.P(-16, 0, 60), v.P(16, 0, 60), v.P(16, 11, 60), v.P(-16, 11, 60)},
           tile({0.6f, 0.7f, 0.72f}, 60));
    // Daylight through the back windows and the skylights.
    c.Poly(
        {v.P(-13, 2.5f, 59.9f), v.P(13, 2.5f, 59.9f), v.P(13, 9.5f, 59.9f), v.P(-13, 9.5f, 59.9f)},
        {0.85f, 0.95f, 1.0f});
    for (int k = 0; k <= 10; ++k)
        c.Line(v.P(-13 + k * 2.6f, 2.5f, 59.8f), v.P(-13 + k * 2.6f, 9.5f, 59.8f), 2,
               {0.35f, 0.42f, 0.45f});
    c.Line(v.P(-13, 6, 59.8f), v.P(13, 6, 59.8f), 2, {0.35f, 0.42f, 0.45f});
    // The skylights lie at 10.98, just below the ceiling at 11. They have to be painted after it,
    // since only the order keeps them visible.
    for (float z = 5; z < 58; z += 7) {
        c.Poly(
            {v.P(-5, 10.98f, z), v.P(5, 10.98f, z), v.P(5, 10.98f, z + 3), v.P(-5, 10.98f, z + 3)},
            Fog({0.9f, 0.97f, 1.0f}, haze, z, 80));
    }
    // Wall tiles.
    for (float x : {-15.98f, 15.98f}) {
        for (float y = 0.5f; y < 11; y += 0.5f)
            c.Line(v.P(x, y, 1), v.P(x, y, 60), 1, {0.4f, 0.5f, 0.52f}, 0.25f);
        for (float z = 2; z < 60; z += 1.5f)
            c.Line(v.P(x, 0, z), v.P(x, 4, z), 1, {0.4f, 0.5f, 0.52f}, 0.3f);
        // Painted after the tile lines, so the panes cover the lines behind them. The vertical
        // tile lines stop at y = 4, below the panes, while the horizontal ones run on up the wall.
        for (float z = 4; z < 60; z += 6)
            c.Poly({v.P(x, 4.5f, z), v.P(x, 9.5f, z), v.P(x, 9.5f, z + 4), v.P(x, 4.5f, z + 4)},
                   Fog({0.8f, 0.92f, 0.98f}, haze, z, 60));
    }
    // The water with its lanes, caustics and the windows' reflection.
    const float px0 = -10, px1 = 10, pz0 = 5, pz1 = 52;
    // The water is a second floor 0.15 below the first, painted over the tiles. The same -0.15
    // returns in the corner points and in the depth formula below, so the three have to be changed
    // together.
    Level(c, v, px0, px1, -0.15f, pz0, pz1, [&](float z) {
        return Fog({0.04f, 0.38f, 0.45f}, haze, z, 70);
    });
    // a is the far left corner and b the near right one. Only their y values are used, as the
    // first and last picture rows of the water: 423 and 644.
    Pt a = v.P(px0, -0.15f, pz1), b = v.P(px1, -0.15f, pz0);
    for (int y = int(a.y); y <= int(b.y); ++y) {
        // This is View::P turned round: it gives the depth seen in picture row y. For y = 500 it
        // is 2.35 * 520 / 100 = 12.2, where the water reaches 425 pixels to either side of the
        // middle. The maximum guards the division for rows at or above the vanishing point.
        float z = (v.eye + 0.15f) * v.f / std::max(1.0f, y - v.vy);
        float half = px1 * v.f / z;
        // In the near rows this runs far past the picture: at y = 644 from about -526 to 1550.
        // Blend is therefore called with coordinates outside the canvas and has to accept them.
        for (int x = int(v.vx - half); x <= int(v.vx + half); ++x) {
            // The first noise is scaled with depth, so its patches shrink toward the far end, from
            // 360 pixels wide at z = 5 to 35 at z = 52. Multiplying by a second, finer noise
            // breaks them up, and the threshold on the next line leaves plain water between the
            // bright spots.
            float n = TileNoise(x / (1800 / z), y / (450 / z), 4096, 7) *
                      TileNoise(x / 9.0f, z * 1.3f, 4096, 8);
            c.Blend(x, y, {0.7f, 1.0f, 1.0f}, std::max(0.0f, n - 0.25f) * 0.7f);
            // The reflection starts at the far edge as wide as the back windows look: half their
            // width is 13 at depth 60, which is 113 pixels. It widens by 1.5 pixels to each side
            // with every row down, to about 227 at y = 500.
            float refl = std::abs(x - v.vx) < 13 * v.f / 60 + (y - a.y) * 1.5f ? 0.18f : 0;
            c.Blend(x, y, {0.85f, 0.95f, 1.0f}, refl * TileNoise(x / 4.0f, y / 2.0f, 4096, 9));
        }
    }
    // Seven ropes at x = -7.5 to 7.5 divide the 20 units of water into eight lanes of 2.5.
    for (int k = 1; k < 8; ++k) {
        float x = px0 + k * 2.5f;
        for (float z = pz0; z < pz1; z += 0.6f) {
            // Every fourth float is red. At z = 5 the quotient is 8.33, which gives 8 and red; the
            // next three give 9, 10 and 11 and are white. The start of the pool leaves the
            // quotient a third above a whole number, so small rounding errors in z don't flip a
            // colour.
            Col rope = int(z / 0.6f) % 4 == 0 ? Col{0.9f, 0.2f, 0.15f} : Col{0.95f, 0.95f, 0.9f};
            c.Line(v.P(x, -0.1f, z), v.P(x, -0.1f, z + 0.45f), 60 / z, rope);
        }
    }
    // The pool's edge, a ladder and the diving tower.
    c.Line(v.P(px0, 0, pz0), v.P(px1, 0, pz0), 3, {0.85f, 0.9f, 0.88f});
    c.Line(v.P(px0, 0, pz0), v.P(px0, 0, pz1), 2, {0.85f, 0.9f, 0.88f});
    c.Line(v.P(px1, 0, pz0), v.P(px1, 0, pz1), 2, {0.85f, 0.9f, 0.88f});
    for (float x : {3.2f, 3.9f}) c.Line(v.P(x, 0, 6), v.P(x, 1.1f, 6), 4, {0.8f, 0.82f, 0.85f});
    for (float x : {-5.0f, -3.0f}) c.Line(v.P(x, 0, 54), v.P(x, 6, 54), 3, {0.25f, 0.3f, 0.34f});
    c.Poly({v.P(-5.5f, 6, 54), v.P(-2.5f, 6, 54), v.P(-2.5f, 6.3f, 50), v.P(-5.5f, 6.3f, 50)},
           {0.3f, 0.35f, 0.4f});
    c.Glow(512, 330, 800, 380, {0.6f, 0.85f, 0.9f}, 0.22f);
    Finish(c, U"BASEN", 102);
    return c;
}

// A ragged skyline of heaped scrap between x0 and x1 rising above the base line.
void Heap(Canvas& c, float x0, float x1, float base, float height, Col col, uint32_t seed) {
    // The outline starts and ends 40 pixels below the base line, which closes the shape along a
    // flat bottom. The caller has to paint something over that bottom edge; in the yard the next
    // heaps and the ground do so.
    std::vector<Pt> p{{x0, base + 40}};
    std::vector<Pt> tops;
    for (float x = x0; x <= x1; x += 7) {
        float t = (x - x0) / (x1 - x0);
        // Half a sine wave is 0 at both ends and 1 in the middle, so a heap tapers off to the base
        // line however ragged the noise makes its top. x1 has to be greater than x0, since t is
        // divided by their difference.
        float hump = std::sin(t * 3.14159f);
        float jag =
            Scatter(uint32_t(x) * 31 + seed) * 0.5f + TileNoise(x / 40, 0, 1024, seed) * 0.5f;
        p.push_back({x, base - height * hump * (0.4f + jag)});
        tops.push_back(p.back());
    }
    p.push_back({x1, base + 40});
    c.Poly(p, col);
    // Girders, pipes and sheets sticking out of the pile.
    for (size_t i = 0; i < tops.size(); i += 3) {
        float r = Scatter(uint32_t(i) * 17 + seed * 5);
        // For r from 0 to 1 the angle runs from -2.6 to -0.4 radians. Its sine is negative over
        // that whole range, so every piece points upward, y growing downward on the canvas.
        float angle = -2.6f + r * 2.2f, len = 10 + Scatter(uint32_t(i) * 29 + seed) * 26;
        Pt q{tops[i].x + std::cos(angle) * len, tops[i].y + std::sin(angle) * len};
        c.Line(tops[i], q, 2 + r * 4, col * 0.8f);
    }
}

// A flattened car body with its windows and wheels.
void Wreck(Canvas& c, float x, float y, float s, Col body) {
    c.Poly({{x, y},
            {x + 10 * s, y - 22 * s},
            {x + 40 * s, y - 34 * s},
            {x + 80 * s, y - 34 * s},
            {x + 100 * s, y - 20 * s},
            {x + 122 * s, y - 16 * s},
            {x + 124 * s, y}},
           body);
    c.Poly({{x + 30 * s, y - 22 * s},
            {x + 44 * s, y - 31 * s},
            {x + 76 * s, y - 31 * s},
            {x + 92 * s, y - 20 * s}},
           body * 0.45f);
    for (float w : {24.0f, 98.0f}) c.Ellipse(x + w * s, y, 11 * s, 11 * s, {0.05f, 0.04f, 0.04f});
}

// This scene doesn't use View. All positions are picture pixels, and depth comes only from the
// order of painting, from size and from colour.
Canvas Scrapyard() {
    Canvas c(kW, kH);
    c.Gradient({0.16f, 0.2f, 0.38f}, {0.98f, 0.6f, 0.32f}, 0, 450);
    c.Glow(600, 430, 520, 260, {1.0f, 0.7f, 0.35f}, 0.45f);
    c.Ellipse(600, 432, 34, 34, {1.0f, 0.9f, 0.7f});
    // Clouds lit from below.
    for (int y = 60; y < 330; ++y)
        for (int x = 0; x < kW; ++x) {
            float n = TileNoise(x / 160.0f, y / 36.0f, 1024, 21) * 0.7f +
                      TileNoise(x / 40.0f, y / 12.0f, 1024, 22) * 0.3f;
            // Only noise above 0.55 becomes cloud. The last factor is 1 at y = 200 and thins the
            // clouds toward both ends of the band: 0.07 at y = 60 and 0.14 at y = 329. It would
            // turn negative outside 50 to 350, so the loop's rows have to stay within that.
            float k = std::max(0.0f, n - 0.55f) * 2.2f * (1 - std::abs(y - 200) / 150.0f);
            c.Blend(x, y, Lerp({0.35f, 0.25f, 0.35f}, {1.0f, 0.7f, 0.5f}, y / 330.0f), k);
        }
    Heap(c, -40, 1080, 470, 50, {0.3f, 0.2f, 0.22f}, 3);
    // The crane, its boom reaching over the yard with the magnet.
    Col dark{0.08f, 0.06f, 0.07f};
    c.Line({860, 480}, {860, 150}, 12, dark);
    c.Line({860, 160}, {400, 92}, 8, dark);
    for (int k = 0; k < 16; ++k)
        c.Line({860 - k * 28.0f, 160 - k * 4.15f}, {846 - k * 28.0f, 146 - k * 4.15f}, 3, dark);
    c.Line({860, 160}, {940, 176}, 8, dark);
    c.Rect(930, 170, 966, 206, dark);
    c.Rect(830, 170, 890, 214, dark);
    // The rope starts on the boom: at x = 512 the boom, which falls from 160 at x = 860 to 92 at x
    // = 400, passes through y = 108.6. Moving the boom means moving the rope and the magnet too.
    c.Line({512, 109}, {512, 186}, 2, dark);
    c.Ellipse(512, 192, 30, 10, dark);
    // These heaps are painted after the crane and so stand before its foot. Their flat lower
    // edges, at 560 and 565, disappear under the ground painted next.
    Heap(c, -40, 520, 520, 80, {0.17f, 0.11f, 0.1f}, 5);
    Heap(c, 560, 1080, 525, 95, {0.15f, 0.1f, 0.1f}, 6);
    for (int y = 500; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float t = (y - 500) / 268.0f;
            float n = TileNoise(x / 30.0f, y / 8.0f, 1024, 23);
            Col ground = Lerp({0.36f, 0.25f, 0.18f}, {0.16f, 0.11f, 0.08f}, t) * (0.8f + 0.4f * n);
            // The ground fades in instead of starting at a hard edge: nothing up to row 505, half
            // at 508, full from 511.
            float cover = std::clamp((y - 505) / 6.0f, 0.0f, 1.0f);
            c.Blend(x, y, ground, cover);
        }
    // A puddle with the sky in it, and the wrecks stacked in the middle of the yard.
    c.Ellipse(540, 690, 130, 14, {0.8f, 0.5f, 0.32f}, 0.6f);
    c.Ellipse(540, 690, 80, 7, {0.95f, 0.65f, 0.4f}, 0.5f);
    Wreck(c, 120, 560, 1.3f, {0.42f, 0.16f, 0.08f});
    Wreck(c, 760, 566, 1.4f, {0.35f, 0.3f, 0.12f});
    Wreck(c, 360, 612, 1.3f, {0.42f, 0.2f, 0.1f});
    Wreck(c, 500, 608, 1.2f, {0.2f, 0.25f, 0.3f});
    Wreck(c, 420, 572, 1.1f, {0.5f, 0.36f, 0.14f});
    for (int k = 0; k < 14; ++k) {
        float x = k * 80.0f;
        c.Line({x, 470}, {x, 520}, 4, {0.1f, 0.08f, 0.08f});
    }
    Finish(c, U"ZŁOMOWISKO", 103);
    return c;
}

Canvas Site() {
    Canvas c(kW, kH);
    c.Gradient({0.3f, 0.52f, 0.86f}, {0.78f, 0.86f, 0.94f}, 0, 470);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < kW; ++x) {
            float n = TileNoise(x / 140.0f, y / 55.0f, 1024, 31) * 0.65f +
                      TileNoise(x / 30.0f, y / 14.0f, 1024, 32) * 0.35f;
            c.Blend(x, y, {1, 1, 1}, std::max(0.0f, n - 0.5f) * 2.4f);
        }
    c.Glow(180, 90, 300, 260, {1.0f, 0.95f, 0.8f}, 0.4f);
    // The concrete frame of the building going up.
    const Col concrete{0.66f, 0.64f, 0.6f}, shade{0.36f, 0.36f, 0.38f};
    // The dark body is painted first. The slabs and columns laid over it leave it showing through
    // as the unlit inside of the floors.
    c.Rect(330, 150, 760, 480, shade * 0.8f);
    for (int f = 0; f < 6; ++f) {
        // Slabs are 58 pixels apart, from y = 480 up to 190, and each carries seven columns that
        // end at the underside of the slab above.
        float y = 480 - f * 58.0f;
        c.Rect(320, y - 10, 770, y, concrete);
        for (int k = 0; k <= 6; ++k)
            c.Rect(330 + k * 70.0f, y - 58, 344 + k * 70.0f, y - 10, concrete * 0.92f);
    }
    // Three columns without a slab stand on top, from 82 to 140, and run a little into the columns
    // of the floor below, so no gap shows.
    for (int k = 0; k < 3; ++k) c.Rect(330 + k * 70.0f, 82, 344 + k * 70.0f, 140, concrete * 0.92f);
    // Scaffolding on its right.
    for (int k = 0; k < 5; ++k)
        c.Line({780 + k * 22.0f, 480}, {780 + k * 22.0f, 200}, 2, {0.3f, 0.3f, 0.32f});
    for (int y = 200; y <= 480; y += 40)
        c.Line({776, float(y)}, {872, float(y)}, 2, {0.3f, 0.3f, 0.32f});
    for (int y = 200; y < 480; y += 40)
        c.Line({780, float(y)}, {868, float(y + 40)}, 1.5f, {0.3f, 0.3f, 0.32f});
    // The tower crane.
    const Col yellow{0.95f, 0.72f, 0.1f};
    // The mast is painted after the building and the scaffolding and so stands in front of them.
    // Its lower end, like theirs, is hidden by the ground further down.
    c.Rect(732, 40, 748, 480, yellow * 0.9f);
    for (int y = 48; y < 480; y += 20)
        c.Line({732, float(y)}, {748, float(y + 20)}, 2, yellow * 0.5f);
    c.Rect(250, 40, 900, 52, yellow);
    for (int x = 250; x < 900; x += 22)
        c.Line({float(x), 52}, {float(x + 11), 40}, 2, yellow * 0.55f);
    c.Poly({{732, 40}, {748, 40}, {740, 10}}, yellow);
    c.Rect(800, 52, 850, 80, {0.45f, 0.45f, 0.45f});
    c.Line({360, 52}, {360, 260}, 2, {0.15f, 0.15f, 0.15f});
    c.Rect(340, 260, 380, 275, {0.55f, 0.25f, 0.15f});
    // The ground: sand, heaps, bricks and a barrier.
    for (int y = 470; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float n = TileNoise(x / 22.0f, y / 7.0f, 1024, 33);
            Col g = Lerp({0.72f, 0.62f, 0.46f}, {0.5f, 0.42f, 0.3f}, (y - 470) / 298.0f) *
                    (0.85f + 0.3f * n);
            // Row 470 stays as it was and the ground is solid from row 473. It has to be painted
            // after the building, the scaffolding and the crane, because they reach down to 480 or
            // beyond and the ground cuts them off in one line.
            c.Blend(x, y, g, std::clamp((y - 470) / 3.0f, 0.0f, 1.0f));
        }
    c.Ellipse(160, 520, 180, 50, {0.78f, 0.66f, 0.45f});
    c.Ellipse(160, 510, 120, 35, {0.85f, 0.74f, 0.52f});
    c.Ellipse(880, 530, 150, 40, {0.55f, 0.52f, 0.48f});
    for (int k = 0; k < 3; ++k) {
        float x = 620 + k * 60.0f;
        c.Rect(x, 500, x + 50, 540, {0.62f, 0.26f, 0.16f});
        for (int r = 0; r < 4; ++r)
            c.Line({x, 500 + r * 10.0f}, {x + 50, 500 + r * 10.0f}, 1, {0.4f, 0.15f, 0.1f});
        c.Rect(x - 2, 540, x + 52, 546, {0.5f, 0.38f, 0.22f});
    }
    // Eight stripes of 26 pixels make a board from 300 to 508; the two posts at 304 and 504 stand
    // just inside its ends.
    for (int k = 0; k < 8; ++k) {
        Col stripe = k % 2 ? Col{0.95f, 0.95f, 0.95f} : Col{0.85f, 0.12f, 0.1f};
        c.Rect(300 + k * 26.0f, 560, 326 + k * 26.0f, 574, stripe);
    }
    c.Line({304, 574}, {304, 600}, 4, {0.3f, 0.3f, 0.3f});
    c.Line({504, 574}, {504, 600}, 4, {0.3f, 0.3f, 0.3f});
    Finish(c, U"BUDOWA", 104);
    return c;
}

Canvas CarPark() {
    Canvas c(kW, kH);
    View v;
    // An eye at 1.6 is exactly half the 3.2 between floor and ceiling, so the two mirror each
    // other about the line vy = 360.
    v.eye = 1.6f;
    v.vy = 360;
    const Col haze{0.12f, 0.14f, 0.14f};
    Level(c, v, -15, 15, 3.2f, 1, 80, [&](float z) {
        return Fog({0.25f, 0.26f, 0.26f}, haze, z, 30);
    });
    Level(c, v, -15, 15, 0, 1, 80, [&](float z) {
        return Fog({0.36f, 0.36f, 0.35f}, haze, z, 35);
    });
    Side(c, v, 15, 0, 3.2f, 1, 80, [&](float z) {
        return Fog({0.36f, 0.36f, 0.35f}, haze, z, 30);
    });
    // The open side: the city at night beyond a low wall.
    Side(c, v, -15, 0, 3.2f, 1, 80, [&](float z) {
        return Fog({0.06f, 0.07f, 0.14f}, haze, z, 60);
    });
    // The lights are set at heights from 1.2 up, above the low wall of height 1.0. That wall is
    // painted afterwards, so it also covers whatever part of their glow falls below its top.
    for (int k = 0; k < 60; ++k) {
        float z = 3 + k * 1.3f, y = 1.2f + Scatter(k * 7u) * 1.6f;
        Pt p = v.P(-15, y, z);
        c.Glow(p.x, p.y, 220 / z, 120 / z, {1.0f, 0.8f, 0.45f}, 0.6f);
    }
    Side(c, v, -14.95f, 0, 1.0f, 1, 80, [&](float z) {
        return Fog({0.38f, 0.38f, 0.37f}, haze, z, 30);
    });
    c.Poly({v.P(-15, 0, 80), v.P(15, 0, 80), v.P(15, 3.2f, 80), v.P(-15, 3.2f, 80)}, haze);
    // Bays, beams, pillars, lights.
    for (float z = 2; z < 70; z += 2.6f)
        for (float x : {-10.0f, 10.0f})
            c.Line(v.P(x, 0, z), v.P(x + (x < 0 ? -4.5f : 4.5f), 0, z + 1.2f), 90 / z,
                   {0.85f, 0.85f, 0.8f}, 0.8f);
    for (float x : {-5.6f, 5.6f})
        for (float z = 2; z < 75; z += 1.8f)
            c.Line(v.P(x, 0, z), v.P(x, 0, z + 1), 80 / z, {0.9f, 0.75f, 0.15f}, 0.85f);
    for (float z = 4; z < 78; z += 8) {
        Col beam = Fog({0.3f, 0.3f, 0.3f}, haze, z, 30);
        c.Poly({v.P(-15, 3.2f, z), v.P(15, 3.2f, z), v.P(15, 2.6f, z), v.P(-15, 2.6f, z)}, beam);
        for (float x : {-9.0f, 9.0f}) {
            Col face = Fog({0.5f, 0.5f, 0.48f}, haze, z, 30);
            Block(c, v, x, x + 0.6f, 3.2f, z, z + 0.6f, face, face * 0.7f);
            // Four bands of 0.25 paint the lowest unit of the pillar's front in turns of yellow
            // and black. They lie at the same depth as the front and show only because they come
            // after Block.
            for (int s = 0; s < 4; ++s) {
                Col st = s % 2 ? Col{0.08f, 0.08f, 0.08f} : Col{0.9f, 0.72f, 0.1f};
                c.Poly({v.P(x, s * 0.25f, z), v.P(x + 0.6f, s * 0.25f, z),
                        v.P(x + 0.6f, s * 0.25f + 0.25f, z), v.P(x, s * 0.25f + 0.25f, z)},
                       Fog(st, haze, z, 30));
            }
        }
        for (float x : {-3.0f, 3.0f}) {
            float zz = z + 4;
            Pt a = v.P(x - 0.6f, 3.15f, zz), b = v.P(x + 0.6f, 3.15f, zz);
            // Past a depth of 15 the true width would drop below 2 pixels and distant tubes would
            // fade out of sight, so it is held there: 3.75 pixels at depth 8, but 2 instead of
            // 0.75 at depth 40.
            c.Line(a, b, std::max(2.0f, 30 / zz), {0.9f, 1.0f, 0.95f});
            c.Glow((a.x + b.x) / 2, a.y, 2600 / zz, 1000 / zz, {0.6f, 0.8f, 0.75f}, 0.45f);
            Pt f = v.P(x, 0, zz);
            c.Glow(f.x, f.y, 1800 / zz, 300 / zz, {0.5f, 0.6f, 0.58f}, 0.25f);
        }
    }
    // The driving arrow and oil stains on the lane.
    std::vector<Pt> arrow;
    // These points are places on the floor, not on the screen: Pt's y holds the depth. The
    // projection turns the tail at depth 3.2 into row 620 and the tip at 6.6 into row 486. The oil
    // stains below use Pt in the same way.
    for (Pt q : {Pt{-0.25f, 3.2f}, Pt{0.25f, 3.2f}, Pt{0.25f, 5.0f}, Pt{0.7f, 5.0f}, Pt{0, 6.6f},
                 Pt{-0.7f, 5.0f}, Pt{-0.25f, 5.0f}})
        arrow.push_back(v.P(q.x, 0, q.y));
    c.Poly(arrow, {0.9f, 0.75f, 0.15f}, 0.85f);
    for (Pt q : {Pt{-1.4f, 4.2f}, Pt{1.1f, 7.5f}, Pt{-0.6f, 11}}) {
        Pt o = v.P(q.x, 0, q.y);
        c.Ellipse(o.x, o.y, 260 / q.y, 50 / q.y, {0.1f, 0.1f, 0.1f}, 0.5f);
    }
    // A parked car to the right, its tail lights on.
    Pt r0 = v.P(6.5f, 0, 9), r1 = v.P(9.2f, 1.35f, 9);
    float w = r1.x - r0.x, h = r0.y - r1.y;
    c.Poly({{r0.x, r0.y},
            {r0.x, r0.y - h * 0.55f},
            {r0.x + w * 0.15f, r1.y},
            {r0.x + w * 0.85f, r1.y},
            {r1.x, r0.y - h * 0.55f},
            {r1.x, r0.y}},
           {0.12f, 0.16f, 0.24f});
    c.Rect(r0.x + w * 0.2f, r1.y + h * 0.08f, r0.x + w * 0.8f, r0.y - h * 0.6f,
           {0.05f, 0.06f, 0.08f});
    for (float t : {0.08f, 0.82f}) {
        c.Rect(r0.x + w * t, r0.y - h * 0.5f, r0.x + w * (t + 0.1f), r0.y - h * 0.4f,
               {1.0f, 0.15f, 0.1f});
        c.Glow(r0.x + w * (t + 0.05f), r0.y - h * 0.45f, 40, 20, {1.0f, 0.2f, 0.1f}, 0.5f);
    }
    Finish(c, U"PARKING", 105);
    return c;
}

// A block of flats seen from the front, a share of its windows lit.
void Flats(Canvas& c, float x0, float y0, float x1, float y1, int cols, int rows, Col wall,
           float lit, uint32_t seed) {
    c.Rect(x0, y0, x1, y1, wall);
    float cw = (x1 - x0) / cols, rh = (y1 - y0) / rows;
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < cols; ++k) {
            // A window takes up the middle half of its cell. In the first block a cell is 290 / 10
            // = 29 pixels wide, with 14.5 of glass and 7.25 of wall on either side.
            float x = x0 + k * cw + cw * 0.25f, y = y0 + r * rh + rh * 0.25f;
            // Whether a window is lit depends only on the seed and its place, so each run gives
            // the same picture. Multiplying the row by 131 keeps every window's number distinct as
            // long as a block has no more than 131 columns.
            bool on = Scatter(seed * 977u + uint32_t(r * 131 + k)) < lit;
            Col win = on ? Col{1.0f, 0.78f, 0.4f} : wall * 0.45f;
            c.Rect(x, y, x + cw * 0.5f, y + rh * 0.5f, win);
            if (on)
                c.Glow(x + cw * 0.25f, y + rh * 0.25f, cw * 0.8f, rh * 0.8f, {0.6f, 0.4f, 0.15f},
                       0.25f);
        }
    for (int r = 1; r < rows; ++r) c.Line({x0, y0 + r * rh}, {x1, y0 + r * rh}, 1, wall * 0.7f);
}

// A bare tree, its branches forking.
void Tree(Canvas& c, Pt p, float angle, float len, float width, int depth, uint32_t seed, Col col) {
    Pt q{p.x + std::cos(angle) * len, p.y - std::sin(angle) * len};
    c.Line(p, q, width, col);
    // The recursion ends only at exactly 0, so depth must not be negative at the first call. Each
    // extra level about doubles the number of limbs.
    if (depth == 0) return;
    float spread = 0.35f + Scatter(seed) * 0.3f;
    // The two branches derive different seeds from their parent's, so they fork at different
    // angles. The arithmetic is unsigned and may wrap round.
    Tree(c, q, angle + spread, len * 0.72f, width * 0.65f, depth - 1, seed * 3 + 1, col);
    Tree(c, q, angle - spread, len * 0.7f, width * 0.65f, depth - 1, seed * 5 + 2, col);
}

Canvas Estate() {
    Canvas c(kW, kH);
    c.Gradient({0.14f, 0.13f, 0.3f}, {0.85f, 0.48f, 0.4f}, 0, 520);
    Flats(c, 40, 170, 330, 520, 10, 11, {0.33f, 0.32f, 0.38f}, 0.3f, 1);
    Flats(c, 690, 120, 1000, 520, 10, 12, {0.36f, 0.34f, 0.4f}, 0.28f, 2);
    // The low block fills exactly the gap between the two tall ones, from 330 to 690. All three
    // end at 520 and are cut off by the ground, which is solid from row 508.
    Flats(c, 330, 300, 690, 520, 14, 6, {0.27f, 0.27f, 0.33f}, 0.35f, 3);
    for (int y = 505; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            float n = TileNoise(x / 18.0f, y / 6.0f, 1024, 51);
            Col g = Lerp({0.2f, 0.21f, 0.22f}, {0.12f, 0.12f, 0.13f}, (y - 505) / 263.0f) *
                    (0.85f + 0.3f * n);
            c.Blend(x, y, g, std::clamp((y - 505) / 3.0f, 0.0f, 1.0f));
        }
    // Grass strips and the paths.
    c.Poly({{0, 540}, {360, 530}, {300, 768}, {0, 768}}, {0.12f, 0.17f, 0.1f});
    c.Poly({{1024, 540}, {664, 530}, {724, 768}, {1024, 768}}, {0.12f, 0.17f, 0.1f});
    const Col dark{0.06f, 0.05f, 0.08f};
    Tree(c, {150, 560}, 1.57f, 110, 14, 6, 7, dark);
    Tree(c, {880, 570}, 1.6f, 120, 15, 6, 9, dark);
    // The carpet-beating frame and a bench.
    c.Line({420, 540}, {420, 470}, 5, dark);
    c.Line({600, 540}, {600, 470}, 5, dark);
    for (float y : {470.0f, 490.0f, 510.0f}) c.Line({420, y}, {600, y}, 3, dark);
    c.Rect(640, 555, 740, 563, dark);
    c.Line({648, 563}, {648, 578}, 4, dark);
    c.Line({732, 563}, {732, 578}, 4, dark);
    // A street lamp.
    c.Line({362, 560}, {362, 380}, 6, dark);
    c.Line({362, 384}, {397, 392}, 5, dark);
    c.Ellipse(398, 396, 14, 6, {1.0f, 0.85f, 0.55f});
    c.Glow(398, 400, 260, 230, {1.0f, 0.6f, 0.25f}, 0.45f);
    c.Glow(392, 580, 220, 50, {0.9f, 0.55f, 0.25f}, 0.35f);
    Finish(c, U"BLOKOWISKO", 106);
    return c;
}

Canvas Cage() {
    Canvas c(kW, kH, {0.025f, 0.025f, 0.035f});
    // Spotlights from the rig above, the floor of the cage lit under them.
    for (float x : {300.0f, 512.0f, 724.0f}) {
        c.Poly({{x - 14, 0},
                {x + 14, 0},
                {512 + (x - 512) * 0.4f + 300, 560},
                {512 + (x - 512) * 0.4f - 300, 560}},
               {0.7f, 0.75f, 0.85f}, 0.06f);
        c.Ellipse(x, 14, 28, 12, {1.0f, 1.0f, 0.95f});
        c.Glow(x, 14, 220, 120, {0.8f, 0.85f, 1.0f}, 0.5f);
    }
    c.Ellipse(512, 560, 430, 110, {0.26f, 0.24f, 0.22f});
    c.Glow(512, 560, 420, 105, {0.9f, 0.85f, 0.75f}, 0.55f);
    c.Ellipse(512, 560, 70, 18, {0.45f, 0.05f, 0.05f}, 0.6f);
    // The cage: posts round the ring, the rail on top and the mesh between.
    const int posts = 8;
    std::vector<Pt> top(posts), bottom(posts);
    for (int k = 0; k < posts; ++k) {
        // The posts stand on the far half of an ellipse only. The half step keeps them
        // symmetrical, with none exactly at either end: the first lands at x = 80, y = 538, and
        // the two middle ones at about y = 450.
        float t = 3.14159f * (k + 0.5f) / posts;
        bottom[k] = {512 - std::cos(t) * 440, 560 - std::sin(t) * 112};
        // Posts farther back are shorter, as perspective demands: about 292 pixels high at the
        // ends of the arc and 261 in the middle.
        top[k] = {bottom[k].x, bottom[k].y - 300 + std::sin(t) * 40};
    }
    // Eight posts bound seven panels. The row isn't closed from the last post to the first,
    // because the near side of the cage is drawn separately below.
    for (int k = 0; k + 1 < posts; ++k) {
        std::vector<Pt> panel{bottom[k], bottom[k + 1], top[k + 1], top[k]};
        c.Poly(panel, {0.35f, 0.38f, 0.42f}, 0.12f);
        for (int i = 0; i <= 24; ++i) {
            float t = i / 24.0f;
            // The wires run between points at equal shares of the lower and the upper edge, so
            // they follow the panel's slant and meet its corners at t = 0 and t = 1.
            Pt b{bottom[k].x + (bottom[k + 1].x - bottom[k].x) * t,
                 bottom[k].y + (bottom[k + 1].y - bottom[k].y) * t};
            Pt tp{top[k].x + (top[k + 1].x - top[k].x) * t,
                  top[k].y + (top[k + 1].y - top[k].y) * t};
            c.Line(b, tp, 0.8f, {0.55f, 0.6f, 0.65f}, 0.35f);
        }
        for (int i = 0; i <= 10; ++i) {
            float t = i / 10.0f;
            Pt l{bottom[k].x + (top[k].x - bottom[k].x) * t,
                 bottom[k].y + (top[k].y - bottom[k].y) * t};
            Pt r{bottom[k + 1].x + (top[k + 1].x - bottom[k + 1].x) * t,
                 bottom[k + 1].y + (top[k + 1].y - bottom[k + 1].y) * t};
            c.Line(l, r, 0.8f, {0.55f, 0.6f, 0.65f}, 0.3f);
        }
        c.Line(top[k], top[k + 1], 5, {0.12f, 0.12f, 0.14f});
    }
    // The posts come after all the panels, since each panel would otherwise draw its wires over
    // the post it shares with its neighbour.
    for (int k = 0; k < posts; ++k) c.Line(bottom[k], top[k], 9, {0.1f, 0.1f, 0.12f});
    // The near mesh, across the whole picture, and the crowd's heads below it.
    for (int x = -800; x < kW + 800; x += 26) {
        c.Line({float(x), 768}, {float(x + 800), 0}, 1.2f, {0.45f, 0.5f, 0.55f}, 0.18f);
        c.Line({float(x), 768}, {float(x - 800), 0}, 1.2f, {0.45f, 0.5f, 0.55f}, 0.18f);
    }
    for (int k = 0; k < 26; ++k) {
        float x = k * 42.0f + Scatter(k * 13u) * 20, y = 720 + Scatter(k * 17u) * 20;
        c.Ellipse(x, y, 24, 28, {0.01f, 0.01f, 0.015f});
        c.Rect(x - 40, y + 20, x + 40, 768, {0.01f, 0.01f, 0.015f});
    }
    Finish(c, U"KLATKA", 107);
    return c;
}

Canvas TestRoom() {
    Canvas c(kW, kH);
    View v;
    const Col haze{0.5f, 0.5f, 0.52f};
    Level(c, v, -10, 10, 6, 1, 40, [&](float z) {
        return Fog({0.55f, 0.55f, 0.57f}, haze, z, 40);
    });
    Level(c, v, -10, 10, 0, 1, 40, [&](float z) {
        return Fog({0.45f, 0.45f, 0.47f}, haze, z, 40);
    });
    for (float x : {-10.0f, 10.0f})
        Side(c, v, x, 0, 6, 1, 40, [&](float z) {
            return Fog({0.62f, 0.62f, 0.64f}, haze, z, 40);
        });
    c.Poly({v.P(-10, 0, 40), v.P(10, 0, 40), v.P(10, 6, 40), v.P(-10, 6, 40)},
           {0.58f, 0.58f, 0.6f});
    for (float z = 2; z < 40; z += 2)
        for (float x = -10; x < 10; x += 2)
            if ((int(z / 2) + int((x + 10) / 2)) % 2)
                c.Poly({v.P(x, 0, z), v.P(x + 2, 0, z), v.P(x + 2, 0, z + 2), v.P(x, 0, z + 2)},
                       Fog({0.35f, 0.35f, 0.37f}, haze, z, 40));
    const Col line{0.3f, 0.3f, 0.33f};
    // Steps of 2 are exact in float, so the last line really falls on x = 10, where the wall
    // stands.
    for (float x = -10; x <= 10; x += 2) {
        c.Line(v.P(x, 0, 1), v.P(x, 0, 40), 1, line, 0.5f);
        c.Line(v.P(x, 6, 1), v.P(x, 6, 40), 1, line, 0.5f);
        c.Line(v.P(x, 0, 40), v.P(x, 6, 40), 1, line, 0.5f);
    }
    for (float y = 0; y <= 6; y += 2)
        for (float x : {-10.0f, 10.0f}) c.Line(v.P(x, y, 1), v.P(x, y, 40), 1, line, 0.5f);
    for (float z = 2; z <= 40; z += 2) {
        c.Line(v.P(-10, 0, z), v.P(10, 0, z), 1, line, 0.5f);
        for (float x : {-10.0f, 10.0f}) c.Line(v.P(x, 0, z), v.P(x, 6, z), 1, line, 0.5f);
    }
    c.Poly({v.P(-3, 5.98f, 6), v.P(3, 5.98f, 6), v.P(3, 5.98f, 14), v.P(-3, 5.98f, 14)},
           {0.97f, 0.97f, 1.0f});
    c.Glow(512, 250, 500, 220, {0.5f, 0.5f, 0.55f}, 0.3f);
    Finish(c, U"TEST", 108);
    return c;
}

// The loading frame: a border and a plate behind the "VS", open everywhere the picture, the
// portraits and the loading text show through.
Image Frame() {
    // Everything starts fully transparent, and what isn't written below stays so. That is what
    // lets the picture and the portraits show through.
    Image img(kW, kH, {0, 0, 0, 0});
    auto metal = [](int x, int y) {
        float n = TileNoise(x / 6.0f, y / 2.0f, 4096, 61) * 0.6f +
                  TileNoise(x / 80.0f, y / 20.0f, 4096, 62) * 0.4f;
        uint8_t v = uint8_t(28 + 30 * n);
        return Rgba{v, uint8_t(v - 2), uint8_t(v - 4), 255};
    };
    const int bar = 30;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool top = y < bar, bottom = y >= kH - bar, side = x < 8 || x >= kW - 8;
            if (top || bottom || side) img.at(x, y) = metal(x, y);
            // A gold rule along the inner edge of the bars.
            if ((y == bar || y == bar + 1 || y == kH - bar - 1 || y == kH - bar - 2) && !side)
                img.at(x, y) = {200, 150, 60, 255};
            if ((x == 8 || x == kW - 9) && y > bar && y < kH - bar - 2)
                img.at(x, y) = {200, 150, 60, 255};
        }
    // Rivets along the bars.
    for (int x = 40; x < kW - 30; x += 64)
        for (int cy : {bar / 2, kH - bar / 2})
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx)
                    if (dx * dx + dy * dy <= 16) {
                        // Rivets are lighter toward the upper left. Inside the circle dx + dy runs
                        // from -5 to 5, so the value goes from 130 to 50 and fits into a byte.
                        uint8_t v = uint8_t(90 - (dx + dy) * 8);
                        img.at(x + dx, cy + dy) = {v, v, uint8_t(v - 6), 255};
                    }
    // Corner brackets round the loading text, outside its area.
    const Rgba gold{220, 168, 70, 255}, edge{10, 8, 6, 255};
    // x, y is the outer corner, and sx, sy are 1 or -1 for the direction in which the two arms
    // run. Each arm is 28 pixels long and 3 thick with a dark line of one pixel round it.
    auto bracket = [&](int x, int y, int sx, int sy) {
        for (int k = -1; k < 28; ++k)
            for (int t = -1; t < 4; ++t) {
                bool inner = k >= 0 && t >= 0 && t < 3;
                // Both arms write the same pixels near the corner, and k has to grow for this to
                // come out right: the dark edge one arm leaves at a distance of 3 is painted gold
                // again when the other arm gets there.
                img.at(x + sx * k, y + sy * t) = inner ? gold : edge;
                img.at(x + sx * t, y + sy * k) = inner ? gold : edge;
            }
    };
    bracket(392, 236, 1, 1);
    bracket(707, 236, -1, 1);
    bracket(392, 331, 1, -1);
    bracket(707, 331, -1, -1);
    // The "VS" between the fighters.
    Canvas vs(220, 150);
    vs.Lettering(U"VS", 110, 112, 118, {1.0f, 0.9f, 0.55f}, {0.85f, 0.4f, 0.1f}, 5, 0,
                 "Liberation Serif");
    Image word = vs.ToImage(true);
    for (int y = 0; y < word.height; ++y)
        for (int x = 0; x < word.width; ++x)
            if (word.at(x, y).a) img.at(402 + x, 372 + y) = word.at(x, y);
    return img;
}

// Ground light seen from above over 64 m round the arena's middle: 1 where lit, darker
// under what stands in the way of the light.
using GroundShade = float (*)(float x, float z);

// Soft-edged 1 inside a box, 0 outside.
float SoftBox(float x, float z, float x0, float x1, float z0, float z1, float soft) {
    // The ramp is centred on the edge, where the value is 0.5, and is soft wide in all. With soft
    // = 1.5 it reaches 1 at 0.75 inside and 0 at 0.75 outside. A corner is the product of two
    // edges and so 0.25. A box narrower than soft would not reach 1 anywhere.
    auto edge = [soft](float d) { return std::clamp(d / soft + 0.5f, 0.0f, 1.0f); };
    return edge(x - x0) * edge(x1 - x) * edge(z - z0) * edge(z1 - z);
}

float FactoryGround(float x, float z) {
    float lamps = 0;
    for (float lx : {-8.0f, 0.0f, 8.0f})
        for (float lz = -28; lz <= 28; lz += 8) {
            // Each of the 24 lamps adds a round spot. Straight below one the total is at least 0.6
            // + 0.4 = 1, so the neighbours' share there is cut off by the clamp.
            float d = ((x - lx) * (x - lx) + (z - lz) * (z - lz)) / 10;
            lamps += std::exp(-d);
        }
    // The largest value is taken, not the sum, so that boxes whose soft edges meet would not
    // darken the floor twice.
    float machines = 0;
    for (float mz = -26; mz <= 26; mz += 12)
        for (float mx : {-11.0f, 11.0f})
            machines = std::max(machines, SoftBox(x, z, mx - 2, mx + 2, mz - 3, mz + 3, 1.5f));
    return std::clamp(0.6f + 0.4f * lamps - 0.25f * machines, 0.0f, 1.0f);
}
float PoolGround(float x, float z) {
    // Gives lighter stripes running along z, repeating about every 7 m. The term below darkens the
    // floor slowly toward the outside, by 0.2 at 32 m from the middle.
    float windows = 0.08f * (std::sin(x * 0.9f) > 0.3f ? 1 : 0);
    return std::clamp(0.84f + windows - 0.002f * (x * x + z * z) / 10, 0.0f, 1.0f);
}
float ScrapGround(float x, float z) {
    // Heaps round the yard, each casting a shadow away from the low sun.
    auto heap = [](float x, float z) {
        float r = std::sqrt(x * x + z * z);
        // Adding 40 keeps both noise coordinates positive over the whole 64 m, shifted sample
        // included.
        float n = TileNoise(x / 7 + 40, z / 7 + 40, 64, 71);
        float t = std::clamp((n - 0.4f) / 0.25f, 0.0f, 1.0f);
        // The cubic turns the ramp into one without kinks at its ends. The last factor keeps the
        // middle free: no heap within 9 m of it, full height only from 14 m on.
        return t * t * (3 - 2 * t) * std::clamp((r - 9) / 5, 0.0f, 1.0f);
    };
    // Sampling again 2.5 m farther along x and z puts a fainter copy 2.5 m the other way: a heap
    // at (20, 20) also darkens the ground at (17.5, 17.5), at 70%.
    float shade = std::max(heap(x, z), 0.7f * heap(x + 2.5f, z + 2.5f));
    return std::clamp(0.95f - 0.45f * shade, 0.0f, 1.0f);
}
float SiteGround(float x, float z) {
    float building = SoftBox(x, z, -14, 10, 12, 26, 1.5f);
    float crane = std::max(SoftBox(x, z, -20, 18, 8.4f, 9.6f, 0.6f),
                           SoftBox(x, z, -0.2f, 2.2f, 6.8f, 9.2f, 0.6f));
    // The last factor removes the crane's shadow where the building already shades the ground, so
    // the two don't add up. With all inputs between 0 and 1 the result stays between 0.5 and 0.96,
    // so it needs no clamp.
    return 0.96f - 0.46f * building - 0.26f * crane * (1 - building);
}
float ParkGround(float x, float z) {
    float tubes = 0;
    // z plays no part here, so the tubes light two unbroken strips along the whole ground, and
    // only the pillars below vary with z.
    for (float lx : {-3.0f, 3.0f}) tubes += std::exp(-(x - lx) * (x - lx) / 8);
    float pillar = 0;
    for (float px : {-9.0f, 9.0f})
        for (float pz = -28; pz <= 28; pz += 8)
            pillar = std::max(pillar, std::exp(-((x - px - 0.6f) * (x - px - 0.6f) +
                                                 (z - pz - 0.6f) * (z - pz - 0.6f)) /
                                               1.5f));
    return std::clamp(0.6f + 0.3f * tubes - 0.35f * pillar, 0.0f, 1.0f);
}
float EstateGround(float x, float z) {
    // Three boxes enclose the yard on three sides. They overlap in the corners, and taking the
    // largest value keeps these from turning darker than the rest.
    float blocks = std::max({SoftBox(x, z, -40, 40, 18, 40, 3), SoftBox(x, z, -40, -20, -40, 40, 3),
                             SoftBox(x, z, 22, 40, -40, 40, 3)});
    float trees = 0;
    // Pt's y holds the z coordinate here. The noise varies each tree's shade between 60% and full
    // strength, like light falling through branches.
    for (Pt t : {Pt{-12, 6}, Pt{14, -4}, Pt{-8, -14}, Pt{10, 12}})
        trees = std::max(trees, std::exp(-((x - t.x) * (x - t.x) + (z - t.y) * (z - t.y)) / 6) *
                                    (0.6f + 0.4f * TileNoise(x * 2, z * 2, 1024, 72)));
    float lamp = std::exp(-((x + 6) * (x + 6) + (z - 2) * (z - 2)) / 40);
    return std::clamp((0.82f - 0.27f * blocks) - 0.35f * trees + 0.18f * lamp, 0.0f, 1.0f);
}
float CageGround(float x, float z) {
    float r = std::sqrt(x * x + z * z);
    // Full light reaches out to 5.5 m and ends at 7.5 m, so the eight posts at 6.2 m stand within
    // the fading rim.
    float spot = std::clamp((7.5f - r) / 2.0f, 0.0f, 1.0f);
    float posts = 0;
    for (int k = 0; k < 8; ++k) {
        float a = 3.14159f * 2 * (k + 0.5f) / 8;
        float px = std::cos(a) * 6.2f, pz = std::sin(a) * 6.2f;
        posts = std::max(posts, std::exp(-((x - px) * (x - px) + (z - pz) * (z - pz)) / 0.3f));
    }
    return std::clamp(0.42f + 0.58f * spot - 0.3f * posts, 0.0f, 1.0f);
}
float TestGround(float, float) {
    return 0.95f;
}

Image GroundImage(GroundShade shade) {
    const int n = 256;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples are taken at pixel centres, 0.25 m apart: the first is at -31.875 and the
            // last at 31.875, which keeps the image symmetrical about the middle. Rows run along
            // z.
            float v = shade((x + 0.5f) / n * 64 - 32, (y + 0.5f) / n * 64 - 32);
            // Adding 0.5 rounds to the nearest step instead of cutting off: 0.95 becomes 242. The
            // clamp comes first, because converting a value beyond 255 to a byte isn't defined.
            uint8_t b = uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
            img.at(x, y) = {b, b, b, 255};
        }
    return img;
}

// Light arriving from the direction d: a sky or ceiling colour above, walls round about
// (warmer or cooler toward one side) and the floor's bounce below.
struct Surround {
    Col above, around, below;
    Col sideTint;  // added toward the +x, +z side
    float sideAmount;
};

Rgba Surrounding(const Surround& s, CubeDir d) {
    float up = d.y;
    // Above and below are handled apart because a fractional power of a negative number isn't a
    // number. Both branches give the plain surrounding colour at up = 0, so no seam shows at the
    // horizon. Exponents below 1 bring the other colour in early: at up = 0.5 the mix is already
    // 62% of the upper colour.
    Col c = up >= 0 ? Lerp(s.around, s.above, std::pow(up, 0.7f))
                    : Lerp(s.around, s.below, std::pow(-up, 0.6f));
    // The factor 0.7071 makes this 1 for a level unit direction midway between +x and +z. It is 0
    // on the far side and fades out toward straight up and down. The formula expects d to have
    // unit length.
    float side = std::max(0.0f, (d.x + d.z) * 0.7071f) * (1 - std::abs(up));
    // The tint is added, not mixed in, so a channel may pass 1: with the scrapyard's values red
    // reaches 0.62 + 0.45 = 1.07 before CubeColour receives it.
    c = c + s.sideTint * (side * s.sideAmount);
    return CubeColour(c.r, c.g, c.b);
}

// Dark but for bright sources in the given directions.
struct Highlights {
    // Directions point toward the sources. They need no unit length, since Highlight divides by
    // it, but they must not be zero.
    std::vector<CubeDir> at;
    float sharpness;
    Col colour, base;
};

Rgba Highlight(const Highlights& h, CubeDir d) {
    Col c = h.base;
    for (CubeDir s : h.at) {
        float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        // k is the cosine between the two directions. Cutting it off at 0 matters: raising a
        // negative cosine to an even power such as 60 would give a second bright spot on the
        // opposite side.
        float k = std::max(0.0f, (d.x * s.x + d.y * s.y + d.z * s.z) / len);
        // A higher sharpness makes a smaller spot: 10 degrees off the source 40% of the colour is
        // left at 60, but 63% at 30. Neighbouring sources add up.
        c = c + h.colour * std::pow(k, h.sharpness);
    }
    return CubeColour(c.r, c.g, c.b);
}

bool WriteLighting(const std::string& dir, const char* rel, const Surround& s) {
    return WriteCubeMap(dir, rel, 32, [&](CubeDir d) { return Surrounding(s, d); });
}
bool WriteHighlights(const std::string& dir, const char* rel, const Highlights& h) {
    return WriteCubeMap(dir, rel, 64, [&](CubeDir d) { return Highlight(h, d); });
}

}  // namespace

// Writes every file even after one has failed and returns false if any of them did. Each write
// therefore stands to the left of "&& ok"; the other way round the first failure would skip all
// later ones.
bool WriteLocations(const std::string& dir) {
    struct Picture {
        const char* file;
        Canvas (*paint)();
    };
    const Picture pictures[] = {
        {"textures/loading/fabryka.jpg", Factory},      {"textures/loading/basen.jpg", Pool},
        {"textures/loading/zlomowisko.jpg", Scrapyard}, {"textures/loading/budowa.jpg", Site},
        {"textures/loading/parking.jpg", CarPark},      {"textures/loading/blokowisko.jpg", Estate},
        {"textures/loading/klatka.jpg", Cage},          {"textures/loading/test.png", TestRoom}};
    bool ok = true;
    for (const Picture& p : pictures) {
        Image img = p.paint().ToImage();
        std::string f = p.file;
        // The file's ending chooses the format, so changing a name in the table is enough to
        // switch between the two.
        ok = (f.ends_with(".png") ? WritePng(dir, f, img) : WriteJpg(dir, f, img, 92)) && ok;
    }
    ok = WritePng(dir, "textures/loading/frame.png", Frame()) && ok;

    struct Ground {
        const char* file;
        GroundShade shade;
    };
    const Ground grounds[] = {{"textures/shadows/factory.jpg", FactoryGround},
                              {"textures/shadows/basen.jpg", PoolGround},
                              {"textures/shadows/zlomowisko.jpg", ScrapGround},
                              {"textures/shadows/budowa.jpg", SiteGround},
                              {"textures/shadows/parking.jpg", ParkGround},
                              {"textures/shadows/blokowisko.jpg", EstateGround},
                              {"textures/shadows/klatka.jpg", CageGround},
                              {"textures/shadows/test.jpg", TestGround}};
    for (const Ground& g : grounds) ok = WriteJpg(dir, g.file, GroundImage(g.shade)) && ok;

    struct Lighting {
        const char* file;
        Surround light;
    };
    // The values stand in the order of Surround's fields: above, around, below, the side's tint
    // and its amount. The names are used exactly as written, including the capital L in two of
    // them, which matters on a file system that tells case apart.
    const Lighting lightings[] = {
        // Halls under sodium lamps, with the cooler daylight of high windows to one side.
        {"textures/cubemaps/factory_lighting.dds",
         {{1.0f, 0.74f, 0.45f},
          {0.5f, 0.42f, 0.36f},
          {0.34f, 0.27f, 0.21f},
          {0.05f, 0.16f, 0.22f},
          1.0f}},
        // A floodlit ring in a dark room: white light from above, little from around.
        {"textures/cubemaps/fabryka_lighting.dds",
         {{0.98f, 0.97f, 1.0f},
          {0.4f, 0.41f, 0.45f},
          {0.22f, 0.21f, 0.21f},
          {0.1f, 0.08f, 0.06f},
          0.6f}},
        // Dusk over the scrap: a warm low sun to one side under a blue sky, rusty ground.
        {"textures/cubemaps/zlomowisko_lighting.dds",
         {{0.55f, 0.62f, 0.82f},
          {0.62f, 0.48f, 0.4f},
          {0.36f, 0.27f, 0.2f},
          {0.45f, 0.25f, 0.08f},
          1.0f}},
        // Midday on the site: bright sky, pale sand bouncing warm light.
        {"textures/cubemaps/budowa_lighting.dds",
         {{0.9f, 0.94f, 1.0f},
          {0.72f, 0.74f, 0.76f},
          {0.62f, 0.54f, 0.42f},
          {0.12f, 0.1f, 0.05f},
          1.0f}},
        // Fluorescent tubes under a concrete deck, the night city through the open side.
        {"textures/cubemaps/parking_Lighting.dds",
         {{0.82f, 0.92f, 0.88f},
          {0.45f, 0.47f, 0.47f},
          {0.3f, 0.3f, 0.3f},
          {0.12f, 0.09f, 0.03f},
          0.8f}},
        // Dusk in the yard: a violet sky, a street lamp's sodium from one side.
        {"textures/cubemaps/blokowisko_Lighting.dds",
         {{0.52f, 0.52f, 0.74f},
          {0.42f, 0.38f, 0.44f},
          {0.28f, 0.29f, 0.26f},
          {0.45f, 0.28f, 0.1f},
          1.0f}},
    };
    for (const Lighting& l : lightings) ok = WriteLighting(dir, l.file, l.light) && ok;

    std::vector<CubeDir> lampRows;
    // Gives five depths for each of two rows, ten lamps in all. The lamps at z = -1 and 1 appear
    // lower than the one overhead, as in a long hall. The limit lies slightly above 1 so that the
    // last step is sure to be included.
    for (float z = -1; z <= 1.01f; z += 0.5f)
        for (float x : {-0.5f, 0.5f}) lampRows.push_back({x, 1.0f, z});
    ok = WriteHighlights(dir, "textures/cubemaps/factory_specular.dds",
                         {lampRows, 60, {1.0f, 0.7f, 0.35f}, {0.04f, 0.03f, 0.02f}}) &&
         ok;
    ok = WriteHighlights(dir, "textures/cubemaps/zlomowisko_specular.dds",
                         {{{0.7f, 0.15f, 0.7f}}, 40, {1.0f, 0.7f, 0.4f}, {0.06f, 0.06f, 0.09f}}) &&
         ok;
    ok = WriteHighlights(dir, "textures/cubemaps/budowa_specular.dds",
                         {{{-0.3f, 0.9f, 0.3f}}, 30, {1.0f, 0.97f, 0.9f}, {0.08f, 0.09f, 0.11f}}) &&
         ok;
    std::vector<CubeDir> rig;
    for (float x : {-0.5f, 0.0f, 0.5f}) rig.push_back({x, 1.0f, 0.0f});
    ok = WriteHighlights(dir, "textures/engine/klatka_specularCM.dds",
                         {rig, 80, {0.95f, 0.97f, 1.0f}, {0.02f, 0.02f, 0.025f}}) &&
         ok;
    return ok;
}

// The loading screen as a player sees it, for each location: picture, two portraits, frame
// and the loading text (for looking at, not part of the data tree).
bool WriteLoadingSheets(const std::string& dir) {
    // The whole tree: the loading pictures are drawn from the arenas.
    if (!WriteDataTree(dir)) return false;
    auto read = [&](const std::string& rel, DecodedImage& out) {
        std::vector<uint8_t> bytes = ReadDataFile(dir, rel);
        std::string error;
        // An empty result counts as a failed read and isn't passed to the decoder. The text in
        // error is dropped, so the caller learns only that something failed.
        return !bytes.empty() && ImageDecode(bytes.data(), bytes.size(), 4096, out, error);
    };
    DecodedImage p1, p2, frame;
    if (!read("textures/loading/skin1.png", p1) || !read("textures/loading/kmiot.png", p2) ||
        !read("textures/loading/frame.png", frame))
        return false;
    auto over = [](Canvas& c, const DecodedImage& img, int ox) {
        const uint8_t* s = img.Surface(0);
        for (int y = 0; y < img.info.height; ++y)
            for (int x = 0; x < img.info.width; ++x) {
                // Pixels are read as rows of four bytes without gaps, the fourth being the
                // opacity. Widening y before the multiplication keeps the offset out of int's
                // range limits.
                const uint8_t* p = s + (size_t(y) * img.info.width + x) * 4;
                c.Blend(ox + x, y, {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f}, p[3] / 255.0f);
            }
    };
    for (const char* name : {"fabryka.jpg", "basen.jpg", "zlomowisko.jpg", "budowa.jpg",
                             "parking.jpg", "blokowisko.jpg", "klatka.jpg", "test.png"}) {
        DecodedImage pic;
        if (!read(std::string("textures/loading/") + name, pic)) return false;
        Canvas c(kW, kH);
        // The order is that of the layers: the frame goes over the portraits and the portraits
        // over the picture. The first portrait starts at -40, so its leftmost columns fall outside
        // the canvas.
        over(c, pic, 0);
        over(c, p1, -40);
        over(c, p2, 554);
        over(c, frame, 0);
        c.Lettering(U"Loading...", 550, 300, 50, {1, 1, 1}, {1, 1, 1}, 2, 0);
        std::string out = std::string("sheet_loading_") + name;
        // Cuts at the first dot and adds the new ending, so "fabryka.jpg" becomes
        // "sheet_loading_fabryka.png". Unlike WriteLocations, this function stops at the first
        // sheet that fails and leaves the earlier ones in place.
        out = out.substr(0, out.find('.')) + ".png";
        if (!WritePng(dir, out, c.ToImage())) return false;
    }
    return true;
}
