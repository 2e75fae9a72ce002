// Pictures of the fighters agree with their models: the fighter-choice cards wear the model's
// clothes and hair, and every drawn pose fits its picture.
#include "TestSupport.h"
#include "makedata/FighterArt.h"
#include "makedata/FighterRig.h"
#include "makedata/MakeData.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

struct Colour {
    float r, g, b;
};

// The colours that cover at least `share` of the pixels, by bins of 32 levels a channel,
// each as the mean of its bin; most common first.
std::vector<Colour> CommonColours(const std::vector<Colour>& px, float share) {
    std::map<int, std::pair<int, Colour>> bins;
    for (const Colour& c : px) {
        int key = int(c.r) / 32 * 64 + int(c.g) / 32 * 8 + int(c.b) / 32;
        auto& [n, sum] = bins[key];
        ++n;
        sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
    }
    std::vector<std::pair<int, Colour>> found;
    for (auto& [key, bin] : bins)
        if (float(bin.first) >= share * float(px.size()))
            found.push_back({bin.first,
                             {bin.second.r / float(bin.first), bin.second.g / float(bin.first),
                              bin.second.b / float(bin.first)}});
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<Colour> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// A lit picture of a cloth shows its colour brighter or darker: the smallest distance
// between seen and any brightness of cloth within the light's range.
float LitDistance(Colour seen, Colour cloth) {
    float tt = cloth.r * cloth.r + cloth.g * cloth.g + cloth.b * cloth.b;
    float s = tt > 0 ? (seen.r * cloth.r + seen.g * cloth.g + seen.b * cloth.b) / tt : 1;
    s = std::clamp(s, 0.3f, 1.4f);
    return std::hypot(seen.r - s * cloth.r, seen.g - s * cloth.g, seen.b - s * cloth.b);
}

// The texture's colours around the texel that the model vertex nearest to `point` (metres,
// calibration pose) maps to.
std::vector<Colour> TextureAround(const FighterModel& m, Vec3 point) {
    const XMeshData& mesh = m.mesh;
    size_t best = 0;
    float bestD = 1e30f;
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
        Vec3 d = mesh.positions[v] * (1 / kUnitsPerMetre) - point;
        if (Vec3Dot(d, d) < bestD) bestD = Vec3Dot(d, d), best = v;
    }
    Vec2 uv = mesh.tex[0][best];
    const Image& t = m.image;
    int cx = int(uv.x * float(t.width)), cy = int(uv.y * float(t.height)), r = t.width / 48;
    std::vector<Colour> px;
    for (int y = std::max(0, cy - r); y <= std::min(t.height - 1, cy + r); ++y)
        for (int x = std::max(0, cx - r); x <= std::min(t.width - 1, cx + r); ++x)
            px.push_back({float(t.at(x, y).r), float(t.at(x, y).g), float(t.at(x, y).b)});
    return CommonColours(px, 0.1f);
}

Vec3 Crown(const FighterModel& m) {
    Vec3 top{0, -1e9f, 0};
    for (const Vec3& p : m.mesh.positions)
        if (p.y > top.y) top = p;
    return top * (1 / kUnitsPerMetre);
}

class FighterCards : public TempDirTest {
protected:
    struct Card {
        int w = 0, h = 0;
        unsigned char* px = nullptr;
        int ox = 0, oy = 0;
        const unsigned char* At(int x, int y) const {
            return px + (size_t(oy + y) * w + (ox + x)) * 4;
        }
        // The opaque pixels of a box given in fractions of the card.
        std::vector<Colour> Region(float x0, float y0, float x1, float y1) const {
            std::vector<Colour> out;
            for (int y = int(y0 * kCardHeight); y < int(y1 * kCardHeight); ++y)
                for (int x = int(x0 * kCardWidth); x < int(x1 * kCardWidth); ++x) {
                    const unsigned char* p = At(x, y);
                    if (p[3] == 255) out.push_back({float(p[0]), float(p[1]), float(p[2])});
                }
            return out;
        }
    };
};

