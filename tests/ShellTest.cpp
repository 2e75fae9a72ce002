/*
 * Drives the shell through its start, menus, matches, graphics restarts and ends, and checks the
 * global state and the files it leaves. Input is pushed as keys, joystick positions, messages or a
 * signal, and takes effect when the next Frame runs a turn of the loop. Settings under test have
 * to be in config.cfg before Start, and several tests delete or overwrite a value first so that
 * only the shell can have brought it back. ShellXTest runs the same shell against a real X server
 * and asks that server for the window's size.
 */
#include "kestrune.h"

#include "Config.h"
#include "MatchFixture.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/VideoPlayer.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "game/World.h"
#include "profile/Profile.h"
#include "game/GameSettings.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Device.h"
#include "platform/sys/Sys.h"
#include "platform/window/InputDevices.h"
#include "ui/MenuManager.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace {

constexpr int kEscape = 1, kEnter = 28, kUp = 200, kDown = 208, kLeft = 203, kRight = 205;
constexpr int kLeftAlt = 56, kF4 = 62;

// A start on a settings file of these bytes.
struct ConfigStart {
    const char* name;
    // The first eight bytes are the width and then the height, each a little-endian 32-bit
    // integer.
    std::vector<uint8_t> file;
};

class ShellTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // What the graphics need to start; the sounds are left out to keep the test quick.
        ASSERT_TRUE(WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir) &&
                    WriteLang(dir));
        // From here on the clock moves only by what Frame adds, 16 ms unless told otherwise.
        FakeClock::Install(100000);
    }
    void TearDown() override {
        // Stop clears running, so the base TearDown does not shut the shell down a second time.
        // The joystick is detached only once the shell has stopped.
        if (running) Stop();
        TestDetachVirtualJoystick();
        ShellFixture::TearDown();
    }
    // Hides the fixture's Start, which returns a bool. A failed assertion here leaves this helper
    // but not the test that called it.
    void Start() { ASSERT_TRUE(ShellFixture::Start()); }
    void Press(std::initializer_list<int> keys) {
        for (int k : keys) TestPushKey(k, true);
        Frame();
        for (int k : keys) TestPushKey(k, false);
        Frame();
    }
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

TEST_F(ShellTest, StartUpForcesFullScreenFightersAndArenaWeapons) {
    SetDefaultConfig();
    g_VideoSettings.fullscreen = 0;
    g_VideoSettings.fightersActive = 0;
    g_VideoSettings.arenaWeapons = 0;
    g_VideoSettings.reserved = 1;
    g_VideoSettings.dynamicObjects = 0;
    SaveConfig();
    // Puts the settings in memory back to the defaults, so what Start leaves is read from the
    // saved file and not left over from the lines above.
    SetDefaultConfig();
    Start();
    EXPECT_EQ(g_VideoSettings.fullscreen, 1);
    EXPECT_EQ(g_VideoSettings.fightersActive, 1);
    EXPECT_EQ(g_VideoSettings.arenaWeapons, 1);
    EXPECT_EQ(g_VideoSettings.reserved, 0);
    EXPECT_EQ(g_VideoSettings.dynamicObjects, 0);  // not forced: as the file has it
}

