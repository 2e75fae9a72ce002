/*
 * Writes the whole data tree into two separate directories, reads both back into memory and
 * compares them file by file. A short list of names, spread over meshes, textures and sounds,
 * guards against two runs that agree only because both left something out.
 */
#include "makedata/MakeData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Maps each regular file's path below root to its full contents, read in binary so that no line
// ending is translated.
std::map<std::string, std::string> ReadTree(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        // Keys are relative to root; with full paths the two trees would share no key.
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
    // With equal counts, finding each name of the first tree in the second also rules out extra
    // files in the second.
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        auto it = second.find(name);
        ASSERT_NE(it, second.end()) << name;
        EXPECT_TRUE(it->second == bytes) << name << " differs";
    }
    RemoveTestDir(a);
    RemoveTestDir(b);
}

}  // namespace
