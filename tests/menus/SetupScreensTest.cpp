// The mode, fighter, weapon and arena screens in scripted frames: what each control writes
// into the match settings, where it leads, and what a locked item or a damaged profile does.
#include "Load.h"
#include "MatchFixture.h"
#include "menus/ScreenFixture.h"

#include "menus/MenuParts.h"

namespace {

using SetupScreens = ScreenFixture;

// The mode and the round count are set to -1 and 0 before each press, so values left by the
// previous row cannot satisfy the checks. Survival is the row that skips the choice of fighters
// and opens menuLocation directly.
TEST_F(SetupScreens, ModeButtonsSetTheModeAndLead) {
    struct Case {
        const char* name;
        bool onePlayer;
        UIButton* (*button)(UIMenuManager&);
        int mode;
        UIMenu* (*next)(UIMenuManager&);
    } cases[] = {
        {"quick 1p", true, [](UIMenuManager& m) { return m.menuOnePlayer->quickButton; }, 0,
         [](UIMenuManager& m) -> UIMenu* { return m.menuFighters; }},
        {"practice 1p", true, [](UIMenuManager& m) { return m.menuOnePlayer->practiceButton; }, 3,
         [](UIMenuManager& m) -> UIMenu* { return m.menuFighters; }},
        {"survival", true, [](UIMenuManager& m) { return m.menuOnePlayer->survivalButton; }, 5,
         [](UIMenuManager& m) -> UIMenu* { return m.menuLocation; }},
        {"quick 2p", false, [](UIMenuManager& m) { return m.menuTwoPlayers->quickButton; }, 1,
         [](UIMenuManager& m) -> UIMenu* { return m.menuFighters; }},
        {"practice 2p", false, [](UIMenuManager& m) { return m.menuTwoPlayers->practiceButton; }, 4,
         [](UIMenuManager& m) -> UIMenu* { return m.menuFighters; }},
    };
    for (const Case& c : cases) {
        UIMenu* modeScreen = c.onePlayer ? static_cast<UIMenu*>(M().menuOnePlayer)
                                         : static_cast<UIMenu*>(M().menuTwoPlayers);
        // The main menu goes under the mode screen so that the back button has a screen to
        // uncover. Each row ends with it hidden again, which leaves the stack as the next row
        // needs it.
        M().menuMain->Show();
        modeScreen->Show();
        g_GameSettings.mode = -1;
        g_GameSettings.roundsToWin = 0;
        Press(c.button(M()));
        EXPECT_EQ(g_GameSettings.mode, c.mode) << c.name;
        EXPECT_EQ(g_GameSettings.roundsToWin, 2) << c.name;
        EXPECT_EQ(M().Top(), c.next(M())) << c.name;
        // The opened screen has to go first: the mode screen must be on top again before its back
        // button is pressed.
        M().Top()->Hide();
        Press(c.onePlayer ? M().menuOnePlayer->backButton : M().menuTwoPlayers->backButton);
        EXPECT_EQ(M().Top(), M().menuMain) << c.name << ": back";
        M().menuMain->Hide();
    }
}

TEST_F(SetupScreens, OneEnterActivatesOneButton) {
    // The screen that opens drops the focus; the buttons polled after the activated one must
    // not take the same Enter for the control under the cursor.
    M().menuOnePlayer->Show();
    MoveMouse(200, 250);
    Press(M().menuOnePlayer->quickButton);
    EXPECT_EQ(g_GameSettings.mode, GameModeQuickOnePlayer);
    // The whole stack is compared and not just its top, so a second screen opened by the same
    // Enter would show even if it lay underneath.
    const std::vector<UIMenu*> want = {M().menuOnePlayer, M().menuFighters};
    EXPECT_EQ(Stack(), want);
}

TEST_F(SetupScreens, SurvivalTakesTheProfileAndDrawsAnotherFirstVariant) {
    P().character = 4;
    P().power = 31;
    P().defense = 27;
    P().health = 45;
    M().menuOnePlayer->Show();
    // The opponent is drawn at random, so 39 seeds are tried. With character 4 the draw has to
    // give 0, 1, 2, 3 or 5. Setting p2Type to -1 makes a press that writes no opponent fail the
    // range check.
    for (uint32_t seed = 1; seed < 40; ++seed) {
        GameSeed(seed);
        g_GameSettings.p2Type = -1;
        Press(M().menuOnePlayer->survivalButton);
        const GameSettings& g = g_GameSettings;
        EXPECT_EQ(g.p1Type, 4);
        EXPECT_FLOAT_EQ(g.p1Power, 31);
        EXPECT_FLOAT_EQ(g.p1Defense, 27);
        EXPECT_FLOAT_EQ(g.p1Health, 45);
        EXPECT_EQ(g.p1Weapon, 0);
        EXPECT_EQ(g.p2Weapon, 0);
        EXPECT_EQ(g.aiIq, 10);
        EXPECT_FLOAT_EQ(g.p2Power, 20);
        EXPECT_FLOAT_EQ(g.p2Defense, 20);
        EXPECT_FLOAT_EQ(g.p2Health, 10);
        EXPECT_TRUE(g.p2Type >= 0 && g.p2Type < 6 && g.p2Type != 4) << g.p2Type;
        M().menuLocation->Hide();
    }
}

TEST_F(SetupScreens, StoryOpensTheChapterListAndTheDifficultyWhenNoneWasChosen) {
    M().menuOnePlayer->Show();
    P().storyDifficulty = 0;
    Press(M().menuOnePlayer->storyButton);
    // ASSERT rather than EXPECT, because the next two lines index the copied stack and would read
    // past its end if a screen were missing.
    ASSERT_EQ(Stack().size(), 3u);
    EXPECT_EQ(Stack()[1], M().menuSpis);
    EXPECT_EQ(Stack()[2], M().menuDifficulty);
    // Leaving the difficulty without a choice closes the chapter list too.
    Press(M().menuDifficulty->backButton);
    // One more frame lets the chapter list react to the closed difficulty screen before the top of
    // the stack is read.
    Frame();
    EXPECT_EQ(M().Top(), M().menuOnePlayer);

    P().storyDifficulty = 3;
    Press(M().menuOnePlayer->storyButton);
    EXPECT_EQ(M().Top(), M().menuSpis);
    Frames(2);
    EXPECT_EQ(M().Top(), M().menuSpis) << "a chosen difficulty keeps the list";
}

TEST_F(SetupScreens, FighterChoiceStartsFromTheProfileAndWrapsOverThirteen) {
    // The opponent starts one past the profile's character, modulo 6, and 5 is the value at which
    // that sum wraps to 0.
    P().character = 5;
    g_GameSettings.mode = GameModeQuickTwoPlayers;
    MenuFighters& f = *M().menuFighters;
    f.Show();
    Frame();
    EXPECT_EQ(MenuFighters::selection[0], 5);
    EXPECT_EQ(MenuFighters::selection[1], 0) << "(5 + 1) mod 6";
    EXPECT_EQ(Narrow(Shown(f.side[0].name)), "Punk");
    UnlockEverything();
    Press(f.side[1].previous);
    EXPECT_EQ(MenuFighters::selection[1], 12) << "Zul, never Kmiot";
    Press(f.side[1].next);
    EXPECT_EQ(MenuFighters::selection[1], 0);
    // Taken once per run: another profile does not change them.
    P().character = 2;
    f.Hide();
    f.Show();
    Frame();
    EXPECT_EQ(MenuFighters::selection[0], 5);
    // No IQ in a two-player game.
    EXPECT_EQ(f.iqOption->visible, 0);
    EXPECT_EQ(f.iqIcon->visible, 0);
}

TEST_F(SetupScreens, IqOptionItemsGiveTheLaddersIq) {
    MenuFighters& f = *M().menuFighters;
    // The table maps an item's index to its IQ. In the practice mode index 0 stays 0 and gives IQ
    // 0; in the quick mode indices 0 and 1 are both raised to 2, which gives IQ 10.
    const int iq[11] = {0, 1, 10, 20, 30, 40, 50, 58, 74, 90, 100};
    struct Case {
        int mode;
        int lowest;
    } cases[] = {{GameModePracticeOnePlayer, 0}, {GameModeQuickOnePlayer, 2}};
    for (const Case& c : cases) {
        g_GameSettings.mode = c.mode;
        f.Show();
        EXPECT_EQ(f.iqOption->list->selected, 4) << "first index";
        for (int k = 0; k <= 10; ++k) {
            f.iqOption->list->SetIndex(k);
            // The index is compared after one frame and aiIq after a second, so the screen has
            // time to raise a low index before the settings and the text are read.
            Frame();
            const int shown = std::max(k, c.lowest);
            EXPECT_EQ(f.iqOption->list->selected, shown) << c.mode << " " << k;
            Frame();
            EXPECT_EQ(g_GameSettings.aiIq, iq[shown]) << c.mode << " " << k;
            EXPECT_EQ(Narrow(Shown(f.iqNumber)), std::to_string(iq[shown]));
            EXPECT_EQ(f.iqOption->visible, 1);
        }
        f.Hide();
        // The loop leaves the list at index 10, so it is put back to 4, which the next row expects
        // right after Show.
        f.iqOption->list->SetIndex(4);
    }
}

TEST_F(SetupScreens, NextWritesTheFightersAndTheirTableStats) {
    g_GameSettings.mode = GameModeQuickOnePlayer;
    UnlockEverything();
    MenuFighters& f = *M().menuFighters;
    f.Show();
    // The flag goes up before the indices are written, so the next frame keeps 1 and 8 and does
    // not take the fighters from the profile again.
    MenuFighters::taken = true;
    MenuFighters::selection[0] = 1;
    MenuFighters::selection[1] = 8;
    Frame();
    Press(f.nextButton);
    const GameSettings& g = g_GameSettings;
    EXPECT_EQ(M().Top(), M().menuWeapons);
    EXPECT_EQ(g.p1Type, 1);
    EXPECT_EQ(g.p2Type, 8);
    EXPECT_FLOAT_EQ(g.p1Power, 54);
    EXPECT_FLOAT_EQ(g.p2Power, 53);
    EXPECT_FLOAT_EQ(g.p1Defense, 50);
    EXPECT_FLOAT_EQ(g.p2Health, 50);
}

TEST_F(SetupScreens, ALockedItemHidesItsNameAndStopsTheWay) {
    // Fighter 6 is locked in a new profile.
    MenuFighters& f = *M().menuFighters;
    f.Show();
    MenuFighters::taken = true;
    MenuFighters::selection[0] = 6;
    Frames(2);
    EXPECT_EQ(Narrow(Shown(f.side[0].name)), "???");
    EXPECT_EQ(f.side[0].lock->visible, 1);
    EXPECT_EQ(f.side[0].picture->useEffect, 1);
    EXPECT_FLOAT_EQ(f.side[0].picture->offsetX, 1200);
    EXPECT_FLOAT_EQ(f.side[0].picture->offsetY, 600) << "the locked cell";
    EXPECT_EQ(f.side[1].lock->visible, 0);
    EXPECT_EQ(f.nextButton->enabled, 0);
    // The button is pressed although it is disabled: focus and Enter must not be enough to leave
    // the screen.
    Press(f.nextButton);
    EXPECT_EQ(M().Top(), M().menuFighters);

    // Weapons: 0 is always there, 19 is locked.
    MenuWeapons& w = *M().menuWeapons;
    w.Show();
    Frame();
    EXPECT_EQ(Narrow(Shown(w.side[0].name)), "Bare hands");
    EXPECT_EQ(Narrow(Shown(w.number[0][2])), "0.00");
    EXPECT_EQ(w.nextButton->enabled, 1);
    Press(w.side[0].previous);
    EXPECT_EQ(MenuWeapons::selection[0], 19);
    EXPECT_EQ(Narrow(Shown(w.side[0].name)), "???");
    EXPECT_EQ(w.nextButton->enabled, 0);
    // The first two numbers are printed whole and the third with two decimals, so a locked weapon
    // gives 0, 0 and 0.00 in place of its real figures.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Narrow(Shown(w.number[0][k])), k == 2 ? "0.00" : "0");
    // The weapon is unlocked while its screen is open. One frame is enough for the name and
    // numbers to appear, so the lock is read from the profile as the screen runs and not just when
    // it opens.
    P().weaponUnlocked[19] = 1;
    Frame();
    EXPECT_EQ(Narrow(Shown(w.side[0].name)), "Mace");
    EXPECT_EQ(Narrow(Shown(w.number[0][0])), "10000");
    EXPECT_EQ(Narrow(Shown(w.number[0][2])), "0.70");
    Press(w.side[0].next);
    EXPECT_EQ(MenuWeapons::selection[0], 0) << "wraps over twenty";
    Press(w.nextButton);
    EXPECT_EQ(M().Top(), M().menuLocation);
    EXPECT_EQ(g_GameSettings.p1Weapon, 0);

    // Arenas: the home arena first; a locked one cannot start.
    MenuLocation& l = *M().menuLocation;
    Frame();
    EXPECT_EQ(MenuLocation::selection, 0);
    EXPECT_EQ(Narrow(Shown(l.name)), "Factory");
    EXPECT_EQ(l.startButton->enabled, 1);
    Press(l.previousButton);
    EXPECT_EQ(MenuLocation::selection, 6) << "arenas 0..6 only";
    EXPECT_EQ(Narrow(Shown(l.name)), "???");
    EXPECT_EQ(l.startButton->enabled, 0);
    EXPECT_EQ(l.lock->visible, 1);
    EXPECT_FLOAT_EQ(l.picture->offsetX, 800);
    EXPECT_FLOAT_EQ(l.picture->offsetY, 600 + 1000);
    Press(l.startButton);
    EXPECT_EQ(g_GameState, StateMenus);
}

TEST_F(SetupScreens, StartLeavesTheModeScreenUnderTheHud) {
    M().menuMain->Show();
    M().menuTwoPlayers->Show();
    Press(M().menuTwoPlayers->quickButton);
    Press(M().menuFighters->nextButton);
    Press(M().menuWeapons->nextButton);
    ASSERT_EQ(M().Top(), M().menuLocation);
    P().locationUnlocked[2] = 1;
    MenuLocation::selection = 2;
    // The match data and the files for arena 2 are written to the current folder before the press,
    // because starting the match loads them. The ASSERT stops the test if they could not be
    // written.
    ASSERT_TRUE(WriteMatchData(".", false) && WriteYardArena(".", 2));
    Frame();
    PressLast(M().menuLocation->startButton);
    EXPECT_EQ(g_GameSettings.location, 2);
    EXPECT_EQ(g_GameState, StateInMatch);
    const std::vector<UIMenu*> want = {M().menuMain, M().menuTwoPlayers, M().menuHUD};
    EXPECT_EQ(Stack(), want);
}

TEST_F(SetupScreens, AMatchThatCannotLoadSaysWhyInTheGamesOwnBox) {
    // No arena in the folder, and no system message box under the offscreen driver.
    ASSERT_TRUE(WriteMatchData(".", false));
    M().menuMain->Show();
    M().menuOnePlayer->Show();
    Press(M().menuOnePlayer->quickButton);
    Press(M().menuFighters->nextButton);
    Press(M().menuWeapons->nextButton);
    ASSERT_EQ(M().Top(), M().menuLocation);
    PressLast(M().menuLocation->startButton);
    EXPECT_EQ(g_GameState, StateMenus);
    ASSERT_TRUE(M().MessageShown());
    // The expected file name is looked up from the location in the match settings, so the check
    // holds for whichever arena was chosen.
    const std::string arena = GetLocationFiles(g_GameSettings.location).arena;
    EXPECT_NE(Narrow(Shown(M().menuOK->message)).find(arena + " is missing"), std::string::npos)
        << Narrow(Shown(M().menuOK->message));
    // The screen under the box waits for OK, then runs again.
    UIMenu* under = M().Top();
    // This button normally opens menuFighters. While the box is shown the press must change
    // nothing, so Top still returns the screen noted above.
    Press(M().menuOnePlayer->quickButton);
    EXPECT_EQ(M().Top(), under);
    Press(M().menuOK->okButton);
    EXPECT_FALSE(M().MessageShown());
    EXPECT_EQ(M().Top(), under);
}

TEST_F(SetupScreens, SurvivalStartLeavesTheCharacterSheetToSpendOn) {
    M().menuMain->Show();
    M().menuOnePlayer->Show();
    Press(M().menuOnePlayer->survivalButton);
    ASSERT_TRUE(WriteMatchData(".", false) && WriteYardArena(".", g_GameSettings.location));
    PressLast(M().menuLocation->startButton);
    EXPECT_EQ(g_GameState, StateInMatch);
    // SetUp put spendMode at 0, so the 1 was written on the way from the survival button to the
    // match.
    EXPECT_EQ(MenuCharacter::spendMode, 1);
    const std::vector<UIMenu*> want = {M().menuMain, M().menuOnePlayer, M().menuCharacter,
                                       M().menuHUD};
    EXPECT_EQ(Stack(), want);
}

TEST_F(SetupScreens, NextOpponentShowsTheMatchSettings) {
    g_GameSettings.p2Type = 12;
    g_GameSettings.location = 4;
    // The fraction is cut off and not rounded: 70.9 is shown as 70, where rounding would give 71.
    g_GameSettings.p2Power = 70.9f;
    g_GameSettings.aiIq = 74;
    M().menuKariera->Show();
    Frame();
    const MenuKariera& k = *M().menuKariera;
    EXPECT_EQ(Narrow(Shown(k.opponentName)), "Zul");
    EXPECT_EQ(Narrow(Shown(k.arenaName)), "Car park");
    EXPECT_EQ(Narrow(Shown(k.number[0])), "70");
    EXPECT_EQ(Narrow(Shown(k.number[3])), "74");
    EXPECT_FLOAT_EQ(k.portrait->offsetX, 1000);
    EXPECT_FLOAT_EQ(k.portrait->offsetY, 300);
}

}  // namespace
