#include "kestrune.h"

#include "Config.h"
#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "game/GameSettings.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/window/InputDevices.h"
#include "ui/MenuManager.h"

#include <csignal>
#include <filesystem>
#include <initializer_list>

namespace {

constexpr int kEscape = 1, kEnter = 28, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
constexpr int kLeftAlt = 56, kF4 = 62;

class ShellTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // What the graphics need to start; the sounds are left out to keep the test quick.
        ASSERT_TRUE(WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir) &&
                    WriteLang(dir));
        FakeClock::Install(100000);
        SysSetMessageBoxesShown(false);
    }
    void TearDown() override {
        if (running) ShellShutdown();
        TestDetachVirtualJoystick();
        FakeClock::Remove();
        TempDirTest::TearDown();
    }
    void Start() {
        int exitCode = -1;
        ASSERT_TRUE(ShellStartup(exitCode));
        running = true;
    }
    // One frame 16 ms after the last.
    bool Frame() {
        FakeClock::now += 16;
        return ShellRunFrame();
    }
    void Press(std::initializer_list<int> keys) {
        for (int k : keys) TestPushKey(k, true);
        Frame();
        for (int k : keys) TestPushKey(k, false);
        Frame();
    }
    int Stop() {
        running = false;
        return ShellShutdown();
    }
    bool running = false;
};

}  // namespace

TEST_F(ShellTest, StartsInTheMenusWithTheProfileScreenOnTop) {
    Start();
    EXPECT_EQ(g_GameState, StateMenus);
    ASSERT_NE(g_MenuManager, nullptr);
    ASSERT_EQ(g_MenuManager->stack.size(), 2u);
    EXPECT_EQ(g_MenuManager->stack[0], g_MenuManager->menuMain);
    EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuProfile);
    // The settings were forced to full screen with fighters and arena weapons on.
    EXPECT_EQ(g_VideoSettings.fullscreen, 1);
    EXPECT_EQ(g_VideoSettings.arenaWeapons, 1);
}

TEST_F(ShellTest, MenuInputPrecedence) {
    Start();
    struct Case {
        std::initializer_list<int> keys;
        int code;
    } cases[] = {
        {{kUp, kEnter}, MenuInputAccept},   {{kEscape, kDown}, MenuInputBack},
        {{kEnter, kEscape}, MenuInputBack}, {{kUp, kDown}, MenuInputDown},
        {{kLeft, kRight}, MenuInputRight},  {{kDown}, MenuInputDown},
        {{kLeft}, MenuInputLeft},           {{kUp}, MenuInputUp},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) TestPushKey(k, true);
        Frame();
        EXPECT_EQ(g_MenuInput, c.code);
        for (int k : c.keys) TestPushKey(k, false);
        Frame();
        EXPECT_EQ(g_MenuInput, MenuInputNone);
    }
}

TEST_F(ShellTest, JoystickDrivesTheMenusOnlyForAJoystickPlayer) {
    ASSERT_TRUE(PlatformInit());
    if (!TestAttachVirtualJoystick()) GTEST_SKIP() << "no virtual joystick";
    for (int controller : {0, 1}) {
        SetDefaultConfig();
        g_ControlSettings.player[1].controller = controller;
        SaveConfig();
        Start();
        TestSetJoystickHat(0x01);  // up
        Frame();
        EXPECT_EQ(g_MenuInput, controller ? MenuInputUp : MenuInputNone);
        TestSetJoystickHat(0x00);
        TestSetJoystickButton(2, true);
        Frame();
        EXPECT_EQ(g_MenuInput, controller ? MenuInputAccept : MenuInputNone);
        TestSetJoystickButton(2, false);
        Frame();
        Stop();
        TestDetachVirtualJoystick();
        ASSERT_TRUE(PlatformInit());
        ASSERT_TRUE(TestAttachVirtualJoystick());
    }
}

TEST_F(ShellTest, LeftAltF4QuitsFromTheMenusAndSaves) {
    Start();
    g_SoundSettings.musicVolume = 33;
    TestPushKey(kLeftAlt, true);
    EXPECT_TRUE(Frame());
    TestPushKey(kF4, true);
    EXPECT_TRUE(Frame());  // the tick quits; the quit message ends the next turn
    EXPECT_EQ(g_GameState, StateNothing);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    ASSERT_TRUE(std::filesystem::exists("config.cfg"));
    g_SoundSettings.musicVolume = 0;
    LoadConfig();
    EXPECT_EQ(g_SoundSettings.musicVolume, 33);
}

TEST_F(ShellTest, MatchStatesAndLeftAltF4InAMatch) {
    Start();
    g_GameSettings.phase = 7;
    StartGame();
    EXPECT_EQ(g_GameState, StateInMatch);
    EXPECT_EQ(g_GameSettings.phase, 0);
    EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuHUD);
    TestPushKey(kLeftAlt, true);
    Frame();
    TestPushKey(kF4, true);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_GameState, StateInMatch);

    g_Timer.Stop();
    ExitToMenu();
    EXPECT_EQ(g_GameState, StateMenus);
    EXPECT_TRUE(g_Timer.IsRunning());
    EXPECT_DOUBLE_EQ(g_Timer.GetScale(), 1.05);
    EXPECT_NE(g_MenuManager->Top(), g_MenuManager->menuHUD);
}

TEST_F(ShellTest, TwoRestartRequestsRestartOnce) {
    Start();
    UIMenuManager* before = g_MenuManager;
    g_VideoSettings.width = 800;
    g_VideoSettings.height = 600;
    RestartGraphics(false);
    RestartGraphics(false);
    EXPECT_EQ(g_MenuManager, before);  // nothing happens before the tick ends
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_RestartPending, 0);
    EXPECT_EQ(g_GameState, StateMenus);
    ASSERT_NE(g_MenuManager, nullptr);
    UIMenuManager* after = g_MenuManager;
    ASSERT_EQ(after->stack.size(), 2u);
    EXPECT_EQ(after->stack[0], after->menuMain);
    EXPECT_EQ(after->stack[1], after->menuOptions);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_MenuManager, after);
    int w = 0, h = 0;
    WindowGetSize(g_hWnd, w, h);
    // The window has the size of the display mode the device was started in.
    EXPECT_EQ(w, g_VideoSettings.width);
    EXPECT_EQ(h, g_VideoSettings.height);
}

TEST_F(ShellTest, RestartWhoseGraphicsFailQuitsCleanly) {
    Start();
    ASSERT_TRUE(std::filesystem::remove(ResolvePath("Effects\\shadow.fx")));
    RestartGraphics(false);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_GameState, StateNothing);
    EXPECT_EQ(g_MenuManager, nullptr);
    EXPECT_EQ(SysLastMessageBoxText(), "Init3D() Failed!\r\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
}

TEST_F(ShellTest, TerminationSignalEndsTheLoopInOrder) {
    Start();
    EXPECT_TRUE(Frame());
    std::raise(SIGTERM);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
}
