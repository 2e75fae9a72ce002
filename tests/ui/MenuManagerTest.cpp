// The screen stack, focus movement, the in-match drawing, device loss and a quit from a screen.
#include "ui/MenuFixture.h"

#include "game/GameSettings.h"

namespace {

// Builds on the manager that the fixture creates, and checks which screens are on its stack and
// what that means for updates, focus, textures and pixels. Screens made here with new are pushed
// into the manager's screens list and no test deletes them. Show and Hide work on the stack, where
// the last entry is the top. Some tests run whole frames through the tick, while others call Push,
// Pop or DrawInGame directly to leave the rest of a frame out.
constexpr int kDown = 208, kUp = 200;

using MenuManagerTest = MenuFixture;

TEST_F(MenuManagerTest, StartsWithTheProfileOverTheMainMenuAndTheLoginWhenLocked) {
    // Init fills indices 0 to 28, and the fixture pushes its own screen afterwards at index 29.
    ASSERT_EQ(g_MenuManager->screens.size(), 30u) << "29 screens and the test's own";
    EXPECT_EQ(g_MenuManager->screens[0], g_MenuManager->menuMain);
    EXPECT_EQ(g_MenuManager->screens[28], g_MenuManager->menuStory);
    EXPECT_EQ(g_MenuManager->stack,
              (std::vector<UIMenu*>{g_MenuManager->menuMain, g_MenuManager->menuProfile}));

    // The login picture is not among the fixture's files, so it has to be on disk before the new
    // manager is built.
    ASSERT_TRUE(WriteMenuArtFiles(cwd->dir, {"textures/menu/login.png"}));
    delete g_MenuManager;
    // The lock is set between the delete and the new Init, which reads it to put the login on top
    // as a third entry.
    g_ParentalLockSettings.lockOn = 1;
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    // The fixture's screen belonged to the deleted manager and the new one gets none, so the
    // pointer must not be used again.
    screen = nullptr;
    EXPECT_EQ(g_MenuManager->stack,
              (std::vector<UIMenu*>{g_MenuManager->menuMain, g_MenuManager->menuProfile,
                                    g_MenuManager->menuLogin}));
    EXPECT_NE(g_MenuManager->menuLogin->texture->GetTexture(), nullptr)
        << "the prompt loads its picture at creation";
    // The setting is a global that TearDown leaves alone, so it is put back for the tests that
    // follow in the same process.
    g_ParentalLockSettings.lockOn = 0;
}

TEST_F(MenuManagerTest, OnlyTheTopScreenUpdates) {
    auto* below = new TestScreen;
    g_MenuManager->screens.push_back(below);
    // Shown first, so it ends up beneath the fixture's screen.
    below->Show();
    screen->Show();
    Frames(3);
    EXPECT_EQ(below->updates, 0);
    EXPECT_EQ(screen->updates, 3);
    screen->Hide();
    Frame();
    // With the upper screen hidden, the next frame reaches this one for the first time: one frame,
    // one update.
    EXPECT_EQ(below->updates, 1);
}

TEST_F(MenuManagerTest, HidingAScreenOffTheStack) {
    auto* other = new TestScreen;
    g_MenuManager->screens.push_back(other);
    auto* otherTexture = new UITexture("textures\\menu\\main.png", false);
    other->AddTexture(otherTexture);
    auto* topTexture = new UITexture("textures\\menu\\cursor.png", false);
    screen->AddTexture(topTexture);
    auto* button = screen->Add(new UIButton(0, 0, 0, 10, 10, u"", 0, 0, 1, 1, nullptr, 1, 1));
    screen->Show();
    ASSERT_NE(topTexture->GetTexture(), nullptr);
    // This screen is never shown, so its texture is loaded by hand to give Hide something to
    // unload. The top screen's texture is unloaded by hand for the opposite reason: a later
    // non-null value then proves a reload.
    otherTexture->Load();
    topTexture->Unload();
    // The focus sits on a control of the top screen, not of the one being hidden, and is still
    // expected to be cleared.
    g_FocusedControl = button;
    const std::vector<UIMenu*> before = g_MenuManager->stack;

    other->Hide();
    EXPECT_EQ(g_MenuManager->stack, before);
    EXPECT_EQ(otherTexture->GetTexture(), nullptr);
    EXPECT_EQ(g_FocusedControl, nullptr);
    EXPECT_NE(topTexture->GetTexture(), nullptr) << "the top screen's textures load again";
}

TEST_F(MenuManagerTest, FocusMovesOverWhatCanTakeIt) {
    screen->Add(new UIText(0, 0, 0, 10, 10, u"title", 1, 0, 0));                   // 0
    screen->Add(new UIButton(0, 0, 100, 10, 10, u"", 0, 0, 1, 1, nullptr, 1, 1));  // 1
    screen->Add(new UIButton(0, 0, 200, 10, 10, u"", 0, 0, 1, 1, nullptr, 0, 1));  // 2 off
    screen->Add(new UIButton(0, 0, 300, 10, 10, u"", 0, 0, 1, 1, nullptr, 1, 0));  // 3 hidden
    screen->Add(new UIButton(0, 0, 400, 10, 10, u"", 0, 0, 1, 1, nullptr, 1, 1));  // 4
    screen->Show();
    // From the stored index 0, down goes to 1, skips 2 and 3 to reach 4, then wraps past the text
    // at 0 back to 1. Up goes from 1 round to 4, and from there over 3 and 2 to 1.
    struct Step {
        int key, focused;
    } steps[] = {{kDown, 1}, {kDown, 4}, {kDown, 1}, {kUp, 4}, {kUp, 1}};
    for (const Step& s : steps) {
        // A tap lasts two frames but moves the focus by one step.
        Tap(s.key);
        EXPECT_EQ(g_FocusedControl, screen->controls[size_t(s.focused)]) << s.key;
        EXPECT_EQ(screen->focusIndex, s.focused);
    }
    // A captured control keeps the focus.
    screen->controls[1]->captured = 1;
    Tap(kDown);
    EXPECT_EQ(g_FocusedControl, screen->controls[1]);
    screen->controls[1]->captured = 0;

    // Nothing that can take it: the focus stays, the frame goes on.
    for (UIControl* c : screen->controls) c->enabled = 0;
    // With every control disabled, a search that went round the list without a stop would hang in
    // this tap.
    g_FocusedControl = nullptr;
    const int updates = screen->updates;
    Tap(kDown);
    EXPECT_EQ(g_FocusedControl, nullptr);
    // Two more updates, one for the press frame and one for the release frame.
    EXPECT_EQ(screen->updates, updates + 2);
}

TEST_F(MenuManagerTest, TheOverlaysLeaveTheMatchScene) {
    UIMenuManager& m = *g_MenuManager;
    struct Case {
        UIMenu* top;
        bool shown;
    } cases[] = {{m.menuHUD, false},         {m.menuGame, false},      {m.menuHelpp, false},
                 {m.menuNewLocation, false}, {m.menuNewWeapon, false}, {m.menuNewFighter, false},
                 {m.menuNewCombo, false},    {m.menuOptions, true},    {m.menuMain, true}};
    // An empty stack counts as showing the background. It also leaves each case below alone on the
    // stack, because its Pop follows its Push.
    m.stack.clear();
    EXPECT_TRUE(m.IsBackgroundShown());
    for (const Case& c : cases) {
        m.Push(c.top);
        EXPECT_EQ(m.IsBackgroundShown(), c.shown) << c.top->name;
        m.Pop(c.top);
    }
}

TEST_F(MenuManagerTest, InMatchTheScreenBelowDrawsUnderTheOverlay) {
    UIMenuManager& m = *g_MenuManager;
    m.stack.clear();
    m.Push(screen);  // stands for the HUD under the overlay
    m.menuGame->Show();
    EXPECT_EQ(g_GameSettings.overlayOpen, 1);
    // The opaque green clear stands for the match scene, so a pixel that is still green was not
    // covered by the menus.
    auto drawInGame = [&] {
        g_pDevice->BeginScene();
        g_pDevice->Clear(1, 0xFF00FF00u, 1, 0);
        m.DrawInGame();
        g_pDevice->EndScene();
    };
    drawInGame();
    EXPECT_EQ(screen->draws, 1);
    // The lower screen is drawn without being updated, so its controls take no input while the
    // overlay is open.
    EXPECT_EQ(screen->updates, 0);
    EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u) << "the match scene stays visible";

