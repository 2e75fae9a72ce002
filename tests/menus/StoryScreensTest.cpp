// The chapter list, the difficulty choice and the story fight set-up: what opens with the
// story's progress, what a new story resets, and the match settings of each story fight.
#include "menus/ScreenFixture.h"

#include "engine/input/Timer.h"
#include "menus/StoryFight.h"

namespace {

using StoryScreens = ScreenFixture;

// Chapters open at progress 0, 1, 2, 7, 12 and 13. Progress 6 still shows three chapters and 7
// shows the fourth, so the rows sit on both sides of that step. Continue stays enabled until 13,
// where no story fight is left. A negative progress opens no chapter but keeps continue enabled,
// and 99 acts like 13.
TEST_F(StoryScreens, ChaptersOpenWithTheStory) {
    struct Case {
        int progress;
        const char* chapters;  // enabled chapter buttons, 1..6
        bool canContinue;
    } cases[] = {{0, "100000", true},   {1, "110000", true},   {2, "111000", true},
                 {6, "111000", true},   {7, "111100", true},   {12, "111110", true},
                 {13, "111111", false}, {99, "111111", false}, {-3, "000000", true}};
    MenuSpis& s = *M().menuSpis;
    P().storyDifficulty = 2;
    s.Show();
    for (const Case& c : cases) {
        // The progress changes while the list is already open. Frame() alone has to bring the
        // buttons up to date, because Show() is not called again for each row.
        P().storyProgress = c.progress;
        Frame();
        std::string enabled;
        for (UIButton* b : s.chapter) enabled += b->enabled ? '1' : '0';
        EXPECT_EQ(enabled, c.chapters) << c.progress;
        EXPECT_EQ(s.continueButton->enabled != 0, c.canContinue) << c.progress;
        // The label colour is packed as alpha, red, green, blue from the top byte down. While the
        // button can be used, alpha and red stay full and green and blue move together between 128
        // and 255, which gives a shade between light red and white.
        const uint32_t colour = s.continueButton->label->colour;
        if (c.canContinue) {
            const uint32_t g = (colour >> 8) & 0xFF, b = colour & 0xFF;
            EXPECT_EQ(colour >> 16, 0xFFFFu) << c.progress;
            EXPECT_EQ(g, b);
            EXPECT_GE(g, 128u);
        } else {
            // A disabled continue button has to return to plain white, even though the frame
            // before it may have left a pulse colour in the label.
            EXPECT_EQ(colour, 0xFFFFFFFFu) << c.progress;
        }
    }
}

// Only the blue byte is sampled, since alpha and red do not move during the pulse. The exact phase
// of the clock is not assumed, only that the colour changes over a few frames.
TEST_F(StoryScreens, ContinuePulsesWithTheClock) {
    MenuSpis& s = *M().menuSpis;
    P().storyDifficulty = 1;
    s.Show();
    std::vector<uint32_t> seen;
    for (int i = 0; i < 8; ++i) {
        Frame();
        seen.push_back(s.continueButton->label->colour & 0xFF);
    }
    // Sorting puts the smallest sample first and the largest last, so the check reads the width of
    // the swing whatever the phase was. The two must differ by more than 20.
    std::sort(seen.begin(), seen.end());
    EXPECT_LT(seen.front() + 20, seen.back()) << "the light red and the white of the pulse";
}

// Walks through each button of the chapter list in one session. Each screen that opens is hidden
// again before the next press, so the list is back on top when its next button is tried.
TEST_F(StoryScreens, TheListsButtonsLead) {
    MenuSpis& s = *M().menuSpis;
    P().storyDifficulty = 2;
    P().storyProgress = 13;
    // The one player menu goes under the list first, because the back button at the end of the
    // test must uncover it.
    M().menuOnePlayer->Show();
    s.Show();
    // Buttons are indexed from 0 and chapters are numbered from 1, so button 3 opens chapter 4.
    Press(s.chapter[3]);
    EXPECT_EQ(M().Top(), M().menuStory);
    EXPECT_EQ(M().menuStory->chapter, 4);
    M().menuStory->Hide();
    // spendMode is static and outlives the visits to the character screen. Setting it to 1 before
    // the press shows that the list opens that screen without overwriting the mode.
    MenuCharacter::spendMode = 1;
    Press(s.characterButton);
    EXPECT_EQ(M().Top(), M().menuCharacter);
    EXPECT_EQ(MenuCharacter::spendMode, 1) << "the mode its last opener gave it";
    M().menuCharacter->Hide();

    // A new story asks first; no keeps the story.
    Press(s.newButton);
    ASSERT_TRUE(MenuSpis::newPending);
    EXPECT_EQ(Narrow(Shown(M().menuYesNo->question)),
              "A new story starts from the beginning\r\nand clears your story progress. Go on?");
    // While the question is pending the chapter buttons must do nothing. Top() still reports the
    // list at that moment, so the list itself has to ignore the press, since the stack does not
    // show that a question is open.
    Press(s.chapter[0]);
    EXPECT_EQ(M().Top(), M().menuSpis) << "the list waits for the answer";
    Press(M().menuYesNo->noButton);
    EXPECT_FALSE(MenuSpis::newPending);
    EXPECT_EQ(M().Top(), M().menuSpis);
    // The question is asked a second time after a refusal, which also proves that the first answer
    // left the list usable.
    Press(s.newButton);
    Press(M().menuYesNo->yesButton);
    EXPECT_EQ(M().Top(), M().menuDifficulty);
    M().menuDifficulty->Hide();
    Press(s.backButton);
    EXPECT_EQ(M().Top(), M().menuOnePlayer);
}

// Each of the four difficulty buttons is tried on a profile that is well into a story. The values
// below differ from what a new story gives, so a field that was not reset shows up as a failure.
TEST_F(StoryScreens, ADifficultyStartsANewStory) {
    for (int d = 1; d <= 4; ++d) {
        ProfileRecord& p = P();
        p.storyDifficulty = 0;
        p.storyProgress = 9;
        p.bestSurvival = 4;
        p.power = 60;
        p.defense = 41;
        p.health = 77;
        p.storyWeapon = 8;
        p.points = 12;
        p.survivalPoints = 5;
        // One statistic and one unlocked weapon are set as well, because a new story may clear the
        // story's own values but not these.
        p.wins[0] = 3;
        p.weaponUnlocked[8] = 1;
        M().menuOnePlayer->Show();
        M().menuSpis->Show();
        M().menuDifficulty->Show();
        // The buttons count from 0 and the stored difficulty from 1, so button 0 stores 1 and
        // button 3 stores 4. A stored 0 is the state before the choice.
        Press(M().menuDifficulty->difficulty[d - 1]);
        EXPECT_EQ(p.storyDifficulty, d);
        EXPECT_EQ(p.storyProgress, 0);
        EXPECT_EQ(p.bestSurvival, 0);
        EXPECT_FLOAT_EQ(p.power, 20);
        EXPECT_FLOAT_EQ(p.defense, 20);
        EXPECT_FLOAT_EQ(p.health, 20);
        EXPECT_EQ(p.storyWeapon, 0);
        EXPECT_EQ(p.points, 0);
        EXPECT_EQ(p.survivalPoints, 0);
        EXPECT_EQ(p.wins[0], 3) << "statistics stay";
        EXPECT_EQ(p.weaponUnlocked[8], 1) << "unlocks stay";
        // A new story also draws the fighter it will award. The range is the one the next test
        // expects for a profile whose fighters 0 to 5 are unlocked.
        EXPECT_GE(p.storyFighterReward, 6);
        EXPECT_LE(p.storyFighterReward, 11);
        EXPECT_EQ(M().Top(), M().menuStory);
        EXPECT_EQ(M().menuStory->chapter, 0) << "from its first slide";
        // The difficulty screen takes itself off the stack when it opens the story, so leaving the
        // story leads to the chapter list and not back to the choice.
        const std::vector<UIMenu*> want = {M().menuOnePlayer, M().menuSpis, M().menuStory};
        EXPECT_EQ(Stack(), want);
        while (!Stack().empty()) M().Top()->Hide();
    }
}

// With fighters 0 to 5 unlocked the draw is among 6 to 11, and with only 9 of those locked it must
// give 9. With fewer than twelve unlocked and some second variants among them, the answer is 1
// while 1 is locked, even if 3, 4 and 5 are locked too. Once 1 is unlocked the answer is 12, as it
// is when all of 0 to 11 are unlocked.
TEST_F(StoryScreens, TheFighterRewardIsALockedOne) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
        int lowest, highest;
    } cases[] = {
        {"the six first variants", {0, 1, 2, 3, 4, 5}, 6, 11},
        {"all but 9 of the second", {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, 9, 9},
        {"twelve unlocked", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 12},
        {"fighter 1 locked", {0, 2, 3, 4, 5}, 1, 1},
        {"second variants but fewer than twelve", {0, 2, 6, 7, 8, 9, 10, 11}, 1, 1},
        {"second variants, 1 there, fewer than twelve", {1, 6, 7, 8, 9, 10, 11}, 12, 12},
    };
    for (const Case& c : cases) {
        ProfileRecord p{};
        for (int f : c.unlocked) p.fighterUnlocked[f] = 1;
        // The draw is random, so each row is repeated with eleven fixed seeds. The bounds must
        // hold for each of them, and a failure can be repeated.
        for (uint32_t seed = 1; seed < 12; ++seed) {
            GameSeed(seed);
            const int reward = MenuDifficulty::DrawFighterReward(p);
            EXPECT_GE(reward, c.lowest) << c.name;
            EXPECT_LE(reward, c.highest) << c.name;
            // Bounds alone would accept an unlocked fighter inside the range, so the flag is
            // checked too. A reward of 12 is exempt, because it is also the answer when nothing
            // below it can be given.
            EXPECT_FALSE(reward < 12 && p.fighterUnlocked[reward]) << c.name;
        }
    }
}

