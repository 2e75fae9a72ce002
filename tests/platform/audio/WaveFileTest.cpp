/*
 * Builds wave files in memory and checks that the parser finds the format and the samples, steps
 * over chunks it does not need and refuses damaged input. Most damage is done by patching a good
 * image at fixed offsets, which works because the image has a plain 44-byte header before its
 * data. The last tests cover a source whose file cannot be opened and the conversion from volume
 * to gain.
 */
#include "platform/audio/SoundKit.h"
#include "platform/audio/WaveFile.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One block holds a sample for each channel, so stereo gives a blockAlign of 4 and, at 44100 Hz,
// 176400 bytes per second.
WaveFormat Pcm16(uint16_t channels, uint32_t rate) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = 16;
    f.blockAlign = uint16_t(2 * channels);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// RIFF numbers are stored low byte first, whatever the machine's own order.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}

TEST(WaveFile, ReadsFormatAndData) {
    struct Case {
        uint16_t channels, bits;
        uint32_t rate;
        size_t bytes;
    };
    // The 101 bytes of 8-bit mono make a data chunk of odd length. The size reported must be 101,
    // without the padding byte.
    const Case cases[] = {{1, 16, 22050, 400}, {2, 16, 44100, 800}, {1, 8, 11025, 101}};
    for (const Case& k : cases) {
        WaveFormat f = Pcm16(k.channels, k.rate);
        f.bitsPerSample = k.bits;
        f.blockAlign = uint16_t(k.channels * k.bits / 8);
        std::vector<uint8_t> pcm(k.bytes);
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
        const auto image = MakeWaveImage(f, pcm.data(), pcm.size());
        WaveFormat got;
        const uint8_t* data = nullptr;
        size_t size = 0;
        ASSERT_TRUE(ParseWave(image.data(), image.size(), got, data, size)) << k.bytes;
        EXPECT_EQ(got.channels, k.channels);
        EXPECT_EQ(got.samplesPerSec, k.rate);
        EXPECT_EQ(got.bitsPerSample, k.bits);
        EXPECT_EQ(size, k.bytes);
        EXPECT_EQ(std::memcmp(data, pcm.data(), size), 0);
    }
}

TEST(WaveFile, SkipsOtherChunksWithTheirPadding) {
    const WaveFormat f = Pcm16(1, 22050);
    const uint8_t pcm[4] = {1, 2, 3, 4};
    auto image = MakeWaveImage(f, pcm, sizeof pcm);
    // A LIST chunk of odd length (padded to even) between the format and the data.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    // Offset 36 is where the data chunk begins: 12 bytes of RIFF header and 24 of format chunk.
    // The inserted chunk claims 3 bytes but takes up 4, and a parser that ignored the padding
    // would look for the next chunk one byte too early.
    image.insert(image.begin() + 36, list, list + sizeof list);
    // The RIFF length counts everything after its own first 8 bytes and has to grow with the
    // insertion, or the data would lie past the declared end.
    Put32(image, 4, uint32_t(image.size() - 8));
    WaveFormat got;
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(ParseWave(image.data(), image.size(), got, data, size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[3], 4);
}

TEST(WaveFile, RefusesDamagedFiles) {
    const WaveFormat f = Pcm16(1, 22050);
    std::vector<uint8_t> pcm(64, 9);
    const auto good = MakeWaveImage(f, pcm.data(), pcm.size());
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
    };
    std::vector<Case> cases;
    // The cuts fall inside the RIFF header, right after it, inside the format chunk and one byte
    // before its end. 44 leaves the headers without samples, and 60 leaves 16 of the 64 bytes
    // promised.
    for (size_t cut : {0, 4, 11, 12, 20, 35, 44, 60}) {
        auto v = good;
        v.resize(cut);
        cases.push_back({"truncated", v});
    }
    {
        auto v = good;
        // The right value is 8 less than the file size, so this length is just 8 bytes too long:
        // 108 where 100 is correct.
        Put32(v, 4, uint32_t(v.size()));  // the RIFF length claims more than the file
        cases.push_back({"riff too long", v});
    }
    {
        auto v = good;
        // Added to the data offset of 44 in 32 bits, this length would wrap round to 28 and seem
        // to fit, so the bound has to be checked without overflow.
        Put32(v, 40, 0xfffffff0u);  // data chunk running past the end
        cases.push_back({"data too long", v});
    }
    {
        auto v = good;
        Put32(v, 16, 0x7fffffffu);  // format chunk running past the end
        cases.push_back({"fmt too long", v});
    }
    {
        auto v = good;
        Put32(v, 16, 8);  // a format chunk too short to hold the format
        cases.push_back({"fmt too short", v});
    }
    {
        auto v = good;
        // Only the tag changes, so the chunks can still be walked to the end and the refusal comes
        // from finding no data.
        std::memcpy(v.data() + 36, "junk", 4);
        cases.push_back({"no data chunk", v});
    }
    {
        auto v = good;
        v[22] = 0;  // zero channels
        v[23] = 0;
        cases.push_back({"zero channels", v});
    }
    {
        auto v = good;
        std::memcpy(v.data() + 8, "AVI ", 4);
        cases.push_back({"not WAVE", v});
    }
    for (const Case& k : cases) {
        WaveFormat got;
        const uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_FALSE(ParseWave(k.image.data(), k.image.size(), got, data, size))
            << k.what << " (" << k.image.size() << " bytes)";
    }
}

TEST(WaveFile, SourceOfAMissingFileHasNoFormat) {
    CWaveSource source;
    EXPECT_TRUE(Failed(source.Open("no\\such\\file.wav")));
    EXPECT_EQ(source.Format(), nullptr);
}

// The gain is 10 to the power of the volume divided by 2000, so -600 gives 10^-0.3, about 0.501.
// Volumes above 0 do not amplify: 300 stays at 1.0 where the formula would give 1.41.
TEST(SoundKit, VolumeToGain) {
    const struct {
        int32_t hundredthsDb;
        float gain;
    } cases[] = {{0, 1.0f},      {-600, 0.501f}, {-2000, 0.1f}, {-6000, 0.001f},
                 {-10000, 0.0f}, {-12000, 0.0f}, {300, 1.0f}};
    for (const auto& k : cases)
        EXPECT_NEAR(VolumeToGain(k.hundredthsDb), k.gain, 0.001f) << k.hundredthsDb;
}

}  // namespace
