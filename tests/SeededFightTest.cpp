// A seeded fight through the shell in an arena of the generated data tree: played with its
// sounds on a device that plays in real time and every frame drawn, then again with no sound
// and nothing drawn, it is the same fight.
#include <gtest/gtest.h>

#include "Fighter/Fighter.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "ShellFixture.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"

namespace {

struct Fight {
    Digest digest;
    int frames = 0;
    int hits = 0;
    float health[2] = {};
    // What the match had that draws random numbers beside the fight.
    size_t gameSounds = 0;
    int32_t emitters = 0;
};

class SeededFightTest : public ShellMatchFixture {
protected:
    void SetUp() override {
        ShellMatchFixture::SetUp();
        if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
        ASSERT_TRUE(LinkGeneratedDataTree());
    }

    // Sixteen seconds of game time from the loading: the intro and some of the fight.
    Fight Play(int32_t location, uint32_t seed, bool shown) {
        Fight f;
        SetUpComputerMatch(location, 1);
        SeedMatch(seed);
        StartGame();
        EXPECT_EQ(g_GameState, StateInMatch);
        if (g_GameState != StateInMatch) return f;
        HandFighter1ToComputer();
        f.gameSounds = g_pSfxManager ? g_pSfxManager->gameSounds.size() : 0;
        f.emitters = g_World.emitterCount;
        CFighter* fighters[2] = {g_World.fighter1, g_World.fighter2};
        float last[2] = {fighters[0]->health, fighters[1]->health};
        for (; f.frames < 1000 && g_GameState == StateInMatch; ++f.frames) {
            if (shown) {
                EXPECT_TRUE(Frame(16));
            } else {
                FakeClock::now += 16;
                InputPoll();
                g_Timer.Update();
                g_World.Update();
            }
            for (int i = 0; i < 2; ++i) {
                const CFighter* c = fighters[i];
                f.hits += c->health < last[i];
                last[i] = c->health;
                f.digest.Add(c->position);
                f.digest.Add(c->health);
                f.digest.Add(c->currentMove);
            }
            f.digest.Add(g_GameSettings.phase);
        }
        for (int i = 0; i < 2; ++i) f.health[i] = fighters[i]->health;
        ExitToMenu();
        return f;
    }
};

TEST_F(SeededFightTest, IsTheSameWithSoundAndDrawingAsWithout) {
    const int32_t location = 0;
    ASSERT_TRUE(Start());
    ASSERT_TRUE(g_SoundAvailable) << "the fight would play without sound both times";
    const Fight heard = Play(location, 4100, true);
    ASSERT_EQ(heard.frames, 1000);
    EXPECT_GT(heard.gameSounds, 0u);
    EXPECT_GT(heard.emitters, 0);
    ShutdownSound();
    ASSERT_EQ(g_pSfxManager, nullptr);
    const Fight silent = Play(location, 4100, false);
    ASSERT_EQ(silent.frames, 1000);
    EXPECT_GT(silent.hits, 2) << "hardly a hit landed: the fight proves little";
    EXPECT_EQ(silent.hits, heard.hits);
    EXPECT_EQ(silent.digest.value, heard.digest.value);
    EXPECT_FLOAT_EQ(silent.health[0], heard.health[0]);
    EXPECT_FLOAT_EQ(silent.health[1], heard.health[1]);
}

}  // namespace
