// The resolution list built from the display modes, whatever order they come in.
#include "menus/MenuVideo.h"

#include <gtest/gtest.h>

namespace {

// Calls three static functions of MenuVideo with plain numbers, without opening a screen: which
// display modes stay in the list, which kept entry stands for a given size, and how many filter
// items an anisotropy level gives. Modes builds both the inputs and the expected lists from bare
// sizes.
std::vector<DisplayMode> Modes(std::initializer_list<std::pair<int, int>> sizes) {
    std::vector<DisplayMode> out;
    for (auto [w, h] : sizes) out.push_back({w, h, 60});
    return out;
}

TEST(MenuVideoModes, KeptModesDoNotDependOnTheListsOrder) {
    const auto ascending = Modes(
        {{640, 480}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}, {320, 240}});
    // The order SDL lists them in: largest first, refresh-rate variants together.
    const auto descending = Modes(
        {{1280, 1024}, {1280, 960}, {1024, 768}, {1024, 768}, {800, 600}, {640, 480}, {320, 240}});
    // Ascending, each size once, and 320x240 dropped from either input.
    const auto want = Modes({{640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1280, 1024}});
    for (const auto& list : {ascending, descending}) {
        const auto kept = MenuVideo::KeptModes(list);
        ASSERT_EQ(kept.size(), want.size());
        for (size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(kept[i].width, want[i].width);
            EXPECT_EQ(kept[i].height, want[i].height);
        }
    }
    // 512x384 is too small as well, so the result can be empty.
    EXPECT_TRUE(MenuVideo::KeptModes(Modes({{320, 240}, {512, 384}})).empty());
}

TEST(MenuVideoModes, TheSelectedItem) {
    const auto kept = Modes({{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}});
    // The choice is the last kept mode that exceeds neither side: 1024x700 gives 800x600, index 1,
    // because 768 is more than 700. A size below them all gives 0.
    struct Case {
        int width, height, index;
    } cases[] = {{1024, 768, 2}, {1100, 800, 2},  {1024, 700, 1},
                 {600, 400, 0},  {1920, 1080, 3}, {640, 480, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuVideo::SelectedMode(kept, c.width, c.height), c.index)
            << c.width << "x" << c.height;
    // With nothing kept the index is -1, so it must be checked before use.
    EXPECT_EQ(MenuVideo::SelectedMode({}, 1024, 768), -1);
}

}  // namespace

namespace {

TEST(MenuVideoFilters, OfferedByTheDevicesAnisotropy) {
    struct Case {
        uint32_t anisotropy;
        int items;
    } cases[] = {{0, 2},
                 {1, 2},
                 {2, 3},
                 {4, 4},
                 {8, 5},
                 {16, 6},
                 {32, 7},
                 // Between the listed values: what the next lower one offers, never none.
                 {3, 3},
                 {6, 4},
                 {12, 5},
                 {64, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuVideo::FilterItemCount(c.anisotropy), c.items) << c.anisotropy;
}

}  // namespace
