// The shell's intro: the generated clip plays through to the menus; a file that cannot play
// leaves the player idle and the menus come at once.
#include "kestrune.h"

#include "ShellFixture.h"
#include "TestSupport.h"
#include "engine/render/VideoPlayer.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/SoundTestUtil.h"
#include "makedata/MakeData.h"
#include "platform/sys/Sys.h"
#include "platform/window/InputDevices.h"
#include "platform/video/MediaGraph.h"
#include "ui/MenuManager.h"

#include <filesystem>

namespace {

// The clip makedata writes, into the test's folder.
bool CopyIntroClip(const std::string& dir) {
    const std::string made = GeneratedOnce("intro", WriteIntroVideo);
    std::error_code ec;
    return !made.empty() && std::filesystem::copy_file(made + "/lg.iva", dir + "/lg.iva", ec) &&
           !ec;
}

class ShellIntroTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        ASSERT_TRUE(WriteEngineTextures(dir) && WriteEngineMaps(dir) && WriteEffects(dir) &&
                    WriteLang(dir));
    }
};

TEST_F(ShellIntroTest, ClipPlaysToItsEndThenTheMenus) {
    if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    ASSERT_TRUE(CopyIntroClip(dir));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(g_SoundAvailable);
    // Only a video that played and ended lets go of its player.
    EXPECT_EQ(g_VideoPlayer, nullptr);
    EXPECT_EQ(g_GameState, StateMenus);
    ASSERT_NE(g_MenuManager, nullptr);
    EXPECT_EQ(g_MenuManager->Top(), g_MenuManager->menuProfile);
    EXPECT_TRUE(ShellRunFrame());
}

TEST_F(ShellIntroTest, EscapeEndsTheIntroEarly) {
    if (!UseNoSoundDevice(dir)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    ASSERT_TRUE(CopyIntroClip(dir));
    // Silent, on a clock that stands still: the clip could never end by itself.
    FakeClock::Install(1000);
    ASSERT_TRUE(PlatformInit());
    TestPushKey(1, true);
    ASSERT_TRUE(Start());
    EXPECT_FALSE(g_SoundAvailable);
    EXPECT_EQ(g_VideoPlayer, nullptr);
    EXPECT_EQ(g_GameState, StateMenus);
    EXPECT_NE(g_MenuManager, nullptr);
    TestPushKey(1, false);
}

TEST_F(ShellIntroTest, UnplayableFileGoesStraightToTheMenus) {
    ASSERT_TRUE(WriteText(dir + "/lg.iva", "not a video at all\n"));
    FakeClock::Install(1000);
    ASSERT_TRUE(Start());
    // The player stays, idle, with a graph that rendered nothing.
    ASSERT_NE(g_VideoPlayer, nullptr);
    ASSERT_NE(g_VideoPlayer->Graph(), nullptr);
    EXPECT_FALSE(g_VideoPlayer->Graph()->HasVideo());
    EXPECT_FALSE(g_VideoPlayer->Graph()->IsRunning());
    EXPECT_EQ(g_GameState, StateMenus);
    EXPECT_NE(g_MenuManager, nullptr);
}

}  // namespace
