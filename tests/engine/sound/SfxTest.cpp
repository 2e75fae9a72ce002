// The sound layer on OpenAL's null driver: loading, volumes, frequencies, scheduling.
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"

#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <cstring>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

// Checks the state the sound layer reports, without listening to any output. Most tests build
// their sounds on the stack, so these are gone before TearDown deletes the manager they refer to.
class SfxTest : public ::testing::Test {
protected:
    // The null driver must be selected before the manager opens its device. The volumes are
    // static, so they are set to a known state here as well as in TearDown.
    void SetUp() override {
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        dir = cwd->dir;
        if (!UseNullDevice()) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
        manager = new CSfxManager(nullptr);
        ASSERT_TRUE(manager->HasDevice());
        ResetVolumes();
    }
    // The scale is reset through the manager and so before its deletion. That call needs the null
    // check, because SetUp may have left before creating the manager; the delete does not.
    void TearDown() override {
        if (manager) manager->SetFrequencyScale(1.0f);
        delete manager;
        ResetVolumes();
        cwd.reset();
    }
    static void ResetVolumes() {
        CSfxManager::SetMasterVolume(1);
        CSfxManager::SetWorldVolume(1);
        CSfxManager::SetFightersVolume(1);
        CSfxManager::SetMusicVolume(1);
    }
    // Returns the name so that it can be passed on as a path, which is relative to the scratch
    // folder that SetUp made current.
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(WriteBytes(name, bytes));
        return name;
    }
    std::string WriteOggFile(const std::string& name, const Pcm& pcm) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(EncodeOgg(pcm, 0.2f, bytes));
        return Write(name, bytes);
    }
    // Leaves the frequency at its default, so a sound takes the rate of its file.
    static SfxParams Params(int type) {
        SfxParams p;
        p.minDistance = 1;
        p.maxDistance = 100;
        p.type = type;
        return p;
    }

    std::unique_ptr<ScopedWorkingDir> cwd;
    std::string dir;
    CSfxManager* manager = nullptr;
};

// The level comes from the product of the sound's own volume, the master volume and, for some
// types, one group volume. Own 0.5 and master 0.5 give 0.25 and so -2928. A product of zero gives
// the floor of -10000.
TEST_F(SfxTest, VolumeCurveWithGroups) {
    const std::string path = Write("mono.wav", EncodeWave(Tone(0.05, 440)));
    struct Case {
        int type;
        float volume, master, world, fighters, music;
        int32_t db;
    };
    const Case cases[] = {
        {SfxPlain, 1, 1, 1, 1, 1, 0},          {SfxPlain, 0.5f, 1, 1, 1, 1, -1557},
        {SfxPlain, 0, 1, 1, 1, 1, -10000},     {SfxPlain, 1, 0, 1, 1, 1, -10000},
        {SfxPlain, 1, 1, 0, 0, 0, 0},  // plain sounds have only the master volume
        {SfxWorld, 1, 1, 0.5f, 1, 1, -1557},   {SfxWorldAmbient, 1, 1, 0.5f, 1, 1, -1557},
        {SfxFighter, 1, 1, 1, 0.5f, 1, -1557}, {SfxMusic, 1, 1, 1, 1, 0.5f, -1557},
        {SfxMenu, 1, 1, 0, 0, 0, 0},           {SfxOther, 0.5f, 0.5f, 1, 1, 1, -2928},
        {SfxWorld, 0.001f, 1, 1, 1, 1, -5976},  // truncated toward zero
    };
    for (const Case& k : cases) {
        SfxParams p = Params(k.type);
        p.volume = k.volume;
        // Built before the volumes change, so GetVolumeDb has to take the current group values and
        // not those at construction.
        CSfx s(manager, path.c_str(), &p);
        CSfxManager::SetMasterVolume(k.master);
        CSfxManager::SetWorldVolume(k.world);
        CSfxManager::SetFightersVolume(k.fighters);
        CSfxManager::SetMusicVolume(k.music);
        EXPECT_EQ(s.GetVolumeDb(), k.db) << "type " << k.type << " volume " << k.volume;
        ResetVolumes();
    }
}

