// The story's comic slides: pages of inked panels drawn from the arenas, with captions, and the
// layers the slide show blends over them (speech balloons and sound words on clear ground).
#include "makedata/FighterArt.h"
#include "makedata/MakeData.h"
#include "makedata/MenuArtKit.h"
#include "makedata/Raster.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

constexpr int kW = 1280, kH = 1024;
constexpr float kMargin = 70, kGutter = 26;
const Col kPaper = Hex(0xF4EEDC);
const Col kInkBlack = Hex(0x111111);
const Col kCaption = Hex(0xF3D36B);

// Top left corner and size in pixels, with y growing downwards. The pixel loops leave out the
// right and bottom edges.
struct Rect {
    float x, y, w, h;
};

// Bilinear copy of src filling the rectangle, its middle cut out to the rectangle's shape.
void Place(Image& img, const Image& src, const Rect& r) {
    // The larger ratio makes the source cover the whole rectangle, and the surplus is cut equally
    // from both sides. A 640x480 source in a 1140x884 panel gets k = 1.84, so about 619 of its
    // columns show and ox is about 10.5.
    const float k = std::max(r.w / src.width, r.h / src.height);
    const float ox = (src.width - r.w / k) / 2, oy = (src.height - r.h / k) / 2;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
        for (int x = int(r.x); x < int(r.x + r.w); ++x) {
            // Maps pixel centres to pixel centres; the half pixels keep an unscaled copy exact
            // instead of blurring it.
            const float u = ox + (x + 0.5f - r.x) / k - 0.5f;
            const float v = oy + (y + 0.5f - r.y) / k - 0.5f;
            // Near an edge u can fall below zero: at k = 2 with no cut the first column gives
            // -0.25. The clamps here and on fx then repeat the edge pixel rather than read outside
            // the image.
            const int x0 = std::clamp(int(std::floor(u)), 0, src.width - 1);
            const int y0 = std::clamp(int(std::floor(v)), 0, src.height - 1);
            const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
            const float fx = std::clamp(u - x0, 0.0f, 1.0f), fy = std::clamp(v - y0, 0.0f, 1.0f);
            // Mixes one channel of the four neighbours, first across and then down, and scales it
            // from 0..255 to 0..1.
            auto ch = [&](auto get) {
                const float a = get(src.at(x0, y0)) * (1 - fx) + get(src.at(x1, y0)) * fx;
                const float b = get(src.at(x0, y1)) * (1 - fx) + get(src.at(x1, y1)) * fx;
                return (a * (1 - fy) + b * fy) / 255.0f;
            };
            const Col c{ch([](const Rgba& p) { return float(p.r); }),
                        ch([](const Rgba& p) { return float(p.g); }),
                        ch([](const Rgba& p) { return float(p.b); }), 1};
            // The source's alpha serves as the blend weight, so its clear parts leave the page
            // visible.
            Blend(img, x, y, c, ch([](const Rgba& p) { return float(p.a); }));
        }
}

// Inks a 6 pixel frame outside the rectangle and leaves the picture itself untouched. Two
// neighbouring frames take 12 of the 26 pixel gutter, so 14 pixels of paper remain between them.
void PanelBorder(Image& img, const Rect& r) {
    for (int y = int(r.y) - 6; y < int(r.y + r.h) + 6; ++y)
        for (int x = int(r.x) - 6; x < int(r.x + r.w) + 6; ++x) {
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside) Blend(img, x, y, kInkBlack);
        }
}

// The caption's box in the page's first panel, its lettering smaller where the line would
// run past the panel's edge.
struct CaptionFit {
    Rect box;
    int height;
};
CaptionFit FitCaption(const Rect& panel, const std::u16string& text) {
    int h = 46;
    while (h > 28 && LabelWidth(text, h, 700) + 40 > panel.w - 36) h -= 2;
    const float w = std::min(float(LabelWidth(text, h, 700) + 40), panel.w - 36);
    return {{panel.x + 18, panel.y + 18, w, 62}, h};
}

