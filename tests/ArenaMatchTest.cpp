// Every location of the generated data tree, through the shell drawn offscreen: the match loads,
// the computer fights the computer for some seconds, and the fight is kept as a picture under
// artifacts/ in the folder the tests ran in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "TestSupport.h"
#include "engine/render/Render.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

namespace {

// Where a point of the world lands on the screen, in pixels; false behind the camera.
bool ToScreen(const Vec3& p, float& sx, float& sy, int width, int height) {
    const Mat4& m = g_matViewProj;
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w <= 0) return false;
    sx = (x / w * 0.5f + 0.5f) * width;
    sy = (0.5f - y / w * 0.5f) * height;
    return true;
}

bool OnScreen(const Vec3& p, int width, int height) {
    float sx, sy;
    return ToScreen(p, sx, sy, width, height) && sx >= 0 && sx < width && sy >= 0 && sy < height;
}

bool Keep(const std::vector<uint32_t>& argb, const std::string& dir, const std::string& name) {
    const PresentParams& pp = g_pDevice->GetPresentParams();
    const int width = int(pp.backBufferWidth), height = int(pp.backBufferHeight);
    if (argb.size() != size_t(width) * height) return false;
    Image img(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint32_t p = argb[size_t(y) * width + x];
            img.at(x, y) = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
        }
    return WritePng(dir, name, img);
}

class ArenaMatchTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        artifacts = (std::filesystem::current_path() / "artifacts").string();
        const std::string tree = GeneratedOnce("data_tree", WriteDataTree);
        ASSERT_FALSE(tree.empty());
        // The shared tree stays untouched: the game's config and profiles go to a folder of
        // this test, which sees the tree through links; without the intro clip the shell goes
        // straight to the menus.
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        for (const auto& e : std::filesystem::directory_iterator(tree)) {
            const std::string name = e.path().filename().string();
            if (name == "lg.iva" || name.starts_with(".")) continue;
            std::filesystem::create_symlink(e.path(), name);
        }
        SetDefaultConfig();
        g_VideoSettings.width = 800;
        g_VideoSettings.height = 600;
        g_VideoSettings.dynamicShadows = 1;
        g_VideoSettings.dynamicObjects = 1;
        SaveConfig();
        FakeClock::Install(300000);
        SysSetMessageBoxesShown(false);
    }
    void TearDown() override {
        if (running) ShellShutdown();
        g_GameSettings = GameSettings();
        g_GameState = StateNothing;
        FakeClock::Remove();
        cwd.reset();
    }
    void Frame() {
        FakeClock::now += 40;
        ShellRunFrame();
    }
    bool running = false;
    std::string artifacts;
    std::unique_ptr<ScopedWorkingDir> cwd;
};

TEST_P(ArenaMatchTest, ComputerAgainstComputerFightsOnTheFloorInView) {
    const int32_t location = GetParam();
    int exitCode = -1;
    ASSERT_TRUE(ShellStartup(exitCode));
    running = true;
    ASSERT_NE(g_pDevice, nullptr);
    SetUpComputerMatch(location, 2);
    GameSeed(1234 + location);
    StartGame();
    ASSERT_EQ(g_GameState, StateInMatch) << kLocationNames[location];
    std::vector<uint32_t> loading;
    g_pDevice->ReadPixels(loading);
    HandFighter1ToComputer();
    CFighter* fighters[2] = {g_World.fighter1, g_World.fighter2};
    ASSERT_TRUE(fighters[0] && fighters[1]);
    Vec3 start[2];
    for (int i = 0; i < 2; ++i) start[i] = fighters[i]->GetGroundPosition(false);

    const std::string name = std::string("arena_") + kLocationNames[location];
    ASSERT_TRUE(Keep(loading, artifacts, name + "_loading.png"));
    while (g_GameSettings.phase <= PhaseIntro && g_RulesTimer < 3.0f) Frame();
    std::vector<uint32_t> intro;
    g_pDevice->ReadPixels(intro);
    ASSERT_TRUE(Keep(intro, artifacts, name + "_intro.png"));
    while (g_GameSettings.phase < PhaseFight) Frame();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    const float startHealth[2] = {fighters[0]->health, fighters[1]->health};
    float closest = 1e9f;
    int inView = 0, frames = 0;
    const PresentParams& pp = g_pDevice->GetPresentParams();
    const int width = int(pp.backBufferWidth), height = int(pp.backBufferHeight);
    while (g_GameSettings.phase == PhaseFight && g_RulesTimer < 6.0f) {
        Frame();
        ++frames;
        Vec3 a = fighters[0]->GetGroundPosition(false), b = fighters[1]->GetGroundPosition(false);
        closest = std::min(closest, std::hypot(a.x - b.x, a.z - b.z));
        for (int i = 0; i < 2; ++i) {
            Vec3 p = fighters[i]->GetGroundPosition(false);
            // Standing on the floor they started on, neither sunk under it nor lifted onto a prop.
            EXPECT_NEAR(p.y, start[i].y, 0.6f) << kLocationNames[location] << " fighter " << i;
        }
        a.y += 1;
        b.y += 1;
        inView += OnScreen(a, width, height) && OnScreen(b, width, height);
    }
    EXPECT_GT(frames, 100);
    EXPECT_GT(inView, frames * 9 / 10) << kLocationNames[location];
    EXPECT_LT(closest, 1.5f) << kLocationNames[location] << ": the fighters never met";
    EXPECT_TRUE(fighters[0]->health < startHealth[0] || fighters[1]->health < startHealth[1])
        << kLocationNames[location] << ": no hit landed";

    std::vector<uint32_t> argb;
    g_pDevice->ReadPixels(argb);
    ASSERT_EQ(argb.size(), size_t(width) * height);
    std::set<uint32_t> colours;
    size_t black = 0;
    for (uint32_t p : argb) {
        colours.insert((p >> 4 & 0xF) | (p >> 8 & 0xF0) | (p >> 12 & 0xF00));
        black += (p & 0xFFFFFFu) == 0;
    }
    ASSERT_TRUE(Keep(argb, artifacts, name + "_fight.png"));
    EXPECT_LT(black, argb.size() / 20) << "the arena fills the frame";
    EXPECT_GT(colours.size(), 150u);
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, ArenaMatchTest, ::testing::Range(0, kLocationCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(kLocationNames[info.param]);
                         });

}  // namespace
