// The menu pictures: a concrete wall behind everything, cream paper boards that carry the
// black texts, dark steel plaques behind the white button labels, orange tags for dialog
// buttons, and the item sheets (fighters, weapons, arenas) the set-up screens cut cells from.
#include "makedata/FighterArt.h"
#include "makedata/MakeData.h"
#include "makedata/MenuArtKit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;
const Col kInk = Hex(0x2A1F17);
const Col kOrange = Hex(0xE8731F);
const Col kRust = Hex(0xA8401A);
const Col kCream = Hex(0xF1E7CF);

// A column of dark plaques, one per cell of h pixels.
void Plaques(Image& img, int x, int y, int w, int h, int count, uint32_t seed) {
    // The box is inset 6 pixels at the sides and 10 above and below, so neighbouring plaques stand
    // 20 pixels apart. With w = 256 and h = 100 the first is 244 x 80 at (6, 10) and the second
    // starts at y = 110. The seed grows by one per cell.
    for (int i = 0; i < count; ++i)
        SurfaceBox(img, float(x + 6), float(y + i * h + 10), float(w - 12), float(h - 20),
                   Surface::Steel, 10, seed + uint32_t(i));
}

// Insets the tag 3 pixels on all sides, so callers can pass button cells that touch, as Dialog
// does, and still get a 6 pixel gap between the tags.
void Tag(Image& img, float x, float y, float w, float h, uint32_t seed) {
    SurfaceBox(img, x + 3, y + 3, w - 6, h - 6, Surface::Tag, 8, seed);
}

// A paper board with tape over two corners.
void Board(Image& img, float x, float y, float w, float h, uint32_t seed) {
    // The paper is laid first because the tape goes over it. Seeds up to seed + 2 are used up
    // here, which is why Dialog starts its buttons at seed + 5.
    SurfaceBox(img, x + 4, y + 4, w - 8, h - 8, Surface::Paper, 6, seed);
    Tape(img, x + 34, y + 18, 70, 22, -0.6f, seed + 1);
    Tape(img, x + w - 34, y + 18, 70, 22, 0.6f, seed + 2);
}

void Arrow(Image& img, float cx, float cy, float size, bool right) {
    // s mirrors the arrow about cx. The tip lies 0.55 of the size from the centre, the base 0.45
    // on the other side, and the half height is 0.6. For cx = 150 and size = 56 pointing right,
    // the base is at x = 124.8 and the tip at 180.8. The shadow's 3 pixel offset is not mirrored,
    // so it falls right and down for both directions.
    const float s = right ? 1.0f : -1.0f;
    const float shadow[] = {cx - s * size * 0.45f + 3, cy - size * 0.6f + 3,
                            cx + s * size * 0.55f + 3, cy + 3,
                            cx - s * size * 0.45f + 3, cy + size * 0.6f + 3};
    Polygon(img, shadow, 3, Hex(0x000000, 0.45f));
    const float pts[] = {cx - s * size * 0.45f, cy - size * 0.6f, cx + s * size * 0.55f, cy,
                         cx - s * size * 0.45f, cy + size * 0.6f};
    Polygon(img, pts, 3, kOrange);
}

// The wall behind the menus: rough concrete, sprayed orange slashes and a vignette.
Image Wall(int w, int h, uint32_t seed, bool logo) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Coarse, middle and fine grain with weights that add up to 1, so n stays within the
            // range of TileNoise itself.
            const float n = 0.55f * TileNoise(x / 90.0f, y / 90.0f, 64, seed) +
                            0.3f * TileNoise(x / 14.0f, y / 14.0f, 256, seed + 1) +
                            0.15f * TileNoise(x / 2.5f, y / 2.5f, 1024, seed + 2);
            // The bright spot sits right of and above the middle, at 55 percent of the width and
            // 45 percent of the height. The lower left corner is farthest away: dx and dy are both
            // 0.55 in size there, so the factor is 1 - 1.3 * 0.605 = 0.21 and never turns
            // negative.
            const float dx = (x - w * 0.55f) / w, dy = (y - h * 0.45f) / h;
            const float vignette = 1 - 1.3f * (dx * dx + dy * dy);
            const float v = (0.10f + 0.12f * n) * vignette;
            // Blue is scaled more than green and green more than red, which gives the grey a cold
            // tint. Alpha is 255, so a picture that starts from the wall is opaque.
            img.at(x, y) = {uint8_t(std::clamp(v * 255 * 1.02f, 0.0f, 255.0f)),
                            uint8_t(std::clamp(v * 255 * 1.05f, 0.0f, 255.0f)),
                            uint8_t(std::clamp(v * 255 * 1.18f, 0.0f, 255.0f)), 255};
        }
    // Slabs: faint joints every 256 pixels.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x % 256 == 0 || y % 192 == 0) Blend(img, x, y, Hex(0x000000, 0.35f));
    // Two sprayed slashes across the right side.
    for (int k = 0; k < 2; ++k) {
        // The slashes rise from near the bottom to the upper right. The second starts farther
        // right and ends at 1.03 w, past the picture's edge, so it runs out of the image.
        const float x0 = w * (0.42f + 0.2f * k), y0 = h * 0.95f, x1 = w * (0.98f + 0.05f * k),
                    y1 = h * (0.12f + 0.1f * k);
        // Columns left of w / 3 are skipped because the leftmost slash starts at 0.42 w; this
        // saves work and changes nothing in the 1024 pixel walls made here.
        for (int y = 0; y < h; ++y)
            for (int x = w / 3; x < w; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
                // The cross product over the length gives the distance from the slash's centre
                // line. The next value is the projection onto that line, 0 at the start and 1 at
                // the end, and it also drives the colour from orange to rust.
                const float dist = std::fabs((px - x0) * dy - (py - y0) * dx) / len;
                const float along = ((px - x0) * dx + (py - y0) * dy) / (len * len);
                if (along < 0 || along > 1) continue;
                // This is the half width, since it is compared with the distance to one side. The
                // noise depends on the position along the slash alone, so both edges swell and
                // shrink together.
                const float width = (k == 0 ? 38.0f : 16.0f) *
                                    (0.75f + 0.5f * TileNoise(along * 20, 0, 32, seed + 5 + k));
                // Paint fades out over the last 10 pixels. With width 38, a pixel 33 away gets a =
                // 0.5 and is blended at 0.5 * 0.55 = 0.275.
                const float a = std::clamp((width - dist) / 10.0f, 0.0f, 1.0f);
                if (a > 0) Blend(img, x, y, Mix(kOrange, kRust, along), a * 0.55f);
            }
    }
    if (logo) {
        // A dark copy goes down first, 6 pixels right and below the orange title, and is left as
        // its shadow.
        DrawLabel(img, u"KESTRUNE", w - 34, 26, 110, Hex(0x0B0C0F, 0.85f), Align::Right, 1000);
        DrawLabel(img, u"KESTRUNE", w - 40, 20, 110, kOrange, Align::Right, 1000);
        DrawLabel(img, u"STREET FIGHTING", w - 42, 132, 32, Hex(0xE9DDC4), Align::Right, 700);
    }
    return img;
}

