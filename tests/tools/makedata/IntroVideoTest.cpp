// The intro clip makedata writes: the same bytes every run, and a sound that strikes with
// the title.
#include "makedata/MakeData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MakeDataIntro, ClipIsTheSameEveryRun) {
    const std::string one = MakeTestDir("intro1"), two = MakeTestDir("intro2");
    ASSERT_TRUE(WriteIntroVideo(one));
    ASSERT_TRUE(WriteIntroVideo(two));
    const std::vector<uint8_t> a = ReadBytes(one + "/lg.iva"), b = ReadBytes(two + "/lg.iva");
    EXPECT_GT(a.size(), 100000u);
    EXPECT_TRUE(a == b);
    RemoveTestDir(one);
    RemoveTestDir(two);
}

TEST(MakeDataIntro, SoundStrikesWithTheTitle) {
    const std::vector<int16_t> pcm = IntroSound();
    constexpr int kRate = 44100;
    ASSERT_EQ(pcm.size(), size_t(kIntroFrames) * kRate / kIntroFps * 2);
    auto rms = [&](double from, double to) {
        double sum = 0;
        const size_t a = size_t(from * kRate) * 2, b = size_t(to * kRate) * 2;
        for (size_t i = a; i < b; ++i) sum += double(pcm[i]) * pcm[i];
        return std::sqrt(sum / double(b - a)) / 32768.0;
    };
    // Quiet before the strike, loud as the title appears, ringing on, silent at the end.
    EXPECT_LT(rms(0.0, 0.5), 0.05);
    EXPECT_GT(rms(0.8, 1.2), 4 * rms(0.0, 0.5));
    EXPECT_GT(rms(1.5, 2.5), 0.02);
    EXPECT_LT(rms(4.9, 5.0), 0.005);
    // The title is lit at the strike and gone at the end.
    std::vector<uint8_t> lit, dark;
    IntroFrame(50, lit);
    IntroFrame(kIntroFrames - 1, dark);
    int bright = 0, any = 0;
    for (size_t i = 0; i < lit.size(); i += 4) bright += lit[i] > 200;
    for (size_t i = 0; i < dark.size(); i += 4) any += dark[i] > 8;
    EXPECT_GT(bright, 10000);
    EXPECT_EQ(any, 0);
}

}  // namespace
