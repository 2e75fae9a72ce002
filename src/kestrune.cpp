/*
 * Drives the program from start to finish through g_GameState: KestruneMain starts up, repeats
 * ShellRunFrame until a quit message is taken, then shuts down. Each turn empties the message
 * queue before AppTick polls the input, chooses one menu input and updates either the menus or the
 * match. StartGame, ExitToMenu, QuitGame and RestartGraphics change the state, and menu screens
 * can reach them through g_Shell. Wherever the graphics device is shut down, the match and the
 * cached resources are released first.
 */
#include "kestrune.h"

#include "Common.h"
#include "Config.h"
#include "Load.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/Particles.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/VideoPlayer.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"

#include <cstdlib>
#include <string>

// Filled by position, so the order must follow the fields of ShellCommands.
const ShellCommands g_Shell = {StartGame, ExitToMenu, QuitGame, RestartGraphics};
// Set by RestartGraphics(false) and taken up by ShellRunFrame after the tick.
uint8_t g_RestartPending = 0;
CVideoPlayer* g_VideoPlayer = nullptr;

namespace {

constexpr const char* kWindowName = "Vandrelle";
constexpr int kScanEscape = 1, kScanEnter = 28, kScanUp = 200, kScanDown = 208;
constexpr int kScanLeft = 203, kScanRight = 205, kScanLeftAlt = 56, kScanF4 = 62;

bool g_keyboardGrabbed = false;
bool g_quitDuringIntro = false;

void RunIntro() {
    g_GameState = StateIntro;
    g_VideoPlayer = new CVideoPlayer(g_hWnd);
    if (Succeeded(g_VideoPlayer->Open("lg.iva"))) {
        g_VideoPlayer->Play();
        WindowFocus(g_hWnd);
        // The window may be gone: the orderly way is to end the program.
        g_quitDuringIntro = !RunIntroLoop();
    }
    // Also reached after a quit, so the state alone can't tell ShellStartup to stop;
    // g_quitDuringIntro does that.
    g_GameState = StateMenus;
}

bool JoystickMenuInput() {
    return g_ControlSettings.player[0].controller == 1 ||
           g_ControlSettings.player[1].controller == 1;
}

}  // namespace

// Takes one message per pass and polls the keyboard only when none is waiting. The loop ends when
// MainWndProc, handling WM_VIDEO_EVENT, sets StateMenus.
bool RunIntroLoop() {
    WindowMessage msg;
    while (g_GameState != StateMenus) {
        if (MsgPeek(msg)) {
            if (msg.message == kMsgQuit) return false;
            MsgDispatch(msg);
            continue;
        }
        WindowFocus(g_hWnd);
        InputPoll();
        // The player is closed in the window procedure alone; Escape just sends it the event, and
        // the handler tests the key again.
        if (InputKeyPressed(kScanEscape)) MsgSend(g_hWnd, WM_VIDEO_EVENT);
    }
    return true;
}

WindowHandle CreateMainWindow() {
    // SDL's core stands where COM start-up stood; its failure ends the program the same way.
    if (!PlatformInit()) {
        SysMessageBox(nullptr, "CoInitialize Failed!\r\n", "Error");
        std::exit(1);
    }
    // At a size that can be made: a size beyond every display would never open.
    DisplayMode mode = ConfiguredDisplayMode();
    return WindowCreate(kWindowName, mode.width, mode.height, g_VideoSettings.fullscreen != 0,
                        MainWndProc);
}

int64_t MainWndProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam) {
    switch (message) {
        case kMsgDestroy:
            // The posted quit message is what makes RunIntroLoop or ShellRunFrame return false.
            MsgPostQuit(0);
            return 0;
        case WM_VIDEO_EVENT:
            // Another video event may come after the player was deleted, hence the null test
            // first.
            if (g_VideoPlayer &&
                (g_VideoPlayer->HandleEvents() == 1 || InputKeyPressed(kScanEscape))) {
                g_VideoPlayer->Rewind();
                g_VideoPlayer->Close();
                delete g_VideoPlayer;
                g_VideoPlayer = nullptr;
                g_GameState = StateMenus;
            }
            return MsgDefaultProc(window, message, wParam, lParam);
        case WM_LOADING_TICK:
            // A tick still in the queue when loading has ended draws nothing.
            if (g_GameState == StateLoading) DrawLoadingScreen();
            return 0;
        default:
            return MsgDefaultProc(window, message, wParam, lParam);
    }
}