// Draws three looks of the controls on a transparent sheet. Look n has its check boxes, thumb,
// edit field and track in the 50 pixel row starting at y = 50 n, and its option bar in a separate
// stack lower down. The x positions are the same for all looks, so moving one part here moves it
// for all three.
Image Controls() {
    Image img(1024, 512, {0, 0, 0, 0});
    for (int look = 0; look < 3; ++look) {
        const float y = float(look * 50);
        const uint32_t seed = 40 + uint32_t(look);
        // Check box: unchecked, then checked with a painted cross.
        for (int checked = 0; checked < 2; ++checked) {
            // The unchecked box takes x = 0 to 50 and the checked one the next 50. Both get the
            // same seed, and the cross is two strokes that meet at (x + 23, y + 34).
            const float x = float(checked * 50);
            SurfaceBox(img, x + 8, y + 8, 34, 34, Surface::Paper, 5, seed);
            if (checked) {
                Stroke(img, x + 15, y + 25, x + 23, y + 34, 6, kRust);
                Stroke(img, x + 23, y + 34, x + 38, y + 13, 6, kRust);
            }
        }
        // Slider thumb.
        Disc(img, 125 + 1.5f, y + 25 + 2, 15, Hex(0x000000, 0.45f));
        // Later looks have a lighter thumb: the mix towards pale orange is 0, 0.15 and 0.3. The
        // shadow has to be drawn before this disc and the highlight after the ring.
        Disc(img, 125, y + 25, 15, Mix(kOrange, Hex(0xF6BE6A), 0.15f * look));
        Ring(img, 125, y + 25, 14, 3, kInk);
        Disc(img, 121, y + 20, 4, Hex(0xFFFFFF, 0.45f));
        // Edit field: a paper strip with an inked underline.
        SurfaceBox(img, 152, y + 6, 196, 38, Surface::Paper, 4, seed + 3);
        Stroke(img, 164, y + 36, 336, y + 36, 2, Hex(0x3B2A1D, 0.5f));
        // Slider track: a groove with ticks.
        SurfaceBox(img, 560, y + 18, 280, 14, Surface::Steel, 7, seed + 5);
        // Eleven ticks, 26 pixels apart, run from x = 570 to 830, which leaves 10 pixels of the
        // groove free at both ends. Ticks 0, 5 and 10 are 4 pixels longer than the others.
        for (int t = 0; t <= 10; ++t) {
            const float tx = 570 + t * 26.0f;
            Stroke(img, tx, y + 36, tx, y + (t % 5 == 0 ? 46.0f : 42.0f), 2, kCream);
        }
        // Option background: a paper bar with arrows at both ends.
        const float oy = 310 + look * 40.0f;
        // Option bars repeat every 40 pixels from y = 310 and are 34 high, so 6 pixels stay clear
        // between them. The arrows are centred on the bar's height, 3 + 34 / 2 = 20, and sit 15
        // pixels in from either end.
        SurfaceBox(img, 102, oy + 3, 246, 34, Surface::Paper, 6, seed + 7);
        Arrow(img, 117, oy + 20, 16, false);
        Arrow(img, 333, oy + 20, 16, true);
    }
    return img;
}

// Builds the pointer in layers: a shadow, then a dark silhouette, then smaller orange shapes on
// top, so that the dark rim left uncovered becomes the outline. The silhouette's tip is at (2, 2).
Image Cursor() {
    Image img(64, 64, {0, 0, 0, 0});
    // A concave arrow, drawn as a convex head and a convex tail.
    const float head[] = {2, 2, 2, 40, 30, 30};
    // The tail's upper corners lie inside the head, so that no gap opens between the two polygons.
    // At x = 11 the head's lower edge is at y = 36.8 while the tail already begins at 31.
    const float tail[] = {11, 31, 19, 50, 26, 47, 18, 28};
    const float headIn[] = {5, 9, 5, 33, 23, 28};
    const float tailIn[] = {14, 33, 20, 46, 23, 45, 17, 31};
    // Pass 0 is the shadow, moved by 3 pixels; pass 1 is the silhouette in place. The order
    // matters, as the silhouette must cover the shadow.
    for (int pass = 0; pass < 2; ++pass) {
        const float d = pass == 0 ? 3.0f : 0.0f;
        const Col c = pass == 0 ? Hex(0x000000, 0.45f) : Hex(0x15171C);
        float h[6], t[8];
        for (int i = 0; i < 6; ++i) h[i] = head[i] + d;
        for (int i = 0; i < 8; ++i) t[i] = tail[i] + d;
        Polygon(img, h, 3, c);
        Polygon(img, t, 4, c);
    }
    Polygon(img, headIn, 3, kOrange);
    Polygon(img, tailIn, 4, kOrange);
    return img;
}

