// What the sound layer plays, heard through OpenAL's wave-file driver. Each test opens its
// own device; under ctest every test runs in a process of its own.
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"

#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <memory>

namespace {

// Captures what the mixer writes into a file, so that the tests can measure what was heard. A test
// loads generated tones, plays them one after another, calls Finish to close the manager and read
// the file, then matches the bursts of sound to its cases by order.
class SfxCapture : public ::testing::Test {
protected:
    // The order matters: the output path lies in the scratch folder, and the driver has to be
    // chosen before the manager opens a device. After a failed assertion or a skip here gtest
    // leaves out the test body but still runs TearDown.
    void SetUp() override {
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        dir = cwd->dir;
        out = dir + "/out.wav";
        if (!UseWaveCapture(dir, out)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
        SetAllVolumes(1.0f);
        manager = new CSfxManager(nullptr);
        ASSERT_TRUE(manager->HasDevice()) << "the wave-file driver did not open";
        // Opening a device does not prove that it writes to our file, so this is checked before
        // any test measures it.
        if (!IsCapturing(out))
            GTEST_SKIP() << "OpenAL's driver was settled earlier in this process";
    }
    // The manager is null here after Finish or an early exit from SetUp, and deleting null does
    // nothing. The volumes are static and outlive the manager, so they are put back for the next
    // test. The folder goes last, once the manager has let go of its files.
    void TearDown() override {
        delete manager;
        SetAllVolumes(1.0f);
        cwd.reset();
    }
    static void SetAllVolumes(float v) {
        CSfxManager::SetMasterVolume(v);
        CSfxManager::SetWorldVolume(v);
        CSfxManager::SetFightersVolume(v);
        CSfxManager::SetMusicVolume(v);
    }
    // Writes the tone to disk and loads it through the normal file path. The sound is handed to
    // the manager's list and the tests do not delete it. Failures are reported with EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    CSfx* Load(const char* name, const Pcm& pcm, SfxParams p) {
        EXPECT_TRUE(WriteBytes(name, EncodeWave(pcm)));
        CSfx* s = manager->AddGameSound(new CSfx(manager, name, &p));
        EXPECT_TRUE(s->HasSound()) << name;
        return s;
    }
    // Asks the underlying buffer, since the IsPlaying of CSfx also counts the pauses of a
    // repeating sound. The limit adds up the requested sleeps, 600 polls of 5 ms by default, so
    // the real wait can be longer. Running into it is not reported here.
    static void WaitUntilStopped(CSfx* s, int limitMs = 3000) {
        for (int t = 0; t < limitMs && s->Sound()->IsPlaying(); t += 5) SleepMs(5);
    }
    // Ends the playing part of a test: the manager is deleted before the file is read, so pointers
    // from Load must not be used afterwards. Setting it to null keeps TearDown from deleting it
    // twice.
    Capture Finish() {
        SleepMs(60);  // the mixer's last period reaches the file
        delete manager;
        manager = nullptr;
        Capture c;
        EXPECT_TRUE(ReadCapture(out, c));
        return c;
    }
    // Burst limits are sample indices of one channel: 12000 samples at a rate of 48000 give 0.25
    // seconds.
    static double Seconds(const Burst& b, const Capture& c) {
        return double(b.end - b.start) / c.rate;
    }

