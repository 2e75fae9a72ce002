#pragma once
// A real device on a hidden window over SDL's offscreen driver, in a temporary folder that
// holds the engine's default textures, cube maps and effects.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Config.h"
#include "engine/render/Render.h"
#include "makedata/MakeData.h"
#include "platform/window/Window.h"

class GfxFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 320, kHeight = 240;

protected:
    static std::string MakeTempDir() {
        const char* base = std::getenv("KESTRUNE_TEST_TMP");
        std::string root = base && *base ? base : "/tmp";
        std::string cmd = "mkdir -p '" + root + "'";
        if (std::system(cmd.c_str()) != 0) return {};
        std::string pattern = root + "/gfxXXXXXX";
        char buf[512];
        std::strncpy(buf, pattern.c_str(), sizeof buf - 1);
        buf[sizeof buf - 1] = 0;
        return mkdtemp(buf) ? std::string(buf) : std::string();
    }

    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir));
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        ASSERT_EQ(chdir(dir.c_str()), 0);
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
        Shutdown3D();
        if (window) WindowDestroy(window);
        if (!oldDir.empty()) {
            EXPECT_EQ(chdir(oldDir.c_str()), 0);
        }
        if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
    }

    static uint32_t Pixel(int x, int y) { return g_pDevice->ReadPixel(x, y); }
    static int Red(uint32_t c) { return (c >> 16) & 0xFF; }
    static int Green(uint32_t c) { return (c >> 8) & 0xFF; }
    static int Blue(uint32_t c) { return c & 0xFF; }

    bool startDevice = true;
    std::string dir, oldDir;
    WindowHandle window = nullptr;
};