// Plaques on the left, a board at (300, 0) of 600 x 650.
Image OptionsSheet(uint32_t seed, int backWidth) {
    // backWidth widens the first plaque alone. With 300 that plaque is 288 wide and ends at x =
    // 294, still left of the board, whose paper starts at 304; a larger value would run under the
    // board.
    Image img(1024, 700, {0, 0, 0, 0});
    Plaques(img, 0, 0, backWidth, 100, 1, seed);
    // Has the size Plaques gives a 256 x 100 cell, but starts at y = 112 rather than 110, so it is
    // placed by hand.
    SurfaceBox(img, 6, 112, 244, 80, Surface::Steel, 10, seed + 1);
    Board(img, 300, 0, 600, 650, seed + 2);
    // A ruled heading band, as on a printed form.
    for (int i = 0; i < 2; ++i)
        Stroke(img, 340, 92.0f + i * 6, 860, 92.0f + i * 6, 2, Hex(0xA8401A, 0.65f));
    return img;
}

// The board fills the panelW x panelH source its screen shows; the buttons lie below it.
Image Dialog(int w, int panelW, int panelH, int buttonY, int buttonW, int buttonH, int buttons,
             uint32_t seed) {
    Image img(w, buttonY + buttonH, {0, 0, 0, 0});
    Board(img, 0, 0, float(panelW), float(panelH), seed);
    for (int i = 0; i < buttons; ++i)
        Tag(img, float(i * buttonW), float(buttonY), float(buttonW), float(buttonH), seed + 5 + i);
    return img;
}

// How far a portrait window reaches down a 300-high cell: the name below it is written on
// the board.
constexpr int kNameLine = 282;

// A set-up board: the frame with two portrait windows, locks, plaques and arrows.
Image SetupSheet(uint32_t seed) {
    // The upper 550 rows are the frame as it appears; from y = 600 down come loose parts: plaques
    // at the left, two rows of arrows under them, and the lock at (600, 600) in the same 200 x 300
    // size as a portrait cell.
    Image img(1024, 1000, {0, 0, 0, 0});
    Board(img, 5, 0, 950, 550, seed);
    // The windows end above the names, which are written on the board.
    Window(img, 150, 100, 200, kNameLine);
    // With kNameLine = 282 the window ends 18 pixels short of a full 300 pixel cell, leaving that
    // strip of board for the name. The windows span x = 150 to 350 and 570 to 770, which puts the
    // middle of the gap at 460, where the mark goes.
    Window(img, 570, 100, 200, kNameLine);
    // A versus mark between the two, above the arrows.
    DrawLabel(img, u"VS", 460, 100, 90, kRust, Align::Center, 1000);
    // The lock over a locked item: a dark wash and a padlock.
    for (int y = 600; y < 900; ++y)
        for (int x = 600; x < 800; ++x) Blend(img, x, y, Hex(0x0E0F12, 0.55f));
    // The shackle is a whole ring centred on the lock body's top edge. The body, drawn afterwards,
    // hides the lower half, so swapping the two would show the full ring.
    Ring(img, 700, 735, 26, 10, Hex(0xCFC6B0));
    SurfaceBox(img, 662, 735, 76, 64, Surface::Tag, 8, seed + 3);
    Disc(img, 700, 760, 7, kInk);
    Stroke(img, 700, 762, 700, 782, 6, kInk);
    Plaques(img, 0, 600, 250, 100, 2, seed + 4);
    for (int row = 0; row < 2; ++row) {
        // The two rows are 100 pixels apart, and in both the left arrow is centred at x = 50 and
        // the right one at 150.
        Arrow(img, 50, 850 + row * 100.0f, 56, false);
        Arrow(img, 150, 850 + row * 100.0f, 56, true);
    }
    return img;
}

