// The intro video: the generated clip played through the player on a real device, drawn
// over the window in step with its clock, ended by its end or by Escape, and bad files
// skipped.
#include "engine/render/VideoPlayer.h"

#include "engine/input/Input.h"
#include "engine/render/GfxFixture.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/SoundTestUtil.h"
#include "kestrune.h"
#include "platform/audio/SoundKit.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/video/ClipWriter.h"
#include "platform/video/MediaGraph.h"
#include "platform/window/InputDevices.h"

#include "makedata/Image.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kEscape = 1;

// The clip makedata writes, made once for all the tests of a run.
const std::vector<uint8_t>& IntroClip() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string dir = GeneratedOnce("intro", WriteIntroVideo);
        return dir.empty() ? std::vector<uint8_t>{} : ReadBytes(dir + "/lg.iva");
    }();
    return bytes;
}

class VideoPlayerTest : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        ASSERT_FALSE(IntroClip().empty());
        FakeClock::Install(50000);
        // Silent unless a test starts a sound device: the clock is the millisecond clock.
        ShutdownSound();
    }
    void TearDown() override {
        player.reset();
        FakeClock::Remove();
        GfxFixture::TearDown();
    }
    // Moves the clock and lets the player handle its events.
    int Advance(uint32_t ms) {
        FakeClock::now += ms;
        return player->HandleEvents();
    }
    std::unique_ptr<CVideoPlayer> player;
};

// Mean absolute difference, per channel, between the back buffer and clip frame `index`
// scaled into the letterboxed rectangle.
double DifferenceFromFrame(int index, int top, int height) {
    std::vector<uint8_t> frame;
    IntroFrame(index, frame);
    const int scale = kIntroWidth / GfxFixture::kWidth;
    double sum = 0;
    int count = 0;
    for (int y = top; y < top + height; y += 3)
        for (int x = 0; x < GfxFixture::kWidth; x += 3) {
            const uint32_t c = g_pDevice->ReadPixel(x, y);
            const int got[3] = {int(c >> 16) & 0xFF, int(c >> 8) & 0xFF, int(c) & 0xFF};
            for (int ch = 0; ch < 3; ++ch) {
                double want = 0;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        want += frame[((size_t((y - top) * scale + dy) * kIntroWidth) +
                                       size_t(x * scale + dx)) *
                                          4 +
                                      ch];
                sum += std::abs(want / (scale * scale) - got[ch]);
                ++count;
            }
        }
    return sum / count;
}

TEST_F(VideoPlayerTest, SilentClipPlaysToItsEndAtItsOwnPace) {
    ASSERT_TRUE(WriteBytes(dir + "/lg.iva", IntroClip()));
    player = std::make_unique<CVideoPlayer>(window);
    // Found whatever the letter case of the name.
    ASSERT_EQ(player->Open("LG.iva"), kOk);
    MediaGraph* graph = player->Graph();
    ASSERT_NE(graph, nullptr);
    EXPECT_FALSE(graph->HasAudio());
    EXPECT_EQ(graph->VideoWidth(), kIntroWidth);
    EXPECT_EQ(graph->VideoHeight(), kIntroHeight);
    EXPECT_DOUBLE_EQ(graph->FrameRate(), kIntroFps);
    ASSERT_EQ(player->Play(), kOk);
    EXPECT_EQ(graph->CurrentFrame(), 0);

    // Half a frame into each frame's time, that frame is on the screen.
    int ends = 0;
    FakeClock::now += 20;
    for (int frame = 0; frame < kIntroFrames; ++frame) {
        EXPECT_EQ(player->HandleEvents(), 0) << frame;
        EXPECT_EQ(graph->CurrentFrame(), frame);
        if (frame == 50) {
            // The picture keeps its aspect: 16:9 across the window's width, black above and
            // below; inside it, the clip's own pixels.
            const int height = kWidth * kIntroHeight / kIntroWidth, top = (kHeight - height) / 2;
            for (int x = 0; x < kWidth; x += 16) {
                EXPECT_EQ(Pixel(x, top / 2) & 0xFFFFFF, 0u) << x;
                EXPECT_EQ(Pixel(x, kHeight - 1 - top / 2) & 0xFFFFFF, 0u) << x;
            }
            const double same = DifferenceFromFrame(50, top, height);
            EXPECT_LT(same, 4.0);
            // Frames with the title differ from the clip's opening dark by more than that.
            EXPECT_GT(DifferenceFromFrame(5, top, height), 3 * same);
        }
        FakeClock::now += 1000 / kIntroFps;
    }
    EXPECT_EQ(graph->FramesDrawn(), kIntroFrames);
    // Past the last frame's time the end arrives, once.
    for (int i = 0; i < 10; ++i) ends += Advance(1000 / kIntroFps) == 1;
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(player->Rewind(), kOk);
    EXPECT_EQ(player->Close(), kOk);
    EXPECT_EQ(player->Graph(), nullptr);
    EXPECT_EQ(player->HandleEvents(), -1);
}