TEST_F(SfxTest, SetVolumeClampsAndKeeps) {
    const std::string path = Write("mono.wav", EncodeWave(Tone(0.05, 440)));
    SfxParams p = Params(SfxPlain);
    CSfx s(manager, path.c_str(), &p);
    const struct {
        // The cases run on one sound and depend on their order. A value above 1 is stored as 1,
        // but a negative one leaves the stored volume alone: -1 after 2 still reads 1, and -5
        // after 0 still reads 0.
        float in, stored;
    } cases[] = {{0.3f, 0.3f}, {2.0f, 1.0f}, {-1.0f, 1.0f}, {0.0f, 0.0f}, {-5.0f, 0.0f}};
    for (const auto& k : cases) {
        s.SetVolume(k.in);
        EXPECT_FLOAT_EQ(s.Params().volume, k.stored) << k.in;
    }
    // The group setters clamp as well.
    CSfxManager::SetMasterVolume(3.0f);
    EXPECT_FLOAT_EQ(CSfxManager::MasterVolume(), 1.0f);
    // Unlike the volume of a single sound, a negative group volume becomes 0 here, although 1 was
    // stored before.
    CSfxManager::SetMasterVolume(-1.0f);
    EXPECT_FLOAT_EQ(CSfxManager::MasterVolume(), 0.0f);
}

// Accepted are 100 to 200000, both ends included. A refused request leaves the playing frequency
// alone but is still stored: after 200001 the sound stays at 200000, and passing 0 tries 200001
// again and fails. The cases therefore depend on their order.
TEST_F(SfxTest, FrequencyOutsideTheRangeKeepsTheLastAccepted) {
    const std::string path = Write("mono.wav", EncodeWave(Tone(0.05, 440, 1, 22050)));
    SfxParams p = Params(SfxWorld);
    CSfx s(manager, path.c_str(), &p);
    EXPECT_EQ(s.Params().frequency, 22050);  // 0 takes the file's frequency
    EXPECT_EQ(s.CurrentFrequency(), 22050);
    const struct {
        int32_t hz;
        bool accepted;
        int32_t current;
    } cases[] = {{30000, true, 30000}, {-5000, false, 30000},  {99, false, 30000},
                 {100, true, 100},     {200000, true, 200000}, {200001, false, 200000},
                 {0, false, 200000},  // 0 re-applies the stored one, refused again
                 {44100, true, 44100}, {0, true, 44100}};
    for (const auto& k : cases) {
        EXPECT_EQ(Succeeded(s.SetFrequency(k.hz)), k.accepted) << k.hz;
        EXPECT_EQ(s.CurrentFrequency(), k.current) << k.hz;
        // The underlying buffer has to agree with what the sound reports, after refusals too.
        EXPECT_EQ(s.Sound()->GetFrequency(), uint32_t(k.current)) << k.hz;
    }
}

TEST_F(SfxTest, FrequencyFollowsTheScale) {
    const std::string path = Write("mono.wav", EncodeWave(Tone(0.05, 440, 1, 22050)));
    SfxParams p = Params(SfxPlain);
    CSfx s(manager, path.c_str(), &p);
    // Zero and negative scales are refused.
    EXPECT_TRUE(Failed(manager->SetFrequencyScale(0.0f)));
    EXPECT_TRUE(Failed(manager->SetFrequencyScale(-1.0f)));
    ASSERT_TRUE(Succeeded(manager->SetFrequencyScale(1.05f)));
    // The new scale reaches a sound at its next Update. 22050 * 1.05 is 23152.5, of which the
    // fraction is dropped, while the stored frequency stays unscaled so that later scales do not
    // pile up.
    s.Update(0);
    EXPECT_EQ(s.CurrentFrequency(), 23152);
    EXPECT_EQ(s.Params().frequency, 22050);
}

// For music, SetFrequency fails even with a value that lies inside the range accepted for other
// types.
TEST_F(SfxTest, StreamTypesKeepTheirFileFrequency) {
    const std::string path = Write("music.wav", EncodeWave(Tone(0.05, 440, 2, 22050)));
    SfxParams p = Params(SfxMusic);
    CSfx s(manager, path.c_str(), &p);
    ASSERT_TRUE(s.HasSound());
    EXPECT_TRUE(Failed(s.SetFrequency(30000)));
    EXPECT_EQ(s.Sound()->GetFrequency(), 22050u);
}

