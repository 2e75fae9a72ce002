// The options menu and its four screens in scripted frames: what each control writes to the
// settings, where each button leads, and damaged settings reaching the screens.
#include "menus/MenuScreenFixture.h"

#include "Config.h"
#include "engine/input/Input.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace screens;

// Runs the options menu and its video, sound, control and remaining settings screens, changing
// their controls and checking what reaches the global settings. The base class opens the options
// menu, and a derived fixture for each screen opens that screen on top and runs a frame, so
// closing it must lead back to the options menu. Some screens write a setting in the frame after a
// control changes, while the video screen waits for Apply and the password for Back. Damaged
// settings are planted directly in the globals, to check that the screens bring them into range or
// show them as unbound.
class Options : public MenuScreenFixture {
protected:
    void SetUp() override {
        MenuScreenFixture::SetUp();
        // A fatal failure in the base SetUp does not stop this function, and m may still be null
        // then. The derived fixtures repeat the check for the same reason.
        if (HasFatalFailure()) return;
        m->menuOptions->Show();
        // Cleared here and again in TearDown, so that a restart requested by one test is not seen
        // by another.
        g_RestartPending = 0;
    }
    void TearDown() override {
        g_RestartPending = 0;
        MenuScreenFixture::TearDown();
    }
};

TEST_F(Options, EachButtonLeadsToItsScreenAndBackCloses) {
    MenuOptions& s = *m->menuOptions;
    const std::pair<UIButton*, UIMenu*> cases[] = {{s.videoButton, m->menuVideo},
                                                   {s.soundButton, m->menuSound},
                                                   {s.controlButton, m->menuControl},
                                                   {s.gameButton, m->menuOther}};
    for (const auto& [button, target] : cases) {
        Activate(button);
        EXPECT_EQ(m->Top(), target) << target->name;
        target->Hide();
    }
    EXPECT_EQ(s.controlButton->x, 50) << "English layout";
    Activate(s.backButton);
    EXPECT_EQ(m->Top(), m->menuMain);
}

TEST_F(Options, WithoutSoundTheSoundScreenCannotOpen) {
    g_SoundAvailable = false;
    Activate(m->menuOptions->soundButton);
    // Restored before the checks, so the global is right again for later tests. No frame runs in
    // between, so the button still shows the disabled state it took while sound was off.
    g_SoundAvailable = true;
    EXPECT_EQ(m->Top(), m->menuOptions);
    EXPECT_EQ(m->menuOptions->soundButton->enabled, 0);
}

// ---------------------------------------------------------------------------------------

class Video : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        if (HasFatalFailure()) return;
        s = m->menuVideo;
        // A fixed list makes the resolution indexes known: 0 is 640x480, 1 is 800x600 and 2 is
        // 1024x768. It is set before Show, so the screen opens with it.
        s->SetModes({{640, 480, 60}, {800, 600, 60}, {1024, 768, 60}});
        s->Show();
        Frame();
    }
    // Borrowed from the menu manager in SetUp; the fixture does not delete it.
    MenuVideo* s = nullptr;
};

TEST_F(Video, ApplyStoresTheOptionsAndTheSameResolutionCloses) {
    // The quality lists run from best to worst while the stored values run the other way. World
    // index 0 is stored as 3 - 0 = 3, fighter index 2 as 3 - 2 = 1, and shadow index 1 as 2 - 1 =
    // 1, since shadows have three grades. The filter index is stored as it is.
    s->worldOption->list->SetIndex(0);
    s->fighterOption->list->SetIndex(2);
    s->shadowOption->list->SetIndex(1);
    s->filterOption->list->SetIndex(0);
    s->dynamicShadowsBox->checked = 0;
    Activate(s->applyButton);
    const VideoSettings& v = g_VideoSettings;
    EXPECT_EQ(v.worldTextureQuality, 3);
    EXPECT_EQ(v.fighterTextureQuality, 1);
    EXPECT_EQ(v.shadowTextureQuality, 1);
    EXPECT_EQ(v.textureFilter, 0);
    EXPECT_EQ(v.dynamicShadows, 0);
    // The resolution was left alone, so no restart is asked for and the screen may close at once.
    EXPECT_EQ(g_RestartPending, 0);
    EXPECT_EQ(m->Top(), m->menuOptions);
}