Image Property() {
    // Seven icons are stacked in cells 40 pixels high, 7 * 40 = 280, and are centred on x = 20, so
    // they use just the left 40 of the 64 columns. A new icon needs a taller image and must keep
    // to this pitch.
    Image img(64, 280, {0, 0, 0, 0});
    // Power: a lightning bolt.
    const float bolt1[] = {24, 4, 8, 22, 20, 22};
    // The bolt's outline is concave, so it is put together from two triangles that overlap between
    // y = 18 and 22.
    const float bolt2[] = {16, 18, 28, 18, 12, 36};
    Polygon(img, bolt1, 3, kOrange);
    Polygon(img, bolt2, 3, kOrange);
    // Defence: a shield.
    const float guard[] = {6, 46, 34, 46, 34, 62, 20, 76, 6, 62};
    Polygon(img, guard, 5, Hex(0x6F8FB0));
    Stroke(img, 20, 49, 20, 70, 3, kCream);
    // Health: a heart.
    Disc(img, 13, 94, 8, Hex(0xC62828));
    Disc(img, 27, 94, 8, Hex(0xC62828));
    // The triangle's upper corners touch the outer edges of the discs, which keeps the outline
    // smooth. At y = 97, 3 below the centres, a disc of radius 8 reaches sqrt(64 - 9) = 7.4
    // sideways, so the edges are at 5.6 and 34.4.
    const float heart[] = {5.5f, 97, 34.5f, 97, 20, 114};
    Polygon(img, heart, 3, Hex(0xC62828));
    // IQ: a star.
    float star[20];
    for (int i = 0; i < 10; ++i) {
        // Even points lie on the outer radius 18 and odd ones on the inner radius 8, 36 degrees
        // apart. Starting at -90 degrees puts point 0 at (20, 123), straight up, because y grows
        // downwards.
        const float r = i % 2 == 0 ? 18.0f : 8.0f, a = -kPi / 2 + i * kPi / 5;
        star[2 * i] = 20 + r * std::cos(a);
        star[2 * i + 1] = 141 + r * std::sin(a);
    }
    for (int i = 0; i < 5; ++i) {
        // The star is concave too, so it is filled as ten triangles around its centre: this one
        // runs from outer point 2i to the inner point after it, tri2 from there to the next outer
        // point. At i = 4 the index 4i + 4 = 20 wraps to 0 and closes the star.
        const float tri[] = {
            20, 141, star[4 * i], star[4 * i + 1], star[(4 * i + 2) % 20], star[(4 * i + 3) % 20]};
        Polygon(img, tri, 3, kOrange);
        const float tri2[] = {20,
                              141,
                              star[(4 * i + 2) % 20],
                              star[(4 * i + 3) % 20],
                              star[(4 * i + 4) % 20],
                              star[(4 * i + 5) % 20]};
        Polygon(img, tri2, 3, kOrange);
    }
    // Damage: a fist-like burst.
    Disc(img, 20, 180, 15, kRust);
    Stroke(img, 8, 170, 32, 190, 5, kOrange);
    Stroke(img, 32, 170, 8, 190, 5, kOrange);
    // Defence: a shield.
    const float shield[] = {6, 206, 34, 206, 34, 222, 20, 236, 6, 222};
    Polygon(img, shield, 5, Hex(0x6F8FB0));
    Stroke(img, 20, 209, 20, 230, 3, kCream);
    // Reach: a double arrow.
    Stroke(img, 6, 260, 34, 260, 4, kCream);
    const float l[] = {4, 260, 13, 252, 13, 268};
    const float r[] = {36, 260, 27, 252, 27, 268};
    Polygon(img, l, 3, kCream);
    Polygon(img, r, 3, kCream);
    return img;
}

// A card from the fighter's model; locked, the same figure in shadow with a question mark.
void PlaceFighterCard(Image& img, int x0, int y0, const Image& card, bool locked) {
    for (int y = 0; y < card.height; ++y)
        for (int x = 0; x < card.width; ++x) {
            Rgba p = card.at(x, y);
            if (locked) p = {0x24, 0x26, 0x2B, p.a};
            img.at(x0 + x, y0 + y) = p;
        }
    if (locked)
        DrawLabel(img, u"?", x0 + card.width / 2.0f, y0 + 70.0f, 120, Hex(0xE8731F, 0.9f),
                  Align::Center, 1000);
}

Image Fighters() {
    Image img(2048, 1200, {0, 0, 0, 0});
    const std::vector<FighterModel> models = BuildFighterModels();
    for (int i = 0; i < 14; ++i) {
        const int x = kCardWidth * (i % 7), y = kCardHeight * (i / 7);
        const Image card = FighterCard(models[size_t(i)]);
        PlaceFighterCard(img, x, y, card, false);
        PlaceFighterCard(img, x, y + 600, card, true);
    }
    // The backdrop behind a portrait, and the empty cell of no profile.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            const float dx = (x - 100) / 120.0f, dy = (y - 130) / 200.0f;
            const float glow = std::clamp(1 - (dx * dx + dy * dy), 0.0f, 1.0f);
            img.at(1400 + x, y) = {uint8_t(30 + 150 * glow), uint8_t(26 + 70 * glow),
                                   uint8_t(22 + 30 * glow), 255};
            if ((x / 6 + y / 6) % 2 == 0 &&
                ((x % 6) - 3) * ((x % 6) - 3) + ((y % 6) - 3) * ((y % 6) - 3) < 3)
                Blend(img, 1400 + x, y, Hex(0x000000, 0.25f));
            img.at(1600 + x, y) = {34, 36, 42, 255};
        }
    DrawLabel(img, u"?", 1700, 70, 120, Hex(0x55585F), Align::Center, 1000);
    return img;
}

