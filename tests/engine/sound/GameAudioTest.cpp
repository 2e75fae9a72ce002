// The game's sound on OpenAL's null driver: start-up, music choice, the playlist and the
// fighters' sound sets, run in a data folder of generated files.
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"
#include "game/GameSettings.h"

#include "Config.h"
#include "kestrune.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

namespace {

// Encodes in memory, so a test gets real Vorbis data without a sound file on disk. Tests that only
// need a listed name write arbitrary bytes instead.
std::vector<uint8_t> OggTone(double seconds, double hz) {
    std::vector<uint8_t> bytes;
    EncodeOgg(Tone(seconds, hz, 2), 0.1f, bytes);
    return bytes;
}

class GameAudioTest : public TempDirTest {
protected:
    // The music source is set to none after the defaults are loaded, so InitSound starts no music
    // unless the test has picked a source first. The menu state makes menu.ogg the track for a
    // test that picks MusicGame.
    void SetUp() override {
        TempDirTest::SetUp();
        SetDefaultConfig();
        g_SoundSettings.musicSource = MusicNone;
        g_GameState = StateMenus;
    }
    // Sound goes down before the settings and the base fixture do, so no track is still playing
    // when they are reset. The globals outlive a test, hence the reset here as well as in SetUp.
    void TearDown() override {
        ShutdownSound();
        SetDefaultConfig();
        g_GameState = StateNothing;
        TempDirTest::TearDown();
    }
    // The relative path must contain a slash: "mine/a.ogg" creates "mine" and then the file, while
    // a bare name would be taken whole as the folder to create. A failed ASSERT leaves only this
    // helper; the calling test goes on.
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) {
        FsCreateDirectories(relative.substr(0, relative.find_last_of('/')));
        ASSERT_TRUE(WriteBytes(relative, bytes)) << relative;
    }
    // Only changes the setting. The list of paths follows at the next InitSound or ScanDirectory,
    // so call this before either.
    void UseMusicDirectory(const std::string& path) {
        const std::u16string wide = Utf8ToUtf16(path);
        WStrCopy(g_SoundSettings.musicDirectory, 255, wide.c_str());
    }
    // Gives an empty string when there is no track, so callers can compare names without a null
    // check.
    static std::string MusicFile() {
        return g_MusicPlaylist.music ? Utf16ToUtf8(g_MusicPlaylist.music->FileName()) : "";
    }
    // Ends the current track as if it had played out, then runs one frame's update.
    static void NextFrameAfterTrackEnds() {
        // Stop leaves the track object in place but not playing, which UpdateSound takes as the
        // end of a track. With no track at all, the update alone picks the first one.
        if (g_MusicPlaylist.music) g_MusicPlaylist.music->Stop();
        UpdateSound();
    }
};

class GameAudioNullDevice : public GameAudioTest {
protected:
    // A skip raised in SetUp keeps the test body from running, but TearDown still runs, so the
    // base fixture is set up before the driver is asked for.
    void SetUp() override {
        GameAudioTest::SetUp();
        if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    }
};

// The rows also pin down which inputs are ignored: credits has no effect in a match (location 1
// with credits still gives basen.ogg), and location has none in the menus (location 3 gives
// menu.ogg). Locations outside 0 to 7 give null in a match.
TEST(MusicTrack, ByStateLocationAndScreen) {
    const struct {
        int state, location;
        bool credits;
        const char* track;
    } cases[] = {
        {StateLoading, 0, false, ".\\sounds\\Musics\\fabryka.ogg"},
        {StateInMatch, 1, true, ".\\sounds\\Musics\\basen.ogg"},
        {StateInMatch, 2, false, ".\\sounds\\Musics\\zlomowisko.ogg"},
        {StateInMatch, 3, false, ".\\sounds\\Musics\\budowa.ogg"},
        {StateInMatch, 4, false, ".\\sounds\\Musics\\parking.ogg"},
        {StateInMatch, 5, false, ".\\sounds\\Musics\\blokowisko.ogg"},
        {StateLoading, 6, false, ".\\sounds\\Musics\\klatka.ogg"},
        {StateInMatch, 7, false, ".\\sounds\\Musics\\fabryka.ogg"},  // the test arena
        {StateInMatch, 8, false, nullptr},
        {StateInMatch, -1, false, nullptr},
        {StateMenus, 3, false, ".\\sounds\\Musics\\menu.ogg"},
        {StateMenus, 3, true, ".\\sounds\\Musics\\credits.ogg"},
        {StateIntro, 0, false, ".\\sounds\\Musics\\menu.ogg"},
        {StateNothing, 0, true, ".\\sounds\\Musics\\credits.ogg"},
    };
    for (const auto& k : cases) {
        const char* got = MusicTrackFor(k.state, k.location, k.credits);
        if (!k.track)
            EXPECT_EQ(got, nullptr) << k.state << " " << k.location;
        else
            EXPECT_STREQ(got, k.track) << k.state << " " << k.location;
    }
}