TEST_F(VideoPlayerTest, EscapeEndsTheIntroEarly) {
    ASSERT_TRUE(WriteBytes(dir + "/lg.iva", IntroClip()));
    ASSERT_EQ(InputInit(window), kOk);
    WindowHandle savedWindow = g_hWnd;
    g_hWnd = window;
    g_GameState = StateIntro;
    g_VideoPlayer = new CVideoPlayer(window);
    ASSERT_EQ(g_VideoPlayer->Open("lg.iva"), kOk);
    g_VideoPlayer->Play();
    // Without Escape the event plays on.
    for (int i = 0; i < 10; ++i) {
        FakeClock::now += 40;
        InputPoll();
        MainWndProc(window, WM_VIDEO_EVENT, 0, 0);
    }
    ASSERT_NE(g_VideoPlayer, nullptr);
    EXPECT_EQ(g_GameState, StateIntro);
    EXPECT_GE(g_VideoPlayer->Graph()->CurrentFrame(), 9);
    TestPushKey(kEscape, true);
    WindowMessage msg;
    while (MsgPeek(msg)) MsgDispatch(msg);
    InputPoll();
    ASSERT_TRUE(InputKeyPressed(kEscape));
    MainWndProc(window, WM_VIDEO_EVENT, 0, 0);
    EXPECT_EQ(g_VideoPlayer, nullptr);
    EXPECT_EQ(g_GameState, StateMenus);
    TestPushKey(kEscape, false);
    InputShutdown();
    g_hWnd = savedWindow;
}

// The clip with the timestamp of its second cluster moved about 50 s on: two bytes, as a
// damaged copy may have them. Empty when the clip's layout is not the one looked for.
std::vector<uint8_t> LateCluster(std::vector<uint8_t> clip) {
    const uint8_t cluster[] = {0x1F, 0x43, 0xB6, 0x75};
    auto at = clip.begin();
    for (int n = 0; n < 2; ++n) {
        at = std::search(n ? at + 4 : at, clip.end(), std::begin(cluster), std::end(cluster));
        if (at == clip.end()) return {};
    }
    size_t i = size_t(at - clip.begin()) + 4;
    // The cluster's size, a variable-length number, then a CRC-32 element perhaps.
    int sizeLength = 1;
    while (i < clip.size() && sizeLength <= 8 && !(clip[i] & (0x80 >> (sizeLength - 1))))
        ++sizeLength;
    i += size_t(sizeLength);
    if (i + 6 < clip.size() && clip[i] == 0xBF && clip[i + 1] == 0x84) i += 6;
    // Its timestamp in milliseconds, two bytes.
    if (i + 4 >= clip.size() || clip[i] != 0xE7 || clip[i + 1] != 0x82) return {};
    clip[i + 2] = uint8_t(clip[i + 2] + 0xC3);
    clip[i + 3] ^= 0x01;
    return clip;
}