TEST_F(Video, AnotherResolutionRestartsTheGraphics) {
    // The test needs a current mode other than index 1, or choosing 1 would be no change and
    // nothing would restart.
    ASSERT_EQ(s->resolutionOption->list->selected, 2);
    s->resolutionOption->list->SetIndex(1);
    Activate(s->applyButton);
    EXPECT_EQ(g_VideoSettings.width, 800);
    EXPECT_EQ(g_VideoSettings.height, 600);
    EXPECT_EQ(g_RestartPending, 1);
    EXPECT_EQ(m->Top(), s) << "the restart rebuilds the screens";
}

TEST_F(Video, CancelSetsTheOptionsBackFromTheSettings) {
    // A copy, not a reference, so that it still holds the old values after Cancel.
    const VideoSettings before = g_VideoSettings;
    // Picks an index that surely differs from the current one. A stored quality of 3 sits at index
    // 0, so 1 is chosen; a stored 1 sits at index 2, so 0 is chosen.
    s->worldOption->list->SetIndex(3 - before.worldTextureQuality == 0 ? 1 : 0);
    s->resolutionOption->list->SetIndex(0);
    Activate(s->cancelButton);
    EXPECT_EQ(m->Top(), m->menuOptions);
    EXPECT_EQ(s->worldOption->list->selected, 3 - before.worldTextureQuality);
    EXPECT_EQ(s->resolutionOption->list->selected, 2);
    EXPECT_EQ(g_VideoSettings.width, before.width);
    EXPECT_EQ(g_VideoSettings.worldTextureQuality, before.worldTextureQuality);
}

TEST_F(Video, DuringAMatchOnlyTheFilterAndShadowsStayEditable) {
    // Only the state is switched and no match is loaded. The screen works out which controls are
    // enabled during a frame, so each switch is followed by one.
    g_GameState = StateInMatch;
    Frame();
    for (UIControl* c : std::initializer_list<UIControl*>{s->resolutionOption, s->worldOption,
                                                          s->shadowOption, s->fighterOption})
        EXPECT_EQ(c->enabled, 0);
    EXPECT_EQ(s->filterOption->enabled, 1);
    EXPECT_EQ(s->dynamicShadowsBox->enabled, 1);
    g_GameState = StateMenus;
    Frame();
    EXPECT_EQ(s->worldOption->enabled, 1);
}

// A stored quality divides the textures by 2 to its power, so 0 is the sharpest: the names
// shown must rise as the stored value falls.
TEST_F(Video, EachQualityShowsTheNameOfWhatItLoads) {
    // World and fighter textures have four grades and shadows three, so the last row keeps shadows
    // at 2, their lowest.
    struct Case {
        int world, shadows;
        const char16_t *worldName, *shadowName;
    } cases[] = {{0, 0, u"Very high", u"Very high"},
                 {1, 1, u"High", u"Medium"},
                 {2, 2, u"Medium", u"Low"},
                 {3, 2, u"Low", u"Low"}};
    VideoSettings& v = g_VideoSettings;
    for (const Case& c : cases) {
        v.worldTextureQuality = v.fighterTextureQuality = c.world;
        v.shadowTextureQuality = c.shadows;
        // The settings were changed behind the screen's back, and this call brings the lists into
        // line with them.
        s->ReadSettings();
        Frame();
        SCOPED_TRACE(c.world);
        auto shown = [](const UIOption* o) {
            return std::u16string(o->list->GetText(o->list->selected));
        };
        EXPECT_EQ(shown(s->worldOption), c.worldName);
        EXPECT_EQ(shown(s->fighterOption), c.worldName);
        EXPECT_EQ(shown(s->shadowOption), c.shadowName);
    }
}