namespace {

// Ends a loop that would otherwise never end with a quit message, after a long while.
class QuitWatchdog {
public:
    QuitWatchdog()
        : thread([this] {
              std::unique_lock<std::mutex> lock(mutex);
              // Returns the value of done, so a wake without cause does not end the wait, and a
              // done set before the wait began ends it at once. The 20 seconds are real time,
              // which the fake clock does not touch.
              if (!wake.wait_for(lock, std::chrono::seconds(20), [this] { return done; }))
                  MsgPostQuit(0);
          }) {}
    ~QuitWatchdog() {
        {
            // The flag changes under the lock so the thread cannot miss it between its check and
            // its sleep. The lock is released before the notify, or the woken thread would have to
            // wait for it.
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_one();
        // After the join the thread can no longer post a quit into whatever runs next.
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    // Declared last because members are built in this order, and the thread uses the lock, the
    // condition and the flag as soon as it starts.
    std::thread thread;
};

}  // namespace

TEST_F(ShellTest, IntroEndsOnEscapeOrOnAQuit) {
    Start();
    struct Case {
        const char* name;
        void (*before)();
        bool menus;  // false: the loop ends on the quit, which ends the program
    } cases[] = {
        {"Escape", [] { TestPushKey(kEscape, true); }, true},
        {"a quit", [] { MsgPostQuit(0); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_GameState = StateIntro;
        // The start kept the idle player of its unplayable clip.
        delete g_VideoPlayer;
        g_VideoPlayer = new CVideoPlayer(g_hWnd);
        c.before();
        bool toMenus;
        {
            // The watchdog lives only as long as the loop. If neither the key nor the quit ended
            // it, the watchdog's own quit would, and the Escape case would then fail instead of
            // hanging.
            QuitWatchdog watchdog;
            toMenus = RunIntroLoop();
        }
        EXPECT_EQ(toMenus, c.menus);
        if (c.menus) {
            EXPECT_EQ(g_GameState, StateMenus);
            EXPECT_EQ(g_VideoPlayer, nullptr);
        } else {
            EXPECT_EQ(g_GameState, StateIntro);
        }
        // After Escape the pointer is already null and the delete does nothing.
        delete g_VideoPlayer;
        g_VideoPlayer = nullptr;
        TestPushKey(kEscape, false);
        g_GameState = StateMenus;
        // A true result also shows that the loop consumed the quit message, since one still in the
        // queue would end this turn.
        EXPECT_TRUE(Frame());
    }
}

TEST_F(ShellTest, QuitStartAndReturnKeepTheirSteps) {
    Start();
    ASSERT_TRUE(g_SoundAvailable);
    // The start of a match saves the profiles.
    std::filesystem::remove("profile.prf");
    // No arena has been written, so nothing is expected of the match itself here, only of the
    // save.
    StartGame();
    EXPECT_TRUE(std::filesystem::exists("profile.prf"));

    // The return to the menus lets the arena and the cache go and starts the menu music again.
    g_World.physics = new CPhysWorld;
    // Puts a texture into the cache, so that the null textureHead below shows it was emptied.
    ASSERT_NE(g_ResourceManager.GetTexture("textures\\engine\\default.jpg", nullptr), nullptr);
    // With the music gone beforehand, a pointer that is not null after ExitToMenu means new music
    // was started.
    delete g_MusicPlaylist.music;
    g_MusicPlaylist.music = nullptr;
    std::filesystem::remove("profile.prf");
    ExitToMenu();
    EXPECT_EQ(g_World.physics, nullptr);
    EXPECT_EQ(g_ResourceManager.textureHead, nullptr);
    ASSERT_NE(g_MusicPlaylist.music, nullptr);
    EXPECT_TRUE(std::filesystem::exists("profile.prf"));

    // Quitting closes any open overlay.
    g_GameSettings.overlayOpen = 1;
    QuitGame();
    EXPECT_EQ(g_GameSettings.overlayOpen, 0);
    EXPECT_EQ(g_GameState, StateNothing);
    // With the state at StateNothing and the quit posted, the next turn tells the caller to leave
    // the loop.
    EXPECT_FALSE(Frame());
}

// Keys pushed in the same turn yield one command. The pairs show Back ahead of Accept and Down,
// Accept ahead of Up, Down ahead of Up and Right ahead of Left.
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
        // A turn with the keys up has to clear the command, or the next case could pass on the old
        // one.
        Frame();
        EXPECT_EQ(g_MenuInput, MenuInputNone);
    }
}

TEST_F(ShellTest, JoystickDrivesTheMenusOnlyForAJoystickPlayer) {
    ASSERT_TRUE(PlatformInit());
    if (!TestAttachVirtualJoystick()) GTEST_SKIP() << "no virtual joystick";
    // The first pass is the control: with controller 0 the same movements must give no command at
    // all.
    for (int controller : {0, 1}) {
        SetDefaultConfig();
        g_ControlSettings.player[1].controller = controller;
        // Start reads the settings from the file, so the choice of controller has to be saved
        // first.
        SaveConfig();
        Start();
        struct Case {
            const char* what;
            int axis;  // -1: the hat
            int value;
            int command;
        } cases[] = {
            {"stick up", 1, -32768, MenuInputUp},     {"stick down", 1, 32767, MenuInputDown},
            {"stick left", 0, -32768, MenuInputLeft}, {"stick right", 0, 32767, MenuInputRight},
            {"hat up", -1, 0x01, MenuInputUp},        {"hat down", -1, 0x04, MenuInputDown},
            {"hat left", -1, 0x08, MenuInputLeft},    {"hat right", -1, 0x02, MenuInputRight},
        };
        for (const Case& c : cases) {
            if (c.axis < 0)
                TestSetJoystickHat(uint8_t(c.value));
            else
                TestSetJoystickAxis(c.axis, int16_t(c.value));
            Frame();
            EXPECT_EQ(g_MenuInput, controller ? c.command : MenuInputNone) << c.what;
            // Back to rest, with a turn run on it, so that one direction does not carry over into
            // the next case.
            if (c.axis < 0)
                TestSetJoystickHat(0);
            else
                TestSetJoystickAxis(c.axis, 0);
            Frame();
        }
        for (int button = 0; button < 5; ++button) {
            TestSetJoystickButton(button, true);
            Frame();
            // Buttons 0 to 3 accept; button 4 is pushed to show that the range ends there.
            EXPECT_EQ(g_MenuInput, controller && button < 4 ? MenuInputAccept : MenuInputNone)
                << "button " << button;
            TestSetJoystickButton(button, false);
            Frame();
        }
        Stop();
        TestDetachVirtualJoystick();
        // Stopping ended the platform as well, so it is started again and given a joystick before
        // the next pass. This also runs after the last pass, and TearDown detaches that joystick.
        ASSERT_TRUE(PlatformInit());
        ASSERT_TRUE(TestAttachVirtualJoystick());
    }
}

TEST_F(ShellTest, LeftAltF4QuitsFromTheMenusAndSaves) {
    Start();
    g_SoundSettings.musicVolume = 33;
    TestPushKey(kLeftAlt, true);
    // Left Alt alone must not quit.
    EXPECT_TRUE(Frame());
    TestPushKey(kF4, true);
    EXPECT_TRUE(Frame());  // the tick quits; the quit message ends the next turn
    EXPECT_EQ(g_GameState, StateNothing);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    ASSERT_TRUE(std::filesystem::exists("config.cfg"));
    // Overwritten so that the 33 can only come from the file.
    g_SoundSettings.musicVolume = 0;
    LoadConfig();
    EXPECT_EQ(g_SoundSettings.musicVolume, 33);
}

TEST_F(ShellTest, MatchStatesAndLeftAltF4InAMatch) {
    Start();
    SetUpComputerMatch(LocationFabryka, 1);
    // Without its arena the match does not start.
    StartGame();
    EXPECT_EQ(g_GameState, StateMenus);
    EXPECT_NE(g_MenuManager->Top(), g_MenuManager->menuHUD);
    ASSERT_TRUE(WriteMatchData(dir, false) && WriteYardArena(dir, LocationFabryka));
    // A leftover phase, which the start of the match has to set back to 0.
    g_GameSettings.phase = 7;
    StartGame();
    EXPECT_EQ(g_GameState, StateInMatch);
    EXPECT_EQ(g_GameSettings.phase, 0);
    EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuHUD);
    TestPushKey(kLeftAlt, true);
    Frame();
    TestPushKey(kF4, true);
    // In the menus the quit shows in the state after one turn and ends the loop on the next, so
    // two turns are needed to show that a match ignores the keys.
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_GameState, StateInMatch);