TEST_F(SfxTest, StereoLoadsOnlyForTwoDimensionalTypes) {
    const Pcm stereo = Tone(0.05, 440, 2);
    const Pcm mono = Tone(0.05, 440, 1);
    // The mixed-case extensions check that the file type is recognised regardless of case.
    const std::string files[] = {Write("s.wav", EncodeWave(stereo)), WriteOggFile("s.ogg", stereo),
                                 WriteOggFile("s2.OGG", stereo)};
    const std::string monoFiles[] = {Write("m.wav", EncodeWave(mono)), WriteOggFile("m.Ogg", mono)};
    // OpenAL positions only mono buffers, so the types placed in space refuse stereo files. Menu
    // sounds belong to them, being placed relative to the listener. Mono loads for every type
    // listed.
    const struct {
        int type;
        bool stereoLoads;
    } cases[] = {{SfxPlain, true}, {SfxMenu, false},        {SfxWorld, false}, {SfxFighter, false},
                 {SfxMusic, true}, {SfxWorldAmbient, true}, {SfxOther, true}};
    for (const auto& k : cases) {
        SfxParams p = Params(k.type);
        for (const std::string& f : files) {
            CSfx s(manager, f.c_str(), &p);
            EXPECT_EQ(s.HasSound(), k.stereoLoads) << f << " type " << k.type;
        }
        for (const std::string& f : monoFiles) {
            CSfx s(manager, f.c_str(), &p);
            EXPECT_TRUE(s.HasSound()) << f << " type " << k.type;
        }
    }
}

// The rate comes from the file, as the parameters give none. Half a second is long enough for the
// tone to be still playing when IsPlaying is asked.
TEST_F(SfxTest, OggDecodesWholeAtItsRate) {
    const Pcm pcm = Tone(0.5, 440, 1, 16000);
    const std::string path = WriteOggFile("tone.ogg", pcm);
    SfxParams p = Params(SfxPlain);
    CSfx s(manager, path.c_str(), &p);
    ASSERT_TRUE(s.HasSound());
    EXPECT_EQ(s.Params().frequency, 16000);
    ASSERT_TRUE(Succeeded(s.Play(false)));
    EXPECT_TRUE(s.IsPlaying());
}

TEST_F(SfxTest, DamagedFilesAreSkipped) {
    Pcm pcm = Tone(2.0, 440);
    uint32_t seed = 1;
    // Noise compresses badly, which makes the file long. Halving the tone leaves headroom: the
    // noise adds -8192 to 8191, so the sum stays within 16 bits. The fixed seed gives the same
    // samples on every run.
    for (int16_t& v : pcm.samples) {  // noise fills many pages
        seed = seed * 1664525u + 1013904223u;
        v = int16_t(v / 2 + int16_t(seed >> 18) - 8192);
    }
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(EncodeOgg(pcm, 0.2f, ogg));
    // Audio pages begin at the third page; damage only what follows the headers.
    size_t audio = 0;
    // Each Ogg page begins with the bytes OggS. The counter rises only on a match, so the loop
    // stops with audio at the start of the third page.
    for (int pages = 0; audio + 4 <= ogg.size(); ++audio)
        if (std::memcmp(ogg.data() + audio, "OggS", 4) == 0 && ++pages == 3) break;
    ASSERT_LT(audio, ogg.size());
    const size_t middle = audio + (ogg.size() - audio) / 2;
    std::vector<uint8_t> truncatedOgg(ogg.begin(), ogg.begin() + middle);
    // 40 bytes end inside the first page, before the Vorbis identification header is complete.
    std::vector<uint8_t> headerOnly(ogg.begin(), ogg.begin() + 40);
    std::vector<uint8_t> corrupted = ogg;
    // Changing every seventh byte breaks the checksums of the pages in the second half, while the
    // first half stays readable.
    for (size_t i = middle; i < ogg.size(); i += 7) corrupted[i] ^= 0x5a;
    auto wave = EncodeWave(pcm);
    // Shorter than the 44-byte header of a plain PCM wave file, so no samples are left.
    std::vector<uint8_t> truncatedWave(wave.begin(), wave.begin() + 30);
    const std::string text = "this is not a sound at all";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loads;
    } cases[] = {
        {"wave_as.ogg", wave, false},  // not Vorbis
        {"text.ogg", {text.begin(), text.end()}, false},
        {"empty.ogg", {}, false},
        {"header.ogg", headerOnly, false},
        {"half.ogg", truncatedOgg, true},  // what decodes plays
        {"noise.ogg", corrupted, true},
        {"short.wav", truncatedWave, false},
        {"ogg_as.wav", ogg, false},
    };
    // The extension picks the decoder, not the content: wave data named .ogg and Ogg data named
    // .wav both fail to load. A sound without data must also refuse to play.
    for (const auto& k : cases) {
        const std::string path = Write(k.name, k.bytes);
        SfxParams p = Params(SfxPlain);
        CSfx s(manager, path.c_str(), &p);
        EXPECT_EQ(s.HasSound(), k.loads) << k.name;
        if (!k.loads) {
            EXPECT_TRUE(Failed(s.Play(false))) << k.name;
        }
    }
}

