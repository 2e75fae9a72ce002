#include "makedata/MakeData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <array>
#include <vector>
#include <cmath>

namespace {

std::map<std::string, std::string> ReadTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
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
    EXPECT_GT(first.size(), 100u);
    for (const char* f :
         {"Meshes/Fighters/Shadow/Shadow.x", "Meshes/Fighters/kmiot/kmiot.x",
          "textures/loading/zul.png", "Meshes/Weapon/sword.x", "sounds/weapon/sword.ogg",
          "textures/loading/frame.png", "textures/loading/test.png",
          "textures/cubemaps/parking_Lighting.dds", "textures/engine/klatka_specularCM.dds"})
        EXPECT_EQ(first.count(f), 1u) << f;
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
    RemoveTestDir(a);
    RemoveTestDir(b);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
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
    const char* const loading[8] = {"fabryka.jpg", "basen.jpg",      "zlomowisko.jpg", "budowa.jpg",
                                    "parking.jpg", "blokowisko.jpg", "klatka.jpg",     "test.png"};
    std::vector<std::vector<double>> looks;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(loading[i]);
        Picture pic;
        ASSERT_TRUE(pic.Read(tree + "/textures/loading/" + loading[i]));
        ASSERT_EQ(pic.width, 1024);
        ASSERT_EQ(pic.height, 768);
        // Compared in blocks of 32 x 24 card pixels (a 4 x 3 grid of 100 x 100 blocks).
        const int cx = 800 + 400 * (i % 3), cy = 300 * (i / 3);
        std::vector<double> look;
        double worst = 0;
        for (int by = 0; by < 3; ++by)
            for (int bx = 0; bx < 4; ++bx) {
                const auto card = sheet.Mean(cx + bx * 100, cy + by * 100, 100, 100);
                const auto full = pic.Mean(bx * 256, by * 256, 256, 256);
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(card[c] - full[c]));
                    look.push_back(card[c]);
                }
            }
        EXPECT_LT(worst, 6) << "the card and the loading picture disagree";
        for (size_t j = 0; j < looks.size(); ++j) {
            double apart = 0;
            for (size_t k = 0; k < look.size(); ++k) apart += std::abs(look[k] - looks[j][k]);
            EXPECT_GT(apart / double(look.size()), 8) << "looks like " << loading[j];
        }
        looks.push_back(look);
    }
}

}  // namespace