TEST_F(GameAudioNullDevice, StartUpMakesTheMenuSoundsAndPlaysTheMenuMusic) {
    for (const char* name : {"click1", "click2", "Type", "over"})
        Put(std::string("sounds/Menu/") + name + ".wav", EncodeWave(Tone(0.05, 700)));
    Put("sounds/Musics/menu.ogg", OggTone(0.5, 220));
    // Must be set before InitSound, which starts the music itself; the test makes no PlayMusic
    // call before checking the track.
    g_SoundSettings.musicSource = MusicGame;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    EXPECT_TRUE(g_SoundAvailable);
    // Fatal on a wrong count, because the loop and the checks below index the list up to 3.
    ASSERT_EQ(g_pSfxManager->menuSounds.size(), 4u);
    const char16_t* order[] = {u"click1.wav", u"click2.wav", u"Type.wav", u"over.wav"};
    for (int i = 0; i < 4; ++i) {
        const std::u16string& name = g_pSfxManager->menuSounds[i]->FileName();
        EXPECT_TRUE(name.ends_with(order[i])) << i;
        EXPECT_TRUE(g_pSfxManager->menuSounds[i]->HasSound()) << i;
        EXPECT_EQ(g_pSfxManager->menuSounds[i]->Params().type, SfxMenu);
    }
    EXPECT_EQ(g_MenuSounds.type, g_pSfxManager->menuSounds[2]);
    EXPECT_EQ(g_MenuSounds.over, g_pSfxManager->menuSounds[3]);
    ASSERT_NE(g_MusicPlaylist.music, nullptr);
    EXPECT_EQ(MusicFile(), ".\\sounds\\Musics\\menu.ogg");
    EXPECT_TRUE(g_MusicPlaylist.music->IsPlaying());
    // A game track repeats, unlike a playlist track, which has repeat 0 so that it can end and let
    // the next one start.
    EXPECT_EQ(g_MusicPlaylist.music->Params().repeat, 1);

    // Another source leaves the music alone; no track for the state means silence.
    g_SoundSettings.musicSource = MusicNone;
    CSfx* before = g_MusicPlaylist.music;
    PlayMusic();
    EXPECT_EQ(g_MusicPlaylist.music, before);
    g_SoundSettings.musicSource = MusicGame;
    g_GameState = StateInMatch;
    Put("sounds/Musics/basen.ogg", OggTone(0.5, 330));
    g_GameSettings.location = 1;
    PlayMusic();
    EXPECT_EQ(MusicFile(), ".\\sounds\\Musics\\basen.ogg");
    // Location 9 has no track, so PlayMusic must drop basen.ogg rather than let it play on.
    g_GameSettings.location = 9;
    PlayMusic();
    EXPECT_EQ(g_MusicPlaylist.music, nullptr);
    // Put back by hand, since the global keeps its value after this test.
    g_GameSettings.location = 0;
}