// One weapon drawn into a 200 x 300 card.
void WeaponCard(Image& img, int x0, int y0, int w, bool locked) {
    const float cx = x0 + 100.0f, cy = y0 + 150.0f;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 200; ++x) {
            const float dx = (x - 100) / 110.0f, dy = (y - 150) / 170.0f;
            const float glow = std::clamp(1 - (dx * dx + dy * dy), 0.0f, 1.0f);
            // The whole cell: the screen's window shows all of it.
            const float d = BoxDistance(x + 0.5f, y + 0.5f, 0, 0, 200, 300, 0);
            Blend(img, x0 + x, y0 + y,
                  {0.08f + 0.25f * glow, 0.08f + 0.12f * glow, 0.09f + 0.05f * glow, 1},
                  std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    if (w == 0) {
        // Bare hands: a fist.
        Disc(img, cx, cy, 42, locked ? Hex(0x303238) : Hex(0xD9A47E));
        for (int k = 0; k < 4; ++k)
            Stroke(img, cx - 30 + 20 * k, cy - 30, cx - 30 + 20 * k, cy - 8, 14,
                   locked ? Hex(0x222428) : Hex(0xC08A66));
    } else {
        // The weapon's own mesh; locked, its shadow.
        const Image pic = DrawWeapon(w, 184, 284, 3);
        for (int y = 0; y < pic.height; ++y)
            for (int x = 0; x < pic.width; ++x) {
                const Rgba& p = pic.at(x, y);
                if (p.a == 0) continue;
                const Col c =
                    locked ? Hex(0x303238) : Col{p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, 1};
                Blend(img, x0 + 8 + x, y0 + 8 + y, c, p.a / 255.0f);
            }
    }
    if (locked) DrawLabel(img, u"?", cx, cy - 70, 120, Hex(0xE8731F, 0.9f), Align::Center, 1000);
}

Image Weapons() {
    Image img(2048, 1200, {0, 0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        // Ten cards to a row, with the locked copies 600 pixels lower: weapon 13 is at (600, 300)
        // and its locked card at (600, 900).
        const int x = 200 * (i % 10), y = 300 * (i / 10);
        WeaponCard(img, x, y, i, false);
        WeaponCard(img, x, y + 600, i, true);
    }
    return img;
}

// Colours and scene for one arena picture. skyTop does double duty: at half brightness it also
// colours the dark silhouettes. accent is used for lamps, windows, water lines and other scene
// details, depending on kind.
struct ArenaLook {
    uint32_t skyTop, skyBottom, ground, accent;
    int kind;  // 0 factory, 1 pool, 2 scrapyard, 3 building site, 4 car park, 5 estate, 6
               // cage, 7 test
};
// Indexed by location number. ArenaScene masks its argument with 7 and Locations loops to 8, so
// the table must keep eight entries.
const ArenaLook kArenas[8] = {
    {0x3A2A2E, 0xC8612A, 0x2A2622, 0xF0A040, 0}, {0x0E2A44, 0x3C8AB0, 0x1E6A8A, 0xBFE8F4, 1},
    {0x3C2E24, 0xB08A5A, 0x3A3024, 0xC06A2A, 2}, {0x4A6A8A, 0xE0C090, 0x6A5A44, 0xF2C21E, 3},
    {0x121622, 0x3A4256, 0x2A2C30, 0xF4E27A, 4}, {0x2A1E3A, 0xD07A5A, 0x34302E, 0xFFD37A, 5},
    {0x1A1A1C, 0x4A4440, 0x2C2824, 0xD8B070, 6}, {0x202630, 0x5A6878, 0x30343A, 0x7AD0F0, 7},
};

// A 400 x 300 card at (x0, y0), greyed under a question mark while the place is locked.
void PlaceCard(Image& img, int x0, int y0, const Image& pic, bool locked) {
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            Rgba p = pic.at(x, y);
            if (locked) {
                const uint8_t g = uint8_t((p.r * 30 + p.g * 59 + p.b * 11) / 100 / 3);
                p = {g, g, uint8_t(g + 4), 255};
            }
            img.at(x0 + x, y0 + y) = p;
        }
    if (locked)
        DrawLabel(img, u"?", x0 + 200.0f, y0 + 50.0f, 160, Hex(0xE8731F, 0.9f), Align::Center,
                  1000);
}

Image ArenaPicture(const ArenaLook& a, uint32_t seed) {
    Image pic(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) {
            const float t = y / 190.0f;
            Col c = y < 190 ? Mix(Hex(a.skyTop), Hex(a.skyBottom), t)
                            : Shade(Hex(a.ground),
                                    0.8f + 0.4f * TileNoise(x / 8.0f, y / 8.0f, 64, seed));
            pic.at(x, y) = {uint8_t(c.r * 255), uint8_t(c.g * 255), uint8_t(c.b * 255), 255};
        }
    const Col sil = Shade(Hex(a.skyTop), 0.5f);
    switch (a.kind) {
        case 0:  // factory: halls and chimneys
            SurfaceBox(pic, 20, 110, 180, 90, Surface::Steel, 2, seed);
            SurfaceBox(pic, 210, 90, 170, 110, Surface::Steel, 2, seed + 1);
            for (int k = 0; k < 3; ++k)
                Stroke(pic, 60.0f + 50 * k, 40, 60.0f + 50 * k, 120, 16, sil);
            for (int k = 0; k < 6; ++k) Disc(pic, 240.0f + 22 * k, 130, 5, Hex(a.accent));
            break;
        case 1:  // pool: tiles and water
            for (int y = 200; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    if (x % 25 == 0 || y % 25 == 0) Blend(pic, x, y, Hex(0xFFFFFF, 0.35f));
            for (int k = 0; k < 6; ++k)
                Stroke(pic, 0, 215.0f + 14 * k, 400, 220.0f + 14 * k, 2, Hex(a.accent, 0.5f));
            Stroke(pic, 320, 120, 320, 200, 6, Hex(0xD0D4D8));
            Stroke(pic, 350, 120, 350, 200, 6, Hex(0xD0D4D8));
            break;
        case 2:  // scrapyard: heaps and a crane
            for (int k = 0; k < 4; ++k) {
                const float hx = 50.0f + 100 * k;
                const float heap[] = {hx - 70, 200, hx, 120.0f + 15 * (k % 2), hx + 70, 200};
                Polygon(pic, heap, 3, Shade(Hex(a.accent), 0.5f + 0.1f * k));
            }
            Stroke(pic, 300, 40, 300, 200, 10, sil);
            Stroke(pic, 300, 44, 380, 70, 8, sil);
            break;
        case 3:  // building site: a frame and a crane
            for (int k = 0; k < 4; ++k)
                Stroke(pic, 40.0f + 50 * k, 80, 40.0f + 50 * k, 200, 8, sil);
            for (int k = 0; k < 3; ++k)
                Stroke(pic, 40, 90.0f + 40 * k, 190, 90.0f + 40 * k, 6, sil);
            Stroke(pic, 290, 30, 290, 200, 10, Hex(a.accent));
            Stroke(pic, 220, 40, 390, 40, 8, Hex(a.accent));
            break;
        case 4:  // car park: pillars and lamps
            for (int k = 0; k < 5; ++k) {
                SurfaceBox(pic, 20.0f + 85 * k, 60, 26, 140, Surface::Steel, 2, seed + k);
                Disc(pic, 60.0f + 85 * k, 70, 8, Hex(a.accent));
            }
            for (int k = 0; k < 8; ++k)
                Stroke(pic, 20.0f + 50 * k, 260, 40.0f + 50 * k, 230, 4, Hex(0xF0F0F0, 0.6f));
            break;
        case 5:  // housing estate: blocks with lit windows
            for (int b = 0; b < 3; ++b) {
                const float bx = 20.0f + 130 * b, by = 50.0f + 30 * (b % 2);
                for (int y = int(by); y < 200; ++y)
                    for (int x = int(bx); x < int(bx + 110); ++x) Blend(pic, x, y, sil);
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 5; ++c)
                        if ((r * 7 + c * 3 + b) % 4 != 0)
                            for (int y = 0; y < 8; ++y)
                                for (int x = 0; x < 12; ++x)
                                    Blend(pic, int(bx) + 8 + c * 20 + x, int(by) + 10 + r * 17 + y,
                                          Hex(a.accent, 0.8f));
            }
            break;
        case 6:  // cage: a lit mat inside posts and wire mesh
            for (int y = 0; y < 300; ++y)
                for (int x = 0; x < 400; ++x) {
                    // The spotlight's cone from the rig and its pool on the mat.
                    const float cone = 1 - std::abs(x - 200.0f) / (60 + 0.6f * y);
                    if (cone > 0 && y < 230) Blend(pic, x, y, Hex(a.accent), 0.12f * cone);
                    const float dx = (x - 200.0f) / 170, dy = (y - 235.0f) / 45;
                    const float d = dx * dx + dy * dy;
                    if (d < 1) Blend(pic, x, y, Hex(0xB8B0A0), 0.55f);
                    if (d < 0.08f) Blend(pic, x, y, Hex(0xA03028), 0.7f);
                }
            for (int k = 0; k <= 12; ++k) {
                Stroke(pic, 20.0f + 30 * k - 60, 70, 20.0f + 30 * k + 60, 200, 1.2f,
                       Hex(0xB8BCC0, 0.45f));
                Stroke(pic, 20.0f + 30 * k + 60, 70, 20.0f + 30 * k - 60, 200, 1.2f,
                       Hex(0xB8BCC0, 0.45f));
            }
            for (int k = 0; k < 5; ++k)
                Stroke(pic, 20.0f + 90 * k, 62, 20.0f + 90 * k, 205, 7, Hex(0x9A9EA4));
            Stroke(pic, 10, 66, 390, 66, 6, Hex(0x9A9EA4));
            Stroke(pic, 10, 200, 390, 200, 4, Hex(0x6A6E74));
            break;
        default:  // test: a grid floor
            for (int y = 190; y < 300; ++y)
                for (int x = 0; x < 400; ++x)
                    if (x % 40 == 0 || (y - 190) % 20 == 0) Blend(pic, x, y, Hex(a.accent, 0.5f));
            break;
    }
    return pic;
}

}  // namespace