void Caption(Image& img, const Rect& panel, const std::u16string& text) {
    const CaptionFit fit = FitCaption(panel, text);
    const float x = fit.box.x, y = fit.box.y, w = fit.box.w;
    SurfaceBox(img, x, y, w, fit.box.h, Surface::Tag, 2, 7);
    for (int yy = int(y) + 4; yy < int(y) + 58; ++yy)
        for (int xx = int(x) + 4; xx < int(x + w) - 4; ++xx) Blend(img, xx, yy, kCaption, 0.8f);
    DrawLabel(img, text, x + 20, y + 8 + (46 - fit.height) / 2.0f, fit.height, kInkBlack,
              Align::Left, 700);
}

// A balloon's width and lettering: the letters smaller where the line would not fit the panel.
struct BalloonFit {
    float w;
    int height;
};
constexpr float kBalloonH = 96, kBalloonInk = 6;
BalloonFit FitBalloon(const std::u16string& text, float panelW) {
    int h = 40;
    while (h > 24 && LabelWidth(text, h, 700) + 70 > panelW - 40) h -= 2;
    return {std::min(float(LabelWidth(text, h, 700) + 70), panelW - 40), h};
}

void Balloon(Image& img, float cx, float cy, float tx, float ty, const std::u16string& text,
             const BalloonFit& fit) {
    const float w = fit.w, h = kBalloonH;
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
    DrawLabel(img, text, cx, cy - 22 + (40 - fit.height) / 2.0f, fit.height, kInkBlack,
              Align::Center, 700);
}

// Sixteen corners, 22.5 degrees apart, alternate between r and 0.62 r, which gives a star of eight
// spikes.
void Burst(Image& img, float cx, float cy, float r, const std::u16string& word) {
    float pts[32];
    for (int i = 0; i < 16; ++i) {
        const float a = i * 3.14159265f / 8, rr = i % 2 ? r * 0.62f : r;
        pts[2 * i] = cx + rr * std::cos(a);
        pts[2 * i + 1] = cy + rr * std::sin(a);
    }
    // The star is not convex, so it is filled as a fan of triangles from the centre. The remainder
    // by 32 joins the last corner to the first: for i = 15 the indices 32 and 33 become 0 and 1.
    for (int i = 0; i < 16; ++i) {
        const float tri[] = {
            cx, cy, pts[2 * i], pts[2 * i + 1], pts[(2 * i + 2) % 32], pts[(2 * i + 3) % 32]};
        Polygon(img, tri, 3, Hex(0xE8731F));
    }
    Disc(img, cx, cy, r * 0.55f, Hex(0xF6D04A));
    // A black copy shifted by 4 pixels goes down first and acts as a shadow for the coloured word.
    DrawLabel(img, word, cx + 4, cy - r * 0.33f + 4, int(r * 0.6f), kInkBlack, Align::Center, 1000);
    DrawLabel(img, word, cx, cy - r * 0.33f, int(r * 0.6f), Hex(0xB02018), Align::Center, 1000);
}

// Who speaks in a layer: the hero or his opponent in one panel of the page, or a sound word
// between them.
struct Line {
    // Index into what Panels returns for the slide's layout, so it must be below that layout's
    // panel count.
    int panel;
    bool foe;
    // Null in an entry written as {}, which stands for no speech; the text is tested before Speech
    // is called.
    const char16_t* text;
};

struct Slide {
    const char* name;
    int layout;  // 0 one wide over two, 1 two columns, 2 three strips, 3 one full panel
    int arena;
    int foe;  // the opponent's fighter type
    const char16_t* caption;
    // Per panel the hero's and the opponent's pose ('0'..'4', '-' absent).
    const char* poses[3];
    Line a;              // the first layer's balloon, if the page has one
    const char16_t* b;   // the second layer's sound word, if it has one
    Line page;           // a balloon drawn on the page itself
    bool unlit = false;  // the arena's lights are out
};

