// The shell with a match the test sets up, drawn offscreen: the loading screen, the intro
// flight and the fight, each kept as a picture under artifacts/ in the folder the tests ran in.
#include <gtest/gtest.h>

#include "Fighter/Fighter.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "ShellFixture.h"
#include "engine/render/Render.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/World.h"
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

}  // namespace