TEST_F(SfxTest, MissingFileNeverPlays) {
    SfxParams p = Params(SfxWorld);
    // One name for each extension, so that both loaders meet a missing file. The object is still
    // constructed, and its calls report failure.
    for (const char* name : {"nothing.wav", "nothing.ogg"}) {
        CSfx s(manager, name, &p);
        EXPECT_FALSE(s.HasSound());
        EXPECT_TRUE(Failed(s.Play(true)));
        EXPECT_FALSE(s.IsPlaying());
        EXPECT_TRUE(Failed(s.Update(100)));
    }
}

TEST_F(SfxTest, FolderAndNameAreJoined) {
    std::filesystem::create_directory("sounds");
    Write("sounds/joined.wav", EncodeWave(Tone(0.05, 440)));
    SfxParams p = Params(SfxFighter);
    const std::u16string folder = u"sounds\\";
    // Folder and name are joined as they are, so the folder has to bring its own separator.
    // FileName keeps the backslash, though the file was written under a forward slash.
    CSfx s(manager, folder.c_str(), u"joined.wav", &p);
    EXPECT_TRUE(s.HasSound());
    EXPECT_EQ(s.FileName(), folder + u"joined.wav");
}

// Without a manager there is no device, so the file is not loaded and each call fails without
// touching the parameters.
TEST_F(SfxTest, OperationsWithoutAManagerDoNothing) {
    SfxParams p = Params(SfxWorld);
    p.volume = 0.7f;
    CSfx s(nullptr, u"whatever.wav", &p);
    EXPECT_FALSE(s.HasSound());
    EXPECT_TRUE(Failed(s.Play(false)));
    EXPECT_TRUE(Failed(s.Stop()));
    EXPECT_TRUE(Failed(s.Update(5)));
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(Failed(s.SetVolume(0.5f)));
    EXPECT_TRUE(Failed(s.SetFrequency(22050)));
    EXPECT_TRUE(Failed(s.SetPosition({1, 2, 3})));
    EXPECT_TRUE(Failed(s.SetMinDistance(2)));
    EXPECT_TRUE(Failed(s.SetPlayPosition(0.1f)));
    EXPECT_TRUE(Failed(s.SetParams(&p)));
    // The error code comes back in place of a level, so callers have to tell the two apart.
    EXPECT_EQ(s.GetVolumeDb(), kFail);
    EXPECT_EQ(s.CurrentFrequency(), 0);
    // SetPosition above failed, so its x of 1 must not have been stored.
    EXPECT_FLOAT_EQ(s.Params().position[0], 0.0f);
}

TEST_F(SfxTest, NullSoundsAreNotListed) {
    EXPECT_EQ(manager->AddMenuSound(nullptr), nullptr);
    EXPECT_EQ(manager->AddGameSound(nullptr), nullptr);
    EXPECT_EQ(manager->AddFighterSound(nullptr), nullptr);
    EXPECT_TRUE(manager->menuSounds.empty());
    EXPECT_TRUE(manager->gameSounds.empty());
    EXPECT_TRUE(manager->fighterSounds.empty());
    // Updating must cope with empty lists.
    manager->UpdateAll(10);
    // A non-null marker that is not dereferenced. It shows that CreateBuffer clears the pointer
    // even when it creates nothing, which it reports as success for an unknown type.
    CSound* out = reinterpret_cast<CSound*>(1);
    EXPECT_TRUE(Succeeded(manager->CreateBuffer(out, "x.wav", 7)));  // no such type: nothing
    EXPECT_EQ(out, nullptr);
}