Image LocationSheet(const std::vector<Image>* cards) {
    Image img(2048, 2048, {0, 0, 0, 0});
    Board(img, 0, 0, 790, 550, 80);
    // The window ends above the name, which is written on the board.
    Window(img, 190, 100, 400, kNameLine);
    // The lock, buttons and arrows of the arena screen.
    for (int y = 600; y < 900; ++y)
        for (int x = 1600; x < 2000; ++x) Blend(img, x, y, Hex(0x0E0F12, 0.5f));
    Ring(img, 1800, 735, 30, 11, Hex(0xCFC6B0));
    SurfaceBox(img, 1756, 735, 88, 72, Surface::Tag, 8, 81);
    Disc(img, 1800, 763, 8, kInk);
    SurfaceBox(img, 206, 610, 288, 80, Surface::Steel, 10, 82);
    Arrow(img, 50, 650, 56, false);
    Arrow(img, 150, 650, 56, true);
    for (int i = 0; i < 8; ++i) {
        const int x = 800 + 400 * (i % 3), y = 300 * (i / 3);
        const Image pic = cards ? (*cards)[i] : ArenaPicture(kArenas[i], 90 + uint32_t(i));
        PlaceCard(img, x, y, pic, false);
        PlaceCard(img, x, y + 1000, pic, true);
    }
    return img;
}

