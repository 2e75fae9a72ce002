// The story's comic slides: pages of inked panels set in the arenas, with captions, and the
// layers the slide show blends over them (speech balloons and sound words on clear ground).
#include "makedata/MakeData.h"
#include "makedata/MenuArtKit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kW = 1280, kH = 1024;
constexpr float kMargin = 70, kGutter = 26;
const Col kPaper = Hex(0xF4EEDC);
const Col kInkBlack = Hex(0x111111);
const Col kCaption = Hex(0xF3D36B);

struct Rect {
    float x, y, w, h;
};

// Bilinear copy of src filling the rectangle, its middle cut out to the rectangle's shape.
void Place(Image& img, const Image& src, const Rect& r) {
    const float k = std::max(r.w / src.width, r.h / src.height);
    const float ox = (src.width - r.w / k) / 2, oy = (src.height - r.h / k) / 2;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) {
            const float u = ox + (x + 0.5f - r.x) / k - 0.5f;
            const float v = oy + (y + 0.5f - r.y) / k - 0.5f;
            const int x0 = std::clamp(int(std::floor(u)), 0, src.width - 1);
            const int y0 = std::clamp(int(std::floor(v)), 0, src.height - 1);
            const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
            const float fx = std::clamp(u - x0, 0.0f, 1.0f), fy = std::clamp(v - y0, 0.0f, 1.0f);
            auto ch = [&](auto get) {
                const float a = get(src.at(x0, y0)) * (1 - fx) + get(src.at(x1, y0)) * fx;
                const float b = get(src.at(x0, y1)) * (1 - fx) + get(src.at(x1, y1)) * fx;
                return (a * (1 - fy) + b * fy) / 255.0f;
            };
            const Col c{ch([](const Rgba& p) { return float(p.r); }),
                        ch([](const Rgba& p) { return float(p.g); }),
                        ch([](const Rgba& p) { return float(p.b); }), 1};
            Blend(img, x, y, c, ch([](const Rgba& p) { return float(p.a); }));
        }
}

// A fighter in silhouette: pose 0 guard, 1 punch, 2 kick, 3 down.
void Figure(Image& img, float x, float ground, float size, bool facingRight, int pose, Col c) {
    const float s = facingRight ? 1.0f : -1.0f, u = size / 100;
    if (pose == 3) {
        Disc(img, x + s * 70 * u, ground - 12 * u, 11 * u, c);
        Stroke(img, x - s * 50 * u, ground - 10 * u, x + s * 55 * u, ground - 14 * u, 24 * u, c);
        Stroke(img, x - s * 50 * u, ground - 8 * u, x - s * 95 * u, ground - 4 * u, 12 * u, c);
        return;
    }
    const float hip = ground - 48 * u, neck = ground - 88 * u;
    Disc(img, x + s * 4 * u, neck - 12 * u, 11 * u, c);
    Stroke(img, x, hip, x + s * 3 * u, neck, 22 * u, c);
    // Legs.
    if (pose == 2) {
        Stroke(img, x, hip, x - s * 18 * u, ground, 10 * u, c);
        Stroke(img, x, hip, x + s * 58 * u, hip - 22 * u, 10 * u, c);
    } else {
        Stroke(img, x, hip, x - s * 20 * u, ground, 10 * u, c);
        Stroke(img, x, hip, x + s * 18 * u, ground, 10 * u, c);
    }
    // Arms.
    const float sh = neck + 6 * u;
    if (pose == 1) {
        Stroke(img, x + s * 3 * u, sh, x + s * 62 * u, sh - 4 * u, 9 * u, c);
        Stroke(img, x + s * 3 * u, sh, x + s * 20 * u, sh + 16 * u, 9 * u, c);
        Stroke(img, x + s * 20 * u, sh + 16 * u, x + s * 26 * u, sh - 4 * u, 9 * u, c);
    } else {
        Stroke(img, x + s * 3 * u, sh, x + s * 24 * u, sh + 18 * u, 9 * u, c);
        Stroke(img, x + s * 24 * u, sh + 18 * u, x + s * 30 * u, sh - 6 * u, 9 * u, c);
        Stroke(img, x + s * 3 * u, sh, x + s * 14 * u, sh + 22 * u, 9 * u, c);
        Stroke(img, x + s * 14 * u, sh + 22 * u, x + s * 20 * u, sh, 9 * u, c);
    }
}

void PanelBorder(Image& img, const Rect& r) {
    for (int y = int(r.y) - 6; y < int(r.y + r.h) + 6; ++y)
        for (int x = int(r.x) - 6; x < int(r.x + r.w) + 6; ++x) {
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside) Blend(img, x, y, kInkBlack);
        }
}