TEST_F(GameAudioNullDevice, VolumesComeFromTheSettings) {
    g_SoundSettings.masterVolume = 50;
    // Settings are percentages, and the result is capped at full volume: 130 becomes 1.0 and not
    // 1.3, while 25 becomes 0.25.
    g_SoundSettings.musicVolume = 130;
    g_SoundSettings.worldVolume = 0;
    g_SoundSettings.fightersVolume = 25;
    ApplySoundVolumes();
    EXPECT_FLOAT_EQ(CSfxManager::MasterVolume(), 0.5f);
    EXPECT_FLOAT_EQ(CSfxManager::GroupVolume(SfxMusic), 1.0f);
    EXPECT_FLOAT_EQ(CSfxManager::GroupVolume(SfxWorld), 0.0f);
    EXPECT_FLOAT_EQ(CSfxManager::GroupVolume(SfxFighter), 0.25f);
    SetDefaultConfig();
    // The manager's volumes are static and outlast the test, so full volume is applied again for
    // the tests that follow.
    g_SoundSettings.masterVolume = g_SoundSettings.musicVolume = 100;
    g_SoundSettings.worldVolume = g_SoundSettings.fightersVolume = 100;
    ApplySoundVolumes();
}

TEST_F(GameAudioNullDevice, PlaylistPlaysInOrderFromTheSecondAndWraps) {
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"})
        Put(std::string("mine/") + name, OggTone(0.3, 300));
    Put("mine/notes.txt", {'x'});
    UseMusicDirectory("mine");
    g_SoundSettings.musicSource = MusicDirectory;
    g_SoundSettings.randomOrder = 0;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    // Expected names come from the scanned list itself, so the test doesn't depend on the order in
    // which the folder is read. The count of 3 shows that notes.txt was left out.
    const std::vector<std::string> paths = g_MusicPlaylist.paths;
    ASSERT_EQ(paths.size(), 3u);
    // With a music directory, InitSound only fills the list; the first track starts at the first
    // UpdateSound.
    EXPECT_EQ(g_MusicPlaylist.music, nullptr);
    UpdateSound();
    // The position moves on before a track is played: from 0 it goes to 1, then 2, then (2 + 1) %
    // 3 = 0.
    const size_t expected[] = {1, 2, 0, 1, 2};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(MusicFile(), paths[expected[i]]) << i;
        EXPECT_TRUE(g_MusicPlaylist.music->IsPlaying());
        EXPECT_EQ(g_MusicPlaylist.music->Params().repeat, 0);
        UpdateSound();  // still playing: nothing changes
        EXPECT_EQ(MusicFile(), paths[expected[i]]);
        NextFrameAfterTrackEnds();
    }
}

TEST_F(GameAudioNullDevice, MusicDirectoryWithTrailingSeparatorsFindsTheSameFiles) {
    // One byte is enough because the scan goes by file name and doesn't decode. The upper-case
    // extension must be found too.
    for (const char* name : {"x.ogg", "y.OGG"}) Put(std::string("tunes/") + name, {1});
    std::vector<std::string> first;
    for (const char* written : {"tunes", "tunes/", "tunes\\", "tunes\\//", "TUNES"}) {
        UseMusicDirectory(written);
        g_MusicPlaylist.ScanDirectory();
        std::vector<std::string> names;
        // Lower-cased because a path may carry the folder name as it was written, such as TUNES.
        // Separators are not evened out here, so a trailing one left in the paths would fail the
        // comparison.
        for (const std::string& p : g_MusicPlaylist.paths) names.push_back(ToLowerAscii(p));
        EXPECT_EQ(names.size(), 2u) << written;
        if (first.empty()) first = names;
        EXPECT_EQ(names, first) << written;
    }
    // The list still holds two files from the last pass, so an empty result shows that a failed
    // scan clears it.
    UseMusicDirectory("no/such/folder");
    g_MusicPlaylist.ScanDirectory();
    EXPECT_TRUE(g_MusicPlaylist.paths.empty());
}

