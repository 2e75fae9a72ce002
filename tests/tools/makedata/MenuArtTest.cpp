// The menu pictures: each covers the source rectangles its screens read, and the windows the
// screens draw their item pictures through are open.
#include "TestSupport.h"
#include "makedata/MakeData.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

class MenuArt : public TempDirTest {
protected:
    static int Alpha(const std::string& path, int x, int y) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!px) return -1;
        const int a = (x < w && y < h) ? px[(size_t(y) * w + x) * 4 + 3] : -1;
        stbi_image_free(px);
        return a;
    }
    // Whether the pixel is paper: opaque and light.
    static bool Paper(const std::string& path, int x, int y) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
        if (!px || x >= w || y >= h) {
            stbi_image_free(px);
            return false;
        }
        const unsigned char* p = px + (size_t(y) * w + x) * 4;
        const bool paper = p[3] == 255 && p[0] + p[1] + p[2] > 400;
        stbi_image_free(px);
        return paper;
    }
};

TEST_F(MenuArt, PicturesCoverTheirScreensSourceRectangles) {
    ASSERT_TRUE(WriteMenuArt(dir));
    // The furthest right and lowest pixel any source rectangle of a screen reads.
    struct Case {
        const char* path;
        // Minimum size, not the exact one: a larger picture still covers the rectangles.
        int width, height;
    } cases[] = {
        {"textures/menu/controls.png", 850, 430},     {"textures/menu/cursor.png", 64, 64},
        {"textures/menu/back.jpg", 1024, 768},        {"textures/menu/main.png", 256, 500},
        {"textures/menu/options.png", 256, 500},      {"textures/menu/gamemode.png", 256, 500},
        {"textures/menu/video.png", 900, 650},        {"textures/menu/sound.png", 900, 650},
        {"textures/menu/control.png", 900, 650},      {"textures/menu/Other.png", 900, 650},
        {"textures/menu/yesno.png", 500, 360},        {"textures/menu/ok.png", 500, 360},
        {"textures/menu/login.png", 512, 470},        {"textures/menu/newcombo.png", 500, 360},
        {"textures/menu/credits_bg.jpg", 1024, 768},  {"textures/menu/credits.png", 2048, 2048},
        {"textures/menu/setfighters.png", 955, 1000}, {"textures/menu/setweapons.png", 955, 1000},
        {"textures/menu/property.png", 40, 280},      {"textures/menu/fighters.png", 1800, 1200},
        {"textures/menu/Weapons.png", 2000, 1200},    {"textures/menu/locations.png", 2000, 1900},
        {"textures/menu/HUD.png", 1020, 110},         {"textures/menu/ingame.png", 800, 500},
        {"textures/menu/help.png", 1024, 700},        {"textures/menu/newlocation.png", 515, 512},
        {"textures/menu/newfighter.png", 515, 512},   {"textures/menu/newweapon.png", 515, 512},
        {"textures/menu/profile.png", 1000, 650},     {"textures/menu/character.png", 1024, 768},
        {"textures/menu/statistic.png", 1024, 768},   {"textures/menu/spis.png", 1024, 768},
        {"textures/menu/kariera.png", 1024, 768},     {"textures/Komiks/ramka.png", 1280, 1024},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0, n = 0;
        // stbi_info reads the size without decoding the pixels, which keeps this long list cheap.
        ASSERT_TRUE(stbi_info((dir + "/" + c.path).c_str(), &w, &h, &n)) << c.path;
        EXPECT_GE(w, c.width) << c.path;
        EXPECT_GE(h, c.height) << c.path;
    }
}

