// The HUD, the pause menu, the combo help and the unlock notices in scripted frames.
#include "menus/MenuScreenFixture.h"

#include "Fighter/Fighter.h"
#include "Rules.h"
#include "game/World.h"

#include <cmath>

namespace {

using namespace screens;

// Starts each test in a one-player quick match with both fighters at full health and the HUD on
// top, after one frame has been run.
class InMatch : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the code below could use menus that were not made.
        if (HasFatalFailure()) return;
        GameSettings& g = g_GameSettings;
        g.mode = GameModeQuickOnePlayer;
        g.p1Health = g.p2Health = 100;
        g.p1ShownHealth = g.p2ShownHealth = 100;
        g.phase = 3;
        m->menuHUD->Show();
        Frame();
    }
};

// The width is health over full health times 280, so 25 of 200 gives 35. Health below zero counts
// as empty, and a full value of zero or less gives 0, where a plain division would yield NaN for 0
// of 0.
TEST(HealthBar, WidthFollowsHealthAndNeverGoesNaN) {
    struct Case {
        float health, full, width;
    } cases[] = {{100, 100, 280}, {50, 100, 140}, {0, 100, 0},   {-20, 100, 0},
                 {30, 0, 0},      {0, 0, 0},      {25, 200, 35}, {10, -5, 0}};
    for (const Case& c : cases) {
        const float w = HealthBarWidth(c.health, c.full, 280);
        EXPECT_FALSE(std::isnan(w)) << c.health << "/" << c.full;
        EXPECT_FLOAT_EQ(w, c.width) << c.health << "/" << c.full;
    }
}

// The left bar keeps its place and narrows; the right bar keeps its width of 280 and moves right.
// At 50 of 200 the right one shows 70 units, so it starts at 645 + 280 - 70 = 855, and an empty
// one starts at 925.
TEST_F(InMatch, TheBarsShortenTowardTheirOuterEndsAndTheWinsShow) {
    struct Case {
        float full1, shown1, full2, shown2;
        float width1, x2;
    } cases[] = {{100, 100, 100, 100, 280, 645},
                 {100, 50, 200, 50, 140, 855},
                 {100, -5, 100, 0, 0, 925},
                 {0, 0, 0, 0, 0, 925}};
    MenuHUD& h = *m->menuHUD;
    for (const Case& c : cases) {
        GameSettings& g = g_GameSettings;
        g.p1Health = c.full1;
        g.p1ShownHealth = c.shown1;
        g.p2Health = c.full2;
        g.p2ShownHealth = c.shown2;
        g.p1RoundWins = 2;
        g.p2RoundWins = 1;
        Frame();
        SCOPED_TRACE(int(&c - cases));
        EXPECT_FLOAT_EQ(h.bar1->width, c.width1);
        // The part taken from the picture shrinks with the bar, so the picture is cut and not
        // squeezed.
        EXPECT_FLOAT_EQ(h.bar1->srcWidth, c.width1);
        EXPECT_FLOAT_EQ(h.bar2->x, c.x2);
        // The offset into the picture moves as far as the bar does, 210 in the second case, so the
        // visible part stays still on the screen.
        EXPECT_FLOAT_EQ(h.bar2->offsetX, c.x2 - 645);
        EXPECT_FLOAT_EQ(h.bar2->width, 280);
        EXPECT_EQ(std::u16string(h.wins1->GetText(-1)), u"2");
        EXPECT_EQ(std::u16string(h.wins2->GetText(-1)), u"1");
    }
}

// The rules lower the health in one go, but the bar follows a combo's reaction from the old value
// to the new. The drain is linear over the move's duration: at 10.5 a quarter of the 2 s has
// passed, so the bar stands at 80 - 40 / 4 = 70.
TEST_F(InMatch, AComboDrainsTheBarAlongItsReactionOtherHitsAtOnce) {
    auto* victim = new CFighter(3, 0, 1.0f, 1.0f);
    g_World.fighter2 = victim;
    constexpr MoveId kReaction = MoveCombo1Defence;
    // Both flags are set, since it is a reaction to a combo that is meant to drain slowly.
    victim->moves[kReaction].flags = MoveReaction | MoveCombo;
    victim->moves[kReaction].duration = 2.0;
    GameSettings& g = g_GameSettings;
    g.p2ShownHealth = 80;
    // This frame under an ordinary move stores 80 as the value that the drain starts from; without
    // it the steps below would have no known start.
    victim->currentMove = 0;
    Frame();
    EXPECT_FLOAT_EQ(MenuHUD::barHealth[1], 80);
    // The combo lands: health drops to 40 while its reaction plays for 2 s.
    victim->health = 40;
    g.p2ShownHealth = 40;
    victim->currentMove = kReaction;
    victim->moveStart = 10;
    struct Step {
        double now;
        float bar;
    } steps[] = {{10, 80}, {10.5, 70}, {11, 60}, {12, 40}};
    for (const Step& st : steps) {
        victim->now = st.now;
        Frame();
        EXPECT_FLOAT_EQ(MenuHUD::barHealth[1], st.bar) << st.now;
    }
    // Any other move shows the rules' health at once.
    victim->currentMove = 0;
    g.p2ShownHealth = 25;
    Frame();
    EXPECT_FLOAT_EQ(MenuHUD::barHealth[1], 25);
    // The world's pointer is cleared before the fighter is deleted, so a later frame cannot reach
    // freed memory.
    g_World.fighter2 = nullptr;
    delete victim;
}