TEST_F(Video, DamagedValuesReachTheScreenAndApplyStoresListedOnes) {
    VideoSettings& v = g_VideoSettings;
    // Values too high and too low are planted, and the checks ask only for a stored value within
    // range, not for a certain one.
    v.worldTextureQuality = 9;
    v.fighterTextureQuality = -4;
    v.shadowTextureQuality = 77;
    v.textureFilter = -1;
    s->ReadSettings();
    // Draws the screen with the damaged values before Apply, so showing them is tested as well as
    // storing.
    Frames(2);
    Activate(s->applyButton);
    EXPECT_GE(v.worldTextureQuality, 0);
    EXPECT_LE(v.worldTextureQuality, 3);
    EXPECT_GE(v.fighterTextureQuality, 0);
    EXPECT_LE(v.fighterTextureQuality, 3);
    EXPECT_GE(v.shadowTextureQuality, 0);
    EXPECT_LE(v.shadowTextureQuality, 2);
    EXPECT_GE(v.textureFilter, 0) << "a filter of the list, not -1";
    // The upper bound comes from the list itself, so the test holds for any number of filters.
    EXPECT_LT(v.textureFilter, s->filterOption->list->ItemCount());
}

// ---------------------------------------------------------------------------------------

class Sound : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        if (HasFatalFailure()) return;
        s = m->menuSound;
        // The files hold a single letter and no music, which is enough because the tests count the
        // paths found and never play them.
        std::filesystem::create_directories(cwd->dir + "/tunes");
        for (const char* name : {"one.ogg", "two.ogg"})
            std::ofstream(cwd->dir + "/tunes/" + name) << "x";
        // Both the playlist and the stored folder are emptied. Two paths found later must then
        // come from a scan in the test, and the folder name can be typed into an empty field.
        g_MusicPlaylist.paths.clear();
        std::fill(std::begin(g_SoundSettings.musicDirectory),
                  std::end(g_SoundSettings.musicDirectory), u'\0');
        s->Show();
        Frame();
    }
    MenuSound* s = nullptr;
};

TEST_F(Sound, SlidersWriteTheVolumesAtOnce) {
    const std::pair<UISlider*, int32_t*> sliders[] = {
        {s->masterSlider, &g_SoundSettings.masterVolume},
        {s->worldSlider, &g_SoundSettings.worldVolume},
        {s->fightersSlider, &g_SoundSettings.fightersVolume}};
    for (const auto& [slider, volume] : sliders) {
        slider->value = 50;
        g_FocusedControl = slider;
        // One tap of Left lowers a slider by 10, so 50 becomes 40, and the sound side holds it as
        // 40 / 100 = 0.4.
        Tap(kLeft);
        EXPECT_EQ(*volume, 40);
    }
    // The sounds play at the new volumes at once.
    EXPECT_FLOAT_EQ(CSfxManager::MasterVolume(), 0.4f);
    EXPECT_FLOAT_EQ(CSfxManager::GroupVolume(SfxWorld), 0.4f);
    EXPECT_FLOAT_EQ(CSfxManager::GroupVolume(SfxFighter), 0.4f);
}

TEST_F(Sound, TheMusicFolderIsScannedWhenTheFieldIsLeftNotAtEachKey) {
    // The source comes first, because the folder field is disabled for the other sources and would
    // not take the typing.
    s->sourceOption->list->SetIndex(MusicDirectory);
    Frame();
    ASSERT_EQ(g_SoundSettings.musicSource, MusicDirectory);
    EXPECT_EQ(s->directoryEdit->enabled, 1);
    EXPECT_EQ(s->randomBox->enabled, 1);
    Activate(s->directoryEdit);  // starts editing
    Type("tunes");
    EXPECT_EQ(std::u16string(g_SoundSettings.musicDirectory), u"tunes") << "stored as typed";
    EXPECT_TRUE(g_MusicPlaylist.paths.empty()) << "no scan while typing";
    // Enter leaves the field, and that starts the scan of the two files.
    Tap(kEnter);
    EXPECT_EQ(g_MusicPlaylist.paths.size(), 2u);
    // Back after a change that was not yet scanned scans as well.
    g_MusicPlaylist.paths.clear();
    // The slash changes the text but names the same folder, so the field counts as changed and the
    // scan finds the same two files.
    s->directoryEdit->SetText(u"tunes/");
    Activate(s->backButton);
    EXPECT_EQ(g_MusicPlaylist.paths.size(), 2u);
    EXPECT_EQ(m->Top(), m->menuOptions);
}

