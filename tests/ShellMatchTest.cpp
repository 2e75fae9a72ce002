// The shell with a match the test sets up, drawn offscreen: the loading screen, the intro
// flight and the fight, each kept as a picture under artifacts/ in the folder the tests ran in.
#include <gtest/gtest.h>

#include <vector>

#include "Fighter/Fighter.h"
#include "TestSupport.h"
#include "platform/gfx/Device.h"
#include "platform/window/Window.h"
#include "kestrune.h"
#include "Load.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "ShellFixture.h"
#include "engine/render/Render.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"

namespace {

class ShellMatchTest : public ShellMatchFixture {
protected:
    void SetUp() override {
        ShellMatchFixture::SetUp();
        ASSERT_TRUE(WriteMatchData(dir, true) && WriteYardArena(dir, LocationBudowa) &&
                    WriteMenuArtFiles(dir, {"textures/menu/HUD.png"}));
    }
};

// A portrait clear but for one square, of its own colour.
Image MarkedPortrait(Rgba colour) {
    Image img(512, 768, {0, 0, 0, 0});
    for (int y = 350; y < 400; ++y)
        for (int x = 250; x < 300; ++x) img.at(x, y) = colour;
    return img;
}

TEST_F(ShellMatchTest, LoadingScreenIntroFlightAndFightAreDrawn) {
    StartMatch(LocationBudowa, 77);
    if (HasFatalFailure()) return;

    // The loading screen is the last picture drawn before the match: the arena's picture with
    // both portraits, the frame and the loading text.
    Shot loading = Capture();
    ASSERT_EQ(loading.width, 1024);
    ASSERT_TRUE(Keep(loading, "match_loading.png"));
    EXPECT_GT(loading.Covered(), 0.97);
    EXPECT_GT(loading.Colours(), 200u);
    int white = 0;
    for (int y = 244; y < 324; ++y)
        for (int x = 400; x < 700; ++x) white += (loading.at(x, y) & 0xF0F0F0u) == 0xF0F0F0u;
    EXPECT_GT(white, 100) << "the loading text";

    // Three seconds into the intro: faded in, the camera on its flight.
    while (g_GameSettings.phase <= PhaseIntro && g_RulesTimer < 3.0f) Step();
    DrawnFrame();
    ASSERT_EQ(g_GameSettings.phase, PhaseIntro);
    EXPECT_EQ(g_Camera.mode, CameraIntro);
    EXPECT_FLOAT_EQ(g_ScreenFade, 0);
    Shot intro = Capture();
    ASSERT_TRUE(Keep(intro, "match_intro.png"));
    EXPECT_GT(intro.Covered(), 0.95);
    EXPECT_GT(intro.Colours(), 100u);

    // Two seconds into the fight: the follow camera keeps both fighters in view.
    while (g_GameSettings.phase != PhaseFight) Step();
    while (g_GameSettings.phase == PhaseFight && g_RulesTimer < 2.0f) Step();
    DrawnFrame();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    EXPECT_EQ(g_Camera.mode, CameraFollow);
    Shot fight = Capture();
    ASSERT_TRUE(Keep(fight, "match_fight.png"));
    EXPECT_GT(fight.Covered(), 0.95);
    EXPECT_GT(fight.Colours(), 100u);
    Vec3 a = g_World.fighter1->GetGroundPosition(false),
         b = g_World.fighter2->GetGroundPosition(false);
    a.y = b.y = 1;
    EXPECT_TRUE(OnScreen(a, fight.width, fight.height));
    EXPECT_TRUE(OnScreen(b, fight.width, fight.height));
}

TEST_F(ShellMatchTest, EachPlayersPortraitStandsOnItsOwnSide) {
    // Player 1 plays metal1, player 2 punk1.
    ASSERT_TRUE(WritePng(dir, "textures/loading/metal1.png", MarkedPortrait({230, 20, 20, 255})));
    ASSERT_TRUE(WritePng(dir, "textures/loading/punk1.png", MarkedPortrait({20, 20, 230, 255})));
    StartMatch(LocationBudowa, 77);
    if (HasFatalFailure()) return;
    Shot loading = Capture();
    ASSERT_EQ(loading.width, 1024);
    EXPECT_EQ(loading.at(235, 375) & 0xFFFFFFu, 0xE61414u) << "player 1's portrait";
    EXPECT_EQ(loading.at(829, 375) & 0xFFFFFFu, 0x1414E6u) << "player 2's portrait";
}

// Each loading tick 250 ms after the last, on a window of the test's own; the seconds in which
// the loading screen was redrawn (its redraw sets the menus' render states, fog off).
std::vector<uint32_t> g_RedrawSeconds;
uint32_t g_LastTickSecond = 0;
int64_t PacedTicks(WindowHandle, uint32_t message, uint64_t, int64_t) {
    if (message != WM_LOADING_TICK) return 0;
    FakeClock::now += 250;
    g_LastTickSecond = FakeClock::now / 1000;
    g_pDevice->SetRenderState(RS::FogEnable, 1);
    DrawLoadingScreen();
    if (g_pDevice->GetRenderState(RS::FogEnable) == 0) g_RedrawSeconds.push_back(g_LastTickSecond);
    return 0;
}

TEST_F(ShellMatchTest, TheLoadingTextMovesOnOnceASecond) {
    ASSERT_TRUE(Start());
    ASSERT_NE(g_pDevice, nullptr);
    SetUpComputerMatch(LocationBudowa, 2);
    WindowHandle ticks = WindowCreate("ticks", 64, 64, false, PacedTicks);
    ASSERT_NE(ticks, nullptr);
    WindowHandle shell = g_hWnd;
    g_hWnd = ticks;
    g_RedrawSeconds.clear();
    const uint32_t first = FakeClock::now / 1000;
    g_GameState = StateLoading;
    const HResult loaded = Load();
    g_hWnd = shell;
    WindowDestroy(ticks);
    ASSERT_EQ(loaded, kOk);
    g_GameState = StateInMatch;
    ASSERT_GT(g_LastTickSecond, first + 5) << "too few ticks to see the pace";
    // One redraw in every second the ticks went through, from the first new one to the last.
    ASSERT_FALSE(g_RedrawSeconds.empty());
    EXPECT_LE(g_RedrawSeconds.front(), first + 1);
    EXPECT_EQ(g_RedrawSeconds.back(), g_LastTickSecond);
    for (size_t k = 1; k < g_RedrawSeconds.size(); ++k)
        EXPECT_EQ(g_RedrawSeconds[k], g_RedrawSeconds[k - 1] + 1) << k;
}

}  // namespace