// Both practice modes hide every control of the HUD. Survival comes last to show that they also
// return when the mode changes.
TEST_F(InMatch, PracticeShowsNothing) {
    for (int32_t mode : {GameModePracticeOnePlayer, GameModePracticeTwoPlayers, GameModeSurvival}) {
        g_GameSettings.mode = mode;
        Frame();
        for (UIControl* c : m->menuHUD->controls)
            EXPECT_EQ(c->visible, mode == GameModeSurvival ? 1 : 0) << mode;
    }
}

struct ScreenSize {
    int width, height;
};

// Runs the same match at a screen size taken from the test parameter, which the fixture gets
// through these two overrides.
class InMatchSized : public InMatch, public ::testing::WithParamInterface<ScreenSize> {
protected:
    int Width() const override { return GetParam().width; }
    int Height() const override { return GetParam().height; }
};

// The renderer's hint is drawn first, so whatever the HUD draws over it hides it; with the
// HUD hidden, as in practice, it keeps the top left corner.
TEST_P(InMatchSized, TheHelpHintIsClearOfTheHud) {
    for (int32_t mode : {GameModeQuickOnePlayer, GameModeSurvival, GameModePracticeOnePlayer}) {
        g_GameSettings.mode = mode;
        Frame();
        SCOPED_TRACE(mode);
        const TextRect hint = HelpTextRect();
        // An empty rectangle would overlap nothing and let the checks below pass without testing
        // anything.
        ASSERT_GT(hint.bottom, hint.top);
        ASSERT_GT(hint.right, hint.left);
        int shown = 0;
        for (UIControl* c : m->menuHUD->controls) {
            if (!c->IsVisible()) continue;
            ++shown;
            // Controls are placed in menu units and the hint in screen pixels, so the control is
            // scaled before the two are compared.
            const float left = c->GetX() * g_UIScaleX, right = left + c->GetWidth() * g_UIScaleX;
            const float top = c->GetY() * g_UIScaleY, bottom = top + c->GetHeight() * g_UIScaleY;
            // Two rectangles are apart when one lies wholly to one side of the other. Edges that
            // just touch count as clear.
            EXPECT_TRUE(hint.right <= left || hint.left >= right || hint.bottom <= top ||
                        hint.top >= bottom)
                << "hint " << hint.left << "," << hint.top << " - " << hint.right << ","
                << hint.bottom << " under a control at " << left << "," << top << " - " << right
                << "," << bottom;
        }
        if (mode == GameModePracticeOnePlayer) {
            EXPECT_EQ(shown, 0);
            EXPECT_EQ(hint.top, 10);
        } else {
            // Guards against a HUD that is hidden by mistake, which would leave no control to
            // compare.
            EXPECT_GT(shown, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, InMatchSized,
                         ::testing::Values(ScreenSize{640, 480}, ScreenSize{800, 600},
                                           ScreenSize{1024, 768}, ScreenSize{1280, 1024}),
                         [](const auto& info) {
                             // Names each run after its size, such as 640x480, so a failure shows
                             // which screen broke.
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// Both overlays set overlayOpen while shown and clear it when hidden, which is what stops and
// restarts the match. In story mode the winner decides whether Escape works: with winner 1 the HUD
// stays on top, with winner 2 the pause menu opens as usual.
TEST_F(InMatch, EscapeOpensThePauseMenuF1TheHelp) {
    Tap(kEscape);
    EXPECT_EQ(m->Top(), m->menuGame);
    EXPECT_EQ(g_GameSettings.overlayOpen, 1);
    m->menuGame->Hide();
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
    Tap(kF1);
    EXPECT_EQ(m->Top(), m->menuHelpp);
    EXPECT_EQ(g_GameSettings.overlayOpen, 1);
    m->menuHelpp->Hide();

    // After a won story fight the rules lead on; Escape opens nothing.
    g_GameSettings.mode = GameModeStory;
    g_GameSettings.winner = 1;
    Tap(kEscape);
    EXPECT_EQ(m->Top(), m->menuHUD);
    g_GameSettings.winner = 2;
    Tap(kEscape);
    EXPECT_EQ(m->Top(), m->menuGame);
}

// The game counts as ended in phases 5 and 11 but not in 6, so the menu cannot use a plain
// comparison with a limit. Exactly one of the two buttons shows at a time.
TEST_F(InMatch, ThePauseMenuOffersANewGameOnlyOnceTheGameEnded) {
    MenuGame& s = *m->menuGame;
    struct Case {
        int32_t phase;
        bool ended;
    } cases[] = {{0, false}, {3, false}, {5, true}, {6, false}, {11, true}};
    for (const Case& c : cases) {
        g_GameSettings.phase = c.phase;
        s.Show();
        Frame();
        EXPECT_EQ(s.againButton->visible, c.ended ? 1 : 0) << c.phase;
        EXPECT_EQ(s.backToGameButton->visible, c.ended ? 0 : 1) << c.phase;
        // Once the game has ended there is nothing to go back to, so Escape must leave the menu
        // open.
        Tap(kEscape);
        EXPECT_EQ(m->Top() == &s, c.ended) << "Escape closes it only while playing: " << c.phase;
        // Closes the menu by hand where Escape did not, so the next case starts from the HUD.
        if (m->Top() == &s) s.Hide();
    }
    g_GameSettings.phase = 5;
    s.Show();
    Activate(s.againButton);
    EXPECT_EQ(m->Top(), m->menuHUD);
    EXPECT_EQ(g_GameSettings.phase, 0) << "a new game starts";
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
}

// The menu opens when the rules timer passes 5 seconds in the game-over phase: at 4.9 nothing
// changes, at 5.1 the phase moves on and the pause menu comes up with its new-game button.
TEST_F(InMatch, TheEndOfAGameOpensThePauseMenu) {
    g_GameSettings.phase = PhaseGameOver;
    g_RulesTimer = 4.9f;
    Rules();
    EXPECT_EQ(g_GameSettings.phase, PhaseGameOver);
    EXPECT_EQ(m->Top(), m->menuHUD);
    g_RulesTimer = 5.1f;
    Rules();
    EXPECT_EQ(g_GameSettings.phase, PhaseFinished);
    EXPECT_EQ(m->Top(), m->menuGame);
    EXPECT_EQ(m->menuGame->againButton->visible, 1);
    EXPECT_EQ(g_GameSettings.overlayOpen, 1);
}

// The exit and the main-menu questions share one yes/no screen, and a pending flag for each tells
// whose answer it is. Either answer must clear the flag, or the next answer could be taken for the
// wrong question.
TEST_F(InMatch, ThePauseMenusQuestionsAndOptions) {
    MenuGame& s = *m->menuGame;
    s.Show();
    Activate(s.optionsButton);
    EXPECT_EQ(m->Top(), m->menuOptions);
    m->menuOptions->Hide();

    Activate(s.exitButton);
    EXPECT_EQ(MenuGame::exitQuestionPending, 1);
    EXPECT_EQ(std::u16string(m->menuYesNo->question->GetText(-1)), Text(u"MIG_EXITQUESTION"));
    Activate(m->menuYesNo->noButton);
    EXPECT_EQ(MenuGame::exitQuestionPending, 0);
    EXPECT_EQ(m->Top(), &s) << "no returns to the pause menu";

    Activate(s.backToMenuButton);
    EXPECT_EQ(MenuGame::menuQuestionPending, 1);
    EXPECT_EQ(std::u16string(m->menuYesNo->question->GetText(-1)), Text(u"MIG_MENUQUESTION"));
    EXPECT_EQ(g_FocusedControl, nullptr);
    // Set here so that the change to StateMenus below is known to come from the yes button.
    g_GameState = StateInMatch;
    Activate(m->menuYesNo->yesButton);
    EXPECT_EQ(MenuGame::menuQuestionPending, 0);
    EXPECT_EQ(g_GameState, StateMenus);
    EXPECT_EQ(m->Top(), m->menuMain) << "the pause menu and the HUD are gone";
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
}

// Unlock flags and help lines share one index. Index 7 is the second weapon combo, so the weapon
// combos start at 6, after six plain ones. Locked lines hide both the name and the keys.
TEST_F(InMatch, TheComboHelpShowsUnlockedCombosOnly) {
    ProfileRecord& p = *g_Profiles.GetProfile(-1);
    std::fill(std::begin(p.comboUnlocked), std::end(p.comboUnlocked), uint8_t(0));
    p.comboUnlocked[0] = p.comboUnlocked[7] = 1;
    MenuHelpp& s = *m->menuHelpp;
    s.Show();
    Frame();
    for (int c = 0; c < 12; ++c) {
        const std::u16string line = s.lines[c]->GetText(-1);
        if (c == 0)
            EXPECT_EQ(line, Text(u"MC_KOMBO1") + u" : " + Text(u"MC_KOMBO1S"));
        else if (c == 7)
            EXPECT_EQ(line, Text(u"MC_KOMBOWEAPON2") + u" : " + Text(u"MC_KOMBOWEAPON2S"));
        else
            EXPECT_EQ(line, u"??? : ???") << c;
    }
    Activate(s.okButton);
    EXPECT_EQ(m->Top(), m->menuHUD);
    s.Show();
    Tap(kEscape);
    EXPECT_EQ(m->Top(), m->menuHUD);
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
}

// The line is cut to 255 characters, which here leaves the 4 of "A : " and 251 of the 400 keys.
// The cut falls at the end, so the name survives.
TEST(ComboHelpLine, JoinsAndCutsToItsBuffer) {
    EXPECT_EQ(std::u16string(MakeComboHelpLine(u"Uppercut", u"down, punch")),
              u"Uppercut : down, punch");
    const std::u16string longKeys(400, u'k');
    const std::u16string line = MakeComboHelpLine(u"A", longKeys.c_str());
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(0, 4), u"A : ");
}

// Opens each kind of notice with items from different rows of its picture sheet. The weapon
// offsets fit cells of 200 by 300, ten to a row: item 19 is column 9 of row 1, which gives 1800
// and 300. Combos have no picture, and a number outside their table shows as question marks.
TEST_F(InMatch, NoticesNameAndPictureTheirItem) {
    struct Case {
        MenuNotice* notice;
        int32_t item;
        std::u16string name;
        UIImage* picture;
        float offsetX, offsetY;
    } cases[] = {
        {m->menuNewLocation, 6, Text(u"ML_LEVEL7"), m->menuNewLocation->picture, 800, 600},
        {m->menuNewLocation, 1, Text(u"ML_LEVEL2"), m->menuNewLocation->picture, 1200, 0},
        {m->menuNewFighter, 13, Text(u"MF_KMIOT"), m->menuNewFighter->portrait, 1200, 300},
        {m->menuNewFighter, 2, Text(u"MF_METAL1"), m->menuNewFighter->portrait, 400, 0},
        {m->menuNewWeapon, 19, Text(u"MW_WEAPON19"), m->menuNewWeapon->picture, 1800, 300},
        {m->menuNewWeapon, 2, Text(u"MW_WEAPON2"), m->menuNewWeapon->picture, 400, 0},
        {m->menuNewCombo, 3, u"\"" + Text(u"MC_KOMBO4") + u"\"", nullptr, 0, 0},
        {m->menuNewCombo, 8, u"\"" + Text(u"MC_KOMBOWEAPON3") + u"\"", nullptr, 0, 0},
        {m->menuNewCombo, 40, u"\"???\"", nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(&c - cases));
        c.notice->item = c.item;
        c.notice->Show();
        EXPECT_EQ(g_GameSettings.overlayOpen, 1);
        Frame();
        EXPECT_EQ(std::u16string(c.notice->name->GetText(-1)), c.name);
        if (c.picture) {
            EXPECT_FLOAT_EQ(c.picture->offsetX, c.offsetX);
            EXPECT_FLOAT_EQ(c.picture->offsetY, c.offsetY);
        }
        Activate(c.notice->okButton);
        EXPECT_EQ(m->Top(), m->menuHUD);
        EXPECT_EQ(g_GameSettings.overlayOpen, 0);
        // The OK button held the focus and its screen is now gone, so the focus must not stay on
        // it.
        EXPECT_EQ(g_FocusedControl, nullptr);
    }
}

// Unlike the combo notice, the location notice leaves its text alone when the item is not in the
// table.
TEST_F(InMatch, AnItemOutsideItsTableKeepsTheNameShownBefore) {
    MenuNewLocation& s = *m->menuNewLocation;
    s.item = 4;
    s.Show();
    Frame();
    const std::u16string before = s.name->GetText(-1);
    // The item changes while the notice is open, so this also shows that an open notice copes with
    // a bad number on its next frame.
    s.item = 42;
    Frame();
    EXPECT_EQ(std::u16string(s.name->GetText(-1)), before);
}

}  // namespace