    std::unique_ptr<ScopedWorkingDir> cwd;
    std::string dir, out;
    // Null until SetUp creates it, so TearDown can delete it even when SetUp left early.
    CSfxManager* manager = nullptr;
};

// One unit ahead is also the minimum distance, so the sound is centred and not weakened by
// distance. The tests then change only what they examine.
SfxParams Plain(int type = SfxPlain) {
    SfxParams p;
    p.minDistance = 1.0f;
    p.maxDistance = 100.0f;
    p.position[2] = 1.0f;
    p.type = type;
    return p;
}

// Expecting exactly one burst also rules out dropouts within the tone. The level check at the end
// keeps a barely audible signal from passing.
TEST_F(SfxCapture, PlayedSoundIsHeardForItsLength) {
    CSfx* s = Load("tone.wav", Tone(0.25, 440), Plain());
    ASSERT_TRUE(Succeeded(s->Play(false)));
    WaitUntilStopped(s);
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_NEAR(Seconds(bursts[0], c), 0.25, 0.04);
    EXPECT_GT(Rms(c.left, bursts[0].start, bursts[0].end), 0.1);
}

TEST_F(SfxCapture, GroupAndMasterVolumesScaleTheSound) {
    struct Case {
        int type;
        // The setters are static members, so a plain function pointer can hold them.
        void (*set)(float);
        float value;
        double ratio;  // of the second play to the first, from the volume curve
    };
    // 0.5 is -1557 hundredths of a decibel: a gain of 0.166.
    const Case cases[] = {
        {SfxPlain, CSfxManager::SetMasterVolume, 0.5f, 0.166},
        {SfxWorld, CSfxManager::SetWorldVolume, 0.5f, 0.166},
        {SfxFighter, CSfxManager::SetFightersVolume, 0.5f, 0.166},
        {SfxMusic, CSfxManager::SetMusicVolume, 0.5f, 0.166},
        {SfxPlain, CSfxManager::SetWorldVolume, 0.5f, 1.0},             // not its group
        {SfxWorldAmbient, CSfxManager::SetWorldVolume, 0.25f, 0.0343},  // -2928
    };
    // Each case plays twice, first at full volume and then with one volume lowered. Resetting all
    // volumes first keeps the previous case's setting out of the reference play, and the 80 ms of
    // silence keep the bursts apart.
    for (const Case& k : cases) {
        CSfx* s = Load("tone.wav", Tone(0.15, 330), Plain(k.type));
        SetAllVolumes(1.0f);
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(80);
        k.set(k.value);
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(80);
    }
    const Capture c = Finish();
    // The quietest play has only about 3.4% of the full level, hence the explicit 0.005 in place
    // of the default.
    const auto bursts = Bursts(c.left, c.rate, 0.005f);
    ASSERT_EQ(bursts.size(), 2 * std::size(cases));
    // Case i owns bursts 2i and 2i + 1. Comparing the two cancels the absolute level; for 0.166
    // the 12% tolerance accepts roughly 0.146 to 0.186.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double first = Rms(c.left, bursts[2 * i].start, bursts[2 * i].end);
        const double second = Rms(c.left, bursts[2 * i + 1].start, bursts[2 * i + 1].end);
        EXPECT_NEAR(second / first, cases[i].ratio, cases[i].ratio * 0.12) << "case " << i;
    }
}

TEST_F(SfxCapture, MasterVolumeZeroSilencesEverything) {
    CSfxManager::SetMasterVolume(0.0f);
    CSfx* a = Load("a.wav", Tone(0.15, 440), Plain(SfxPlain));
    CSfx* b = Load("b.wav", Tone(0.15, 440), Plain(SfxWorld));
    a->Play(false);
    b->Play(false);
    WaitUntilStopped(a);
    WaitUntilStopped(b);
    const Capture c = Finish();
    // An empty capture must not pass for silence.
    ASSERT_GT(c.left.size(), 0u);
    EXPECT_LT(Rms(c.left, 0, c.left.size()), 1e-4);
    EXPECT_LT(Rms(c.right, 0, c.right.size()), 1e-4);
}

TEST_F(SfxCapture, FrequencyChangesTheLength) {
    struct Case {
        int32_t hz;
        double seconds;
    };
    // The length scales inversely with the frequency: 0.3 s at 22050 becomes 0.3 * 22050 / 44100 =
    // 0.15 s, and 0.6 s at 11025.
    const Case cases[] = {{22050, 0.3}, {44100, 0.15}, {11025, 0.6}};
    CSfx* s = Load("tone.wav", Tone(0.3, 300), Plain());
    for (const Case& k : cases) {
        ASSERT_TRUE(Succeeded(s->SetFrequency(k.hz)));
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(80);
    }
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate);
    ASSERT_EQ(bursts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(Seconds(bursts[i], c), cases[i].seconds, cases[i].seconds * 0.12) << i;
}