    // The options are not one of the overlays, so the background comes back once they are on top.
    m.menuOptions->Show();
    drawInGame();
    EXPECT_NE(Pixel(5, 5), 0xFF00FF00u) << "the background covers the scene";
    m.menuOptions->Hide();
    m.menuGame->Hide();
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
}

TEST_F(MenuManagerTest, ALostDeviceComesBackWithTheShownScreensTextures) {
    auto* shown = new UITexture("textures\\menu\\main.png", false);
    screen->AddTexture(shown);
    auto* hiddenScreen = new TestScreen;
    g_MenuManager->screens.push_back(hiddenScreen);
    auto* hidden = new UITexture("textures\\menu\\cursor.png", false);
    hiddenScreen->AddTexture(hidden);
    screen->Show();
    Frame();
    ASSERT_NE(shown->GetTexture(), nullptr);

    // Recovery takes two frames: the first notices the loss and sets the flag, the second restores
    // the device and clears it.
    g_pDevice->SimulateLost();
    Frame();
    EXPECT_EQ(g_DeviceLost, 1);
    Frame();
    EXPECT_EQ(g_DeviceLost, 0);
    EXPECT_NE(shown->GetTexture(), nullptr);
    // This screen was never shown, so its texture was not loaded before the loss and must not
    // appear after it.
    EXPECT_EQ(hidden->GetTexture(), nullptr);
    EXPECT_NE(g_UIFont, nullptr);
    EXPECT_NE(g_UIQuad, nullptr);
    EXPECT_NE(g_UIControlsTexture->GetTexture(), nullptr);
    // Counted after the recovery, so the check covers a plain frame and not the ones spent on the
    // lost device.
    const int updates = screen->updates;
    Frame();
    EXPECT_EQ(screen->updates, updates + 1) << "the frame runs again";
}

// A screen from which the player quits the game; it goes on after the quit returns.
class QuittingScreen : public UIMenu {
public:
    int Update() override {
        DrawControls();
        QuitGame();
        // Writes to the screen itself after QuitGame returns, so the object must still be alive
        // then, even though the quit empties the manager's lists.
        ++framesAfterQuit;
        return 0;
    }
    int framesAfterQuit = 0;
};

TEST_F(MenuManagerTest, AQuitFromAScreenEndsTheFrameSafely) {
    auto* quitting = new QuittingScreen;
    g_MenuManager->screens.push_back(quitting);
    quitting->Show();
    Frame();
    EXPECT_EQ(g_GameState, StateNothing);
    // The lists and pointers are cleared, but the manager object still exists: it is read here and
    // TearDown deletes it.
    EXPECT_TRUE(g_MenuManager->screens.empty());
    EXPECT_TRUE(g_MenuManager->stack.empty());
    EXPECT_EQ(g_MenuManager->cursorImage, nullptr);
    EXPECT_EQ(g_MenuManager->menuMain, nullptr);
    // The fixture's screen was in the list that the quit emptied, so its pointer is stale.
    screen = nullptr;
}

}  // namespace