// The hero's way: a street fight at the estate for a name, the factory crew, five more
// fights, the cage on the way to the boss and the last fight there, and home again.
// Opponents by type: 13 the estate's first, 0 and 6 the factory's, 7 the building site's,
// 12 the boss.
const Slide kSlides[] = {
    {"slide_01",
     0,
     5,
     13,
     u"The estate never sleeps.",
     {"0-", "0-", "-0"},
     {0, false, u"I need a name here."},
     nullptr,
     {}},
    {"slide_02",
     1,
     5,
     13,
     u"Tonight the estate pays the winner.",
     {"00", "01"},
     {0, true, u"Fresh face. You will do."},
     nullptr,
     {}},
    {"slide_03",
     2,
     5,
     13,
     u"One fight won. The whole block heard it.",
     {"4-", "0-", "13"},
     {1, false, u"Who is next?"},
     u"THUD!",
     {}},
    {"slide_04",
     0,
     0,
     0,
     u"The factory crew wants a word.",
     {"00", "-1", "20"},
     {0, true, u"You beat our runner."},
     u"CRACK!",
     {}},
    {"slide_04a",
     3,
     0,
     0,
     u"Nobody walks in here uninvited.",
     {"00"},
     {0, true, u"Turn around, kid."},
     nullptr,
     {}},
    {"slide_04b",
     3,
     0,
     6,
     u"So they sent their best.",
     {"01"},
     {0, true, u"My turn."},
     nullptr,
     {}},
    {"slide_04c", 3, 0, 0, u"He did not last.", {"23"}, {0, false, u"Anyone else?"}, nullptr, {}},
    {"slide_04d",
     3,
     0,
     6,
     u"Now the whole city is watching.",
     {"0-"},
     {0, false, u"Who runs this city?"},
     nullptr,
     {}},
    {"slide_05",
     1,
     0,
     6,
     u"At the factory, the rules are simple.",
     {"00", "20"},
     {0, true, u"Last one standing keeps the floor."},
     u"CLANG!",
     {}},
    {"slide_06",
     2,
     3,
     7,
     u"Five more fights. Five names crossed out.",
     {"13", "23", "4-"},
     {},
     nullptr,
     {2, false, u"Seven down."}},
    {"slide_07",
     0,
     1,
     5,
     u"Every fight draws a bigger crowd.",
     {"00", "10", "02"},
     {},
     nullptr,
     {0, true, u"The boss is waiting for you."}},
    {"slide_08",
     1,
     6,
     12,
     u"The cage. The door locks behind you.",
     {"0-", "10"},
     {0, false, u"Lock it, then."},
     nullptr,
     {}},
    {"slide_09",
     2,
     6,
     12,
     u"Every bout, another challenger.",
     {"0-", "23", "10"},
     {1, false, u"Who else wants in?"},
     u"WHAM!",
     {}},
    {"slide_10", 3, 6, 12, u"Then the lights went out.", {"0-"}, {}, nullptr, {}, true},
    {"slide_11",
     3,
     6,
     12,
     u"A voice in the dark.",
     {"-0"},
     {},
     nullptr,
     {0, true, u"So you are the one."},
     true},
    {"slide_12",
     3,
     6,
     12,
     u"The one they all answer to.",
     {"00"},
     {},
     nullptr,
     {0, true, u"Every street here is mine."}},
    {"slide_13",
     3,
     6,
     12,
     u"No crowd. No rules.",
     {"00"},
     {},
     nullptr,
     {0, false, u"Not for long."}},
    {"slide_14",
     3,
     6,
     12,
     u"He named the place: the cage, at dawn.",
     {"-4"},
     {0, true, u"Let them all watch you fall."},
     nullptr,
     {}},
    {"slide_15",
     0,
     6,
     12,
     u"Back to the cage, one last time.",
     {"0-", "0-", "00"},
     {0, false, u"One more time."},
     nullptr,
     {}},
    {"slide_16",
     1,
     6,
     12,
     u"The whole city came to the cage.",
     {"00", "0-"},
     {0, true, u"The whole block is behind you."},
     nullptr,
     {}},
    {"slide_17",
     2,
     6,
     12,
     u"One more door to open.",
     {"0-", "00", "00"},
     {2, false, u"Let us finish this."},
     nullptr,
     {}},
    {"slide_18",
     0,
     6,
     12,
     u"It is over.",
     {"43", "0-", "4-"},
     {0, false, u"It is our city now."},
     nullptr,
     {}},
    {"slide_19",
     3,
     5,
     12,
     u"The streets have a new name to whisper.",
     {"4-"},
     {0, false, u"See you around."},
     nullptr,
     {}},
};