TEST_F(GameAudioNullDevice, PlaylistInRandomOrderPicksAnyEntry) {
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg", "d.ogg"})
        Put(std::string("mine/") + name, OggTone(0.1, 300));
    UseMusicDirectory("mine");
    g_SoundSettings.musicSource = MusicDirectory;
    g_SoundSettings.randomOrder = 1;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    // A fixed seed, set after start-up and before the first pick, gives the same sequence of picks
    // on every run.
    EffectSeed(1234);
    std::set<std::string> seen;
    int outOfOrder = 0;
    std::string previous;
    for (int i = 0; i < 40; ++i) {
        NextFrameAfterTrackEnds();
        const std::string now = MusicFile();
        ASSERT_FALSE(now.empty());
        if (!previous.empty()) {
            const size_t p = size_t(
                std::find(g_MusicPlaylist.paths.begin(), g_MusicPlaylist.paths.end(), previous) -
                g_MusicPlaylist.paths.begin());
            // Counts the picks that are not the next entry in the ring, where index 3 is followed
            // by 0. If the four entries are equally likely, about 30 of the 39 comparisons count,
            // far above the 5 asked for; playing in order would give 0.
            if (now != g_MusicPlaylist.paths[(p + 1) % 4]) ++outOfOrder;
        }
        seen.insert(now);
        previous = now;
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_GT(outOfOrder, 5);
}

TEST_F(GameAudioNullDevice, TrackThatFailsIsNotTriedAgain) {
    Put("mine/good1.ogg", OggTone(0.2, 300));
    // The .ogg name gets it into the list, and the failure comes only when the track is opened.
    Put("mine/bad.ogg", EncodeWave(Tone(0.2, 300)));  // not Vorbis
    Put("mine/good2.ogg", OggTone(0.2, 400));
    UseMusicDirectory("mine");
    g_SoundSettings.musicSource = MusicDirectory;
    g_SoundSettings.randomOrder = 0;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    int badTries = 0, goodPlays = 0;
    for (int frame = 0; frame < 12; ++frame) {
        NextFrameAfterTrackEnds();
        const std::string now = MusicFile();
        // A track that failed to open still stays as the current one for that frame, with its
        // name, so the try can be counted.
        if (now.ends_with("bad.ogg")) ++badTries;
        if (g_MusicPlaylist.music && g_MusicPlaylist.music->IsPlaying()) ++goodPlays;
    }
    EXPECT_EQ(badTries, 1);
    // One of the 12 frames goes to the bad file, which leaves 11 for the good ones; the limit of
    // 10 allows one frame of slack. A bad file tried on each round would fail the check above.
    EXPECT_GE(goodPlays, 10);
}

TEST_F(GameAudioNullDevice, PlaylistOfOnlyBadTracksStopsTrying) {
    Put("mine/one.ogg", {'n', 'o'});
    Put("mine/two.ogg", {});
    UseMusicDirectory("mine");
    g_SoundSettings.musicSource = MusicDirectory;
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    // These two updates use up the two files, one try each. From the third on nothing is left to
    // try, and the music must stay null.
    UpdateSound();
    UpdateSound();
    for (int frame = 0; frame < 5; ++frame) {
        UpdateSound();
        EXPECT_EQ(g_MusicPlaylist.music, nullptr) << frame;
    }
    // A new scan tries them again.
    g_MusicPlaylist.ScanDirectory();
    UpdateSound();
    // Non-null means only that a file was tried again; neither of them can play.
    EXPECT_NE(g_MusicPlaylist.music, nullptr);
}

TEST_F(GameAudioNullDevice, FighterSetsLoadFromTheirFolders) {
    for (int i = 0; i < kFighterSoundSlots; ++i)
        Put("sounds/fighter1/" + Utf16ToUtf8(kFighterSoundFiles[i]),
            EncodeWave(Tone(0.02, 200 + 10 * i)));
    Put("sounds/fighter2/throw.wav", EncodeWave(Tone(0.02, 500)));
    ASSERT_TRUE(Succeeded(InitSound(nullptr)));
    // The second argument picks both the folder and the row: 0 reads fighter1 into row 0 even with
    // 5 as the first argument, and 1 reads fighter2 into row 1.
    LoadPlayerSounds(5, 0);
    ASSERT_EQ(g_pSfxManager->fighterSounds.size(), size_t(kFighterSoundSlots));
    LoadPlayerSounds(5, 0);  // the earlier set stays listed until the list is cleared
    ASSERT_EQ(g_pSfxManager->fighterSounds.size(), size_t(2 * kFighterSoundSlots));
    for (int i = 0; i < kFighterSoundSlots; ++i) {
        // Loading again appends a second set, and the row must point at the new one, which starts
        // at index kFighterSoundSlots.
        EXPECT_EQ(g_FighterSounds[0][i], g_pSfxManager->fighterSounds[kFighterSoundSlots + i]);
        EXPECT_TRUE(g_FighterSounds[0][i]->HasSound()) << i;
        EXPECT_EQ(g_FighterSounds[0][i]->Params().type, SfxFighter);
    }
    LoadPlayerSounds(0, 1);
    for (int i = 0; i < kFighterSoundSlots; ++i)
        EXPECT_EQ(g_FighterSounds[1][i]->HasSound(), i == 24) << i;  // only throw.wav is there
    g_pSfxManager->ClearFighterSounds();
    EXPECT_TRUE(g_pSfxManager->fighterSounds.empty());
}

TEST_F(GameAudioTest, WithoutASoundDeviceTheGameRunsSilent) {
    // Uses the plain fixture, because the null driver would count as a working device. The files
    // are all written below, so the silence can only come from the lack of a device.
    if (!UseNoSoundDevice(dir)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
    Put("sounds/Menu/click1.wav", EncodeWave(Tone(0.05, 700)));
    Put("sounds/Musics/menu.ogg", OggTone(0.2, 220));
    Put("sounds/fighter1/throw.wav", EncodeWave(Tone(0.05, 700)));
    Put("sounds/mymusic/a.ogg", OggTone(0.2, 220));
    for (int source : {MusicGame, MusicDirectory, MusicCD}) {
        g_SoundSettings.musicSource = source;
        // Start-up reports failure but still leaves a manager and the menu sounds behind, so the
        // rest of the game can call them. Each pass starts up again over the previous one, with no
        // shutdown between.
        EXPECT_TRUE(Failed(InitSound(nullptr)));
        EXPECT_FALSE(g_SoundAvailable);
        ASSERT_NE(g_pSfxManager, nullptr);
        EXPECT_FALSE(g_pSfxManager->HasDevice());
        // The menu sounds exist and do nothing.
        for (CSfx* s :
             {g_MenuSounds.click1, g_MenuSounds.click2, g_MenuSounds.over, g_MenuSounds.type}) {
            ASSERT_NE(s, nullptr);
            EXPECT_FALSE(s->HasSound());
            EXPECT_TRUE(Failed(s->Play(false)));
        }
        PlayMusic();
        EXPECT_EQ(g_MusicPlaylist.music, nullptr);
        EXPECT_TRUE(g_MusicPlaylist.paths.empty());
        LoadPlayerSounds(0, 0);
        // Slot 24 is throw.wav, whose file is on disk, so having no sound here is due to the
        // device.
        ASSERT_NE(g_FighterSounds[0][24], nullptr);
        EXPECT_FALSE(g_FighterSounds[0][24]->HasSound());
        UpdateSound();
        EXPECT_EQ(g_MusicPlaylist.music, nullptr);
        EXPECT_TRUE(Failed(g_pSfxManager->SetListenerPosition({1, 2, 3})));
        EXPECT_TRUE(Failed(g_pSfxManager->SetFrequencyScale(1.05f)));
    }
}

TEST(GameAudioNoManager, CallsBeforeStartUpDoNothing) {
    // Earlier tests in the same process may have started the sound, so it is shut down first to
    // get the state before start-up.
    ShutdownSound();
    UpdateSound();
    PlayMusic();
    LoadPlayerSounds(0, 0);
    // Without a manager no sounds are made, and the shutdown must have cleared whatever an earlier
    // test put in this row.
    EXPECT_EQ(g_FighterSounds[0][0], nullptr);
    EXPECT_EQ(g_MusicPlaylist.music, nullptr);
}

}  // namespace
