/*
 * Writes the generated data to disk, reads it back and checks it as finished files. The first test
 * writes two trees of its own and compares them byte for byte. The other two work on the tree that
 * GeneratedOnce returns for "data_tree", decode its pictures through Picture and compare averages
 * over blocks instead of single pixels, so small drawing and compression differences don't count.
 * One matches location cards with loading pictures, the other matches comic panels with freshly
 * drawn arena views.
 */
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <algorithm>
#include <array>
#include <vector>
#include <cmath>

namespace {

// Keys are paths relative to root, so trees in different directories can be compared by key.
// Directories themselves are skipped, so an empty one leaves no trace in the map.
std::map<std::string, std::string> ReadTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        // Binary mode keeps the bytes as they are on disk, with no line ending translation.
        std::ifstream in(e.path(), std::ios::binary);
        files[std::filesystem::relative(e.path(), root).string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Two runs write the same files with the same bytes: data differences come from code changes
// only.
TEST(MakeDataTree, WritesTheSameTreeTwice) {
    std::string a = MakeTestDir("makedata_a"), b = MakeTestDir("makedata_b");
    ASSERT_TRUE(WriteDataTree(a));
    ASSERT_TRUE(WriteDataTree(b));
    std::map<std::string, std::string> first = ReadTree(a), second = ReadTree(b);
    // Two empty trees would also be equal, so the size floor and the names below show that there
    // is something to compare.
    EXPECT_GT(first.size(), 100u);
    for (const char* f :
         {"Meshes/Fighters/Shadow/Shadow.x", "Meshes/Fighters/kmiot/kmiot.x",
          "textures/loading/zul.png", "Meshes/Weapon/sword.x", "sounds/weapon/sword.ogg",
          "textures/loading/frame.png", "textures/loading/test.png",
          "textures/cubemaps/parking_Lighting.dds", "textures/engine/klatka_specularCM.dds"})
        EXPECT_EQ(first.count(f), 1u) << f;
    // With equal counts, finding each name of the first tree in the second proves that the sets of
    // names are the same.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not the
        // contents of both files.
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
    RemoveTestDir(a);
    RemoveTestDir(b);
}

// A decoded picture, four bytes to a pixel and row after row: pixel (x, y) starts at (y * width +
// x) * 4.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Asking for 4 channels gives a JPEG the same layout as a PNG with alpha; n only receives the
    // file's own channel count.
    bool Read(const std::string& path) {
        int n = 0;
        unsigned char* px = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!px) return false;
        rgba.assign(px, px + size_t(width) * height * 4);
        stbi_image_free(px);
        return true;
    }
    // The mean of each channel over a w x h block at (x, y).
    std::array<double, 3> Mean(int x, int y, int w, int h) const {
        // Alpha is left out. Nothing clips the block, so x + w and y + h must stay within the
        // picture.
        std::array<double, 3> m{};
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                for (int c = 0; c < 3; ++c) m[c] += rgba[(size_t(j) * width + i) * 4 + c];
        for (double& v : m) v /= double(w) * h;
        return m;
    }
};

// The location screen's card and the loading picture of a place are one picture of its arena,
// and no two places look alike.
TEST(MakeDataTree, EachPlacesCardIsItsLoadingPicture) {
    const std::string tree = GeneratedOnce("data_tree", WriteDataTree);
    ASSERT_FALSE(tree.empty());
    Picture sheet;
    ASSERT_TRUE(sheet.Read(tree + "/textures/menu/locations.png"));
    // The order matters: index i picks both the loading picture and the card's cell on the sheet.
    const char* const loading[8] = {"fabryka.jpg", "basen.jpg",      "zlomowisko.jpg", "budowa.jpg",
                                    "parking.jpg", "blokowisko.jpg", "klatka.jpg",     "test.png"};
    std::vector<std::vector<double>> looks;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(loading[i]);
        Picture pic;
        ASSERT_TRUE(pic.Read(tree + "/textures/loading/" + loading[i]));
        // The blocks below are 256 pixels square, so the 4 x 3 grid covers the picture exactly
        // only at 1024 x 768.
        ASSERT_EQ(pic.width, 1024);
        ASSERT_EQ(pic.height, 768);
        // Compared in blocks of 32 x 24 card pixels (a 4 x 3 grid of 100 x 100 blocks).
        const int cx = 800 + 400 * (i % 3), cy = 300 * (i / 3);
        std::vector<double> look;
        double worst = 0;
        for (int by = 0; by < 3; ++by)
            for (int bx = 0; bx < 4; ++bx) {
                // Place 5 has its card at (800 + 400 * 2, 300 * 1) = (1600, 300). A 100 pixel
                // block of the card and a 256 pixel block of the loading picture cover the same
                // part of the scene.
                const auto card = sheet.Mean(cx + bx * 100, cy + by * 100, 100, 100);
                const auto full = pic.Mean(bx * 256, by * 256, 256, 256);
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(card[c] - full[c]));
                    look.push_back(card[c]);
                }
            }
        EXPECT_LT(worst, 6) << "the card and the loading picture disagree";
        // Only earlier places are in looks, so each pair is compared once. The distance is the
        // mean difference over 36 numbers, 12 blocks of 3 channels.
        for (size_t j = 0; j < looks.size(); ++j) {
            double apart = 0;
            for (size_t k = 0; k < look.size(); ++k) apart += std::abs(look[k] - looks[j][k]);
            EXPECT_GT(apart / double(look.size()), 8) << "looks like " << loading[j];
        }
        // Added after the comparison, or the place would be compared with itself and be 0 apart.
        looks.push_back(look);
    }
}