std::vector<Rect> PanelShapes(int layout);

// Whole pixels keep the scene, the tint and the border on the same edges. In layout 1 the first
// panel ends at 70 + 648 = 718 and the second starts at 744, so the gutter is still 26. Page and
// Layer both use this function, which keeps the balloons in register with the figures.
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
            // Two gutters are shared by three equal strips, so each gives up two thirds of one: 3
            // * 277.33 + 2 * 26 = 884.
            return {{x0, y0, w, h / 3 - kGutter * 2 / 3},
                    {x0, y0 + h / 3 + kGutter / 3, w, h / 3 - kGutter * 2 / 3},
                    {x0, y0 + 2 * h / 3 + kGutter * 2 / 3, w, h / 3 - kGutter * 2 / 3}};
        default:
            return {{x0, y0, w, h}};
    }
}

// The hero is the same fighter on every page.
constexpr int kHeroType = 1;

float FigureSize(const Rect& r) {
    // Smaller in a low panel, so that a head clears the caption and raised arms the border,
    // and in a narrow one, so that the two stand a step apart.
    return std::min({r.h * (r.h < 500 ? 0.5f : 0.62f), 330.0f, r.w * 0.4f});
}
float Ground(const Rect& r) {
    return r.y + r.h * 0.9f;
}
// Where a fighter stands in a panel: the hero left facing right, his opponent right.
float StandX(const Rect& r, bool foe) {
    return r.x + r.w * (foe ? 0.64f : 0.38f);
}

// A balloon over the speaker's head, or beside it in a low strip, kept inside his panel, its
// tail pointing at him.
struct SpeechPlace {
    float cx, cy, tx, ty;
    BalloonFit fit;
};
SpeechPlace PlaceSpeech(const Rect& r, const Line& line, bool captioned) {
    const float u = FigureSize(r) / 100, headY = Ground(r) - 112 * u;
    const float headX = StandX(r, line.foe);
    const BalloonFit fit = FitBalloon(line.text, r.w);
    const float w = fit.w;
    const float side = line.foe ? 1.0f : -1.0f;
    float cx = headX + side * w * 0.15f, cy = headY - 200;
    if (cy < r.y + 150) {
        cx = headX + side * (w / 2 + 70);
        cy = headY + 10;
    }
    cx = std::clamp(cx, r.x + w / 2 + 20, r.x + r.w - w / 2 - 20);
    // Below the caption of a page's first panel.
    cy = std::clamp(cy, r.y + (captioned ? 150 : 60), r.y + r.h - 60);
    return {cx, cy, headX, headY - 10 * u, fit};
}

void Speech(Image& img, const Rect& r, const Line& line, bool captioned) {
    const SpeechPlace at = PlaceSpeech(r, line, captioned);
    Balloon(img, at.cx, at.cy, at.tx, at.ty, line.text, at.fit);
}

// A pose by its letter in the slide table: guard, punch, kick, down, arms raised.
struct PoseShot {
    const char* set;
    float at;
};
PoseShot PoseOf(char c) {
    switch (c) {
        case '1':
            return {"punch_1_r", 0.3f};
        case '2':
            return {"kick_1", 0.4f};
        case '3':
            return {"jump_kick_1_reaction", 0.5f};
        case '4':
            return {"end_round_1", 0.5f};
        default:
            return {"stand", 0.25f};
    }
}