namespace {

Image Hud() {
    Image img(1024, 128, {0, 0, 0, 0});
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? 0.0f : 620.0f;
        SurfaceBox(img, x + 2, 2, 396, 60, Surface::Slate, 10, 100 + side);
        // The trough the bar fills, and the badge for the round wins, tall enough for the
        // digit the screen writes centred on it (from y 4 to 36).
        const float trough = side == 0 ? 86.0f : 641.0f;
        SurfaceBox(img, trough, 6, 288, 38, Surface::Steel, 6, 102);
        const float badge = side == 0 ? 10.0f : 934.0f;
        SurfaceBox(img, badge, 1, 70, 56, Surface::Paper, 20, 103 + side);
    }
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 280; ++x) {
            const float t = x / 279.0f;
            Col c = Mix(Hex(0xC0261E), Hex(0xF2C21E), t);
            if (y < 10) c = Mix(c, Hex(0xFFFFFF), 0.35f * (1 - y / 10.0f));
            if (y > 24) c = Shade(c, 0.75f);
            const float d = BoxDistance(x + 0.5f, y + 0.5f, 0, 2, 280, 26, 5);
            Blend(img, x, 80 + y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
    return img;
}

Image InGame() {
    Image img(1024, 512, {0, 0, 0, 0});
    for (int i = 0; i < 4; ++i) Tag(img, 4, i * 100.0f + 8, 342, 84, 110 + uint32_t(i));
    // The panel starts at x = 350, just right of the tags, which end at 346, so the two can be cut
    // out separately.
    SurfaceBox(img, 350, 0, 450, 500, Surface::Slate, 12, 115);
    DrawLabel(img, u"PAUSE", 575, 440, 44, Hex(0xE8731F, 0.6f), Align::Center, 1000);
    return img;
}

// Five cells of 100 pixels fill the height of 500 exactly. Three entries of the picture table use
// this one function, so a change here alters the main, options and game mode sheets together.
Image PlaqueColumn() {
    Image column(256, 500, {0, 0, 0, 0});
    Plaques(column, 0, 0, 256, 100, 5, 20);
    return column;
}

// A notice: a board with a window for the item picture and the colour its OK button reads
// from a single texel at (0, 510).
Image Notice(float wx, float wy, float ww, float wh, uint32_t seed) {
    Image img(520, 512, {0, 0, 0, 0});
    Board(img, 0, 0, 515, 500, seed);
    if (ww > 0) Window(img, wx, wy, ww, wh);
    // A paper label over the window's lower edge, where the item's name is written.
    if (ww > 0)
        SurfaceBox(img, wx + ww / 2 - 110, wy + wh - 22, 220, 44, Surface::Paper, 6, seed + 7);
    // The button's texel shows below the board's lower left corner, so it is the tip of an
    // orange corner guard clipped over that corner; the last column too, for the filtered
    // samples that wrap around.
    const float shadow[] = {0, 453, 0, 512, 62, 512};
    Polygon(img, shadow, 3, Hex(0x000000, 0.35f));
    const float guard[] = {0, 456, 0, 512, 56, 512};
    Polygon(img, guard, 3, kOrange);
    for (int y = 509; y < 512; ++y)
        for (int x : {0, 1, 519}) img.at(x, y) = {232, 115, 31, 255};
    return img;
}

Image Profile() {
    // Two tags side by side at the top, then from y = 100 two separate boards, the right one 150
    // pixels taller. The right board sets the picture's height: it ends at 650 of 656.
    Image img(1024, 656, {0, 0, 0, 0});
    Tag(img, 0, 0, 200, 60, 120);
    Tag(img, 200, 0, 200, 60, 121);
    Board(img, 0, 100, 480, 400, 122);
    Window(img, 84, 170, 147, 200);
    Board(img, 500, 100, 500, 550, 123);
    Window(img, 675, 225, 150, 200);
    return img;
}

// The board ends inside the rows its screen shows: all 768, or the help screen's 700.
Image Sheet(uint32_t seed, bool window, int lines, int boardHeight = 708) {
    Image img = Wall(1024, 768, seed, false);
    Board(img, 40, 30, 944, float(boardHeight), seed + 1);
    if (window) Window(img, 180, 110, 200, kNameLine);
    for (int i = 0; i < lines; ++i) {
        const float y = 95.0f + i * 50;
        Stroke(img, 560, y, 920, y, 1.5f, Hex(0x3B2A1D, 0.25f));
    }
    return img;
}

// The chapter list: a board with transparent surroundings (the screen draws it over the menu
// wall at (50, 100), shrunk from 1024 x 768 to 924 x 618), ruled under the title and each
// chapter's line. It starts right of x 330 on the screen, so that the white labels of the
// story buttons to its left stand on the dark wall.
Image ChapterList() {
    Image img(1024, 768, {0, 0, 0, 0});
    const float sx = 1024.0f / 924, sy = 768.0f / 618;
    const float left = (330 - 50) * sx;
    Board(img, left, 20, 1004 - left, 728, 63);
    for (int i = 0; i < 7; ++i) {
        const float y = (i == 0 ? 222.0f : 272.0f + 60 * (i - 1)) - 100;
        const Col rule = i == 0 ? Hex(0xA8401A, 0.65f) : Hex(0x3B2A1D, 0.25f);
        Stroke(img, (380 - 50) * sx, y * sy, (900 - 50) * sx, y * sy, i == 0 ? 2.5f : 1.5f, rule);
    }
    return img;
}

Image Credits() {
    Image img(2048, 2048, {0, 0, 0, 0});
    struct Line {
        const char16_t* text;
        int size;
        bool heading;
    };
    // An empty text is a spacer whose size just adds height. Both columns must be given all 22
    // entries: a missing one would be zero-filled, and the loop below would read through its null
    // text.
    static const Line kColumns[2][22] = {
        {{u"KESTRUNE", 140, true},
         {u"", 60, false},
         {u"GAME DESIGN", 56, true},
         {u"Marta Wierzbicka", 48, false},
         {u"Tomasz Olender", 48, false},
         {u"", 60, false},
         {u"PROGRAMMING", 56, true},
         {u"Pawel Sroka", 48, false},
         {u"Agnieszka Kral", 48, false},
         {u"Jakub Nowinski", 48, false},
         {u"", 60, false},
         {u"FIGHTERS AND ANIMATION", 56, true},
         {u"Kamil Ostrowski", 48, false},
         {u"Ewa Dabrowska", 48, false},
         {u"", 60, false},
         {u"ARENAS", 56, true},
         {u"Lukasz Mazur", 48, false},
         {u"Zofia Pietrzak", 48, false},
         {u"", 60, false},
         {u"PHYSICS", 56, true},
         {u"Michal Bednarek", 48, false},
         {u"", 60, false}},
        {{u"MUSIC AND SOUND", 56, true},
         {u"Krzysztof Lis", 48, false},
         {u"Natalia Zajac", 48, false},
         {u"", 60, false},
         {u"COMIC STORY", 56, true},
         {u"Piotr Kwiatek", 48, false},
         {u"", 60, false},
         {u"TESTING", 56, true},
         {u"Ola Wrona", 48, false},
         {u"Bartek Czarny", 48, false},
         {u"Iga Sowa", 48, false},
         {u"", 60, false},
         {u"VOICES", 56, true},
         {u"Rafal Grab", 48, false},
         {u"Dorota Kos", 48, false},
         {u"", 60, false},
         {u"THANKS TO", 56, true},
         {u"everyone who played", 48, false},
         {u"the early builds", 48, false},
         {u"", 120, false},
         {u"THANK YOU FOR PLAYING", 64, true},
         {u"", 60, false}},
    };
    for (int c = 0; c < 2; ++c) {
        // The columns start at different heights and are centred on x = 512 and 1536.
        float y = c == 0 ? 300.0f : 60.0f;
        for (const Line& l : kColumns[c]) {
            if (l.text[0])
                DrawLabel(img, l.text, 1024.0f * c + 512, y, l.size,
                          l.heading ? kOrange : Hex(0xEFE6D2), Align::Center,
                          l.heading ? 1000 : 600, 4);
            // Line spacing is 1.6 times the entry's size, spacers included. The title of size 140
            // moves y from 300 to 524, and the spacer of 60 after it to 620.
            y += l.size * 1.6f;
        }
    }
    return img;
}

// The comic frame over the slides: a border of inked paper with an open middle.
Image ComicFrame() {
    Image img(1280, 1024, {0, 0, 0, 0});
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1280; ++x) {
            const float inner = BoxDistance(x + 0.5f, y + 0.5f, 40, 40, 1200, 944, 6);
            // The opening, 1200 x 944, leaves a border 40 pixels wide on all sides. Pixels well
            // inside it are skipped and stay transparent, so the slide shows through.
            if (inner < -0.5f) continue;
            const float n = TileNoise(x / 5.0f, y / 5.0f, 256, 130) - 0.5f;
            Col c = Shade(kCream, 0.95f + 0.1f * n);
            // The first 8 pixels outside the opening become the black ink line; the rest stays
            // cream paper.
            if (inner < 8) c = Hex(0x111111);
            Blend(img, x, y, c, std::clamp(inner + 0.5f, 0.0f, 1.0f));
        }
    return img;
}

}  // namespace