TEST_F(Sound, FolderControlsOnlyForTheFolderSource) {
    for (int32_t source : {MusicNone, MusicGame, MusicCD, MusicDirectory}) {
        // The list index is the stored source value itself, with no conversion between them.
        s->sourceOption->list->SetIndex(source);
        Frames(2);  // the music slider follows the source of the frame before
        const bool folder = source == MusicDirectory;
        EXPECT_EQ(g_SoundSettings.musicSource, source);
        EXPECT_EQ(s->directoryEdit->enabled, folder ? 1 : 0) << source;
        EXPECT_EQ(s->randomBox->enabled, folder ? 1 : 0) << source;
        // The condition reads as (game or folder) ? 1 : 0, because || binds tighter than ?:. The
        // music slider thus works for two of the four sources.
        EXPECT_EQ(s->musicSlider->enabled, source == MusicGame || folder ? 1 : 0) << source;
    }
}

TEST_F(Sound, TheRandomOrderBoxIsStored) {
    s->sourceOption->list->SetIndex(MusicDirectory);
    Frame();
    const uint8_t was = g_SoundSettings.randomOrder;
    // Switches the box twice, so both directions are tested and the setting ends as it began. If
    // it was 0, the wanted values are 1 and then 0.
    for (uint8_t wanted : {uint8_t(!was), was}) {
        Activate(s->randomBox);
        EXPECT_EQ(g_SoundSettings.randomOrder, wanted);
    }
}

TEST_F(Sound, DamagedValuesAreHeldInRange) {
    // The screen leaves the stack before its controls are released. Building it again makes it
    // read the damaged settings: a volume of 250 is held to 100 and source 9 becomes
    // MusicDirectory.
    s->Hide();
    g_SoundSettings.masterVolume = 250;
    g_SoundSettings.musicSource = 9;
    m->menuSound->Release();
    m->menuSound->Create();
    m->menuSound->Show();
    Frames(2);
    EXPECT_EQ(g_SoundSettings.masterVolume, 100);
    EXPECT_EQ(g_SoundSettings.musicSource, MusicDirectory);
}

// ---------------------------------------------------------------------------------------

class Controls : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        if (HasFatalFailure()) return;
        // Known bindings for each test, whatever an earlier one assigned.
        SetDefaultControls();
        m->menuControl->Show();
        Frame();
    }
    // Returns a reference into the live settings, so writing through it changes what the screen
    // and the input read. The index is 0 or 1 and is not checked.
    PlayerControls& P(int i) { return g_ControlSettings.player[i]; }
};

TEST_F(Controls, ABindingIsRemovedFromEveryOtherActionThatHadIt) {
    // With the controller at 0 a player is on the keyboard, with 1 on the joystick. A key is taken
    // from the other player only if that player also uses the keyboard, so in the second row
    // player 2 keeps it.
    struct Case {
        int p2Controller;
        int slot, player;
        bool p2Loses;
    } cases[] = {{0, SlotPunch1, 0, true}, {1, SlotPunch1, 0, false}, {0, SlotKick2, 1, true}};
    for (const Case& c : cases) {
        // The defaults come first, because the controllers set next differ from row to row and
        // must not be overwritten.
        SetDefaultControls();
        P(1).controller = c.p2Controller;
        P(0).controller = 0;
        const int other = 1 - c.player;
        // Both codes are read before anything is assigned, since the calls below clear the places
        // they come from.
        const int32_t code = P(other).keys[SlotJump];
        const int32_t own = P(c.player).keys[SlotBlock];
        MenuControl::AssignBinding(c.slot, code, c.player);
        MenuControl::AssignBinding(SlotForward, own, c.player);
        EXPECT_EQ(P(c.player).keys[c.slot], code);
        // The condition reads as (p2Loses or other is 0) ? -1 : code. When player 2 assigns, the
        // other is player 1, who is on the keyboard in these rows and so loses the key.
        EXPECT_EQ(P(other).keys[SlotJump], c.p2Loses || other == 0 ? -1 : code);
        EXPECT_EQ(P(c.player).keys[SlotBlock], -1) << "its own duplicate";
        EXPECT_EQ(P(c.player).keys[SlotForward], own);
    }
}

