// The match rules on a fixed clock: the phases of a game from the intro to its end, rounds,
// knock-outs, survival's ladder and a won story fight's unlocks.
#include "Rules.h"

#include <memory>
#include <string>
#include <vector>

#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "game/Camera.h"
#include "game/World.h"
#include "kestrune.h"
#include "platform/sys/Sys.h"

namespace {

// Real time per frame; the game's clock runs faster, see Step.
constexpr uint32_t kFrameMs = 20;

// Runs the rules on two real fighters and a clock that moves when a test says so. The fixture owns
// f1 and f2, and g_World just borrows them.
class RulesTest : public FighterArenaTest {
protected:
    void SetUp() override {
        FighterArenaTest::SetUp();
        // The fake clock has to be in place before the timer is reset, or the timer would start
        // from real time. TearDown resets it again after the real clock is back.
        FakeClock::Install(50000);
        g_Timer.Reset();
        MakeFighters(ControllerPlayer2, FighterDres1);
        g_World.fighter1 = f1.get();
        g_World.fighter2 = f2.get();
        g_GameSettings.location = LocationBudowa;
        // Health differs between the players, so a mix-up of the two sides shows in the checks.
        g_GameSettings.p1Health = 80;
        g_GameSettings.p2Health = 60;
        g_GameSettings.p2Type = FighterDres1;
        g_GameSettings.roundsToWin = 2;
        g_GameSettings.phase = PhaseStart;
        g_RulesTimer = 0;
        // This points at the record the rules write to, so tests can prepare it and read results
        // through the same pointer.
        profile = g_Profiles.GetProfile(-1);
        ASSERT_NE(profile, nullptr);
    }
    void TearDown() override {
        // The world must forget the borrowed fighters and weapons before the base class tears down
        // what it owns.
        g_World.fighter1 = g_World.fighter2 = nullptr;
        g_World.weapons.clear();
        FakeClock::Remove();
        g_Timer.Reset();
        FighterArenaTest::TearDown();
    }
    // One frame of the rules, the clock moved on first.
    void Frame() {
        // The timer takes its delta from the clock, so moving the clock last would hand Rules a
        // frame of no length.
        FakeClock::now += kFrameMs;
        g_Timer.Update();
        Rules();
    }
    // Frames until the phase changes (at most limit); the game seconds the phase lasted.
    double RunPhase(double limit = 30) {
        int32_t from = g_GameSettings.phase;
        double spent = 0;
        while (g_GameSettings.phase == from && spent < limit) {
            Frame();
            spent += g_Timer.GetDelta();
        }
        return spent;
    }
    // A knock-out needs both: no health, and the body gone limp. With health alone at 0 the fight
    // goes on.
    static void Down(CFighter& f) {
        f.health = 0;
        f.body->ragdoll = 1;
    }
    // Game seconds per frame: 20 ms at 1.05 times speed is 0.021 s.
    static double Step() { return kFrameMs / 1000.0 * 1.05; }
    // One body part stands for the whole fighter; a disabled body is one the physics no longer
    // moves.
    static bool Frozen(const CFighter& f) { return !dBodyIsEnabled(f.body->parts[2]->body); }
    ProfileRecord* profile = nullptr;
};

// The first frame turns PhaseStart into the intro and does the once-per-game work: the round
// becomes 1 and the location's game count goes up.
TEST_F(RulesTest, TheIntroFadesInWhileTheCameraFliesAndTheFightersStandAtTheirMarks) {
    Frame();
    EXPECT_EQ(g_GameSettings.phase, PhaseIntro);
    EXPECT_EQ(g_Camera.mode, CameraIntro);
    EXPECT_EQ(g_GameSettings.round, 1);
    EXPECT_EQ(profile->gamesPerLocation[LocationBudowa], 1);
    EXPECT_FLOAT_EQ(f1->health, 80);
    EXPECT_FLOAT_EQ(f2->health, 60);
    // Half a second in: half faded in, the fighters put back at their marks.
    f1->SetPosition(5, 0, 5);
    // 24 frames are 0.504 s, which leaves the fade at 0.496.
    for (int i = 0; i < 24; ++i) Frame();
    EXPECT_NEAR(g_ScreenFade, 1 - g_RulesTimer, 1e-5);
    EXPECT_NEAR(g_RulesTimer, 24 * Step(), 1e-4);
    EXPECT_FLOAT_EQ(f1->position[0], -2);
    EXPECT_FLOAT_EQ(f2->position[0], 2);
    // The frames already run are added to the rest of the phase. 7 s take 334 frames of 0.021 s,
    // 7.014 s in all, hence the bounds of more than 7 and at most one frame over.
    double intro = 24 * Step() + RunPhase();
    EXPECT_GT(intro, 7.0);
    EXPECT_LE(intro, 7.0 + Step() + 1e-6);
    EXPECT_EQ(g_GameSettings.phase, PhaseCountIn);
    EXPECT_FLOAT_EQ(g_ScreenFade, 0);
}

// Each case starts a new game by setting PhaseStart on the same fighters. In practice the count-in
// lasts a single frame.
TEST_F(RulesTest, TheCountInFillsTheBarsInOneSecondExceptInPractice) {
    struct Case {
        int32_t mode;
        bool fills;
    };
    for (Case c :
         {Case{GameModeQuickOnePlayer, true}, Case{GameModeStory, true},
          Case{GameModePracticeOnePlayer, false}, Case{GameModePracticeTwoPlayers, false}}) {
        SCOPED_TRACE(c.mode);
        g_GameSettings.mode = c.mode;
        g_GameSettings.phase = PhaseStart;
        Frame();
        RunPhase();
        ASSERT_EQ(g_GameSettings.phase, PhaseCountIn);
        if (!c.fills) {
            Frame();
            EXPECT_EQ(g_GameSettings.phase, PhaseFight);
            continue;
        }
        for (int i = 0; i < 24; ++i) Frame();
        float t = g_RulesTimer;
        // The bars grow in step with the timer: at 0.504 s they show 40.32 of 80 and 30.24 of 60.
        EXPECT_NEAR(g_GameSettings.p1ShownHealth, t * 80, 1e-3);
        EXPECT_NEAR(g_GameSettings.p2ShownHealth, t * 60, 1e-3);
        double rest = RunPhase();
        // One second takes 48 frames, 1.008 s.
        EXPECT_GT(24 * Step() + rest, 1.0);
        EXPECT_LE(24 * Step() + rest, 1.0 + Step() + 1e-6);
        EXPECT_EQ(g_GameSettings.phase, PhaseFight);
        EXPECT_FLOAT_EQ(g_GameSettings.p1ShownHealth, 80);
        EXPECT_FLOAT_EQ(g_GameSettings.p2ShownHealth, 60);
    }
}

// Who goes down in each fight until the game ends, and what the game then shows.
struct GameCase {
    const char* name;
    int32_t mode;
    int32_t roundsToWin;
    std::vector<int> knockOuts;  // 1 player 1 down, 2 player 2 down
    int32_t winner;
    int32_t p1Wins, p2Wins;
    // Which of the profile's counters the mode uses: 0 for story, 1 for survival, 2 for a quick
    // game against the computer.
    int statIndex;  // -1 counts nothing
    int fights, wins;
};

class RulesGameTest : public RulesTest, public ::testing::WithParamInterface<GameCase> {};

// Plays a whole game from the list of knock-outs. All but the last lead through a pause into the
// next round; the last ends the game in the same frame.
TEST_P(RulesGameTest, RoundsPauseThreeSecondsAndTheDecidingKnockOutEndsTheGame) {
    const GameCase& c = GetParam();
    g_GameSettings.mode = c.mode;
    g_GameSettings.roundsToWin = c.roundsToWin;
    Frame();
    // PhaseStart took the one frame above, so this runs the whole intro and the loop begins at the
    // count-in.
    RunPhase();  // intro
    for (size_t i = 0; i < c.knockOuts.size(); ++i) {
        SCOPED_TRACE(i);
        RunPhase();  // count-in
        ASSERT_EQ(g_GameSettings.phase, PhaseFight);
        // Up again: only the knocked-out body lies as a ragdoll.
        f1->body->ragdoll = f2->body->ragdoll = 0;
        Frame();
        EXPECT_EQ(g_GameSettings.phase, PhaseFight);
        // Down but not yet a ragdoll: the fight goes on.
        CFighter& loser = c.knockOuts[i] == 1 ? *f1 : *f2;
        loser.health = 0;
        Frame();
        EXPECT_EQ(g_GameSettings.phase, PhaseFight);
        Down(loser);
        Frame();
        if (i + 1 < c.knockOuts.size()) {
            ASSERT_EQ(g_GameSettings.phase, PhaseRoundOver);
            // Clear for two seconds, then black over the last one.
            double pause = 0;
            while (g_GameSettings.phase == PhaseRoundOver && pause < 30) {
                Frame();
                pause += g_Timer.GetDelta();
                // Checked while the pause lasts, since the frame that ends it starts a new phase.
                // At 2.5 s the screen is half black.
                if (g_GameSettings.phase == PhaseRoundOver)
                    ASSERT_NEAR(g_ScreenFade, std::max(0.0f, g_RulesTimer - 2), 1e-5) << pause;
            }
            EXPECT_GT(g_ScreenFade, 0.95f);
            // The pause takes 143 frames, 3.003 s.
            EXPECT_GT(pause, 3.0);
            EXPECT_LE(pause, 3.0 + Step() + 1e-6);
            EXPECT_EQ(g_GameSettings.phase, PhaseCountIn);
            // Rounds count from 1 and i from 0, so after the first knock-out, i = 0, round 2
            // begins.
            EXPECT_EQ(g_GameSettings.round, static_cast<int32_t>(i + 2));
            EXPECT_FLOAT_EQ(f1->health, 80);
            EXPECT_FLOAT_EQ(f2->health, 60);
        }
    }
    ASSERT_EQ(g_GameSettings.phase, PhaseGameOver);
    EXPECT_EQ(g_GameSettings.winner, c.winner);
    EXPECT_EQ(g_GameSettings.p1RoundWins, c.p1Wins);
    EXPECT_EQ(g_GameSettings.p2RoundWins, c.p2Wins);
    // A game adds one fight however many rounds it took: QuickWon has three knock-outs and counts
    // 1. An index of -1 matches no k, so all counters must then be 0.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(profile->fights[k], k == c.statIndex ? c.fights : 0) << k;
        EXPECT_EQ(profile->wins[k], k == c.statIndex ? c.wins : 0) << k;
    }
    // The poses play; after 2 s the bodies freeze; after 5 s the game waits for the menu.
    double spent = 0;
    // Stops before the frame that would pass 2 s: after 95 frames, at 1.995 s, the bodies must
    // still move. The next loop adds the one frame to 2.016 s that freezes them.
    while (spent + Step() <= 2.0) {
        Frame();
        spent += g_Timer.GetDelta();
    }
    EXPECT_FALSE(Frozen(*f1));
    EXPECT_FALSE(Frozen(*f2));
    while (spent <= 2.0) {
        Frame();
        spent += g_Timer.GetDelta();
    }
    EXPECT_TRUE(Frozen(*f1));
    EXPECT_TRUE(Frozen(*f2));
    // Holds for player 1 as winner and as loser, since the cases include both.
    EXPECT_TRUE(f1->currentMove >= 161 && f1->currentMove <= 163) << f1->currentMove;
    // 5 s take 239 frames, 5.019 s, counted from the knock-out.
    double over = spent + RunPhase();
    EXPECT_GT(over, 5.0);
    EXPECT_LE(over, 5.0 + Step() + 1e-6);
    EXPECT_EQ(g_GameSettings.phase, PhaseFinished);
    EXPECT_EQ(profile->gamesPerLocation[LocationBudowa], 1);
}

