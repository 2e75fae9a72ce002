// The main menu, its exit question, the lock prompt and the credits in scripted frames.
#include "menus/MenuScreenFixture.h"

#include "Config.h"
#include "engine/input/Input.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "platform/text/Text.h"

namespace {

using namespace screens;
using MainMenus = MenuScreenFixture;

// Drives the main menu and the screens it opens with scripted key taps and frames, then reads back
// the state they leave: the top of the menu stack, the focused control, the pending question and
// the game state. The fixture starts each test with the main menu alone on the stack, and Activate
// stands for a user's choice by focusing a control and tapping Enter. The lock prompt tests add a
// stored password and put the login screen over the profile screen before the body runs. The
// credits tests write the elapsed time directly instead of waiting, and try the unlock codes both
// by a direct call and by typing.
TEST_F(MainMenus, ButtonsStandWhereTheyShouldWithTheirCaptions) {
    const MenuMain& s = *m->menuMain;
    struct Row {
        UIButton* button;
        const char16_t* key;
        float rotation, x, y, width, srcY;
    } rows[] = {
        {s.onePlayerButton, u"MM_ONEPLAYER", 0.1f, 50, 100, 256, 0},
        {s.twoPlayersButton, u"MM_TWOPLAYERS", -0.05f, 50, 200, 256, 100},
        {s.optionsButton, u"MM_OPTIONS", -0.15f, 50, 300, 256, 200},
        {s.creditsButton, u"MM_CREDITS", 0.05f, 50, 400, 256, 300},
        // The language file is English: the profile button is wider and further left.
        {s.profileButton, u"MM_LOGUOT", -0.05f, 35, 500, 400, 300},
        {s.exitButton, u"MM_EXIT", 0.2f, 50, 600, 256, 400},
    };
    // Stops the test on a mismatch, because the loop below indexes the controls by row and would
    // read past a shorter list.
    ASSERT_EQ(s.controls.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(s.controls[i], r.button) << "focus order";
        EXPECT_FLOAT_EQ(r.button->rotation, r.rotation);
        EXPECT_EQ(r.button->x, r.x);
        EXPECT_EQ(r.button->y, r.y);
        EXPECT_EQ(r.button->width, r.width);
        EXPECT_EQ(r.button->srcY, r.srcY);
        EXPECT_EQ(r.button->label->colour, 0xFFFFFFFFu);
        EXPECT_EQ(std::u16string(r.button->label->GetText(-1)), Text(r.key));
    }
}

TEST_F(MainMenus, EachButtonLeadsToItsScreen) {
    const MenuMain& s = *m->menuMain;
    const std::pair<UIButton*, UIMenu*> cases[] = {
        {s.onePlayerButton, m->menuOnePlayer}, {s.twoPlayersButton, m->menuTwoPlayers},
        {s.optionsButton, m->menuOptions},     {s.creditsButton, m->menuCredits},
        {s.profileButton, m->menuProfile},
    };
    for (const auto& [button, target] : cases) {
        Activate(button);
        EXPECT_EQ(m->Top(), target) << target->name;
        // The next button can be judged only with the main menu on top again, so the opened screen
        // is closed within the loop.
        target->Hide();
        EXPECT_EQ(m->Top(), m->menuMain);
    }
}

TEST_F(MainMenus, TheExitQuestionNoReturnsYesQuits) {
    Activate(m->menuMain->exitButton);
    EXPECT_EQ(MenuMain::exitQuestionPending, 1);
    EXPECT_EQ(std::u16string(m->menuYesNo->question->GetText(-1)), Text(u"MM_EXITQUESTION"));
    EXPECT_EQ(g_FocusedControl, nullptr);
    // While it is open the menu's own buttons do nothing.
    Activate(m->menuMain->optionsButton);
    // Top() still returns the main menu while the question is open, so this check means that the
    // options screen did not open.
    EXPECT_EQ(m->Top(), m->menuMain);
    Activate(m->menuYesNo->noButton);
    EXPECT_EQ(MenuMain::exitQuestionPending, 0);
    EXPECT_EQ(m->Top(), m->menuMain);
    EXPECT_EQ(g_FocusedControl, nullptr) << "no button focused after no";

    Activate(m->menuMain->exitButton);
    g_FocusedControl = m->menuYesNo->yesButton;
    TestPushKey(kEnter, true);
    Frame();
    // Enter is released without running another frame, so the checks below see the state right
    // after the one frame that quits.
    TestPushKey(kEnter, false);
    EXPECT_EQ(MenuMain::exitQuestionPending, 0);
    EXPECT_EQ(g_GameState, StateNothing);
    EXPECT_TRUE(m->screens.empty()) << "the quit let go of the screens";
}

// The keys go on from the position of the button focused last, also when nothing holds the
// focus: on a fresh menu that position is its first button, so Down lands on the second.
TEST_F(MainMenus, WithNothingFocusedTheKeysGoOnFromTheLastFocusedButton) {
    constexpr int kUp = 200, kDown = 208;
    MenuMain& s = *m->menuMain;
    struct Case {
        std::vector<int> keys;
        UIButton* focused;
    } cases[] = {
        {{kDown}, s.twoPlayersButton}, {{kDown, kDown}, s.optionsButton}, {{kUp}, s.exitButton},
        {{kUp, kUp}, s.profileButton}, {{kDown, kUp}, s.onePlayerButton},
    };
    for (const Case& c : cases) {
        // Both values are reset, since the case before leaves its own position and focus. With six
        // buttons at 0 to 5, one Up from 0 wraps to 5, the exit button, and two Ups end at 4, the
        // profile button.
        s.focusIndex = 0;
        g_FocusedControl = nullptr;
        for (int key : c.keys) Press(key);
        EXPECT_EQ(g_FocusedControl, c.focused) << c.keys.size() << " keys from " << c.keys[0];
    }

    // Exit reached by the keys: its question drops the focus; after no, Down goes on after
    // Exit and wraps.
    s.focusIndex = 0;
    g_FocusedControl = nullptr;
    Press(kUp);
    Press(kEnter);
    // Without the open question the no button below would answer nothing, so the test stops here.
    ASSERT_EQ(MenuMain::exitQuestionPending, 1);
    Activate(m->menuYesNo->noButton);
    ASSERT_EQ(g_FocusedControl, nullptr);
    // The position is still 5 from the exit button although the focus is null, so Down goes to 6,
    // which wraps to 0.
    Press(kDown);
    EXPECT_EQ(g_FocusedControl, s.onePlayerButton);
}

// Puts the login screen over the profile screen with the lock on, so that closing the prompt shows
// what it was guarding.
class LockPrompt : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the lines below could use a null m.
        if (HasFatalFailure()) return;
        SetLockPassword(u"owl");
        g_ParentalLockSettings.lockOn = 1;
        m->menuProfile->Show();
        m->menuLogin->Show();
    }
};