// What a damaged or unsuitable intro file does: it fails to open, or it opens and ends by
// itself no later than a second past the clip's length; never a crash.
TEST_F(VideoPlayerTest, BadFilesAreSkipped) {
    std::vector<uint8_t> noise(100000);
    uint32_t seed = 7;
    for (uint8_t& b : noise) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
    std::vector<uint8_t> truncated(IntroClip().begin(),
                                   IntroClip().begin() + IntroClip().size() / 3);
    std::vector<uint8_t> holed = IntroClip();
    for (size_t i = holed.size() / 4; i < holed.size() / 2; i += 97) holed[i] ^= 0x5A;
    const std::string audioOnlyPath = dir + "/sound.mkv";
    ClipFormat soundOnly;
    soundOnly.width = 0;
    ASSERT_TRUE(WriteClip(audioOnlyPath, soundOnly, 0, nullptr, IntroSound()));
    const std::vector<uint8_t> audioOnly = ReadBytes(audioOnlyPath);
    const std::vector<uint8_t> late = LateCluster(IntroClip());
    ASSERT_FALSE(late.empty());

    struct Case {
        const char* name;
        const std::vector<uint8_t>* bytes;  // null: no file
        bool opens;
        int maxFrames;  // of those that open
    } cases[] = {
        {"missing", nullptr, false, 0},
        {"random bytes", &noise, false, 0},
        {"audio only", &audioOnly, false, 0},
        {"truncated", &truncated, true, kIntroFrames - 1},
        {"damaged", &holed, true, kIntroFrames},
        {"timestamps 50 s late", &late, true, kIntroFrames},
    };
    // The clip's length and a second, in the 40 ms steps below.
    const int endSteps = (kIntroFrames * 1000 / kIntroFps + 1000) / 40 + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir + "/lg.iva");
        if (c.bytes) {
            ASSERT_TRUE(WriteBytes(dir + "/lg.iva", *c.bytes));
        }
        player = std::make_unique<CVideoPlayer>(window);
        const HResult opened = player->Open("lg.iva");
        EXPECT_EQ(Succeeded(opened), c.opens);
        if (Succeeded(opened)) {
            player->Play();
            int steps = 0;
            while (steps < 2 * kIntroFrames && Advance(40) != 1) ++steps;
            EXPECT_LE(steps, endSteps);
            EXPECT_LE(player->Graph()->FramesDrawn(), c.maxFrames);
            player->Rewind();
            player->Close();
        }
        player.reset();
    }
}

// The intro opens only as the clip makedata writes it: nothing else a player can play, nothing
// named from inside it, nothing but a regular file.
TEST_F(VideoPlayerTest, OnlyTheClipsOwnFormOpens) {
    ASSERT_TRUE(WriteBytes(dir + "/inner.mkv", IntroClip()));
    const Image picture(64, 48, Rgba{200, 40, 40, 255});
    ASSERT_TRUE(WritePng(dir, "picture.png", picture));
    const std::vector<uint8_t> png = ReadBytes(dir + "/picture.png");
    struct Case {
        const char* name;
        std::string text;  // the file's bytes; empty for what `make` places
        void (*make)(const std::string& path);
        bool opens;
    } cases[] = {
        {"the clip", std::string(IntroClip().begin(), IntroClip().end()), nullptr, true},
        {"a playlist naming the clip",
         "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\ninner.mkv\n#EXT-X-ENDLIST\n", nullptr,
         false},
        {"a list of files", "ffconcat version 1.0\nfile 'inner.mkv'\n", nullptr, false},
        {"a picture", std::string(png.begin(), png.end()), nullptr, false},
        {"a pipe", "", [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, false},
        {"a folder", "", [](const std::string& p) { std::filesystem::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/lg.iva";
        std::filesystem::remove_all(path);
        if (c.make)
            c.make(path);
        else
            ASSERT_TRUE(WriteText(path, c.text));
        MediaGraph graph;
        EXPECT_EQ(Succeeded(graph.RenderFile("lg.iva", g_pDevice, nullptr)), c.opens);
    }
}

TEST_F(VideoPlayerTest, WithASoundDeviceTheClockFollowsTheSound) {
    if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    ASSERT_TRUE(WriteBytes(dir + "/lg.iva", IntroClip()));
    CSoundDevice sound;
    ASSERT_EQ(sound.Initialize(), kOk);
    ASSERT_EQ(sound.SetPrimaryFormat(2, 44100, 16), kOk);
    MediaGraph graph;
    ASSERT_EQ(graph.RenderFile("lg.iva", g_pDevice, &sound), kOk);
    ASSERT_TRUE(graph.HasAudio());
    ASSERT_EQ(graph.SetVideoWindow(window), kOk);
    ASSERT_EQ(graph.Run(), kOk);
    // The millisecond clock stands still; the sound plays on and the picture follows it.
    int32_t code = 0;
    for (int i = 0; i < 400 && graph.CurrentFrame() < 5; ++i) {
        SleepMs(5);
        EXPECT_EQ(graph.GetEvent(code), kMediaTimeout);
    }
    EXPECT_GE(graph.CurrentFrame(), 5);
    EXPECT_GT(graph.Position(), 4.0 / kIntroFps);
    // Held, the sound and the picture wait together.
    ASSERT_EQ(graph.Stop(), kOk);
    const double held = graph.Position();
    SleepMs(100);
    EXPECT_DOUBLE_EQ(graph.Position(), held);
    EXPECT_EQ(graph.GetEvent(code), kMediaTimeout);
}

}  // namespace