// The wins follow from the list: in QuickWon the knock-outs 2, 1, 2 give player 1 two rounds and
// player 2 one. The last argument names the tests, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Modes, RulesGameTest,
    ::testing::Values(GameCase{"QuickWon", GameModeQuickOnePlayer, 2, {2, 1, 2}, 1, 2, 1, 2, 1, 1},
                      GameCase{"QuickLost", GameModeQuickOnePlayer, 2, {1, 1}, 2, 0, 2, 2, 1, 0},
                      GameCase{"StoryLost", GameModeStory, 1, {1}, 2, 0, 1, 0, 1, 0},
                      GameCase{"TwoPlayers", GameModeQuickTwoPlayers, 1, {2}, 1, 1, 0, -1, 0, 0},
                      GameCase{
                          "Practice", GameModePracticeOnePlayer, 3, {2, 2, 2}, 1, 3, 0, -1, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// While the winner is still in a combo move the knock-out is neither counted nor ends the round;
// it takes effect in the first frame after the move changes.
TEST_F(RulesTest, AKnockOutWaitsForTheWinnersComboToEnd) {
    Frame();
    RunPhase();
    RunPhase();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    struct Case {
        CFighter* loser;
        CFighter* winner;
    };
    for (const Case& c : {Case{f1.get(), f2.get()}, Case{f2.get(), f1.get()}}) {
        SCOPED_TRACE(c.loser == f1.get() ? "player 1 down" : "player 2 down");
        // The second case goes straight back to the fight instead of playing the pause. The wins
        // are cleared as well, or the round won in the first case would spoil the sum of 0 checked
        // below.
        g_GameSettings.phase = PhaseFight;
        g_GameSettings.p1RoundWins = g_GameSettings.p2RoundWins = 0;
        f1->body->ragdoll = f2->body->ragdoll = 0;
        c.loser->health = 100;
        c.winner->currentMove = MoveCombo1Attack;
        Down(*c.loser);
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_EQ(g_GameSettings.phase, PhaseFight);
        EXPECT_EQ(g_GameSettings.p1RoundWins + g_GameSettings.p2RoundWins, 0);
        c.winner->currentMove = MoveStand;
        Frame();
        // One win of the two needed, so the round ends but not the game.
        EXPECT_EQ(g_GameSettings.phase, PhaseRoundOver);
    }
}

// A run of two rounds: player 1 wins the first, then both go down. Unlike other modes, survival
// adds to the profile's fights after each round.
TEST_F(RulesTest, SurvivalClimbsTheLadderCarryingHealthAndBothDownEndsTheRunOnce) {
    g_GameSettings.mode = GameModeSurvival;
    g_GameSettings.p1Type = FighterSkin1;
    profile->bestSurvival = 0;
    profile->survivalPoints = 0;
    // With FighterZul locked the ladder has 12 columns instead of 13.
    profile->fighterUnlocked[FighterZul] = 0;
    Frame();
    // The first round keeps the opponent of the set-up; the ladder's row 3 sets it up.
    EXPECT_EQ(f2->type, FighterDres1);
    EXPECT_FLOAT_EQ(g_GameSettings.p2Health, 30);
    EXPECT_EQ(g_GameSettings.aiIq, 20);
    RunPhase();
    RunPhase();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    // Below the full 80, so the next round can show that the damage is kept.
    f1->health = 37;
    Down(*f2);
    Frame();
    EXPECT_EQ(g_GameSettings.phase, PhaseRoundOver);
    EXPECT_EQ(g_GameSettings.p1RoundWins, 1);
    EXPECT_EQ(profile->bestSurvival, 1);
    EXPECT_EQ(profile->survivalPoints, 3);
    EXPECT_EQ(profile->fights[1], 1);
    EXPECT_EQ(profile->wins[1], 1);
    RunPhase();
    // Round two: the ladder's next opponent at row 4; player 1 keeps the damage.
    EXPECT_EQ(f2->type, SurvivalLadder[FighterSkin1][1]);
    EXPECT_FLOAT_EQ(g_GameSettings.p2Health, 35);
    EXPECT_FLOAT_EQ(f2->health, 35);
    EXPECT_EQ(g_GameSettings.aiIq, 25);
    EXPECT_FLOAT_EQ(g_GameSettings.p2Power, 35);
    EXPECT_FLOAT_EQ(f1->health, 37);
    RunPhase();
    ASSERT_EQ(g_GameSettings.phase, PhaseFight);
    // Both down counts as a loss: the fights go to 2, while the wins, the round wins and the best
    // run stay at 1.
    Down(*f1);
    Down(*f2);
    Frame();
    EXPECT_EQ(g_GameSettings.phase, PhaseGameOver);
    EXPECT_EQ(g_GameSettings.winner, 2);
    EXPECT_EQ(g_GameSettings.p1RoundWins, 1);
    EXPECT_EQ(profile->bestSurvival, 1);
    EXPECT_EQ(profile->fights[1], 2);
    EXPECT_EQ(profile->wins[1], 1);
}

// Both knock-outs count in the same frame, player 2's win first. When one round decides, the game
// ends twice: two fights, one win, and player 1 as winner because he comes last. When two are
// needed, both stand at 1 and no one has won.
TEST_F(RulesTest, OutsideSurvivalBothDownCountsBothKnockOutsPlayerOneLast) {
    struct Case {
        int32_t roundsToWin;
        int32_t phase, winner;
        int fights, wins;
    } cases[] = {{1, PhaseGameOver, 1, 2, 1}, {2, PhaseRoundOver, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roundsToWin);
        *profile = ProfileRecord{};
        // The profile is cleared for each case, because its counters would otherwise add up over
        // the two.
        g_GameSettings.roundsToWin = c.roundsToWin;
        g_GameSettings.phase = PhaseStart;
        Frame();
        RunPhase();
        RunPhase();
        ASSERT_EQ(g_GameSettings.phase, PhaseFight);
        f1->body->ragdoll = f2->body->ragdoll = 0;
        Down(*f1);
        Down(*f2);
        Frame();
        EXPECT_EQ(g_GameSettings.phase, c.phase);
        EXPECT_EQ(g_GameSettings.winner, c.winner);
        EXPECT_EQ(g_GameSettings.p1RoundWins, 1);
        EXPECT_EQ(g_GameSettings.p2RoundWins, 1);
        EXPECT_EQ(profile->fights[2], c.fights);
        EXPECT_EQ(profile->wins[2], c.wins);
    }
}

// Calls the start of a round directly with the round number set, to reach rounds that would take
// long to play.
TEST_F(RulesTest, SurvivalLadderColumnWrapsAtTwelveWhileZulIsLocked) {
    g_GameSettings.mode = GameModeSurvival;
    g_GameSettings.p1Type = FighterPunk1;
    for (uint8_t zul : {0, 1}) {
        SCOPED_TRACE(int(zul));
        profile->fighterUnlocked[FighterZul] = zul;
        // With 12 columns rounds 12, 13 and 24 read columns 0, 1 and 0; with 13 they read 12, 0
        // and 11. So the two counts can be told apart.
        for (int32_t round : {11, 12, 13, 24}) {
            g_GameSettings.round = round;
            RulesStartNewRound();
            int n = zul ? 13 : 12;
            EXPECT_EQ(f2->type, SurvivalLadder[FighterPunk1][round % n]) << round;
            // The row stops at 14: round 11 reaches it exactly and the later ones are held there.
            const int32_t* row = DifficultyLadder[std::min(round + 3, 14)];
            EXPECT_FLOAT_EQ(g_GameSettings.p2Health, float(row[DiffHealth])) << round;
            EXPECT_EQ(g_GameSettings.round, round + 1);
        }
    }
}

TEST_F(RulesTest, TheOpponentsCombos) {
    // The index is the opponent's type. Each number from 0 to 11 appears once, so no two of these
    // types teach the same combo.
    const int32_t expected[12] = {0, 4, 2, 5, 1, 3, 6, 10, 8, 11, 7, 9};
    for (int32_t type = 0; type < 12; ++type)
        EXPECT_EQ(RulesOpponentCombo(type, FighterPunk1), expected[type]) << type;
    // Zul and Kmiot teach the combo numbered by the player's home arena, on purpose.
    for (int32_t player = 0; player < kFighterTypeCount; ++player) {
        EXPECT_EQ(RulesOpponentCombo(FighterZul, player), GetHomeLocation(player));
        EXPECT_EQ(RulesOpponentCombo(FighterKmiot, player), GetHomeLocation(player));
    }
}

TEST_F(RulesTest, AWonStoryFightUnlocksInOrderThenUpdatesTheProfileAndLeaves) {
    g_GameSettings.mode = GameModeStory;
    g_GameSettings.roundsToWin = 1;
    g_GameSettings.p2Type = FighterDres2;
    // The fighter has to match the type in the settings, which was set after the fixture made him.
    f2->SetType(FighterDres2);
    // The reward names the opponent himself; with another fighter here nobody would be unlocked.
    profile->storyFighterReward = FighterDres2;
    profile->locationUnlocked[LocationBudowa] = 0;
    profile->fighterUnlocked[FighterDres2] = 0;
    profile->weaponUnlocked[WeaponPret] = 0;
    // Combo 10 is what FighterDres2, type 7, teaches according to the table in TheOpponentsCombos.
    profile->comboUnlocked[10] = 0;
    profile->storyProgress = 4;
    profile->points = 100;
    // The test owns this weapon and the fighter just points at it.
    auto pipe =
        std::make_unique<CWeapon>(nullptr, WeaponNone, BareWeapon::kOrigin, BareWeapon::kOrigin);
    pipe->type = WeaponPret;
    Frame();
    RunPhase();
    RunPhase();
    // The weapon in hand when the fight ends is the one unlocked, and combo 10 also needs a weapon
    // held.
    f1->weapon = pipe.get();
    Down(*f2);
    Frame();
    ASSERT_EQ(g_GameSettings.phase, PhaseGameOver);
    EXPECT_EQ(profile->fights[0], 1);
    EXPECT_EQ(profile->wins[0], 1);
    double over = RunPhase();
    EXPECT_GT(over, 5.0);
    // A won story fight goes on to the unlocks where other games finish.
    ASSERT_EQ(g_GameSettings.phase, PhaseUnlockLocation);
    // Each entry pairs the flag a phase sets with the phase that follows. The name hides the
    // fixture's Step function from here to the end of the test.
    struct Step {
        int32_t phaseAfter;
        uint8_t* unlocked;
    } steps[] = {{PhaseUnlockFighter, &profile->locationUnlocked[LocationBudowa]},
                 {PhaseUnlockWeapon, &profile->fighterUnlocked[FighterDres2]},
                 {PhaseUnlockCombo, &profile->weaponUnlocked[WeaponPret]},
                 {PhaseProfileUpdate, &profile->comboUnlocked[10]}};
    // An unlock phase lasts one frame. Its own flag must go from 0 to 1 in that frame, with the
    // later flags still at 0, which proves the order.
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(*steps[i].unlocked, 0) << i;
        Frame();
        EXPECT_EQ(g_GameSettings.phase, steps[i].phaseAfter) << i;
        EXPECT_EQ(*steps[i].unlocked, 1) << i;
        for (size_t later = i + 1; later < std::size(steps); ++later)
            EXPECT_EQ(*steps[later].unlocked, 0) << i << " " << later;
    }
    // The fade to black, then the profile's progress and the way back to the menus.
    for (int i = 0; i < 24; ++i) Frame();
    // This fade runs the other way from the intro's: it grows with the timer, to 0.504 after 24
    // frames.
    EXPECT_NEAR(g_ScreenFade, g_RulesTimer, 1e-5);
    // The progress is written when the phase ends, not when it begins.
    EXPECT_EQ(profile->storyProgress, 4);
    // Set here so that the change to StateMenus at the end can be seen.
    g_GameState = StateInMatch;
    RunPhase();
    EXPECT_EQ(g_GameSettings.phase, PhaseFinished);
    EXPECT_EQ(profile->storyWeapon, WeaponPret);
    // The win moves the progress from 4 to 5 and adds 10 points to the 100.
    EXPECT_EQ(profile->storyProgress, 5);
    EXPECT_EQ(profile->points, 110);
    EXPECT_EQ(g_GameState, StateMenus);
}

TEST_F(RulesTest, AWonStoryFightUnlocksOnlyThePromisedFighter) {
    g_GameSettings.mode = GameModeStory;
    g_GameSettings.roundsToWin = 1;
    g_GameSettings.p1RoundWins = 1;
    g_GameSettings.p2Type = FighterDres2;
    profile->storyFighterReward = FighterMetal2;
    profile->fighterUnlocked[FighterDres2] = 0;
    profile->fighterUnlocked[FighterMetal2] = 0;
    // Starts at the one phase under test, with no fight played. The opponent and the promised
    // reward differ, so neither is unlocked, yet the phase still passes on after its frame.
    g_GameSettings.phase = PhaseUnlockFighter;
    Frame();
    EXPECT_EQ(g_GameSettings.phase, PhaseUnlockWeapon);
    EXPECT_EQ(profile->fighterUnlocked[FighterDres2], 0);
    EXPECT_EQ(profile->fighterUnlocked[FighterMetal2], 0);
}

TEST_F(RulesTest, AWonStoryFightAgainstKmiotUnlocksNeitherArenaNorFighterNorAnUnheldCombo) {
    g_GameSettings.mode = GameModeStory;
    g_GameSettings.roundsToWin = 1;
    g_GameSettings.p1Type = FighterMetal1;
    g_GameSettings.p2Type = FighterKmiot;
    profile->storyFighterReward = FighterKmiot;
    profile->locationUnlocked[LocationBudowa] = 0;
    profile->fighterUnlocked[FighterKmiot] = 0;
    // FighterKmiot's combo depends on the player: it has the number of the player's home location.
    int32_t combo = GetHomeLocation(FighterMetal1);
    profile->comboUnlocked[combo] = 0;
    g_GameSettings.phase = PhaseUnlockLocation;
    // Four frames for four phases: location, fighter, weapon and combo. None of them waits when
    // there is nothing to unlock.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(g_GameSettings.phase, PhaseProfileUpdate);
    EXPECT_EQ(profile->locationUnlocked[LocationBudowa], 0);
    EXPECT_EQ(profile->fighterUnlocked[FighterKmiot], 0);
    // Combos below 6 are earned with bare hands; from 6 up a weapon has to be held.
    EXPECT_EQ(profile->comboUnlocked[combo], combo < 6 ? 1 : 0);
    // A weapon combo needs a weapon in hand at the end.
    profile->comboUnlocked[9] = 0;
    // FighterPunk2, type 11, teaches combo 9, which is a weapon combo.
    g_GameSettings.p2Type = FighterPunk2;
    g_GameSettings.phase = PhaseUnlockCombo;
    Frame();
    EXPECT_EQ(profile->comboUnlocked[9], 0);
}

}  // namespace
