// The story's comic slides: pages of inked panels set in the arenas, with captions, and the
// layers the slide show blends over them (speech balloons and sound words on clear ground).
#include "makedata/MakeData.h"
#include "makedata/MenuArtKit.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kW = 1280, kH = 1024;
// In pixels. The margins leave an area of 1140 by 884 for the panels.
constexpr float kMargin = 70, kGutter = 26;
const Col kPaper = Hex(0xF4EEDC);
const Col kInkBlack = Hex(0x111111);
const Col kCaption = Hex(0xF3D36B);
const Col kBand = Hex(0xF2C230);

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

// A fighter in silhouette: pose 0 guard, 1 punch, 2 kick, 3 down, 4 arms raised. The hero
// wears a yellow headband, so that he is known in every panel.
void Figure(Image& img, float x, float ground, float size, bool facingRight, int pose, Col c,
            bool hero) {
    // All offsets are hundredths of size, and s mirrors them left to right. A standing head is
    // centred 100 units above the ground with radius 11, so at size 330 its top is about 366
    // pixels up.
    const float s = facingRight ? 1.0f : -1.0f, u = size / 100;
    // Lying down shares no joints with the standing poses, so it is drawn whole and returns early.
    // The head points the way the figure faces, and the body spans from 95 units behind x to 81 in
    // front.
    if (pose == 3) {
        Disc(img, x + s * 70 * u, ground - 12 * u, 11 * u, c);
        Stroke(img, x - s * 50 * u, ground - 10 * u, x + s * 55 * u, ground - 14 * u, 24 * u, c);
        Stroke(img, x - s * 50 * u, ground - 8 * u, x - s * 95 * u, ground - 4 * u, 12 * u, c);
        if (hero)
            Stroke(img, x + s * 66 * u, ground - 24 * u, x + s * 74 * u, ground, 5 * u, kBand);
        return;
    }
    const float hip = ground - 48 * u, neck = ground - 88 * u;
    Disc(img, x + s * 4 * u, neck - 12 * u, 11 * u, c);
    // The band goes on after the head disc, which would otherwise cover it. The second stroke is
    // its loose end, hanging behind the head.
    if (hero) {
        Stroke(img, x - s * 7 * u, neck - 15 * u, x + s * 15 * u, neck - 15 * u, 5 * u, kBand);
        Stroke(img, x - s * 7 * u, neck - 15 * u, x - s * 19 * u, neck - 8 * u, 3 * u, kBand);
    }
    Stroke(img, x, hip, x + s * 3 * u, neck, 22 * u, c);
    // Legs.
    if (pose == 2) {
        // The standing leg slants back, while the kicking foot reaches 58 units forward and 70
        // above the ground.
        Stroke(img, x, hip, x - s * 18 * u, ground, 10 * u, c);
        Stroke(img, x, hip, x + s * 58 * u, hip - 22 * u, 10 * u, c);
    } else {
        Stroke(img, x, hip, x - s * 20 * u, ground, 10 * u, c);
        Stroke(img, x, hip, x + s * 18 * u, ground, 10 * u, c);
    }
    // Arms.
    const float sh = neck + 6 * u;
    if (pose == 1) {
        // The leading arm is a single straight stroke to 62 units. The other is bent at the elbow,
        // so it takes two strokes.
        Stroke(img, x + s * 3 * u, sh, x + s * 62 * u, sh - 4 * u, 9 * u, c);
        Stroke(img, x + s * 3 * u, sh, x + s * 20 * u, sh + 16 * u, 9 * u, c);
        Stroke(img, x + s * 20 * u, sh + 16 * u, x + s * 26 * u, sh - 4 * u, 9 * u, c);
    } else if (pose == 4) {
        // Each arm bends at the elbow and ends 140 units above the ground, well over the head.
        // FigureSize has to leave room for this.
        Stroke(img, x + s * 3 * u, sh, x + s * 22 * u, sh - 30 * u, 9 * u, c);
        Stroke(img, x + s * 22 * u, sh - 30 * u, x + s * 26 * u, sh - 58 * u, 9 * u, c);
        Stroke(img, x + s * 3 * u, sh, x - s * 16 * u, sh - 30 * u, 9 * u, c);
        Stroke(img, x - s * 16 * u, sh - 30 * u, x - s * 18 * u, sh - 58 * u, 9 * u, c);
    } else {
        // Guard arms, used for the kick as well as for pose 0; both are bent, one a little ahead
        // of the other.
        Stroke(img, x + s * 3 * u, sh, x + s * 24 * u, sh + 18 * u, 9 * u, c);
        Stroke(img, x + s * 24 * u, sh + 18 * u, x + s * 30 * u, sh - 6 * u, 9 * u, c);
        Stroke(img, x + s * 3 * u, sh, x + s * 14 * u, sh + 22 * u, 9 * u, c);
        Stroke(img, x + s * 14 * u, sh + 22 * u, x + s * 20 * u, sh, 9 * u, c);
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

// The width is an estimate from the text length, not a measurement: "It is over." has 11
// characters and gets 11 * 19 + 40 = 249 pixels. A larger font needs a larger factor.
void Caption(Image& img, float x, float y, const std::u16string& text) {
    const float w = float(text.size()) * 19 + 40;
    SurfaceBox(img, x, y, w, 62, Surface::Tag, 2, 7);
    // The wash stops 4 pixels short of the box's edges to keep its rim, and at 0.8 lets some of
    // the surface show through.
    for (int yy = int(y) + 4; yy < int(y) + 58; ++yy)
        for (int xx = int(x) + 4; xx < int(x + w) - 4; ++xx) Blend(img, xx, yy, kCaption, 0.8f);
    DrawLabel(img, text, x + 20, y + 8, 46, kInkBlack, Align::Left, 700);
}

// (cx, cy) is the middle of the balloon and (tx, ty) the tip of its tail. The painting order
// matters: black tail, black oval, white oval, then a smaller white tail that opens the outline
// where tail and balloon meet, and the text last.
void Balloon(Image& img, float cx, float cy, float tx, float ty, const std::u16string& text) {
    const float w = float(text.size()) * 17 + 70, h = 96;
    const float tail[] = {cx - 24, cy + h * 0.3f, cx + 24, cy + h * 0.3f, tx, ty};
    Polygon(img, tail, 3, kInkBlack);
    for (int y = int(cy - h / 2 - 6); y < int(cy + h / 2 + 6); ++y)
        for (int x = int(cx - w / 2 - 6); x < int(cx + w / 2 + 6); ++x) {
            const float dx = (x + 0.5f - cx) / (w / 2), dy = (y + 0.5f - cy) / (h / 2);
            // A rough distance to the oval's edge in pixels, negative inside. Ink reaches out to d
            // = 5 and white to d = 0, each fading over one pixel; the difference is the outline.
            const float d = (std::sqrt(dx * dx + dy * dy) - 1) * std::min(w, h) / 2;
            Blend(img, x, y, kInkBlack, std::clamp(0.5f - (d - 5), 0.0f, 1.0f));
            Blend(img, x, y, Hex(0xFFFFFF), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    // Narrower at the root and drawn back 12% from the tip, so that a rim of the black tail stays
    // visible around it.
    const float inner[] = {cx - 16,       cy + h * 0.3f,          cx + 16,
                           cy + h * 0.3f, tx + (cx - tx) * 0.12f, ty + (cy - ty) * 0.12f};
    Polygon(img, inner, 3, Hex(0xFFFFFF));
    DrawLabel(img, text, cx, cy - 22, 40, kInkBlack, Align::Center, 700);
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
    // Stem of the output file names. Its alphabetical place also decides the page's file type.
    const char* name;
    int layout;  // 0 one wide over two, 1 two columns, 2 three strips, 3 one full panel
    // Scene of the first panel; later panels take the scenes that follow it.
    int arena;
    const char16_t* caption;
    // Per panel the hero's and the opponent's pose ('0'..'4', '-' absent).
    const char* poses[3];
    Line a;             // the first layer's balloon, if the page has one
    const char16_t* b;  // the second layer's sound word, if it has one
    Line page;          // a balloon drawn on the page itself
};

// The hero's way: a street fight for a name, the factory crew, the scrapyard and the five
// fights after it, the pool, the cage on the way to the boss, and the last fight at home.
const Slide kSlides[] = {
    {"slide_01",
     0,
     5,
     u"The estate never sleeps.",
     {"0-", "0-", "-0"},
     {0, false, u"I need a name here."},
     nullptr,
     {}},
    {"slide_02",
     1,
     4,
     u"Tonight the car park pays the winner.",
     {"00", "01"},
     {0, true, u"Fresh face. You will do."},
     nullptr,
     {}},
    {"slide_03",
     2,
     4,
     u"One fight won. The whole block heard it.",
     {"4-", "0-", "13"},
     {1, false, u"Who is next?"},
     u"THUD!",
     {}},
    {"slide_04",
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
     u"Nobody walks in here uninvited.",
     {"00"},
     {0, true, u"Turn around, kid."},
     nullptr,
     {}},
    {"slide_04b", 3, 0, u"So they sent their best.", {"01"}, {0, true, u"My turn."}, nullptr, {}},
    {"slide_04c", 3, 0, u"He did not last.", {"23"}, {0, false, u"Anyone else?"}, nullptr, {}},
    {"slide_04d",
     3,
     0,
     u"Now the whole city is watching.",
     {"0-"},
     {0, false, u"Who runs this city?"},
     nullptr,
     {}},
    {"slide_05",
     1,
     2,
     u"At the scrapyard, the rules are simple.",
     {"00", "20"},
     {0, true, u"Last one standing keeps the yard."},
     u"CLANG!",
     {}},
    {"slide_06",
     2,
     3,
     u"Five more fights. Five names crossed out.",
     {"13", "23", "4-"},
     {},
     nullptr,
     {2, false, u"Seven down."}},
    {"slide_07",
     0,
     1,
     u"The pool is drained. The crowd is not.",
     {"00", "10", "02"},
     {},
     nullptr,
     {0, true, u"The boss is waiting for you."}},
    {"slide_08",
     1,
     6,
     u"The cage. The door locks behind you.",
     {"0-", "10"},
     {0, false, u"Lock it, then."},
     nullptr,
     {}},
    {"slide_09",
     2,
     6,
     u"Every bout, another challenger.",
     {"0-", "23", "10"},
     {1, false, u"Who else wants in?"},
     u"WHAM!",
     {}},
    {"slide_10", 3, 7, u"Then the lights went out.", {"0-"}, {}, nullptr, {}},
    {"slide_11",
     3,
     7,
     u"A voice in the dark.",
     {"-0"},
     {},
     nullptr,
     {0, true, u"So you are the one."}},
    {"slide_12",
     3,
     7,
     u"The one they all answer to.",
     {"00"},
     {},
     nullptr,
     {0, true, u"Every street here is mine."}},
    {"slide_13", 3, 7, u"No crowd. No rules.", {"00"}, {}, nullptr, {0, false, u"Not for long."}},
    {"slide_14",
     3,
     7,
     u"He named the place: the estate, at dawn.",
     {"-4"},
     {0, true, u"Let them all watch you fall."},
     nullptr,
     {}},
    {"slide_15",
     0,
     5,
     u"Back where it started.",
     {"0-", "0-", "00"},
     {0, false, u"Home ground."},
     nullptr,
     {}},
    {"slide_16",
     1,
     5,
     u"The estate remembers its own.",
     {"00", "0-"},
     {0, true, u"The whole block is behind you."},
     nullptr,
     {}},
    {"slide_17",
     2,
     0,
     u"One more door to open.",
     {"0-", "00", "00"},
     {2, false, u"Let us finish this."},
     nullptr,
     {}},
    {"slide_18",
     0,
     5,
     u"It is over.",
     {"43", "0-", "4-"},
     {0, false, u"It is our city now."},
     nullptr,
     {}},
    {"slide_19",
     3,
     5,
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

const Col kHero = Hex(0x14151A), kFoe = Hex(0x3A1A16);

float FigureSize(const Rect& r) {
    // Smaller in a low panel, so that a head clears the caption and raised arms the border.
    return std::min(r.h * (r.h < 500 ? 0.5f : 0.62f), 330.0f);
}
float Ground(const Rect& r) {
    // The feet stand a tenth of the height above the lower edge. Figures, balloons and sound words
    // all measure from this line, so they move together.
    return r.y + r.h * 0.9f;
}
// Where a fighter stands in a panel: the hero left facing right, his opponent right.
float StandX(const Rect& r, bool foe) {
    return r.x + r.w * (foe ? 0.64f : 0.38f);
}

// A balloon over the speaker's head, or beside it in a low strip, kept inside his panel, its
// tail pointing at him.
void Speech(Image& img, const Rect& r, const Line& line, bool captioned) {
    // 112 units is just above the top of a standing head.
    const float u = FigureSize(r) / 100, headY = Ground(r) - 112 * u;
    const float headX = StandX(r, line.foe);
    // Must match the width formula in Balloon, or the placement below is worked out for a
    // different size.
    const float w = float(std::u16string(line.text).size()) * 17 + 70;
    const float side = line.foe ? 1.0f : -1.0f;
    float cx = headX + side * w * 0.15f, cy = headY - 200;
    // A full panel has headY = 496, so cy = 296 clears the limit of 220 and the balloon stays
    // overhead. In the top strip of layout 2, headY is about 164 and cy about -36, so the balloon
    // moves out to the speaker's own side at head height.
    if (cy < r.y + 150) {
        cx = headX + side * (w / 2 + 70);
        cy = headY + 10;
    }
    cx = std::clamp(cx, r.x + w / 2 + 20, r.x + r.w - w / 2 - 20);
    // Below the caption of a page's first panel.
    cy = std::clamp(cy, r.y + (captioned ? 150 : 60), r.y + r.h - 60);
    Balloon(img, cx, cy, headX, headY - 10 * u, line.text);
}

// Paints from back to front: paper, then for each panel the scene, night tint, figures and border,
// and finally the page's own balloon and the caption. The tint comes before the figures, so it
// darkens only the scene.
Image Page(const Slide& s, int index) {
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A faint grain for the paper: dividing by 7 spreads the noise over several pixels,
            // and 0.05 keeps the change in brightness small.
            const float n = TileNoise(x / 7.0f, y / 7.0f, 256, 140) - 0.5f;
            const Col c = Shade(kPaper, 1 + 0.05f * n);
            img.at(x, y) = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
        }
    const std::vector<Rect> panels = Panels(s.layout);
    for (size_t p = 0; p < panels.size(); ++p) {
        const Rect& r = panels[p];
        // The scene number wraps at 8: slide_09 starts at arena 6, so its three strips show 6, 7
        // and 0.
        Place(img, ArenaScene((s.arena + int(p)) % 8), r);
        // Night panels are darker.
        if ((index + int(p)) % 3 == 2)
            for (int y = int(r.y); y < int(r.y + r.h); ++y)
                for (int x = int(r.x); x < int(r.x + r.w); ++x)
                    Blend(img, x, y, Hex(0x0A0C18), 0.35f);
        // The hero's pose comes first: "13" is a punching hero and a fallen opponent. A panel
        // without a pose string gets both fighters on guard.
        const char* pose = s.poses[p] ? s.poses[p] : "00";
        // The opponent is drawn first so that the hero lies on top where they overlap. In a column
        // 648 wide they stand 168 pixels apart, while a punch reaches about 205.
        if (pose[1] != '-')
            Figure(img, StandX(r, true), Ground(r), FigureSize(r), false, pose[1] - '0', kFoe,
                   false);
        if (pose[0] != '-')
            Figure(img, StandX(r, false), Ground(r), FigureSize(r), true, pose[0] - '0', kHero,
                   true);
        PanelBorder(img, r);
    }
    if (s.page.text) Speech(img, panels[size_t(s.page.panel)], s.page, s.page.panel == 0);
    // The caption ends 80 pixels below the panel's top. A balloon in this panel is centred at
    // least 150 down, so its outline starts at about 96 and stays clear of it.
    Caption(img, panels[0].x + 18, panels[0].y + 18, s.caption);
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

bool WriteComicSlides(const std::string& dir) {
    const std::string folder = "textures/Komiks/";
    std::vector<PictureJob> jobs;
    int index = 0;
    for (const Slide& s : kSlides) {
        const std::string name = s.name;
        // Plain string comparison: slide_10 to slide_14 pass, while slide_04a sorts before them
        // and slide_15 after.
        const bool jpg = name >= "slide_10" && name <= "slide_14";
        // Points into the constant table, which lives as long as the program, so a job may use it
        // after this loop has moved on. The index changes on each pass and is therefore captured
        // by value.
        const Slide* slide = &s;
        jobs.push_back({folder + name + (jpg ? ".jpg" : ".png"),
                        [slide, index] { return Page(*slide, index); }});
        // The layers the slide show blends over the page.
        if (s.a.text)
            jobs.push_back({folder + name + "_a.png", [slide] { return Layer(*slide, false); }});
        // Both layers are PNG even where the page is JPEG, because JPEG cannot hold the clear
        // ground.
        if (s.b)
            jobs.push_back({folder + name + "_b.png", [slide] { return Layer(*slide, true); }});
        // Moves the night panel from page to page: index 0 darkens the third panel, index 1 the
        // second and index 2 the first. Adding a slide in the middle of the table shifts this for
        // all that follow.
        ++index;
    }
    return WritePictures(dir, jobs);
}
