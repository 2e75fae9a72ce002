// The CD player on a disc image, heard through OpenAL's wave-file driver.
#include "platform/cdaudio/CDAudio.h"

#include "engine/sound/SoundTestUtil.h"
#include "platform/cdaudio/DiscImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Plays a disc image of a 441 Hz tone to its end and then measures the captured sound, so reading
// the disc, queueing it and playing it are tested together. The capture only works if the
// wave-file driver is chosen before OpenAL is first opened in the process, otherwise the test is
// skipped.
TEST(CDAudioPlay, DiscTrackIsHeard) {
    const std::string dir = MakeTestDir("cd");
    const std::string out = dir + "/out.wav";
    if (!UseWaveCapture(dir, out)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    const std::string cue = WriteDiscImage(dir, 0.6, 441);
    {
        // The player lives in its own scope, so it is destroyed before the capture is read.
        CCDAudio cd(cue.c_str());
        ASSERT_EQ(cd.lastResult, 0u) << cd.ErrorText(cd.lastResult);
        ASSERT_TRUE(cd.IsReady()) << cd.ErrorText(cd.lastResult);
        EXPECT_FALSE(cd.IsPlaying());
        ASSERT_EQ(cd.Play(), 0u) << cd.ErrorText(cd.lastResult);
        if (!IsCapturing(out)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
        EXPECT_TRUE(cd.IsPlaying());
        // Playback ends by itself, and the wait gives up after about five seconds if it does not.
        for (int t = 0; t < 5000 && cd.IsPlaying(); t += 10) SleepMs(10);
        EXPECT_FALSE(cd.IsPlaying());
        EXPECT_TRUE(cd.IsReady());
    }
    Capture c;
    ASSERT_TRUE(ReadCapture(out, c));
    const auto bursts = Bursts(c.left, c.rate);
    ASSERT_EQ(bursts.size(), 1u);
    const double seconds = double(bursts[0].end - bursts[0].start) / c.rate;
    EXPECT_NEAR(seconds, 0.6, 0.08);
    // The samples arrive in the right byte order: the tone keeps its pitch.
    size_t crossings = 0;
    // A sine changes sign twice in each cycle, so 441 Hz gives 882 crossings per second.
    for (size_t i = bursts[0].start + 1; i < bursts[0].end; ++i)
        if ((c.left[i - 1] < 0) != (c.left[i] < 0)) ++crossings;
    EXPECT_NEAR(double(crossings) / seconds, 2 * 441.0, 40.0);
    RemoveTestDir(dir);
}

}  // namespace