// Where the fighters stand in each arena for the comic, which way the reader looks and how
// wide: in the cage from inside its fence.
struct Stage {
    Vec3 at;
    float yaw;  // degrees, 0 looking along +z
    float fov = 30;
    // The farthest the camera may stand back from the fighters, metres (0: no limit); a tall
    // panel that would need more is drawn wider instead.
    float reach = 0;
};
const Stage kStages[8] = {
    {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 0}, 0},
    {{0, 0, 0}, 0}, {{0, 0, 0}, 0}, {{0, 0, 1.5f}, 0, 56, kCageFenceApothem + 1.5f - 0.5f},
    {{0, 0, 0}, 0},
};

// Pixels per metre of the fighters' plane in a panel, from the figure's height in it.
float PanelScale(const Rect& r) {
    return FigureSize(r) * 1.1f / 1.85f;
}

// The panel's vertical view angle in degrees: the stage's, or wider where the stage's would
// put the camera beyond its reach.
float PanelFov(int arena, const Rect& r) {
    const Stage& st = kStages[arena];
    const float k = PanelScale(r);
    const float dist = r.h / (2 * k * std::tan(st.fov * kPi / 360));
    if (st.reach <= 0 || dist <= st.reach) return st.fov;
    return 2 * std::atan(r.h / (2 * k * st.reach)) * 180 / kPi;
}

// The two fighters posed where the panel's balloons expect them, drawn from their models in
// flat comic tones and inked round.
void Figures(Image& img, const Rect& r, const FighterModel& hero, const FighterModel& foe,
             const char* pose, float fov) {
    const float k = PanelScale(r);
    const float cx = r.x + r.w / 2, cy = r.y + r.h / 2;
    std::vector<FighterInScene> scene;
    for (int who = 0; who < 2; ++who) {
        if (pose[who] == '-') continue;
        const PoseShot shot = PoseOf(pose[who]);
        const bool isFoe = who == 1;
        const float x = (StandX(r, isFoe) - cx) / k;
        // Facing each other, turned a little toward the reader.
        const Mat4 world = MatrixRotationY((isFoe ? 65.0f : -65.0f) * kPi / 180) *
                           MatrixTranslation(x * kUnitsPerMetre, 0, 0);
        scene.push_back({isFoe ? &foe : &hero, shot.set, shot.at, world});
    }
    if (scene.empty()) return;
    // Looking straight along z, the plane of the fighters maps to the panel at k.
    const float dist = r.h / (2 * k * std::tan(fov * kPi / 360));
    const float y = (Ground(r) - cy) / k;
    const FighterCamera cam{{0, y, -dist}, {0, y, 0}, fov};
    Image fig = DrawFighters(scene, cam, int(r.w), int(r.h), 2, 3);
    OutlineAlpha(fig, 3, {17, 17, 17, 255});
    for (int yy = 0; yy < fig.height; ++yy)
        for (int xx = 0; xx < fig.width; ++xx) {
            const Rgba& p = fig.at(xx, yy);
            if (p.a == 0) continue;
            Blend(img, int(r.x) + xx, int(r.y) + yy, {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1},
                  p.a / 255.0f);
        }
}


// The arena seen through the figures' camera: the fighters stand on its floor at the stage.
ArenaView PanelView(int arena, const Rect& r) {
    const float k = PanelScale(r);
    const Stage& st = kStages[arena];
    const float fov = PanelFov(arena, r);
    const float dist = r.h / (2 * k * std::tan(fov * kPi / 360));
    const float y = (Ground(r) - (r.y + r.h / 2)) / k;
    const float a = st.yaw * kPi / 180;
    const Vec3 ahead{std::sin(a), 0, std::cos(a)};
    const Vec3 at{st.at.x, st.at.y + y, st.at.z};
    return {arena, at - ahead * dist, at, fov * kPi / 180, int(r.w), int(r.h)};
}