// The opponent's power, defense and health are a base value scaled by difficulty: about 0.5,
// 0.666, 0.833 and 1 for 1 to 4. The first fight has a base of 20, 20 and 10, so difficulty 1
// gives 10, 10 and 5. The AI's iq is not scaled and stays 10 at both ends. The first fight also
// differs in needing one round and in giving the player weapon 1 whatever the profile holds.
TEST_F(StoryScreens, StoryFightsByProgressAndDifficulty) {
    struct Case {
        int character, progress, difficulty;
        int opponent;
        float power, defense, health;
        int iq, rounds, p1Weapon, p2Weapon, location;
    } cases[] = {
        {0, 0, 1, 13, 10, 10, 5, 10, 1, 1, 0, 5},
        {0, 1, 4, 6, 30, 30, 30, 20, 2, 3, 0, 0},
        {2, 7, 2, 8, 60 * 0.666f, 60 * 0.666f, 60 * 0.666f, 58, 2, 3, 11, 2},
        {5, 8, 3, 6, 65 * 0.833f, 65 * 0.833f, 65 * 0.833f, 66, 2, 3, 3, 0},
        {1, 9, 4, 9, 70, 70, 70, 74, 2, 3, 10, 4},
        {3, 10, 4, 6, 75, 75, 75, 82, 2, 3, 4, 0},
        {4, 11, 4, 9, 80, 80, 80, 90, 2, 3, 2, 4},
        {0, 12, 4, 12, 100, 100, 100, 100, 2, 3, 7, 6},
        // A damaged profile: difficulties outside 1..4 take the nearest one, a progress past
        // the end the last fight.
        {0, 0, 0, 13, 10, 10, 5, 10, 1, 1, 0, 5},
        {0, 0, 9, 13, 20, 20, 10, 10, 1, 1, 0, 5},
        {0, 40, 4, 12, 100, 100, 100, 100, 2, 3, 7, 6},
        {0, -2, 4, 13, 20, 20, 10, 10, 1, 1, 0, 5},
    };
    for (const Case& c : cases) {
        ProfileRecord& p = P();
        p.character = c.character;
        p.storyProgress = c.progress;
        p.storyDifficulty = c.difficulty;
        // The player's values all differ from one another and from the opponent's, so a field
        // copied to the wrong place is noticed.
        p.storyWeapon = 3;
        p.power = 33;
        p.defense = 34;
        p.health = 35;
        g_GameSettings = GameSettings{};
        // A winner left over from an earlier match must not survive the set-up, so one is planted
        // here and 0 is expected afterwards.
        g_GameSettings.winner = 2;
        SetupStoryFight();
        const GameSettings& g = g_GameSettings;
        const std::string at = std::to_string(c.character) + "/" + std::to_string(c.progress) +
                               "/" + std::to_string(c.difficulty);
        EXPECT_EQ(g.mode, GameModeStory) << at;
        EXPECT_EQ(g.p1Type, c.character) << at;
        EXPECT_FLOAT_EQ(g.p1Power, 33) << at;
        EXPECT_FLOAT_EQ(g.p1Defense, 34) << at;
        EXPECT_FLOAT_EQ(g.p1Health, 35) << at;
        EXPECT_EQ(g.p2Type, c.opponent) << at;
        EXPECT_FLOAT_EQ(g.p2Power, c.power) << at;
        EXPECT_FLOAT_EQ(g.p2Defense, c.defense) << at;
        EXPECT_FLOAT_EQ(g.p2Health, c.health) << at;
        EXPECT_EQ(g.aiIq, c.iq) << at;
        EXPECT_FLOAT_EQ(g.aiReactionDelay, 0) << at;
        EXPECT_EQ(g.roundsToWin, c.rounds) << at;
        EXPECT_EQ(g.p1Weapon, c.p1Weapon) << at;
        EXPECT_EQ(g.p2Weapon, c.p2Weapon) << at;
        EXPECT_EQ(g.location, c.location) << at;
        EXPECT_EQ(g.winner, 0) << at;
    }
    // Progress 3 is past the first fight, whose fixed weapon would hide the value under test. The
    // weapon 55 must then fall back to 0.
    P().storyProgress = 3;
    P().storyWeapon = 55;
    SetupStoryFight();
    EXPECT_EQ(g_GameSettings.p1Weapon, 0) << "a story weapon that is no weapon";
}

