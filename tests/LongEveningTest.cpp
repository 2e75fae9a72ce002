// Many matches in one run of the shell on the generated data: what the process holds after each
// return to the menus stays at the level of the first.
#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <vector>

#include "MatchFixture.h"
#include "Rules.h"
#include "ShellFixture.h"
#include "engine/sound/Sfx.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/gfx/Device.h"
#include "profile/Profile.h"

namespace {

struct Held {
    size_t heap = 0, textures = 0, fds = 0, sounds = 0;
};

Held Measure() {
    malloc_trim(0);
    struct mallinfo2 m = mallinfo2();
    Held h;
    h.heap = m.uordblks + m.hblkhd;
    h.textures = GfxTexture::LiveCount();
    for (auto& e : std::filesystem::directory_iterator("/proc/self/fd")) (void)e, ++h.fds;
    if (g_pSfxManager)
        h.sounds = g_pSfxManager->menuSounds.size() + g_pSfxManager->gameSounds.size() +
                   g_pSfxManager->fighterSounds.size();
    return h;
}

class LongEveningTest : public ShellMatchFixture {
protected:
    void SetUp() override {
        ShellMatchFixture::SetUp();
        ASSERT_TRUE(LinkGeneratedDataTree());
    }
};

TEST_F(LongEveningTest, MatchesBackToBackHoldNoMoreThanTheFirst) {
    ASSERT_TRUE(Start());
    std::vector<Held> after;
    for (int m = 0; m < 10; ++m) {
        SetUpComputerMatch(m % kPlayableLocationCount, 1);
        g_GameSettings.p1Type = m % kFighterTypeCount;
        g_GameSettings.p2Type = (m * 5 + 3) % kFighterTypeCount;
        SeedMatch(uint32_t(m));
        StartGame();
        ASSERT_EQ(g_GameState, StateInMatch) << m;
        HandFighter1ToComputer();
        for (int i = 0; i < 600 && g_GameSettings.phase != PhaseFinished; ++i) {
            Step();
            if (i % 50 == 0) DrawnFrame();
        }
        ExitToMenu();
        Frame(16);
        if (m % 2 == 1) {
            RestartGraphics(true);
            Frame(16);
        }
        after.push_back(Measure());
    }
    // Every other return follows a restart of the graphics, which holds a little less; the
    // first of each kind also holds what the shell keeps for good (caches, the driver's pools).
    for (size_t m = 4; m < after.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(after[m].textures, after[m - 2].textures);
        EXPECT_EQ(after[m].fds, after[m - 2].fds);
        EXPECT_EQ(after[m].sounds, after[m - 2].sounds);
    }
    for (size_t m : {after.size() - 2, after.size() - 1}) {
        SCOPED_TRACE(m);
        EXPECT_LT(double(after[m].heap), double(after[m % 2 + 2].heap) + 1024.0 * 1024.0);
    }
}

}  // namespace

