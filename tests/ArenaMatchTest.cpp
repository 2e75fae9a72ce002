// Every location of the generated data tree, through the shell drawn offscreen: the match loads,
// the computer fights the computer for some seconds, and the loading screen, the intro and the
// fight are kept as pictures under artifacts/ in the folder the tests ran in.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Fighter/Fighter.h"
#include "Rules.h"
#include "ShellFixture.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "makedata/MakeData.h"

namespace {

class ArenaMatchTest : public ShellMatchFixture, public ::testing::WithParamInterface<int32_t> {
protected:
    void SetUp() override {
        ShellMatchFixture::SetUp();
        ASSERT_TRUE(LinkGeneratedDataTree());
    }
};

TEST_P(ArenaMatchTest, ComputerAgainstComputerFightsOnTheFloorInView) {
    const int32_t location = GetParam();
    const std::string name = std::string("arena_") + kLocationNames[location];
    StartMatch(location, 1234 + location);
    if (HasFatalFailure()) return;
    const Shot loading = Capture();
    ASSERT_TRUE(Keep(loading, name + "_loading.png"));
    CFighter* fighters[2] = {g_World.fighter1, g_World.fighter2};
    Vec3 start[2];
    for (int i = 0; i < 2; ++i) start[i] = fighters[i]->GetGroundPosition(false);

    while (g_GameSettings.phase <= PhaseIntro && g_RulesTimer < 3.0f) Step();
    DrawnFrame();
    ASSERT_TRUE(Keep(Capture(), name + "_intro.png"));
    while (g_GameSettings.phase < PhaseFight) Step();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    const float startHealth[2] = {fighters[0]->health, fighters[1]->health};
    float closest = 1e9f;
    int inView = 0, frames = 0;
    const int width = loading.width, height = loading.height;
    while (g_GameSettings.phase == PhaseFight && g_RulesTimer < 6.0f) {
        Step();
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

    DrawnFrame();
    const Shot fight = Capture();
    ASSERT_EQ(fight.width, width);
    ASSERT_TRUE(Keep(fight, name + "_fight.png"));
    EXPECT_GT(fight.Covered(), 0.95) << "the arena fills the frame";
    EXPECT_GT(fight.Colours(), 150u);
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, ArenaMatchTest, ::testing::Range(0, kLocationCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(kLocationNames[info.param]);
                         });

}  // namespace