    // Stopped on purpose, so that a running timer afterwards is the work of ExitToMenu.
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
    // Only records the request; the turn of the loop that follows carries it out, once for both
    // calls.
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
    // A restart comes back to the options screen, where a fresh start shows the profile screen.
    EXPECT_EQ(after->stack[1], after->menuOptions);
    EXPECT_TRUE(Frame());
    // A second restart still pending would have replaced the menu manager in this turn.
    EXPECT_EQ(g_MenuManager, after);
    int w = 0, h = 0;
    WindowGetSize(g_hWnd, w, h);
    // The window has the size of the display mode the device was started in.
    EXPECT_EQ(w, g_VideoSettings.width);
    EXPECT_EQ(h, g_VideoSettings.height);
}

TEST_F(ShellTest, RestartWhoseGraphicsFailQuitsCleanly) {
    Start();
    // The graphics cannot start without this effect, so the restart fails after the old graphics
    // are gone.
    ASSERT_TRUE(std::filesystem::remove(ResolvePath("Effects\\shadow.fx")));
    RestartGraphics(false);
    // The failing turn itself still returns true; the quit it leads to ends the one after it.
    EXPECT_TRUE(Frame());
    EXPECT_EQ(g_GameState, StateNothing);
    EXPECT_EQ(g_MenuManager, nullptr);
    // SetUp turned message boxes off, so the text is read back instead of waiting for a click.
    EXPECT_EQ(SysLastMessageBoxText(), "Init3D() Failed!\r\n");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
}

