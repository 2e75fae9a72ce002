// A whole match, computer against computer, headless on a fixed clock: from the loading to the
// game's end, the same on every run.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "MatchDataTest.h"
#include "Rules.h"
#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

namespace {

struct MatchEnd {
    Digest digest;
    int frames = 0;
    int roundsPlayed = 0;
    GameSettings settings;
    float health[2] = {};
    ProfileRecord profile{};
};

class WholeMatchTest : public MatchDataTest<LocationZlomowisko> {
protected:
    void SetUp() override {
        MatchDataTest::SetUp();
        FakeClock::Install(200000);
    }
    void TearDown() override {
        MatchDataTest::TearDown();
        FakeClock::Remove();
        // Reset takes its starting point from the clock, so it runs after Remove. Otherwise the
        // global timer would keep a fake time as its reference.
        g_Timer.Reset();
    }

    // The shell's start of a game, then frames of 16 ms until the game waits for its menu.
    MatchEnd Play(uint32_t seed, int32_t p2Type = FighterPunk1) {
        g_Profiles = CProfileList();
        g_Profiles.AddProfile(u"Test", 0);
        SetUpComputerMatch(LocationZlomowisko, 2);
        // Short rounds keep the test quick under the sanitizers.
        g_GameSettings.p1Health = g_GameSettings.p2Health = 25;
        g_GameSettings.p2Type = p2Type;
        SeedMatch(seed);
        StartGame();
        MatchEnd end;
        EXPECT_EQ(g_GameState, StateInMatch);
        if (g_GameState != StateInMatch) return end;
        HandFighter1ToComputer();
        CFighter* fighters[2] = {g_World.fighter1, g_World.fighter2};
        int32_t lastRound = 0;
        // Ten minutes of game time at most.
        while (g_GameSettings.phase != PhaseFinished && end.frames < 36000) {
            FakeClock::now += 16;
            g_Timer.Update();
            g_World.Update();
            ++end.frames;
            if (g_GameSettings.round != lastRound) {
                lastRound = g_GameSettings.round;
                ++end.roundsPlayed;
            }
            for (CFighter* f : fighters) {
                end.digest.Add(f->position);
                end.digest.Add(f->health);
                end.digest.Add(f->currentMove);
            }
            end.digest.Add(g_GameSettings.phase);
        }
        end.settings = g_GameSettings;
        end.health[0] = fighters[0]->health;
        end.health[1] = fighters[1]->health;
        end.profile = *g_Profiles.GetProfile(-1);
        // Back to the menus as the shell goes, so that the next match loads on a clean world.
        ExitToMenu();
        return end;
    }
};

TEST_F(WholeMatchTest, ComputerAgainstComputerPlaysToTheEndTheSameEveryRunInOneProcess) {
    MatchEnd a = Play(2024);
    ASSERT_EQ(a.settings.phase, PhaseFinished) << "after " << a.frames << " frames";
    const GameSettings& s = a.settings;
    ASSERT_TRUE(s.winner == 1 || s.winner == 2) << s.winner;
    int loser = 3 - s.winner;
    const int32_t wins[2] = {s.p1RoundWins, s.p2RoundWins};
    EXPECT_EQ(wins[s.winner - 1], 2);
    EXPECT_LT(wins[loser - 1], 2);
    EXPECT_EQ(s.round, s.p1RoundWins + s.p2RoundWins);
    EXPECT_EQ(a.roundsPlayed, s.round);
    EXPECT_LE(a.health[loser - 1], 0);
    EXPECT_GT(a.health[s.winner - 1], 0);
    // The quick game for one player is counted once, as a win when player 1 won.
    EXPECT_EQ(a.profile.fights[2], 1);
    EXPECT_EQ(a.profile.wins[2], s.winner == 1 ? 1 : 0);
    EXPECT_EQ(a.profile.fights[0] + a.profile.fights[1], 0);
    EXPECT_EQ(a.profile.gamesPerLocation[LocationZlomowisko], 1);
    // Another match between, then each again: the same seed plays the same match whatever
    // the process played before it.
    MatchEnd other = Play(77, FighterZul);
    ASSERT_EQ(other.settings.phase, PhaseFinished) << "after " << other.frames << " frames";
    EXPECT_NE(other.digest.value, a.digest.value);
    const MatchEnd* firsts[] = {&a, &other};
    const MatchEnd again[] = {Play(2024), Play(77, FighterZul)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MatchEnd& first = *firsts[i];
        const MatchEnd& b = again[i];
        EXPECT_EQ(b.frames, first.frames);
        EXPECT_EQ(b.digest.value, first.digest.value);
        EXPECT_EQ(b.settings.winner, first.settings.winner);
        EXPECT_EQ(b.settings.p1RoundWins, first.settings.p1RoundWins);
        EXPECT_EQ(b.settings.p2RoundWins, first.settings.p2RoundWins);
        EXPECT_FLOAT_EQ(b.health[0], first.health[0]);
        EXPECT_FLOAT_EQ(b.health[1], first.health[1]);
    }
    std::printf("match: %d frames, winner %d, rounds %d-%d, health %.1f/%.1f\n", a.frames, s.winner,
                s.p1RoundWins, s.p2RoundWins, a.health[0], a.health[1]);
}

}  // namespace