TEST_F(Controls, TheRowsShowTheEditedPlayersBindingsAndAnUnboundOneShowsDashes) {
    MenuControl& s = *m->menuControl;
    Frame();
    for (int slot = 0; slot < kBindingSlots; ++slot)
        EXPECT_EQ(s.rows[slot]->binding, P(0).keys[slot]) << slot;
    s.playerOption->list->SetIndex(1);
    // Written to the settings and not to the row; the next frame carries it to the screen.
    P(1).keys[SlotPunch1] = -1;
    Frame();
    for (int slot = 0; slot < kBindingSlots; ++slot)
        EXPECT_EQ(s.rows[slot]->binding, P(1).keys[slot]) << slot;
    EXPECT_EQ(UIKeyName(s.rows[SlotPunch1]->binding, 0), u" ---");
}

TEST_F(Controls, OnlyOnePlayerMayUseTheJoystick) {
    MenuControl& s = *m->menuControl;
    // The flag is set by hand, so no real joystick is needed. It must be back at 0 at the end,
    // which the second half of the test does.
    g_JoystickPresent = 1;
    P(1).controller = 1;
    Frame();
    EXPECT_EQ(s.controllerOption->enabled, 0) << "player 2 holds the joystick";
    EXPECT_EQ(s.controllerOption->list->selected, 0);
    s.playerOption->list->SetIndex(1);
    Frame();
    EXPECT_EQ(s.controllerOption->enabled, 1);
    EXPECT_EQ(s.rows[0]->device, 1);
    // The joystick goes away while player 2 still holds it, and one frame is enough to move that
    // player to the keyboard.
    g_JoystickPresent = 0;
    Frame();
    EXPECT_EQ(P(1).controller, 0) << "without a joystick both are on the keyboard";
    EXPECT_EQ(s.controllerOption->enabled, 0);
    EXPECT_EQ(s.controllerLabel->enabled, 0);
}

TEST_F(Controls, DamagedBindingsShowAsUnboundAndTheControllerIsHeldToTheTwo) {
    MenuControl& s = *m->menuControl;
    g_JoystickPresent = 1;
    P(1).controller = 7;
    // Neither 9999 nor -50 is a real binding. The checks look at the name shown, which must be the
    // dashes, and not at the stored number.
    P(1).joyButtons[SlotJump] = 9999;
    P(0).keys[SlotDuck] = -50;
    s.playerOption->list->SetIndex(1);
    Frames(2);
    EXPECT_EQ(P(1).controller, 1) << "held to the joystick, the last item";
    EXPECT_EQ(UIKeyName(s.rows[SlotJump]->binding, 1), u" ---");
    // Without the joystick player 1's row shows keyboard bindings, which is where the -50 was
    // planted.
    g_JoystickPresent = 0;
    s.playerOption->list->SetIndex(0);
    Frames(2);
    EXPECT_EQ(P(0).controller, 0);
    EXPECT_EQ(UIKeyName(s.rows[SlotDuck]->binding, 0), u" ---");
}

TEST_F(Controls, AKeyPressedOnARowBindsIt) {
    MenuControl& s = *m->menuControl;
    constexpr int kG = 34;
    Activate(s.rows[SlotPunch1]);  // waits for a key
    Tap(kG);
    EXPECT_EQ(P(0).keys[SlotPunch1], kG);
    Activate(s.backButton);
    EXPECT_EQ(m->Top(), m->menuOptions);
    // The new key plays at once.
    TestPushKey(kG, true);
    Frame();
    EXPECT_TRUE(InputActionDown(CtrlPunch1, 1));
    // Released with a frame of its own, so that the held key does not reach the next test.
    TestPushKey(kG, false);
    Frame();
}