void Caption(Image& img, float x, float y, const std::u16string& text) {
    const float w = float(text.size()) * 19 + 40;
    SurfaceBox(img, x, y, w, 62, Surface::Tag, 2, 7);
    for (int yy = int(y) + 4; yy < int(y) + 58; ++yy)
        for (int xx = int(x) + 4; xx < int(x + w) - 4; ++xx) Blend(img, xx, yy, kCaption, 0.8f);
    DrawLabel(img, text, x + 20, y + 8, 46, kInkBlack, Align::Left, 700);
}

void Balloon(Image& img, float cx, float cy, float tx, float ty, const std::u16string& text) {
    const float w = float(text.size()) * 17 + 70, h = 96;
    const float tail[] = {cx - 24, cy + h * 0.3f, cx + 24, cy + h * 0.3f, tx, ty};
    Polygon(img, tail, 3, kInkBlack);
    for (int y = int(cy - h / 2 - 6); y < int(cy + h / 2 + 6); ++y)
        for (int x = int(cx - w / 2 - 6); x < int(cx + w / 2 + 6); ++x) {
            const float dx = (x + 0.5f - cx) / (w / 2), dy = (y + 0.5f - cy) / (h / 2);
            const float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(w, h) / 2;
            Blend(img, x, y, kInkBlack, std::clamp(0.5f - (d - 5), 0.0f, 1.0f));
            Blend(img, x, y, Hex(0xFFFFFF), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    const float inner[] = {cx - 16,       cy + h * 0.3f,          cx + 16,
                           cy + h * 0.3f, tx + (cx - tx) * 0.12f, ty + (cy - ty) * 0.12f};
    Polygon(img, inner, 3, Hex(0xFFFFFF));
    DrawLabel(img, text, cx, cy - 22, 40, kInkBlack, Align::Center, 700);
}

void Burst(Image& img, float cx, float cy, float r, const std::u16string& word) {
    float pts[32];
    for (int i = 0; i < 16; ++i) {
        const float a = i * 3.14159265f / 8, rr = i % 2 ? r * 0.62f : r;
        pts[2 * i] = cx + rr * std::cos(a);
        pts[2 * i + 1] = cy + rr * std::sin(a);
    }
    for (int i = 0; i < 16; ++i) {
        const float tri[] = {
            cx, cy, pts[2 * i], pts[2 * i + 1], pts[(2 * i + 2) % 32], pts[(2 * i + 3) % 32]};
        Polygon(img, tri, 3, Hex(0xE8731F));
    }
    Disc(img, cx, cy, r * 0.55f, Hex(0xF6D04A));
    DrawLabel(img, word, cx + 4, cy - r * 0.33f + 4, int(r * 0.6f), kInkBlack, Align::Center, 1000);
    DrawLabel(img, word, cx, cy - r * 0.33f, int(r * 0.6f), Hex(0xB02018), Align::Center, 1000);
}

struct Slide {
    const char* name;
    int layout;  // 0 one wide over two, 1 two columns, 2 three strips, 3 one full panel
    int arena;
    const char16_t* caption;
};

const Slide kSlides[] = {
    {"slide_01", 0, 5, u"The estate never sleeps."},
    {"slide_02", 1, 4, u"Tonight the car park pays the winner."},
    {"slide_03", 2, 4, u"One fight won. The whole block heard it."},
    {"slide_04", 0, 0, u"The factory crew wants a word."},
    {"slide_04a", 3, 0, u"Nobody walks in here uninvited."},
    {"slide_04b", 3, 0, u"So they sent their best."},
    {"slide_04c", 3, 0, u"He did not last."},
    {"slide_04d", 3, 0, u"Now the whole city is watching."},
    {"slide_05", 1, 2, u"At the scrapyard, the rules are simple."},
    {"slide_06", 2, 3, u"Six fights. Six names crossed out."},
    {"slide_07", 0, 1, u"The pool is drained. The crowd is not."},
    {"slide_08", 1, 6, u"The stairwell, floor by floor."},
    {"slide_09", 2, 6, u"Every landing, another challenger."},
    {"slide_10", 3, 7, u"Then the lights went out."},
    {"slide_11", 3, 7, u"A voice in the dark."},
    {"slide_12", 3, 7, u"The one they all answer to."},
    {"slide_13", 3, 7, u"No crowd. No rules."},
    {"slide_14", 3, 7, u"Just the last fight."},
    {"slide_15", 0, 5, u"Back where it started."},
    {"slide_16", 1, 5, u"The estate remembers its own."},
    {"slide_17", 2, 0, u"One more door to open."},
    {"slide_18", 0, 5, u"It is over."},
    {"slide_19", 3, 5, u"The streets have a new name to whisper."},
};

std::vector<Rect> PanelShapes(int layout);

std::vector<Rect> Panels(int layout) {
    std::vector<Rect> panels = PanelShapes(layout);
    for (Rect& r : panels) r = {std::round(r.x), std::round(r.y), std::round(r.w), std::round(r.h)};
    return panels;
}

std::vector<Rect> PanelShapes(int layout) {
    const float x0 = kMargin, y0 = kMargin, w = kW - 2 * kMargin, h = kH - 2 * kMargin;
    switch (layout) {
        case 0:
            return {
                {x0, y0, w, h * 0.55f - kGutter / 2},
                {x0, y0 + h * 0.55f + kGutter / 2, w * 0.5f - kGutter / 2, h * 0.45f - kGutter / 2},
                {x0 + w * 0.5f + kGutter / 2, y0 + h * 0.55f + kGutter / 2, w * 0.5f - kGutter / 2,
                 h * 0.45f - kGutter / 2}};
        case 1:
            return {{x0, y0, w * 0.58f - kGutter / 2, h},
                    {x0 + w * 0.58f + kGutter / 2, y0, w * 0.42f - kGutter / 2, h}};
        case 2:
            return {{x0, y0, w, h / 3 - kGutter * 2 / 3},
                    {x0, y0 + h / 3 + kGutter / 3, w, h / 3 - kGutter * 2 / 3},
                    {x0, y0 + 2 * h / 3 + kGutter * 2 / 3, w, h / 3 - kGutter * 2 / 3}};
        default:
            return {{x0, y0, w, h}};
    }
}

Image Page(const Slide& s, int index) {
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float n = TileNoise(x / 7.0f, y / 7.0f, 256, 140) - 0.5f;
            const Col c = Shade(kPaper, 1 + 0.05f * n);
            img.at(x, y) = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
        }
    const std::vector<Rect> panels = Panels(s.layout);
    for (size_t p = 0; p < panels.size(); ++p) {
        const Rect& r = panels[p];
        Place(img, ArenaScene((s.arena + int(p)) % 8), r);
        // Night panels are darker, close fights redder.
        if ((index + int(p)) % 3 == 2)
            for (int y = int(r.y); y < int(r.y + r.h); ++y)
                for (int x = int(r.x); x < int(r.x + r.w); ++x)
                    Blend(img, x, y, Hex(0x0A0C18), 0.35f);
        const float ground = r.y + r.h * 0.9f, size = std::min(r.h * 0.62f, 330.0f);
        const int poses[][2] = {{0, 0}, {1, 0}, {2, 3}, {0, 1}, {1, 2}};
        const int* pose = poses[(index * 3 + int(p)) % 5];
        const Col dark = Hex(0x14151A);
        Figure(img, r.x + r.w * 0.38f, ground, size, true, pose[0], dark);
        if (r.w > 400 || p == 0)
            Figure(img, r.x + r.w * 0.64f, ground, size, false, pose[1], Hex(0x2A1614));
        PanelBorder(img, r);
    }
    Caption(img, panels[0].x + 18, panels[0].y + 18, s.caption);
    return img;
}

// A layer over a page: clear but for a balloon or a sound word.
Image Layer(int index, bool second) {
    Image img(kW, kH, {0, 0, 0, 0});
    static const char16_t* const kWords[] = {u"BAM!", u"CRACK!", u"WHAM!", u"THUD!", u"POW!"};
    static const char16_t* const kLines[] = {u"You lost, friend?", u"Wrong block.",
                                             u"Get up. Again.",    u"Who is next?",
                                             u"Is that all?",      u"Remember my face."};
    if (second) {
        Burst(img, 880.0f - 60 * (index % 3), 640.0f - 40 * (index % 2), 150, kWords[index % 5]);
    } else {
        const float cx = 420.0f + 90 * (index % 4), cy = 300.0f + 50 * (index % 3);
        Balloon(img, cx, cy, cx - 80, cy + 170, kLines[index % 6]);
    }
    return img;
}

}  // namespace

