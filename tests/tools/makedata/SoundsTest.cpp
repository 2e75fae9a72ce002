// The generated sounds are what the game loads: every named file, in the formats its players
// need, audible.
#include "makedata/MakeData.h"

#include "Config.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"
#include "kestrune.h"
#include "platform/audio/WaveFile.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <unistd.h>

namespace {

// Reads the data as 16-bit samples, two bytes each, and returns the largest magnitude on a scale
// of 0 to 1: a sample of -16384 counts as 0.5. A sound with no data gives 0 and so fails the
// loudness check.
double PeakOf(const CWaveSource& w) {
    const int16_t* s = reinterpret_cast<const int16_t*>(w.Data());
    double peak = 0;
    for (size_t i = 0; i < w.DataSize() / 2; ++i) peak = std::max(peak, std::fabs(s[i] / 32768.0));
    return peak;
}

TEST(MakeDataSounds, GameLoadsEveryGeneratedSound) {
    // The null device has to be picked before OpenAL chooses its driver; once that has happened
    // the test can only be skipped.
    if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    const std::string dir = MakeTestDir("sounds");
    ASSERT_TRUE(WriteSounds(dir));
    char cwd[4096];
    const std::string old = getcwd(cwd, sizeof cwd) ? cwd : ".";
    // The sound paths below are relative, so the test moves into the generated directory and goes
    // back before deleting it.
    ASSERT_EQ(chdir(dir.c_str()), 0);
    SetDefaultConfig();
    // Source and state are set before InitSound, since the checks after it expect music to be
    // playing already.
    g_SoundSettings.musicSource = MusicGame;
    g_GameState = StateMenus;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));

    for (CSfx* s : g_pSfxManager->menuSounds)
        EXPECT_TRUE(s->HasSound()) << Utf16ToUtf8(s->FileName());
    ASSERT_NE(g_MusicPlaylist.music, nullptr);
    EXPECT_TRUE(g_MusicPlaylist.music->IsPlaying());

    LoadPlayerSounds(0, 0);
    LoadPlayerSounds(0, 1);
    for (int player = 0; player < 2; ++player)
        for (int slot = 0; slot < kFighterSoundSlots; ++slot) {
            const CSfx* s = g_FighterSounds[player][slot];
            EXPECT_TRUE(s->HasSound()) << player << " " << Utf16ToUtf8(kFighterSoundFiles[slot]);
        }
    // Each sound is its own, and the two fighters sound different.
    for (int slot = 0; slot < kFighterSoundSlots; ++slot) {
        const std::string name = Utf16ToUtf8(kFighterSoundFiles[slot]);
        CWaveSource one, two;
        ASSERT_TRUE(Succeeded(one.Open("sounds/fighter1/" + name)));
        ASSERT_TRUE(Succeeded(two.Open("sounds/fighter2/" + name)));
        EXPECT_EQ(one.Format()->channels, 1);
        EXPECT_GT(PeakOf(one), 0.3) << name;
        // Bytes over bytes per second give the length: 22050 bytes at 44100 a second last 0.5 s,
        // inside both bounds.
        const double seconds = double(one.DataSize()) / one.Format()->avgBytesPerSec;
        EXPECT_GT(seconds, 0.1) << name;
        EXPECT_LT(seconds, 1.5) << name;
        // The sizes are compared first, so memcmp runs on equal lengths and cannot read past the
        // shorter sound.
        EXPECT_FALSE(one.DataSize() == two.DataSize() &&
                     std::memcmp(one.Data(), two.Data(), one.DataSize()) == 0)
            << name;
    }

    const SfxParams music = [] {
        SfxParams p;
        p.type = SfxMusic;
        return p;
    }();
    for (int location = 0; location < 8; ++location) {
        CSfx track(g_pSfxManager, MusicTrackFor(StateInMatch, location, false), &music);
        EXPECT_TRUE(track.HasSound()) << location;
    }
    {
        CSfx credits(g_pSfxManager, MusicTrackFor(StateMenus, 0, true), &music);
        EXPECT_TRUE(credits.HasSound());
    }

    WStrCopy(g_SoundSettings.musicDirectory, 255, u"sounds\\mymusic");
    // The folder setting is written before the scan, which is expected to find three tracks there.
    g_MusicPlaylist.ScanDirectory();
    EXPECT_EQ(g_MusicPlaylist.paths.size(), 3u);

    ShutdownSound();
    ASSERT_EQ(chdir(old.c_str()), 0);
    RemoveTestDir(dir);
}

}  // namespace