TEST_F(SfxTest, RepeatIsScheduledInTheDelayRange) {
    const std::string path = Write("blip.wav", EncodeWave(Tone(0.02, 800)));
    SfxParams p = Params(SfxPlain);
    p.repeat = 1;
    p.delayMin = 400;
    p.delayMax = 900;
    CSfx s(manager, path.c_str(), &p);
    ASSERT_TRUE(s.HasSound());
    EffectSeed(7);
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(Succeeded(s.Play(false)));
        for (int t = 0; t < 2000 && s.Sound()->IsPlaying(); t += 2) SleepMs(2);
        ASSERT_FALSE(s.Sound()->IsPlaying());
        EXPECT_TRUE(s.IsPlaying());  // a sound with a pause counts as playing through it
        // The sound's schedule runs on the time passed to Update, so the test picks its own clock
        // and need not wait out the pauses. In the first round now is 10000 and the next start
        // lies from 10400 to 10900.
        const uint32_t now = 10000 * (round + 1);
        s.Update(now);
        const uint32_t next = s.NextStart();
        EXPECT_GE(next, now + 400);
        EXPECT_LE(next, now + 900);
        // The start needs a time strictly later than the scheduled one. Once the sound has
        // started, NextStart goes back to 0, which means nothing is scheduled.
        s.Update(next);  // not yet
        EXPECT_FALSE(s.Sound()->IsPlaying());
        EXPECT_EQ(s.NextStart(), next);
        s.Update(next + 1);
        EXPECT_TRUE(s.Sound()->IsPlaying());
        EXPECT_EQ(s.NextStart(), 0u);
        // Play does not restart a plain sound that is still playing, so each round has to end with
        // a stopped one.
        s.Stop();
    }
}

TEST_F(SfxTest, LevelSoundsFromRecords) {
    const std::string path = Write("level.wav", EncodeWave(Tone(0.3, 300)));
    // CreateLevelSound works on the global manager, so the fixture's own is put in its place and
    // the former one restored at the end.
    CSfxManager* saved = g_pSfxManager;
    g_pSfxManager = manager;
    struct Case {
        uint32_t recordType;
        int32_t type;
        uint32_t delayMax;
        float frequency;
        int32_t storedFrequency;
    };
    // The record's frequency is a float: 22050.9 loses its fraction, 0 takes the file's rate, and
    // 1e20 is limited to the largest 32-bit integer. Record type 9 is stored unchanged, but the
    // object gets no sound.
    const Case cases[] = {
        {3, SfxWorld, 0, 22050.9f, 22050},
        {4, SfxWorldAmbient, 500, 0.0f, 22050},
        {0, SfxPlain, 0, 30000.0f, 30000},
        {9, 9, 0, 1e20f, 2147483647},  // an unknown type creates no sound
    };
    for (const Case& k : cases) {
        ArenaSoundRecord r;
        r.volume = 0.8f;
        r.frequency = k.frequency;
        r.minDistance = 2;
        r.maxDistance = 50;
        r.delayMin = 100;
        r.delayMax = k.delayMax;
        r.position[0] = 1;
        r.type = k.recordType;
        std::memset(r.path, 'x', sizeof r.path);  // a path that does not end inside the record
        // The extra byte copies the terminating zero, so the filler behind it must not become part
        // of the path.
        std::memcpy(r.path, path.c_str(), path.size() + 1);
        CSfx* s = CreateLevelSound(r);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Params().type, k.type);
        EXPECT_EQ(s->Params().repeat, 1);
        EXPECT_EQ(s->Params().frequency, k.storedFrequency);
        EXPECT_EQ(s->Params().delayMax, k.delayMax);
        EXPECT_FLOAT_EQ(s->Params().volume, 0.8f);
        EXPECT_EQ(s->HasSound(), k.recordType != 9);
        s->notLevelSound = 0;
    }
    ArenaSoundRecord unterminated;
    // Here the path has no terminating zero at all, so reading it has to stop at the end of the
    // field. The result is an object without sound, not a null pointer.
    std::memset(unterminated.path, 'y', sizeof unterminated.path);
    unterminated.type = 3;
    CSfx* bad = CreateLevelSound(unterminated);
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->HasSound());

    // The sounds stand in gameSounds in the order of the cases. The tone lasts 0.3 s, so those
    // started at once are still playing when checked.
    manager->StartLevelSounds();
    EXPECT_TRUE(manager->gameSounds[0]->Sound()->IsPlaying());
    // A sound with a pause starts after it: only marked as playing.
    EXPECT_FALSE(manager->gameSounds[1]->Sound()->IsPlaying());
    EXPECT_TRUE(manager->gameSounds[1]->IsPlaying());
    EXPECT_TRUE(manager->gameSounds[2]->Sound()->IsPlaying());
    g_pSfxManager = saved;
}

// A plain TEST without the fixture: it needs no device or files, since the missing manager alone
// makes CreateLevelSound return null.
TEST(SfxNoManager, LevelSoundNeedsTheManager) {
    CSfxManager* saved = g_pSfxManager;
    g_pSfxManager = nullptr;
    ArenaSoundRecord r;
    EXPECT_EQ(CreateLevelSound(r), nullptr);
    g_pSfxManager = saved;
}

}  // namespace