// A comic page is drawn in the arena its story is set in: the blocks of each panel follow that
// arena seen from the panel's camera more closely than any other arena seen from there.
TEST(MakeDataTree, ComicPanelsShowTheirArenas) {
    const std::string tree = GeneratedOnce("data_tree", WriteDataTree);
    ASSERT_FALSE(tree.empty());
    for (const char* slide : {"slide_01.png", "slide_04a.png", "slide_06.png", "slide_07.png",
                              "slide_09.png", "slide_19.png"}) {
        SCOPED_TRACE(slide);
        Picture page;
        ASSERT_TRUE(page.Read(tree + "/textures/Komiks/" + slide));
        // The panels are looked up by the name without its extension: "slide_04a.png" gives
        // "slide_04a".
        const std::string name(slide, std::strchr(slide, '.'));
        const std::vector<ComicPanel> panels = ComicPanels(name);
        ASSERT_FALSE(panels.empty());
        const ComicPanel& panel = panels.back();
        std::vector<ArenaView> views;
        for (int i = 0; i < 7; ++i) {
            // The copy keeps the panel's camera and size and changes only the arena, so seen[i] is
            // arena i from the same viewpoint.
            views.push_back(panel.view);
            views.back().location = i;
        }
        std::vector<Image> seen;
        ASSERT_TRUE(DrawArenaViews(tree, views, seen));
        // Block means compared by their correlation, which the panel's toning and darkening
        // keep.
        auto correlation = [](const std::vector<double>& a, const std::vector<double>& b) {
            // Taking off the means and dividing by the spreads cancels brightness and contrast:
            // {10, 20, 30} against {5, 10, 15} gives 100 / sqrt(200 * 50) = 1.
            double ma = 0, mb = 0;
            for (size_t i = 0; i < a.size(); ++i) ma += a[i] / a.size(), mb += b[i] / b.size();
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 0; i < a.size(); ++i) {
                ab += (a[i] - ma) * (b[i] - mb);
                aa += (a[i] - ma) * (a[i] - ma);
                bb += (b[i] - mb) * (b[i] - mb);
            }
            // The small term keeps the divisor above zero when one side is a flat colour; the
            // result is then 0.
            return ab / std::sqrt(aa * bb + 1e-9);
        };
        // Whole pixels only: a width of 500 gives blocks of 41, and the last 8 columns are left
        // out on both sides.
        const int bw = panel.view.width / 12, bh = panel.view.height / 8;
        std::vector<double> drawn;
        for (int by = 0; by < 8; ++by)
            for (int bx = 0; bx < 12; ++bx)
                for (double m : page.Mean(panel.x + bx * bw, panel.y + by * bh, bw, bh))
                    drawn.push_back(m);
        std::vector<double> alike;
        for (const Image& arena : seen) {
            // Filled by row, column and channel just as drawn is, since the correlation pairs
            // values by index.
            std::vector<double> blocks;
            for (int by = 0; by < 8; ++by)
                for (int bx = 0; bx < 12; ++bx) {
                    double mean[3] = {};
                    for (int y = by * bh; y < (by + 1) * bh; ++y)
                        for (int x = bx * bw; x < (bx + 1) * bw; ++x) {
                            mean[0] += arena.at(x, y).r;
                            mean[1] += arena.at(x, y).g;
                            mean[2] += arena.at(x, y).b;
                        }
                    for (double m : mean) blocks.push_back(m / (bw * bh));
                }
            alike.push_back(correlation(drawn, blocks));
        }
        const int own = panel.view.location;
        for (int i = 0; i < 7; ++i) {
            // An arena can't be strictly nearer than itself.
            if (i == own) continue;
            EXPECT_GT(alike[size_t(own)], alike[size_t(i)]) << "nearer arena " << i;
        }
        // The best of seven could still be a poor match, so the own arena must also reach a fixed
        // floor.
        EXPECT_GT(alike[size_t(own)], 0.4);
    }
}

}  // namespace