bool WriteComicSlides(const std::string& dir) {
    const std::string folder = "textures/Komiks/";
    std::vector<PictureJob> jobs;
    int index = 0;
    for (const Slide& s : kSlides) {
        const std::string name = s.name;
        const bool jpg = name >= "slide_10" && name <= "slide_14";
        const Slide* slide = &s;
        jobs.push_back({folder + name + (jpg ? ".jpg" : ".png"),
                        [slide, index] { return Page(*slide, index); }});
        ++index;
    }
    // The layers blended over the pages.
    const char* const firstLayers[] = {
        "slide_01",  "slide_02",  "slide_03", "slide_04", "slide_04a", "slide_04b",
        "slide_04c", "slide_04d", "slide_05", "slide_08", "slide_09",  "slide_14",
        "slide_15",  "slide_16",  "slide_17", "slide_18", "slide_19"};
    const char* const secondLayers[] = {"slide_03", "slide_04", "slide_05", "slide_09"};
    int i = 0;
    for (const char* n : firstLayers) {
        const int k = i++;
        jobs.push_back({folder + n + "_a.png", [k] { return Layer(k, false); }});
    }
    for (const char* n : secondLayers) {
        const int k = i++;
        jobs.push_back({folder + n + "_b.png", [k] { return Layer(k, true); }});
    }
    return WritePictures(dir, jobs);
}