TEST_F(MenuArt, FramesDrawnOverPicturesAreOpenWhereThePicturesShow) {
    ASSERT_TRUE(
        WriteMenuArtFiles(dir, {"textures/menu/setfighters.png", "textures/menu/locations.png",
                                "textures/menu/profile.png", "textures/menu/newlocation.png",
                                "textures/menu/Weapons.png"}));
    struct Case {
        const char* path;
        int x, y, alpha;
    } cases[] = {
        // Portraits at 190, 160 and 610, 160 under the frame drawn at 45, 60 from 5, 0.
        {"textures/menu/setfighters.png", 150 + 100, 100 + 150, 0},
        {"textures/menu/setfighters.png", 570 + 100, 100 + 150, 0},
        {"textures/menu/setfighters.png", 480, 480, 255},
        // The arena picture at 295, 155 under the frame at 105, 55.
        {"textures/menu/locations.png", 190 + 200, 100 + 150, 0},
        {"textures/menu/locations.png", 60, 480, 255},
        // The arena's name is written on the board under the window, as the fighters' are.
        {"textures/menu/locations.png", 190 + 200, 100 + 290, 255},
        {"textures/menu/setfighters.png", 150 + 100, 100 + 290, 255},
        // The edit panel's portrait at 425, 255 under its background at 250, 130 from 500, 100.
        {"textures/menu/profile.png", 675 + 75, 225 + 100, 0},
        // A weapon's card fills the window the choice shows it through, to its corners.
        {"textures/menu/Weapons.png", 1, 1, 255},
        {"textures/menu/Weapons.png", 199, 150, 255},
        {"textures/menu/Weapons.png", 200 * 9 + 199, 600 + 299, 255},
        // The OK button's colour: one texel.
        {"textures/menu/newlocation.png", 0, 510, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Alpha(dir + "/" + c.path, c.x, c.y), c.alpha)
            << c.path << " " << c.x << "," << c.y;
}

TEST_F(MenuArt, BoardsAndBadgesHoldWhatTheirScreensShowOnThem) {
    ASSERT_TRUE(WriteMenuArtFiles(
        dir, {"textures/menu/yesno.png", "textures/menu/ok.png", "textures/menu/newcombo.png",
              "textures/menu/help.png", "textures/menu/HUD.png"}));
    // The boxes show 500 x 300 of their pictures, the help screen 1024 x 700, the HUD its
    // panels.
    struct Case {
        const char* path;
        int x, y;
        bool paper;
    } cases[] = {
        {"textures/menu/yesno.png", 480, 150, true},
        {"textures/menu/yesno.png", 503, 150, false},
        {"textures/menu/ok.png", 480, 150, true},
        {"textures/menu/ok.png", 503, 150, false},
        {"textures/menu/newcombo.png", 480, 150, true},
        {"textures/menu/newcombo.png", 503, 150, false},
        {"textures/menu/help.png", 512, 680, true},
        {"textures/menu/help.png", 512, 697, false},
        // The round digits, written centred on (45, 25) and (969, 25), from y 4 to 36, lie on
        // their badges.
        {"textures/menu/HUD.png", 45, 4, true},
        {"textures/menu/HUD.png", 55, 6, true},
        {"textures/menu/HUD.png", 969, 4, true},
        {"textures/menu/HUD.png", 959, 6, true},
        {"textures/menu/HUD.png", 45, 40, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Paper(dir + "/" + c.path, c.x, c.y), c.paper)
            << c.path << " " << c.x << "," << c.y;
}

// The OK button's colour comes from the texel at (0, 510), which the notice panels show below
// the board's lower left corner: it must be part of a piece drawn on the board, not a speck.
TEST_F(MenuArt, NoticeButtonColourIsAPieceOfTheBoard) {
    const char* const paths[] = {"textures/menu/newlocation.png", "textures/menu/newfighter.png",
                                 "textures/menu/newweapon.png"};
    ASSERT_TRUE(WriteMenuArtFiles(dir, {paths[0], paths[1], paths[2]}));
    // The part of the picture the panel shows.
    const int shownW = 515, shownH = 512;
    for (const char* path : paths) {
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load((dir + "/" + path).c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << path;
        ASSERT_GE(w, shownW);
        ASSERT_GE(h, shownH);
        auto at = [&](int x, int y) {
            const unsigned char* p = px + (size_t(y) * w + x) * 4;
            return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
        };
        const uint32_t colour = at(0, 510);
        EXPECT_EQ(colour & 0xFF, 0xFFu) << path;
        // Filtered samples of the texel read its neighbours too.
        for (int y = 509; y <= 511; ++y)
            for (int x = 0; x <= 1; ++x)
                EXPECT_EQ(at(x, y), colour) << path << " " << x << "," << y;
        // The same-coloured patch round the texel, and whether it reaches the board's paper.
        std::vector<char> seen(size_t(shownW) * shownH, 0);
        std::vector<std::pair<int, int>> todo = {{0, 510}};
        seen[size_t(510) * shownW] = 1;
        size_t patch = 0;
        bool onPaper = false;
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            ++patch;
            const int nx[] = {x - 1, x + 1, x, x}, ny[] = {y, y, y - 1, y + 1};
            for (int i = 0; i < 4; ++i) {
                if (nx[i] < 0 || ny[i] < 0 || nx[i] >= shownW || ny[i] >= shownH) continue;
                char& s = seen[size_t(ny[i]) * shownW + nx[i]];
                if (s) continue;
                if (at(nx[i], ny[i]) == colour) {
                    s = 1;
                    todo.push_back({nx[i], ny[i]});
                }
            }
            // Across an edge drawn smooth, a few pixels wide.
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx) {
                    const int qx = x + dx, qy = y + dy;
                    if (qx < 0 || qy < 0 || qx >= shownW || qy >= shownH) continue;
                    const uint32_t c = at(qx, qy);
                    onPaper |=
                        (c & 0xFF) == 0xFF && (c >> 24) + (c >> 16 & 0xFF) + (c >> 8 & 0xFF) > 400;
                }
        }
        stbi_image_free(px);
        EXPECT_GE(patch, 400u) << path;
        EXPECT_TRUE(onPaper) << path;
    }
}

// The pause panel's edge, lit along its top, darkens down its sides without a step.
TEST_F(MenuArt, PanelEdgesShadeSmoothly) {
    ASSERT_TRUE(WriteMenuArtFiles(dir, {"textures/menu/ingame.png"}));
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load((dir + "/textures/menu/ingame.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    // Just inside the border of the panel at (350, 0), 450 x 500.
    const int x = 354;
    auto light = [&](int y) {
        const unsigned char* p = px + (size_t(y) * w + x) * 4;
        return p[0] + p[1] + p[2];
    };
    int steepest = 0, at = 0;
    for (int y = 20; y < 480; ++y)
        if (std::abs(light(y + 1) - light(y)) > steepest) {
            steepest = std::abs(light(y + 1) - light(y));
            at = y;
        }
    stbi_image_free(px);
    EXPECT_LT(steepest, 24) << "a step at row " << at;
}

// The chapter list's page (drawn at 50, 100, shrunk from 1024 x 768 to 924 x 618) lies under
// the chapters' dark labels and leaves the story buttons' white labels to its left on the wall.
TEST_F(MenuArt, ChapterListLeavesTheWhiteLabelsOnTheWall) {
    ASSERT_TRUE(WriteMenuArtFiles(dir, {"textures/menu/spis.png"}));
    auto alpha = [&](float sx, float sy) {
        return Alpha(dir + "/textures/menu/spis.png", int((sx - 50) * 1024 / 924),
                     int((sy - 100) * 768 / 618));
    };
    for (int i = 0; i < 3; ++i)
        for (float x : {100.0f, 200.0f, 300.0f})
            EXPECT_EQ(alpha(x, 450.0f + 100 * i), 0) << "story button " << i << " at x " << x;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(alpha(455, 250.0f + 60 * i), 255) << "chapter " << i;
}

}  // namespace

namespace {

TEST_F(MenuArt, EverySlideTheStoryLoadsCoversItsFullScreenSource) {
    // The slides are drawn from the arenas of a whole tree.
    const std::string tree = GeneratedOnce("data_tree", WriteDataTree);
    ASSERT_FALSE(tree.empty());
    const char* const names[] = {
        "slide_01.png",    "slide_01_a.png",  "slide_02.png",    "slide_02_a.png",
        "slide_03.png",    "slide_03_a.png",  "slide_03_b.png",  "slide_04.png",
        "slide_04_a.png",  "slide_04_b.png",  "slide_04a.png",   "slide_04b.png",
        "slide_04c.png",   "slide_04d.png",   "slide_04a_a.png", "slide_04b_a.png",
        "slide_04c_a.png", "slide_04d_a.png", "slide_05.png",    "slide_05_a.png",
        "slide_05_b.png",  "slide_06.png",    "slide_07.png",    "slide_08.png",
        "slide_08_a.png",  "slide_09.png",    "slide_09_a.png",  "slide_09_b.png",
        "slide_10.jpg",    "slide_11.jpg",    "slide_12.jpg",    "slide_13.jpg",
        "slide_14.jpg",    "slide_14_a.png",  "slide_15.png",    "slide_16.png",
        "slide_17.png",    "slide_18.png",    "slide_19.png",    "slide_15_a.png",
        "slide_16_a.png",  "slide_17_a.png",  "slide_18_a.png",  "slide_19_a.png"};
    for (const char* n : names) {
        int w = 0, h = 0, c = 0;
        const std::string path = tree + "/textures/Komiks/" + n;
        ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &c)) << n;
        EXPECT_GE(w, 1280) << n;
        EXPECT_GE(h, 1024) << n;
    }
    // A layer is clear where the page below shows through.
    EXPECT_EQ(Alpha(tree + "/textures/Komiks/slide_01_a.png", 5, 5), 0);
    // Every layer says or shows something, all of it inside the frame's open middle.
    for (const char* n : names) {
        const std::string name = n;
        if (name.find("_a.") == std::string::npos && name.find("_b.") == std::string::npos)
            continue;
        int w = 0, h = 0, c = 0;
        unsigned char* px = stbi_load((tree + "/textures/Komiks/" + name).c_str(), &w, &h, &c, 4);
        ASSERT_NE(px, nullptr) << n;
        size_t inked = 0, outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (px[(size_t(y) * w + x) * 4 + 3] == 0) continue;
                ++inked;
                if (x < 40 || x >= 1240 || y < 40 || y >= 984) ++outside;
            }
        stbi_image_free(px);
        EXPECT_GT(inked, size_t(w) * h / 200) << n;
        EXPECT_LT(inked, size_t(w) * h / 3) << n;
        EXPECT_EQ(outside, 0u) << n;
    }
}

}  // namespace