TEST_F(LockPrompt, AWrongPasswordAlertsTypingHidesItTheRightOneOpens) {
    MenuLogin& s = *m->menuLogin;
    EXPECT_EQ(s.alertText->visible, 0);
    Activate(s.passwordEdit);
    Type("cat");
    // One Enter ends the typing and also submits the password; the OK button is not needed.
    Tap(kEnter);
    EXPECT_EQ(s.alertText->visible, 1);
    EXPECT_EQ(m->Top(), &s);
    EXPECT_EQ(std::u16string(s.passwordEdit->GetText()), u"cat") << "the typed text stays";
    EXPECT_EQ(s.alertText->colour, 0xFFFF0000u);

    Activate(s.passwordEdit);
    Type("x");
    EXPECT_EQ(s.alertText->visible, 0) << "typing hides the alert";
    // Replaces the whole text, because the failed try left its letters in the field.
    s.passwordEdit->SetText(u"owl");
    Activate(s.okButton);
    EXPECT_EQ(m->Top(), m->menuProfile) << "the profile choice is revealed";
}

// Cancel ends in the same StateNothing as yes to the exit question.
TEST_F(LockPrompt, CancelQuits) {
    g_FocusedControl = m->menuLogin->cancelButton;
    TestPushKey(kEnter, true);
    Frame();
    TestPushKey(kEnter, false);
    EXPECT_EQ(g_GameState, StateNothing);
}

using Credits = MenuScreenFixture;

