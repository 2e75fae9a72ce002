/*
 * Surrounds each test with a full start and stop of the renderer. SetUp fills a temporary working
 * folder first, then starts the platform, sets the global video settings, and opens the window
 * that the device is created on. Tests draw through the global device and read single pixels back,
 * taking the channels apart with the colour helpers.
 */
#pragma once
// A real device on a hidden window over SDL's offscreen driver, in a temporary folder that
// holds the engine's default textures, cube maps and effects.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "Config.h"
#include "TestSupport.h"
#include "engine/render/Render.h"
#include "makedata/MakeData.h"
#include "platform/window/Window.h"

class GfxFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 240;

protected:
    void SetUp() override {
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        dir = cwd->dir;
        ASSERT_TRUE(WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir));
        ASSERT_TRUE(PlatformInit());
        std::memset(&g_VideoSettings, 0, sizeof g_VideoSettings);
        g_VideoSettings.width = kWidth;
        g_VideoSettings.height = kHeight;
        g_VideoSettings.fullscreen = 0;
        g_VideoSettings.textureFilter = 1;
        g_VideoSettings.dynamicShadows = 1;
        window = WindowCreate("test", kWidth, kHeight, false, MsgDefaultProc);
        ASSERT_NE(window, nullptr);
        if (startDevice) {
            ASSERT_EQ(Init3D(window), kOk);
        }
    }

    void TearDown() override {
        // Runs even when SetUp stopped at a failed assertion or startDevice is false, hence the
        // check on the window. The device goes before its window, and the folder last.
        Shutdown3D();
        if (window) WindowDestroy(window);
        cwd.reset();
    }

    static uint32_t Pixel(int x, int y) { return g_pDevice->ReadPixel(x, y); }
    static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
    static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(uint32_t c) { return c & 0xFF; }

    bool startDevice = true;
    std::unique_ptr<ScopedWorkingDir> cwd;
    std::string dir;
    WindowHandle window = nullptr;
};