// A render made comic art: flat tones, ink on its edges and dots in its shadows.
Image Toned(const Image& src) {
    const int w = src.width, h = src.height;
    std::vector<float> lum(size_t(w) * h), soft(size_t(w) * h);
    for (size_t i = 0; i < lum.size(); ++i) {
        const Rgba& p = src.pixels[i];
        lum[i] = (0.3f * p.r + 0.59f * p.g + 0.11f * p.b) / 255;
    }
    auto L = [&](const std::vector<float>& v, int x, int y) {
        return v[size_t(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) sum += L(lum, x + dx, y + dy);
            soft[size_t(y) * w + x] = sum / 9;
        }
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Rgba& p = src.at(x, y);
            const float v = soft[size_t(y) * w + x];
            const float tone = v < 0.16f ? 0.1f : v < 0.36f ? 0.3f : v < 0.6f ? 0.55f : 0.85f;
            const float gray = (p.r + p.g + p.b) / 765.0f + 1e-3f;
            Col c;
            auto channel = [&](uint8_t ch) {
                const float sat = gray + (ch / 255.0f - gray) * 1.35f;
                return std::clamp(sat / gray * tone, 0.0f, 1.0f);
            };
            c = {channel(p.r), channel(p.g), channel(p.b), 1};
            // Dots on a grid turned 45 degrees, larger the darker the tone.
            const float period = 7;
            const float u = (x + y) / (period * 1.41421356f), t = (x - y) / (period * 1.41421356f);
            const float du = u - std::round(u), dt = t - std::round(t);
            const float d = std::sqrt(du * du + dt * dt);
            const float radius = 0.5f * std::sqrt(std::max(0.0f, 0.62f - v));
            float ink = d < radius ? 0.55f : 0;
            const float gx = L(soft, x + 1, y - 1) + 2 * L(soft, x + 1, y) + L(soft, x + 1, y + 1) -
                             L(soft, x - 1, y - 1) - 2 * L(soft, x - 1, y) - L(soft, x - 1, y + 1);
            const float gy = L(soft, x - 1, y + 1) + 2 * L(soft, x, y + 1) + L(soft, x + 1, y + 1) -
                             L(soft, x - 1, y - 1) - 2 * L(soft, x, y - 1) - L(soft, x + 1, y - 1);
            ink = std::max(ink, std::clamp((std::sqrt(gx * gx + gy * gy) - 0.35f) * 4, 0.0f, 1.0f));
            c = {c.r + (kInkBlack.r - c.r) * ink, c.g + (kInkBlack.g - c.g) * ink,
                 c.b + (kInkBlack.b - c.b) * ink, 1};
            out.at(x, y) = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
        }
    return out;
}

Image Page(const Slide& s, int index, const std::vector<FighterModel>& models,
           const std::vector<const Image*>& backdrops) {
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
        Place(img, *backdrops[p], r);
        auto darken = [&](float a) {
            for (int y = int(r.y); y < int(r.y + r.h); ++y)
                for (int x = int(r.x); x < int(r.x + r.w); ++x) Blend(img, x, y, Hex(0x0A0C18), a);
        };
        // Night panels are darker; with the lights out the place is almost gone.
        if (s.unlit)
            darken(0.75f);
        else if ((index + int(p)) % 3 == 2)
            darken(0.35f);
        const char* pose = s.poses[p] ? s.poses[p] : "00";
        Figures(img, r, models[kHeroType], models[size_t(s.foe)], pose, PanelFov(s.arena, r));
        if (s.unlit) darken(0.3f);
        PanelBorder(img, r);
    }
    if (s.page.text) Speech(img, panels[size_t(s.page.panel)], s.page, s.page.panel == 0);
    Caption(img, panels[0], s.caption);
    return img;
}

// A layer over a page: clear but for a balloon, or a sound word between the fighters.
Image Layer(const Slide& s, bool second) {
    // Fully clear and as large as the page, so the layer can be laid over it without any offset.
    Image img(kW, kH, {0, 0, 0, 0});
    const std::vector<Rect> panels = Panels(s.layout);
    if (second) {
        // The sound word belongs to the page's last panel, whichever panel the balloon is in.
        const Rect& r = panels.back();
        const float u = FigureSize(r) / 100;
        // Centred midway between the fighters at chest height. The radius is 150 in a tall column
        // but about 111 in a strip 277 high, so that the star suits the panel.
        Burst(img, (StandX(r, false) + StandX(r, true)) / 2, Ground(r) - 70 * u,
              std::min(150.0f, r.h * 0.4f), s.b);
    } else {
        // Needs a line with text, just as the other branch needs a word; WriteComicSlides queues a
        // layer only when its text is present.
        Speech(img, panels[size_t(s.a.panel)], s.a, s.a.panel == 0);
    }
    return img;
}

}  // namespace

