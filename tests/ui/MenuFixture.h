#pragma once
// The menus in-process: a device on an offscreen window, input and sound on their test
// drivers, the menu manager over a data folder with the pictures the menus read, and frames
// run through the game's own tick on a clock the test moves.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Config.h"
#include "TestSupport.h"
#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "engine/sound/SoundTestUtil.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "kestrune.h"
#include "makedata/MakeData.h"
#include "platform/window/InputDevices.h"
#include "platform/window/Window.h"
#include "ui/MenuManager.h"
#include "ui/UIControls.h"

// A screen of the test's own controls; each frame it draws, moves the focus and keeps every
// control's result.
class TestScreen : public UIMenu {
public:
    template <class T>
    T* Add(T* control) {
        AddControl(control);
        return control;
    }
    int DrawControls() override {
        ++draws;
        return UIMenu::DrawControls();
    }
    int Update() override {
        DrawControls();
        UIMenu::Update();
        results.clear();
        for (UIControl* c : controls) results.push_back(c->Update());
        ++updates;
        return 0;
    }
    std::vector<int> results;
    int updates = 0;
    int draws = 0;
};

class MenuFixture : public ::testing::Test {
protected:
    // The pictures most tests read; a test may name others.
    virtual std::vector<std::string> Pictures() const {
        return {"textures/menu/controls.png", "textures/menu/cursor.png", "textures/menu/back.jpg",
                "textures/menu/main.png"};
    }
    virtual int Width() const { return 1024; }
    virtual int Height() const { return 768; }

    void SetUp() override {
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        ASSERT_TRUE(WriteEngineTextures(cwd->dir) && WriteEffects(cwd->dir) && WriteLang(cwd->dir));
        // Long menu sounds, so that a sound played in a frame still plays when the test looks,
        // however slowly the frame was drawn.
        for (const char* name : {"click1", "click2", "over", "Type"})
            ASSERT_TRUE(
                WriteWave(cwd->dir, std::string("sounds/Menu/") + name + ".wav", Tone(3.0, 440)));
        if (!Pictures().empty()) ASSERT_TRUE(WriteMenuArtFiles(cwd->dir, Pictures()));
        FakeClock::Install(50000);
        ASSERT_TRUE(PlatformInit());
        SetDefaultConfig();
        g_VideoSettings.width = Width();
        g_VideoSettings.height = Height();
        g_VideoSettings.fullscreen = 0;
        window = WindowCreate("menus", Width(), Height(), false, MsgDefaultProc);
        ASSERT_NE(window, nullptr);
        g_hWnd = window;
        ASSERT_EQ(Init3D(window), kOk);
        InputInit(window);
        InitSound(window);
        g_Timer.Reset();
        g_ControlCounter = 0;
        g_FocusedControl = nullptr;
        g_GameState = StateMenus;
        g_MenuManager = new UIMenuManager;
        g_MenuManager->Init();
        screen = new TestScreen;
        g_MenuManager->screens.push_back(screen);
    }

    void TearDown() override {
        delete g_MenuManager;
        g_MenuManager = nullptr;
        g_GameState = StateNothing;
        ShutdownSound();
        InputShutdown();
        Shutdown3D();
        if (window) WindowDestroy(window);
        g_hWnd = nullptr;
        FakeClock::Remove();
        cwd.reset();
    }

    // One frame of the game 16 ms after the last, through the tick.
    void Frame() {
        StopMenuSounds();
        FakeClock::now += 16;
        WindowMessage msg;
        while (MsgPeek(msg)) MsgDispatch(msg);
        AppTick();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // A key pressed in one frame and released in the next.
    void Tap(int scan) {
        TestPushKey(scan, true);
        Frame();
        TestPushKey(scan, false);
        Frame();
    }
    // Moves the cursor to (x, y) of the virtual screen in one frame.
    void MoveMouse(int x, int y) {
        TestPushMouseMotion(x - g_MouseX, y - g_MouseY);
        Frame();
    }
    void Click() {
        TestPushMouseButton(0, true);
        Frame();
        TestPushMouseButton(0, false);
        Frame();
    }
    static void StopMenuSounds() {
        for (CSfx* s :
             {g_MenuSounds.click1, g_MenuSounds.click2, g_MenuSounds.over, g_MenuSounds.type})
            if (s) s->Stop();
    }
    // Which menu sounds play now: "click1", "click2", "over", "Type", joined by blanks.
    static std::string Playing() {
        std::string out;
        const std::pair<CSfx*, const char*> sounds[] = {{g_MenuSounds.click1, "click1"},
                                                        {g_MenuSounds.click2, "click2"},
                                                        {g_MenuSounds.over, "over"},
                                                        {g_MenuSounds.type, "Type"}};
        for (const auto& s : sounds)
            if (s.first && s.first->IsPlaying())
                out += (out.empty() ? "" : " ") + std::string(s.second);
        return out;
    }
    static uint32_t Pixel(int x, int y) { return g_pDevice->ReadPixel(x, y); }
    static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
    static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(uint32_t c) { return c & 0xFF; }

    std::unique_ptr<ScopedWorkingDir> cwd;
    WindowHandle window = nullptr;
    TestScreen* screen = nullptr;
};