// ---------------------------------------------------------------------------------------

class Other : public Options {
protected:
    void SetUp() override {
        Options::SetUp();
        if (HasFatalFailure()) return;
        // No lock and no stored password, so each test decides for itself what was there before.
        std::memset(&g_ParentalLockSettings, 0, sizeof g_ParentalLockSettings);
        s = m->menuOther;
        s->Show();
        Frame();
    }
    MenuOther* s = nullptr;
};

TEST_F(Other, BackWithTheLockStoresAPasswordOrSaysWhy) {
    // Two equal passwords are stored and turn the lock on. Two empty ones keep a stored password,
    // but are an error if there is none. Two different ones are an error that leaves the old
    // password valid and the lock off. With the box unchecked the typed text is ignored and the
    // old password still opens.
    struct Case {
        bool checked;
        const char16_t *password, *retype;
        bool stored;  // a password was stored before
        const char16_t* error;
        uint8_t lockOn;
        const char16_t* accepted;  // the password that opens afterwards
    } cases[] = {
        {true, u"owl", u"owl", false, nullptr, 1, u"owl"},
        {true, u"", u"", true, nullptr, 1, u"old"},
        {true, u"", u"", false, u"MI_PASSWORDERROR1", 0, nullptr},
        {true, u"owl", u"own", true, u"MI_PASSWORDERROR2", 0, u"old"},
        {false, u"owl", u"owl", true, nullptr, 0, u"old"},
    };
    for (const Case& c : cases) {
        // c refers to the array element itself, so the pointer difference is the index of the row.
        SCOPED_TRACE(int(&c - cases));
        std::memset(&g_ParentalLockSettings, 0, sizeof g_ParentalLockSettings);
        if (c.stored) SetLockPassword(u"old");
        // A row that was accepted closed the screen, while one with an error left it open, so it
        // is shown again only when needed.
        if (m->Top() != s) s->Show();
        s->lockBox->checked = c.checked;
        // Lets the password fields follow the box before their texts are set.
        Frame();
        s->passwordEdit->SetText(c.password);
        s->retypeEdit->SetText(c.retype);
        Activate(s->backButton);
        EXPECT_EQ(g_ParentalLockSettings.lockOn, c.lockOn);
        if (c.accepted) EXPECT_TRUE(CheckLockPassword(c.accepted));
        if (c.error) {
            EXPECT_EQ(MenuOther::passwordErrorPending, 1);
            EXPECT_EQ(std::u16string(m->menuOK->message->GetText(-1)), Text(c.error));
            EXPECT_EQ(m->Top(), s) << "the screen stays";
            // The message has to be answered, or it would still be pending when the next row
            // begins.
            Activate(m->menuOK->okButton);
            EXPECT_EQ(MenuOther::passwordErrorPending, 0);
        } else {
            EXPECT_EQ(m->Top(), m->menuOptions);
        }
    }
}

TEST_F(Other, EditsFollowTheLockAndDynamicObjectsOnlyInTheMenus) {
    s->lockBox->checked = 0;
    Frame();
    EXPECT_EQ(s->passwordEdit->enabled, 0);
    EXPECT_EQ(s->retypeEdit->enabled, 0);
    s->lockBox->checked = 1;
    Frame();
    EXPECT_EQ(s->passwordEdit->enabled, 1);
    s->dynamicObjectsBox->checked = 0;
    Frame();
    // Stored by the frame alone; unlike the password it does not wait for Back.
    EXPECT_EQ(g_VideoSettings.dynamicObjects, 0);
    g_GameState = StateInMatch;
    Frame();
    EXPECT_EQ(s->dynamicObjectsBox->enabled, 0);
    g_GameState = StateMenus;
}

}  // namespace