TEST_F(SfxCapture, ThreeDSoundIsLouderOnItsSide) {
    struct Case {
        Vec3 front;
        Vec3 position;
        bool right;
    };
    // Left-handed: x right, y up, z ahead. Facing +x, -z lies on the right.
    const Case cases[] = {
        {{0, 0, 1}, {4, 0, 0}, true},
        {{0, 0, 1}, {-4, 0, 0}, false},
        {{1, 0, 0}, {0, 0, -4}, true},
        {{1, 0, 0}, {0, 0, 4}, false},
    };
    for (const Case& k : cases) {
        manager->SetListenerPosition({0, 0, 0});
        manager->SetListenerOrientation(k.front, {0, 1, 0});
        SfxParams p = Plain(SfxWorld);
        p.position[0] = k.position.x;
        p.position[1] = k.position.y;
        p.position[2] = k.position.z;
        CSfx* s = Load("tone.wav", Tone(0.15, 500), p);
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(80);
    }
    const Capture c = Finish();
    // The sound may sit almost wholly in one channel, so bursts are searched in the sum of both.
    // Absolute values keep opposite signs from cancelling.
    std::vector<float> both(c.left.size());
    for (size_t i = 0; i < both.size(); ++i) both[i] = std::fabs(c.left[i]) + std::fabs(c.right[i]);
    const auto bursts = Bursts(both, c.rate);
    ASSERT_EQ(bursts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double l = Rms(c.left, bursts[i].start, bursts[i].end);
        const double r = Rms(c.right, bursts[i].start, bursts[i].end);
        // A factor of two is about 6 dB, well beyond a chance difference between the channels.
        if (cases[i].right)
            EXPECT_GT(r, 2 * l) << "case " << i;
        else
            EXPECT_GT(l, 2 * r) << "case " << i;
    }
}

TEST_F(SfxCapture, LoudnessFallsWithDistanceBetweenMinimumAndMaximum) {
    struct Case {
        float distance;
        double ratio;  // to the sound at its minimum distance
    };
    // Minimum distance 2, maximum 12: inverse distance, clamped.
    const Case cases[] = {{2, 1.0}, {1, 1.0}, {4, 0.5}, {8, 0.25}, {12, 1.0 / 6}};
    for (const Case& k : cases) {
        SfxParams p = Plain(SfxWorld);
        p.minDistance = 2;
        p.maxDistance = 12;
        p.position[2] = k.distance;
        CSfx* s = Load("tone.wav", Tone(0.15, 500), p);
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(80);
    }
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate, 0.005f);
    ASSERT_EQ(bursts.size(), std::size(cases));
    // The first case lies at the minimum distance and is the reference for the rest, so it has to
    // stay first.
    const double first = Rms(c.left, bursts[0].start, bursts[0].end);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double ratio = Rms(c.left, bursts[i].start, bursts[i].end) / first;
        EXPECT_NEAR(ratio, cases[i].ratio, cases[i].ratio * 0.1)
            << "distance " << cases[i].distance;
    }
}

TEST_F(SfxCapture, MenuSoundsStayWithTheListener) {
    // The listener far away and turned: a head-relative sound is still ahead at full level.
    manager->SetListenerPosition({500, 0, 300});
    manager->SetListenerOrientation({1, 0, 0}, {0, 1, 0});
    // The position (0, 0, 1) is taken relative to the listener. Taken as a world position it would
    // lie over 580 units away, far past the maximum distance of 100.
    SfxParams menu = Plain(SfxMenu);
    CSfx* near = Load("menu.wav", Tone(0.15, 500), menu);
    near->Play(false);
    WaitUntilStopped(near);
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate);
    ASSERT_EQ(bursts.size(), 1u);
    const double l = Rms(c.left, bursts[0].start, bursts[0].end);
    const double r = Rms(c.right, bursts[0].start, bursts[0].end);
    EXPECT_NEAR(l / r, 1.0, 0.05);
    EXPECT_GT(l, 0.1);
}

