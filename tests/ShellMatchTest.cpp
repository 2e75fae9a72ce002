// The shell with a match the test sets up, drawn offscreen: the loading screen, the intro
// flight and the fight, each kept as a picture under artifacts/ in the folder the tests ran in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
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

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint32_t at(int x, int y) const { return argb[size_t(y) * width + x]; }
    // Share of the pixels that are not the clear colour (black).
    double Covered() const {
        size_t n = 0;
        for (uint32_t p : argb) n += (p & 0xFFFFFFu) != 0;
        return double(n) / double(argb.size());
    }
    // Distinct colours at 4 bits a channel.
    size_t Colours() const {
        std::set<uint32_t> seen;
        for (uint32_t p : argb) seen.insert((p >> 4 & 0xF) | (p >> 8 & 0xF0) | (p >> 12 & 0xF00));
        return seen.size();
    }
};

Shot Capture() {
    Shot s;
    g_pDevice->ReadPixels(s.argb);
    const PresentParams& pp = g_pDevice->GetPresentParams();
    s.width = int(pp.backBufferWidth);
    s.height = int(pp.backBufferHeight);
    return s;
}

bool Keep(const Shot& s, const std::string& dir, const std::string& name) {
    Image img(s.width, s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            uint32_t p = s.at(x, y);
            img.at(x, y) = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 255};
        }
    return WritePng(dir, name, img);
}

// Where a point of the world lands on the screen, in pixels.
bool OnScreen(const Vec3& p, int width, int height) {
    const Mat4& m = g_matViewProj;
    float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
    float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
    float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
    if (w <= 0) return false;
    float sx = (x / w * 0.5f + 0.5f) * width, sy = (0.5f - y / w * 0.5f) * height;
    return sx >= 0 && sx < width && sy >= 0 && sy < height;
}

class ShellMatchTest : public TempDirTest {
protected:
    void SetUp() override {
        artifacts = (std::filesystem::current_path() / "artifacts").string();
        TempDirTest::SetUp();
        ASSERT_TRUE(WriteMatchData(dir, true) && WriteYardArena(dir, LocationBudowa) &&
                    WriteMenuArtFiles(dir, {"textures/menu/HUD.png"}));
        SetDefaultConfig();
        g_VideoSettings.width = 1024;
        g_VideoSettings.height = 768;
        g_VideoSettings.dynamicShadows = 1;
        g_VideoSettings.dynamicObjects = 1;
        SaveConfig();
        FakeClock::Install(300000);
        SysSetMessageBoxesShown(false);
    }
    void TearDown() override {
        if (running) ShellShutdown();
        FakeClock::Remove();
        TempDirTest::TearDown();
    }
    // Frames of the longest step the timer gives, to keep the software renderer's work small.
    void Frame() {
        FakeClock::now += 40;
        ShellRunFrame();
    }
    bool running = false;
    std::string artifacts;
};

TEST_F(ShellMatchTest, LoadingScreenIntroFlightAndFightAreDrawn) {
    int exitCode = -1;
    ASSERT_TRUE(ShellStartup(exitCode));
    running = true;
    ASSERT_NE(g_pDevice, nullptr);
    SetUpComputerMatch(LocationBudowa, 2);
    GameSeed(77);
    StartGame();
    ASSERT_EQ(g_GameState, StateInMatch);

    // The loading screen is the last picture drawn before the match: the arena's picture with
    // both portraits, the frame and the loading text.
    Shot loading = Capture();
    ASSERT_EQ(loading.width, 1024);
    ASSERT_TRUE(Keep(loading, artifacts, "match_loading.png"));
    EXPECT_GT(loading.Covered(), 0.97);
    EXPECT_GT(loading.Colours(), 200u);
    int white = 0;
    for (int y = 244; y < 324; ++y)
        for (int x = 400; x < 700; ++x) white += (loading.at(x, y) & 0xF0F0F0u) == 0xF0F0F0u;
    EXPECT_GT(white, 100) << "the loading text";

    HandFighter1ToComputer();
    // Three seconds into the intro: faded in, the camera on its flight.
    while (g_GameSettings.phase <= PhaseIntro && g_RulesTimer < 3.0f) Frame();
    ASSERT_EQ(g_GameSettings.phase, PhaseIntro);
    EXPECT_EQ(g_Camera.mode, CameraIntro);
    EXPECT_FLOAT_EQ(g_ScreenFade, 0);
    Shot intro = Capture();
    ASSERT_TRUE(Keep(intro, artifacts, "match_intro.png"));
    EXPECT_GT(intro.Covered(), 0.95);
    EXPECT_GT(intro.Colours(), 100u);

    // Two seconds into the fight: the follow camera keeps both fighters in view.
    while (g_GameSettings.phase != PhaseFight) Frame();
    while (g_GameSettings.phase == PhaseFight && g_RulesTimer < 2.0f) Frame();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    EXPECT_EQ(g_Camera.mode, CameraFollow);
    Shot fight = Capture();
    ASSERT_TRUE(Keep(fight, artifacts, "match_fight.png"));
    EXPECT_GT(fight.Covered(), 0.95);
    EXPECT_GT(fight.Colours(), 100u);
    Vec3 a = g_World.fighter1->GetGroundPosition(false),
         b = g_World.fighter2->GetGroundPosition(false);
    a.y = b.y = 1;
    EXPECT_TRUE(OnScreen(a, fight.width, fight.height));
    EXPECT_TRUE(OnScreen(b, fight.width, fight.height));
}

}  // namespace