TEST_F(ShellTest, TerminationSignalEndsTheLoopInOrder) {
    Start();
    EXPECT_TRUE(Frame());
    // raise returns only after the signal has been handled, so the very next turn must see it.
    // Without a handler SIGTERM would end the test program here.
    std::raise(SIGTERM);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Stop(), 0);
    EXPECT_TRUE(std::filesystem::exists("config.cfg"));
}

TEST_F(ShellTest, SizesNoDisplayCanShowStartInAListedModeAndAreSavedRepaired) {
    // A0 86 01 00 read from the low byte up is 0x000186A0, which is 100000, and FB FF FF FF is -5
    // as a signed number.
    const ConfigStart cases[] = {
        {"zero bytes", {}},
        {"100000 x 100000", {0xA0, 0x86, 0x01, 0x00, 0xA0, 0x86, 0x01, 0x00}},
        {"-5 x -5", {0xFB, 0xFF, 0xFF, 0xFF, 0xFB, 0xFF, 0xFF, 0xFF}},
    };
    for (const ConfigStart& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes("config.cfg", c.file));
        ASSERT_TRUE(ShellFixture::Start());
        const int width = g_VideoSettings.width, height = g_VideoSettings.height;
        bool listed = false;
        for (const DisplayMode& m : GfxDevice::ListDisplayModes())
            listed = listed || (m.width == width && m.height == height);
        EXPECT_TRUE(listed) << width << " x " << height;
        int w = 0, h = 0;
        WindowGetSize(g_hWnd, w, h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
        EXPECT_EQ(Stop(), 0);
        std::vector<uint8_t> saved = ReadBytes("config.cfg");
        // Makes sure offsets 0 to 7 exist before le32 reads them.
        ASSERT_GE(saved.size(), 8u);
        auto le32 = [&](size_t at) {
            // The bytes are widened to unsigned before the shift, so a high byte of 0x80 or more
            // does not overflow a signed int.
            return int32_t(uint32_t(saved[at]) | uint32_t(saved[at + 1]) << 8 |
                           uint32_t(saved[at + 2]) << 16 | uint32_t(saved[at + 3]) << 24);
        };
        EXPECT_EQ(le32(0), width);
        EXPECT_EQ(le32(4), height);
    }
}