TEST_F(Credits, ScrollAndFadesFollowTheTime) {
    MenuCredits& s = *m->menuCredits;
    s.Show();
    // The images rise 50 units a second from 768, so 10 s gives 768 - 500 = 268. The order of the
    // rows matters: the 79.5 s row expects the position of the 74 s row, since nothing moves from
    // 75 s on.
    struct Case {
        float elapsed, upperY, alpha;
    } cases[] = {
        {0.5f, 768 - 25, 0.5f},
        {10, 768 - 500, 0},
        {39.9f, 768 - 1995, 0},
        // From 75 s on the credits stay where the last frame before left them.
        {50, 768 - 2500, 0},
        {74, 768 - 3700, 0},
        {79.5f, 768 - 3700, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        // Starts one frame of about 0.016 s early, so that the frame run next lands on the wanted
        // time.
        s.elapsed = c.elapsed - 0.016f;
        Frame();
        ASSERT_EQ(m->Top(), &s);
        EXPECT_NEAR(s.lowerImage->y - s.upperImage->y, 2048, 0.01f);
        // A frame moves the images by about 0.8, so 2 allows for a small timing difference.
        EXPECT_NEAR(s.upperImage->y, c.upperY, 2.0f);
        EXPECT_NEAR(float(m->fadeImage->colour >> 24) / 255.0f, c.alpha, 0.03f);
    }
    // One more frame takes this to about 80.006 s, just past the end.
    s.elapsed = 79.99f;
    Frame();
    EXPECT_EQ(m->Top(), m->menuMain) << "after 80 s the credits close";
}

TEST_F(Credits, EscapeReturnsToTheMainMenu) {
    m->menuCredits->Show();
    Frame();
    Tap(kEscape);
    EXPECT_EQ(m->Top(), m->menuMain);
}

TEST_F(Credits, TheirMusicEndsWithThem) {
    // Without a sound device there is no track to compare, so the test is skipped rather than
    // failed.
    if (!g_SoundAvailable) GTEST_SKIP() << "no sound device";
    g_SoundSettings.musicSource = MusicGame;
    // Looks the playing track up afresh at each call and gives an empty string when there is none.
    auto track = [] {
        return g_MusicPlaylist.music ? Utf16ToUtf8(g_MusicPlaylist.music->FileName()) : "";
    };
    m->menuCredits->Show();
    Frame();
    EXPECT_EQ(track(), ".\\sounds\\Musics\\credits.ogg");
    Tap(kEscape);
    EXPECT_EQ(track(), ".\\sounds\\Musics\\menu.ogg");
}

TEST_F(Credits, CodesUnlockWhatTheyName) {
    // A code counts only when it is the whole text and ends with the carriage return of Enter. The
    // rows with a letter in front, without the return, and with the return alone therefore unlock
    // nothing.
    struct Case {
        const char16_t* typed;
        int weapons, locations, fighters, combos;
    } cases[] = {
        {u"jumpylemon\r", 17, 0, 0, 0},     {u"brightcanoe\r", 0, 8, 0, 0},
        {u"glassharborfox\r", 0, 0, 13, 0}, {u"quietpenguin\r", 0, 0, 0, 12},
        {u"zestfulbarn\r", 2, 0, 0, 0},     {u"xjumpylemon\r", 0, 0, 0, 0},
        {u"jumpylemon", 0, 0, 0, 0},        {u"\r", 0, 0, 0, 0},
    };
    const auto count = [](const uint8_t* flags, int n) {
        int k = 0;
        for (int i = 0; i < n; ++i) k += flags[i] != 0;
        return k;
    };
    for (const Case& c : cases) {
        // A fresh zeroed record for each row keeps the unlocks of earlier rows out of the counts.
        ProfileRecord r{};
        ApplyCreditsCodes(c.typed, &r);
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        EXPECT_EQ(count(r.weaponUnlocked, kProfileWeaponSlots), c.weapons);
        EXPECT_EQ(count(r.locationUnlocked, kProfileLocationSlots), c.locations);
        EXPECT_EQ(count(r.fighterUnlocked, kProfileFighterSlots), c.fighters);
        EXPECT_EQ(count(r.comboUnlocked, kProfileComboSlots), c.combos);
    }
    ProfileRecord r{};
    ApplyCreditsCodes(u"zestfulbarn\r", &r);
    // The table has shown that this code sets exactly two weapon flags, so a sum of 2 means that
    // both are 1 and are these two slots.
    EXPECT_EQ(r.weaponUnlocked[18] + r.weaponUnlocked[19], 2);
    EXPECT_EQ(r.weaponUnlocked[17], 0);
    ApplyCreditsCodes(u"jumpylemon\r", nullptr);  // no profile: nothing to change
}

TEST_F(Credits, ACodeTypedOnTheScreenUnlocksAndEarlierTextSpoilsOnlyOneTry) {
    ProfileRecord& p = *g_Profiles.GetProfile(-1);
    // Cleared first, so that a location found unlocked later can only come from the code typed
    // here.
    std::fill(std::begin(p.locationUnlocked), std::end(p.locationUnlocked), uint8_t(0));
    // Opening the credits does not empty the typed text, so these letters end up in front of the
    // code.
    Type("abc");  // typed on the main menu
    m->menuCredits->Show();
    Frame();
    Type("brightcanoe");
    Tap(kEnter);
    EXPECT_EQ(p.locationUnlocked[7], 0) << "the text before spoils the match";
    EXPECT_EQ(g_TypedText[0], 0) << "the Enter empties the text";
    Type("brightcanoe");
    Tap(kEnter);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(p.locationUnlocked[i], 1) << i;
}

}  // namespace