TEST_F(FighterCards, WearTheClothesAndHairOfTheirModels) {
    ASSERT_TRUE(WriteMenuArtFiles(dir, {"textures/menu/fighters.png"}));
    Card card;
    int n = 0;
    card.px = stbi_load((dir + "/textures/menu/fighters.png").c_str(), &card.w, &card.h, &n, 4);
    ASSERT_NE(card.px, nullptr);
    const std::vector<FighterModel> models = BuildFighterModels();
    ASSERT_EQ(models.size(), 14u);
    // By fighter type: what each wears, for the messages.
    const char* const looks[14] = {
        "bomber jacket, jeans, shaved",   "navy tracksuit, dark hair",
        "black shirt, long black hair",   "green-white stripes, jeans",
        "grey hoodie, jeans, cap",        "black jacket, plaid, green mohawk",
        "white vest, camouflage, shaved", "red tracksuit, black cap",
        "denim vest, blond hair",         "red-white jersey, red beanie",
        "yellow shirt, black, bandana",   "white shirt, black, red mohawk",
        "brown coat, grey, beanie",       "flannel, dungarees, brown hair"};
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(looks[i]);
        const FighterModel& m = models[size_t(i)];
        card.ox = kCardWidth * (i % 7);
        card.oy = kCardHeight * (i / 7);
        // The crown: the rows just under the top of the figure.
        int top = 0;
        while (top < kCardHeight && card.At(kCardWidth / 2, top)[3] < 255 &&
               card.At(kCardWidth / 2 - 8, top)[3] < 255 &&
               card.At(kCardWidth / 2 + 8, top)[3] < 255)
            ++top;
        ASSERT_LT(top, kCardHeight / 4) << "no head at the card's top";
        const float t = float(top) / kCardHeight;
        struct Part {
            const char* name;
            std::vector<Colour> seen;
            std::vector<Colour> worn;
        } parts[] = {
            {"hair", card.Region(0.35f, t + 0.01f, 0.65f, t + 0.04f), TextureAround(m, Crown(m))},
            {"shirt", card.Region(0.4f, 0.52f, 0.6f, 0.65f), TextureAround(m, {0, 1.38f, -0.3f})},
            {"trousers", card.Region(0.35f, 0.95f, 0.65f, 1.0f),
             TextureAround(m, {0.08f, 0.9f, -0.3f})},
        };
        for (const Part& p : parts) {
            ASSERT_GT(p.seen.size(), 20u) << p.name << ": the card shows nothing there";
            ASSERT_FALSE(p.worn.empty()) << p.name;
            // A good part of what the card shows there is the model's cloth, in some light.
            size_t same = 0;
            for (const Colour& c : p.seen) {
                float nearest = 1e9f;
                for (const Colour& w : p.worn) nearest = std::min(nearest, LitDistance(c, w));
                same += nearest < 40;
            }
            const Colour c = CommonColours(p.seen, 0)[0];
            EXPECT_GT(float(same), 0.35f * float(p.seen.size()))
                << p.name << ": the card shows " << int(c.r) << "," << int(c.g) << "," << int(c.b)
                << ", the model wears " << int(p.worn[0].r) << "," << int(p.worn[0].g) << ","
                << int(p.worn[0].b);
        }
    }
    stbi_image_free(card.px);
}

// Seen from the front at the height of the head, both painted eyes show on every fighter: no
// cap, beanie or hair covers them. The model is drawn with a marker texture, green at the
// eyes and white elsewhere.
TEST(FighterFaces, BothEyesShowFromTheFront) {
    for (FighterModel m : BuildFighterModels()) {
        SCOPED_TRACE(m.path);
        Image marker(m.image.width, m.image.height, {255, 255, 255, 255});
        for (const Vec2& e : m.eyes)
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    marker.at(int(e.x * float(marker.width)) + dx,
                              int(e.y * float(marker.height)) + dy) = {0, 255, 0, 255};
        m.image = marker;
        const int size = 160;
        Image img = DrawFighters({{&m, "idle_02", 0.0f, MatrixIdentity()}},
                                 {{0, 1.7f, -1.6f}, {0, 1.68f, 0}, 16}, size, size, 1);
        int seen[2] = {0, 0};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Rgba& p = img.at(x, y);
                if (p.a == 255 && p.g > 2 * p.r + 20 && p.g > 2 * p.b + 20) ++seen[x < size / 2];
            }
        EXPECT_GT(seen[0], 4);
        EXPECT_GT(seen[1], 4);
    }
}

// Standing, lying, jumping and kicking, seen from the side and the front: the framed pose
// lies whole inside its picture, with clear ground all round.
TEST(FighterFraming, ShowsTheWholePoseWithClearBorders) {
    const std::vector<FighterModel> models = BuildFighterModels();
    struct Case {
        const char* set;
        float at;
        Vec3 dir;
        int w, h;
    } cases[] = {
        {"stand", 0.25f, {1, 0, 0}, 128, 192},
        {"jump_up", 0.5f, {1, 0, 0}, 128, 192},
        {"jump_kick_1_reaction", 0.45f, {1, 0, 0}, 128, 192},
        {"kick_2", 0.32f, {-1.2f, -0.2f, 3.2f}, 192, 128},
        {"end_game_2", 0.3f, {0, -0.3f, 1}, 128, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        const std::vector<FighterInScene> f{{&models[1], c.set, c.at, MatrixIdentity()}};
        FighterCamera cam = FrameFighters(f, c.dir, 40, float(c.w) / float(c.h), 0.05f);
        Image img = DrawFighters(f, cam, c.w, c.h, 1);
        size_t border = 0;
        int x0 = c.w, x1 = -1, y0 = c.h, y1 = -1;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                if (img.at(x, y).a == 0) continue;
                if (x == 0 || y == 0 || x == c.w - 1 || y == c.h - 1) ++border;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
            }
        EXPECT_EQ(border, 0u);
        // Framed, not lost in the distance: the pose spans most of the picture one way.
        EXPECT_GT(std::max(float(x1 - x0) / float(c.w), float(y1 - y0) / float(c.h)), 0.75f);
    }
}

}  // namespace