bool ShellStartup(int& exitCode) {
    exitCode = 0;
    Trace("", "", "", 0);
    const std::string line(50, '-');
    TRACE(line.c_str());
    TRACE("Start");
    TRACE(line.c_str());

    g_quitDuringIntro = false;
    PlatformInit();
    PhysicsInit();
    g_Timer.Reset();
    GameSeed(SysMilliseconds());
    EffectSeed(SysMilliseconds());
    LoadConfig();
    g_Profiles.Load();

    // Set after LoadConfig, so these values win over whatever it read, and before
    // CreateMainWindow, which reads fullscreen.
    g_VideoSettings.fightersActive = 1;
    g_VideoSettings.reserved = 0;
    g_VideoSettings.arenaWeapons = 1;
    g_VideoSettings.fullscreen = 1;

    g_hWnd = CreateMainWindow();
    InputInit(g_hWnd);
    InitSound(g_hWnd);
    g_Timer.Update();
    if (g_VideoSettings.fullscreen) {
        WindowSetKeyboardGrab(g_hWnd, true);
        g_keyboardGrabbed = true;
    }

    if (Failed(Init3D(g_hWnd))) {
        SysMessageBox(g_hWnd, "Init3D() Failed!\r\n", "Error");
        return false;
    }

    RunIntro();
    // RunIntroLoop has already taken the quit message, so the main loop would not see it; the run
    // has to end here, before the menus are built.
    if (g_quitDuringIntro) return false;

    g_GameState = StateMenus;
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    return true;
}

bool ShellRunFrame() {
    WindowMessage msg;
    while (MsgPeek(msg)) {
        if (msg.message == kMsgQuit) return false;
        MsgDispatch(msg);
    }
    AppTick();
    // Only once AppTick has returned: the restart deletes the menu manager, whose Update may be
    // what asked for it.
    if (g_RestartPending) RestartGraphics(true);
    return true;
}

namespace {

// Shared by both ways of shutting down. It also works after a start-up that stopped early, since
// deleting a null menu manager or player does nothing.
void ReleaseDevices() {
    delete g_MenuManager;
    g_MenuManager = nullptr;
    delete g_VideoPlayer;
    g_VideoPlayer = nullptr;
    // A quit that did not pass through QuitGame (a signal, the window closed) still lets go
    // of the match before the devices go.
    ReleaseParticleQuad();
    g_World.Release();
    g_ResourceManager.ReleaseAll();

    Shutdown3D();
    ShutdownSound();
    InputShutdown();
}

}  // namespace

// Runs even when ShellStartup returned false. The window outlives the devices because the keyboard
// grab must be given back on it before it is destroyed.
int ShellShutdown() {
    ReleaseDevices();
    g_Profiles.Save();
    SaveConfig();
    if (g_keyboardGrabbed) {
        WindowSetKeyboardGrab(g_hWnd, false);
        g_keyboardGrabbed = false;
    }
    WindowDestroy(g_hWnd);
    g_hWnd = nullptr;
    PhysicsShutdown();
    PlatformShutdown();
    TRACE("koniec");
    return 0;
}

void ShellReleaseAll() {
    ReleaseDevices();
    PhysicsShutdown();
    PlatformShutdown();
}

int KestruneMain() {
    int exitCode = 0;
    if (ShellStartup(exitCode)) {
        while (ShellRunFrame()) {
        }
    }
    return ShellShutdown();
}

void AppTick() {
    InputPoll();
    g_Timer.Update();

    // One input per frame, and a later test overwrites an earlier one: with Up and Enter pressed
    // together the result is MenuInputAccept, and Escape wins over everything. Joystick buttons
    // count only when at least one player's controller is 1.
    g_MenuInput = MenuInputNone;
    bool joy = JoystickMenuInput();
    if (InputKeyPressed(kScanUp) ||
        (joy && (InputJoyButtonPressed(35) || InputJoyButtonPressed(48))))
        g_MenuInput = MenuInputUp;
    if (InputKeyPressed(kScanDown) ||
        (joy && (InputJoyButtonPressed(34) || InputJoyButtonPressed(49))))
        g_MenuInput = MenuInputDown;
    if (InputKeyPressed(kScanLeft) ||
        (joy && (InputJoyButtonPressed(33) || InputJoyButtonPressed(50))))
        g_MenuInput = MenuInputLeft;
    if (InputKeyPressed(kScanRight) ||
        (joy && (InputJoyButtonPressed(32) || InputJoyButtonPressed(51))))
        g_MenuInput = MenuInputRight;
    if (InputKeyPressed(kScanEnter) ||
        (joy && (InputJoyButtonPressed(0) || InputJoyButtonPressed(1) || InputJoyButtonPressed(2) ||
                 InputJoyButtonPressed(3))))
        g_MenuInput = MenuInputAccept;
    if (InputKeyPressed(kScanEscape)) g_MenuInput = MenuInputBack;

    UpdateSound();

    switch (g_GameState) {
        case StateMenus:
            if (g_MenuManager) g_MenuManager->Update();
            if (InputKeyDown(kScanLeftAlt) && InputKeyPressed(kScanF4)) QuitGame();
            break;
        case StateInMatch:
            g_World.Update();
            // The update runs the match rules and may leave the match; the second test keeps an
            // unloaded match from being drawn.
            if (g_GameState == StateInMatch) RenderFrame();
            break;
        default:
            break;
    }
}