// Clamped inverse distance alone would still leave a tenth of the level here, 1 / 10, so near
// silence shows that the sound is really muted.
TEST_F(SfxCapture, SoundBeyondItsMaximumDistanceIsMuted) {
    SfxParams p = Plain(SfxWorld);
    p.maxDistance = 10.0f;
    p.position[2] = 20.0f;
    CSfx* s = Load("tone.wav", Tone(0.15, 500), p);
    s->Play(false);
    WaitUntilStopped(s);
    const Capture c = Finish();
    EXPECT_LT(Rms(c.left, 0, c.left.size()), 1e-4);
}

TEST_F(SfxCapture, RepeatingSoundPausesWithinItsDelayRange) {
    SfxParams p = Plain();
    p.repeat = 1;
    p.delayMin = 200;
    p.delayMax = 400;
    CSfx* s = Load("tone.wav", Tone(0.1, 600), p);
    s->Play(false);
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        if (ms > 2400) break;
        // Update starts the repeats, so the loop plays the part of the game's frames. Adding 1
        // keeps the time passed in from being zero.
        s->Update(uint32_t(ms) + 1);
        SleepMs(4);
    }
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate);
    // One round takes about 0.5 s at most, 0.1 s of tone and up to 0.4 s of pause, so 2.4 s leave
    // room for more than three.
    ASSERT_GE(bursts.size(), 3u);
    for (size_t i = 1; i < bursts.size(); ++i) {
        const double gap = double(bursts[i].start - bursts[i - 1].end) / c.rate * 1000.0;
        // Some slack for the frame loop and the mixer's periods.
        EXPECT_GE(gap, 200 - 50) << i;
        EXPECT_LE(gap, 400 + 150) << i;
    }
}

TEST_F(SfxCapture, RepeatWithoutDelayLoopsWithoutGap) {
    SfxParams p = Plain();
    p.repeat = 1;
    CSfx* s = Load("tone.wav", Tone(0.1, 600), p);
    s->Play(false);
    // Update is not called, so the looping cannot depend on it. 450 ms cover four and a half
    // passes of the tone, and a single burst longer than 0.3 s means that they joined.
    SleepMs(450);
    s->Stop();
    const Capture c = Finish();
    const auto bursts = Bursts(c.left, c.rate);
    ASSERT_EQ(bursts.size(), 1u);
    EXPECT_GT(Seconds(bursts[0], c), 0.3);
}

TEST_F(SfxCapture, PlayAgainRestartsOnlyMenuSounds) {
    struct Case {
        int type;
        bool restarts;
    };
    const Case cases[] = {{SfxMenu, true}, {SfxPlain, false}, {SfxWorld, false}};
    for (const Case& k : cases) {
        CSfx* s = Load("tone.wav", Tone(0.3, 400), Plain(k.type));
        s->Play(false);
        // The second Play has to come while the 0.3 s tone still sounds. A restart then gives
        // about 0.15 + 0.3 = 0.45 s in all, an ignored call just 0.3 s.
        SleepMs(150);
        s->Play(false);
        WaitUntilStopped(s);
        SleepMs(100);
    }
    const Capture c = Finish();
    std::vector<float> both(c.left.size());
    for (size_t i = 0; i < both.size(); ++i) both[i] = c.left[i] + c.right[i];
    const auto bursts = Bursts(both, c.rate);
    ASSERT_EQ(bursts.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const double seconds = Seconds(bursts[i], c);
        if (cases[i].restarts) {
            // Played on from the restart: longer than once, shorter than twice.
            EXPECT_GT(seconds, 0.38) << i;
            EXPECT_LT(seconds, 0.6) << i;
        } else {
            EXPECT_NEAR(seconds, 0.3, 0.04) << i;
        }
    }
}

}  // namespace