std::vector<ComicPanel> ComicPanels(const std::string& slide) {
    std::vector<ComicPanel> out;
    for (const Slide& s : kSlides)
        if (slide == s.name)
            for (const Rect& r : Panels(s.layout))
                out.push_back({int(r.x), int(r.y), PanelView(s.arena, r)});
    return out;
}

std::vector<ComicWords> ComicPageWords() {
    std::vector<ComicWords> out;
    for (const Slide& s : kSlides) {
        const Rect first = Panels(s.layout)[0];
        const CaptionFit fit = FitCaption(first, s.caption);
        ComicWords w{s.name,
                     s.caption,
                     {},
                     fit.box.x + 20 + float(LabelWidth(s.caption, fit.height, 700)),
                     fit.box.x + fit.box.w,
                     first.x + first.w};
        const std::vector<Rect> panels = Panels(s.layout);
        for (const Line* l : {&s.a, &s.page}) {
            if (!l->text) continue;
            w.said.push_back(l->text);
            const Rect& r = panels[size_t(l->panel)];
            const SpeechPlace at = PlaceSpeech(r, *l, l->panel == 0);
            const float half = at.fit.w / 2 + kBalloonInk, text = float(LabelWidth(l->text, at.fit.height, 700));
            w.balloons.push_back({at.cx - half, at.cy - kBalloonH / 2 - kBalloonInk, at.cx + half,
                                  at.cy + kBalloonH / 2 + kBalloonInk, at.cx - text / 2,
                                  at.cx + text / 2, r.x, r.y, r.x + r.w, r.y + r.h});
        }
        if (s.b) w.said.push_back(s.b);
        out.push_back(std::move(w));
    }
    return out;
}

bool WriteComicSlides(const std::string& dir) {
    const std::string folder = "textures/Komiks/";
    // Every panel shape of every arena the pages show, drawn once.
    std::vector<ArenaView> views;
    std::map<std::pair<int, int>, size_t> viewOf;
    for (const Slide& s : kSlides) {
        const std::vector<Rect> panels = Panels(s.layout);
        for (size_t p = 0; p < panels.size(); ++p) {
            const auto key = std::make_pair(s.arena, s.layout * 4 + int(p));
            if (viewOf.emplace(key, views.size()).second)
                views.push_back(PanelView(s.arena, panels[p]));
        }
    }
    std::vector<Image> backdrops;
    if (!DrawArenaViews(dir, views, backdrops)) return false;
    for (Image& b : backdrops) b = Toned(b);
    std::vector<PictureJob> jobs;
    const std::vector<FighterModel> models = BuildFighterModels();
    const std::vector<FighterModel>* cast = &models;
    int index = 0;
    for (const Slide& s : kSlides) {
        const std::string name = s.name;
        const bool jpg = name >= "slide_10" && name <= "slide_14";
        const Slide* slide = &s;
        std::vector<const Image*> mine;
        for (size_t p = 0; p < Panels(s.layout).size(); ++p)
            mine.push_back(&backdrops[viewOf.at({s.arena, s.layout * 4 + int(p)})]);
        jobs.push_back({folder + name + (jpg ? ".jpg" : ".png"),
                        [slide, index, cast, mine] { return Page(*slide, index, *cast, mine); }});
        // The layers the slide show blends over the page.
        if (s.a.text)
            jobs.push_back({folder + name + "_a.png", [slide] { return Layer(*slide, false); }});
        if (s.b)
            jobs.push_back({folder + name + "_b.png", [slide] { return Layer(*slide, true); }});
        ++index;
    }
    return WritePictures(dir, jobs);
}