TEST_F(StoryScreens, DamagedProfileValuesReachTheScreens) {
    // A profile file holding values no screen offers: the screens draw, keep their choices
    // within their lists and still lead on.
    ProfileRecord bad{};
    // The name is filled to its last character and has no terminator, so code that looks for one
    // would run on into the next field.
    for (char16_t& c : bad.name) c = u'W';
    bad.character = 0;
    bad.storyProgress = 77;
    bad.storyDifficulty = -4;
    bad.bestSurvival = -1;
    bad.power = 1e9f;
    std::memset(bad.fighterUnlocked, 1, sizeof bad.fighterUnlocked);
    // Unlock flags of 7 check that a weapon counts once for being nonzero. The character screen
    // must still show 17/17, not a sum of the flags.
    std::memset(bad.weaponUnlocked, 7, sizeof bad.weaponUnlocked);
    std::memset(bad.locationUnlocked, 1, sizeof bad.locationUnlocked);
    // The image is built by hand as eight header bytes followed by the raw record, so the bad
    // values enter through Deserialize as they would from a file.
    std::vector<uint8_t> file(8 + sizeof bad);
    const int32_t header[2] = {1, 42};
    std::memcpy(file.data(), header, 8);
    std::memcpy(file.data() + 8, &bad, sizeof bad);
    g_Profiles.Deserialize(file.data(), file.size());
    ASSERT_EQ(g_Profiles.GetCount(), 1);
    M().menuProfile->RefreshList();

    M().menuProfile->Show();
    Frame();
    EXPECT_EQ(M().menuProfile->list->list->selected, 0);
    EXPECT_EQ(Shown(M().menuProfile->list->value).size(), 255u);
    M().menuCharacter->Show();
    Frame();
    EXPECT_EQ(Narrow(Shown(M().menuCharacter->progress)), "100%");
    EXPECT_EQ(Narrow(Shown(M().menuCharacter->weapons)), "17/17");
    M().menuStatistic->Show();
    Frame();
    EXPECT_EQ(Narrow(Shown(M().menuStatistic->favourite)), "---");
    while (!Stack().empty()) M().Top()->Hide();

    // Progress 77 has to act as a finished story, with the last chapter open and nothing left to
    // continue.
    M().menuSpis->Show();
    Frame();
    EXPECT_EQ(M().menuSpis->chapter[5]->enabled, 1);
    EXPECT_EQ(M().menuSpis->continueButton->enabled, 0);
    M().menuSpis->Hide();

    MenuFighters& f = *M().menuFighters;
    f.Show();
    MenuFighters::taken = true;
    // The selections are spoiled after Show(), so the next frame has to bring them back. They wrap
    // around 13 fighters: 40 becomes 1, and -3 becomes 10 and not a negative remainder.
    MenuFighters::selection[0] = 40;
    MenuFighters::selection[1] = -3;
    Frame();
    EXPECT_EQ(MenuFighters::selection[0], 40 % 13);
    EXPECT_EQ(MenuFighters::selection[1], 10);
    Press(f.nextButton);
    EXPECT_EQ(g_GameSettings.p1Type, 1);
    EXPECT_EQ(g_GameSettings.p2Type, 10);
    // The press above has opened the weapon screen, whose frame corrects its own selection. Here
    // 33 comes back as 13, and on the location screen 9 comes back as 2.
    MenuWeapons::selection[0] = 33;
    Frame();
    EXPECT_EQ(MenuWeapons::selection[0], 13);
    MenuLocation::taken = true;
    MenuLocation::selection = 9;
    Press(M().menuWeapons->nextButton);
    EXPECT_EQ(MenuLocation::selection, 2);
}

}  // namespace