void StartGame() {
    g_Profiles.Save();
    EnableDepthTest();
    // Set before Load so that WM_LOADING_TICK draws the loading screen meanwhile. StateInMatch
    // waits for success, since from then on AppTick updates the world.
    g_GameState = StateLoading;
    // A match that could not load has already gone back to the menus.
    if (Failed(Load())) return;
    g_GameState = StateInMatch;
    if (g_MenuManager && g_MenuManager->menuHUD) g_MenuManager->menuHUD->Show();
    g_GameSettings.phase = 0;
}

void ExitToMenu() {
    TRACE("powrót do menu");
    g_Timer.Start();
    g_Timer.SetScale(1.05);
    g_Profiles.Save();
    TRACE("czysszczenie po particjach");
    ReleaseParticleQuad();
    TRACE("czyszczenie mapy");
    // Unload, not Release: the fighter objects and the menu manager stay for the next match.
    g_World.Unload();
    g_ResourceManager.ReleaseAll();
    TRACE("usuwanie dzwieków");
    if (g_pSfxManager) {
        g_pSfxManager->ClearGameSounds();
        g_pSfxManager->ClearFighterSounds();
    }
    g_GameState = StateMenus;
    if (g_MenuManager && g_MenuManager->menuHUD) g_MenuManager->menuHUD->Hide();
    TRACE("przeładowanie muzyki");
    PlayMusic();
}

void QuitGame() {
    g_GameSettings.overlayOpen = 0;
    g_Profiles.Save();
    // With this state AppTick updates neither menus nor match while the quit message is on its
    // way.
    g_GameState = StateNothing;
    ReleaseParticleQuad();
    g_World.Release();
    g_ResourceManager.ReleaseAll();
    if (g_MenuManager) g_MenuManager->Release();
    // Ends the main loop by way of MainWndProc; the window itself and the manager object go later,
    // in ShellShutdown.
    MsgSend(g_hWnd, kMsgDestroy);
}

// With now false the work is only noted for the end of the frame. Otherwise everything that rests
// on the graphics device is torn down, the device is made again and the menus are rebuilt. The
// window is kept, so sound and input, which were started with its handle, carry on.
void RestartGraphics(bool now) {
    if (!now) {
        g_RestartPending = 1;
        return;
    }
    g_RestartPending = 0;
    g_GameState = StateNothing;
    g_World.Release();
    if (g_MenuManager) {
        delete g_MenuManager;
        g_MenuManager = nullptr;
    }
    // The cached textures and effects belong to the device that is about to go.
    g_ResourceManager.ReleaseAll();
    Shutdown3D();
    DisplayMode mode = ConfiguredDisplayMode();
    WindowSetMode(g_hWnd, mode.width, mode.height, g_VideoSettings.fullscreen != 0);
    if (Failed(Init3D(g_hWnd))) {
        // The menu manager is null at this point, which QuitGame allows for.
        QuitGame();
        SysMessageBox(g_hWnd, "Init3D() Failed!\r\n", "Error");
        return;
    }
    g_MenuManager = new UIMenuManager;
    g_MenuManager->Init();
    g_ControlCounter = 0;
    g_UIWidth = 1024;
    g_UIHeight = 768;
    g_FocusedControl = nullptr;
    // Clears what Init may have put on the stack; main is then shown before options, so the player
    // comes back to the options screen.
    g_MenuManager->stack.clear();
    g_MenuManager->menuMain->Show();
    g_MenuManager->menuOptions->Show();
    g_GameState = StateMenus;
}