namespace {

bool OnPath(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    // The exit status of command -v is 0 only when the shell finds the tool; its output is thrown
    // away.
    return std::system(command.c_str()) == 0;
}

// An X server of one 1024 x 768 screen for the life of the object.
class XServer {
public:
    // Xvfb picks a free display number itself and writes it to the pipe with a newline once it is
    // ready, so no number is fixed here and the constructor returns with a usable server. "99"
    // becomes ":99". When anything fails, display stays empty, and that is what the caller checks.
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            // Reached only if execlp failed. _exit skips the exit handlers and buffered output
            // this child copied from the test program.
            _exit(127);
        }
        // With the parent's copy of the write end closed, a server that dies closes the pipe, and
        // read returns 0 instead of leaving the loop to its 20-second limit.
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (pid > 0 && poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~XServer() {
        // pid is still -1 when the pipe or the fork failed, and kill with -1 would signal every
        // process this user may signal.
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        // Waits for the server to end, so that no zombie process stays behind.
        waitpid(pid, nullptr, 0);
    }
    std::string display;

private:
    pid_t pid = -1;
};

// The game under a real X server, through SDL's X11 driver.
class ShellXTest : public ShellTest {
protected:
    void SetUp() override {
        // A skip leaves before the base SetUp and before x is set.
        if (!OnPath("Xvfb") || !OnPath("xdotool")) GTEST_SKIP() << "no Xvfb or xdotool";
        ShellTest::SetUp();
        x = std::make_unique<XServer>();
        ASSERT_FALSE(x->display.empty()) << "Xvfb did not start";
        const char* d = std::getenv("DISPLAY");
        oldDisplay = d ? d : "";
        PlatformShutdown();  // video restarts on the X driver
        // SDL reads both variables when its video starts, so they are set after the shutdown and
        // before the test calls Start.
        setenv("DISPLAY", x->display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        // GoogleTest calls TearDown after a skip too; a null x then means there is nothing to
        // undo.
        if (!x) return;
        ShellTest::TearDown();
        // The connection to the X server is closed here, before x.reset() ends the server.
        PlatformShutdown();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // An empty string stands for a variable that was not set, so it is removed again and not
        // set to nothing.
        if (oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        x.reset();
    }
    // The window's size as the X server has it.
    bool XWindowSize(int& width, int& height) {
        width = height = 0;
        FILE* out = popen("xdotool search --name '^Vandrelle$' getwindowgeometry --shell", "r");
        if (!out) return false;
        char line[256];
        while (std::fgets(line, sizeof line, out)) {
            // The tool prints one NAME=value a line. A line such as "X=0" matches neither pattern
            // and leaves both numbers as they were.
            std::sscanf(line, "WIDTH=%d", &width);
            std::sscanf(line, "HEIGHT=%d", &height);
        }
        // The tool fails while no window has that name, and its exit status carries that to the
        // caller.
        return pclose(out) == 0 && width > 0;
    }
    // Runs frames until the X server shows the window at that size, or gives up.
    void ExpectWindowOnX(int width, int height) {
        int w = 0, h = 0;
        // The X server changes the window in its own time, so up to 100 turns are run with 20 ms
        // of real sleep between them. If the size never fits, the last one read shows in the
        // failed expectation.
        for (int i = 0; i < 100; ++i) {
            Frame();
            if (XWindowSize(w, h) && w == width && h == height) break;
            usleep(20000);
        }
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    std::unique_ptr<XServer> x;
    std::string oldDisplay;
};

}  // namespace

TEST_F(ShellXTest, TheWindowTakesTheModeTheGraphicsChose) {
    // 00 10 00 00 is 0x1000, or 4096, and 00 0C 00 00 is 0x0C00, or 3072: larger than the server's
    // screen.
    const ConfigStart cases[] = {
        {"zero bytes", {}},
        {"4096 x 3072", {0x00, 0x10, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00}},
    };
    for (const ConfigStart& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytes("config.cfg", c.file));
        Start();
        // The screen's one mode.
        EXPECT_EQ(g_VideoSettings.width, 1024);
        EXPECT_EQ(g_VideoSettings.height, 768);
        EXPECT_TRUE(WindowIsFullscreen(g_hWnd));
        ExpectWindowOnX(1024, 768);
        Stop();
    }

    // Graphics restarts, in a window and back to full screen.
    Start();
    // In a window the size asked for is kept; in full screen 800 x 600 becomes 1024 x 768, the
    // only mode the screen has.
    struct Restart {
        bool fullscreen;
        int width, height;  // asked for
        int shownWidth, shownHeight;
    } restarts[] = {
        {false, 800, 600, 800, 600}, {true, 800, 600, 1024, 768}, {false, 640, 480, 640, 480}};
    for (const Restart& r : restarts) {
        SCOPED_TRACE(r.width);
        g_VideoSettings.fullscreen = r.fullscreen;
        g_VideoSettings.width = r.width;
        g_VideoSettings.height = r.height;
        RestartGraphics(false);
        // The restart happens within this turn, so the settings read below are those the graphics
        // chose.
        Frame();
        ASSERT_EQ(g_GameState, StateMenus);
        EXPECT_EQ(g_VideoSettings.width, r.shownWidth);
        EXPECT_EQ(g_VideoSettings.height, r.shownHeight);
        EXPECT_EQ(WindowIsFullscreen(g_hWnd), r.fullscreen);
        ExpectWindowOnX(r.shownWidth, r.shownHeight);
    }
}