Image ArenaScene(int location) {
    return ArenaPicture(kArenas[location & 7], 90 + uint32_t(location & 7));
}

bool WriteMenuArtFiles(const std::string& dir, const std::vector<std::string>& only) {
    struct Picture {
        const char* path;
        Image (*make)();
    };
    static const Picture kPictures[] = {
        {"textures/menu/controls.png", Controls},
        {"textures/menu/cursor.png", Cursor},
        {"textures/menu/back.jpg", [] { return Wall(1024, 768, 7, true); }},
        {"textures/menu/main.png", PlaqueColumn},
        {"textures/menu/options.png", PlaqueColumn},
        {"textures/menu/gamemode.png", PlaqueColumn},
        {"textures/menu/video.png", [] { return OptionsSheet(24, 256); }},
        {"textures/menu/sound.png", [] { return OptionsSheet(25, 256); }},
        {"textures/menu/control.png", [] { return OptionsSheet(26, 256); }},
        {"textures/menu/Other.png", [] { return OptionsSheet(27, 300); }},
        {"textures/menu/yesno.png", [] { return Dialog(512, 500, 300, 300, 150, 60, 2, 30); }},
        {"textures/menu/ok.png", [] { return Dialog(512, 500, 300, 300, 150, 60, 1, 31); }},
        {"textures/menu/login.png", [] { return Dialog(512, 512, 370, 400, 150, 70, 2, 32); }},
        {"textures/menu/newcombo.png", [] { return Dialog(512, 500, 300, 300, 150, 60, 1, 33); }},
        {"textures/menu/credits_bg.jpg", [] { return Wall(1024, 768, 11, false); }},
        {"textures/menu/credits.png", Credits},
        {"textures/menu/setfighters.png", [] { return SetupSheet(40); }},
        {"textures/menu/setweapons.png", [] { return SetupSheet(41); }},
        {"textures/menu/property.png", Property},
        {"textures/menu/fighters.png", Fighters},
        {"textures/menu/Weapons.png", Weapons},
        {"textures/menu/locations.png", [] { return LocationSheet(nullptr); }},
        {"textures/menu/HUD.png", Hud},
        {"textures/menu/ingame.png", InGame},
        {"textures/menu/newlocation.png", [] { return Notice(75, 120, 350, 265, 50); }},
        {"textures/menu/newfighter.png", [] { return Notice(180, 120, 167, 250, 51); }},
        {"textures/menu/newweapon.png", [] { return Notice(180, 120, 167, 250, 52); }},
        {"textures/menu/profile.png", Profile},
        {"textures/menu/character.png", [] { return Sheet(60, true, 11); }},
        {"textures/menu/statistic.png", [] { return Sheet(61, false, 0); }},
        {"textures/menu/kariera.png", [] { return Sheet(62, true, 0); }},
        {"textures/menu/spis.png", ChapterList},
        {"textures/menu/help.png", [] { return Sheet(64, false, 0, 664); }},
        {"textures/Komiks/ramka.png", ComicFrame},
    };
    std::vector<PictureJob> jobs;
    for (const Picture& p : kPictures) {
        const std::string path = p.path;
        if (!only.empty() && std::find(only.begin(), only.end(), path) == only.end()) continue;
        jobs.push_back({path, p.make});
    }
    return WritePictures(dir, jobs);
}

bool WriteMenuArt(const std::string& dir) {
    return WriteMenuArtFiles(dir, {});
}
