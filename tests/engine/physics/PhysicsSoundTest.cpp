// The sounds the physics plays, with real buffers, heard through OpenAL's wave-file driver.
#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/sound/Sfx.h"
#include "engine/sound/SoundTestUtil.h"
#include "game/World.h"

namespace {

class PhysicsSoundCapture : public ::testing::Test {
protected:
    // Being the first member, this installs the fake mesh hooks before SetUp builds the world and
    // restores the real ones after the other members are gone.
    FakeMeshHooks fakeHooks;
    void SetUp() override {
        cwd = std::make_unique<ScopedWorkingDir>();
        ASSERT_TRUE(cwd->ok);
        dir = cwd->dir;
        out = dir + "/out.wav";
        // The driver has to be chosen before the manager opens its device. If something in the
        // process settled it sooner, nothing lands in the file and the test is skipped, not
        // failed.
        if (!UseWaveCapture(dir, out)) GTEST_SKIP() << "OpenAL's driver was chosen earlier";
        manager = std::make_unique<CSfxManager>(nullptr);
        ASSERT_TRUE(manager->HasDevice()) << "the wave-file driver did not open";
        if (!IsCapturing(out)) GTEST_SKIP() << "OpenAL's driver was settled earlier";
        manager->SetFrequencyScale(1.0f);
        g_PhysicsStep = 0.01;
        phys = std::make_unique<CPhysWorld>();
    }
    void TearDown() override {
        phys.reset();
        sounds.clear();
        manager.reset();
        g_PhysicsStep = 0;
        cwd.reset();
    }
    // Writes a 0.3 s tone and loads it. The caller gets a plain pointer that stays valid until the
    // sounds are cleared.
    CSfx* Sound(const char* name, double hz, bool repeat = false) {
        EXPECT_TRUE(WriteBytes(name, EncodeWave(Tone(0.3, hz))));
        SfxParams p;
        p.repeat = repeat ? 1 : 0;
        p.volume = 1.0f;
        p.minDistance = 1.0f;
        p.maxDistance = 100.0f;
        p.type = SfxWorld;
        CSfx* s =
            sounds.emplace_back(std::make_unique<CSfx>(manager.get(), name, &p)).get();
        EXPECT_TRUE(s->HasSound()) << name;
        return s;
    }
    CPhysObject* Prop(uint32_t id, const Vec3& pos) {
        ArenaShapeRecord s = MakeShape(id, PhysShapeBox, {}, {0.5f, 0.5f, 0.5f});
        ArenaObjectRecord r = MakeObjectRecord(id, pos, false);
        return phys->AddObject(r, propMesh.Get(), &s, 1);
    }
    static void WaitUntilQuiet(CSfx* a, CSfx* b = nullptr) {
        // Polls every 5 ms and gives up after about 3 s, so a sound that fails to stop cannot hang
        // the test.
        for (int t = 0; t < 3000 && (a->IsPlaying() || (b && b->IsPlaying())); t += 5) SleepMs(5);
        SleepMs(150);  // a gap the capture shows
    }

    std::unique_ptr<ScopedWorkingDir> cwd;
    std::string dir, out;
    std::unique_ptr<CSfxManager> manager;
    std::vector<std::unique_ptr<CSfx>> sounds;
    std::unique_ptr<CPhysWorld> phys;
    FakeMesh propMesh;
};

TEST_F(PhysicsSoundCapture, ImpactsAndABreakingJointAreHeard) {
    CPhysObject* a = Prop(1, {-0.5f, 0.5f, 0});
    CPhysObject* b = Prop(2, {0.5f, 0.5f, 0});
    a->sound = Sound("a.wav", 330);
    b->sound = Sound("b.wav", 550);
    // In the last case b plays and a stays silent, because the sound of an object depends on the
    // bounce of the one it hits: bounceB is 0, bounceA is not.
    struct Case {
        const char* what;
        float speed;
        float bounceA, bounceB;
        bool playsA, playsB;
    } cases[] = {
        {"a new impact", 4, 0.1f, 0.1f, true, true},
        {"too slow", 0.1f, 0.1f, 0.1f, false, false},
        {"against an object that does not bounce", 4, 0.1f, 0, false, true},
    };
    int heard = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the earlier contacts, so that the same pair counts as a new impact in each case.
        g_ContactMemory.Clear();
        a->bounce = c.bounceA;
        b->bounce = c.bounceB;
        g_ContactRecords[0] = {a, b, {0, 1, 0}, {0, 0.5f, 0}, {0, -c.speed, 0}, {0, 0, 0}};
        g_ContactRecordCount = 1;
        PlayImpactSounds(g_ContactMemory);
        EXPECT_EQ(a->sound->IsPlaying(), c.playsA);
        EXPECT_EQ(b->sound->IsPlaying(), c.playsB);
        // Counts cases, not sounds: when a and b play together their tones overlap into one burst.
        // With the crack of the joint the total is 1 + 0 + 1 + 1 = 3.
        heard += c.playsA || c.playsB;
        WaitUntilQuiet(a->sound, b->sound);
    }
    a->sound = b->sound = nullptr;

    ArenaJointRecord r{};
    r.objectA = 1;
    r.objectB = 2;
    r.type = JointBall;
    r.anchor[1] = 0.5f;
    r.breakable = 1;
    r.breakLimit = 1;
    CPhysJoint* j = phys->AddJoint(r);
    ASSERT_NE(j, nullptr);
    j->breakSound = Sound("crack.wav", 440);
    // No simulation step runs here, so the forces ODE would report are written by hand; 80 is far
    // above the break limit of 1.
    j->feedback.f1[0] = 80;
    j->feedback.f2[0] = -80;
    j->Update();
    ASSERT_EQ(j->joint, nullptr);
    EXPECT_TRUE(j->breakSound->IsPlaying());
    WaitUntilQuiet(j->breakSound);
    j->breakSound = nullptr;
    ++heard;

    // The capture is read after the manager has closed its device, which is when the wave file is
    // complete. TearDown then finds these pointers empty.
    phys.reset();
    sounds.clear();
    manager.reset();
    Capture capture;
    ASSERT_TRUE(ReadCapture(out, capture));
    EXPECT_EQ(int(Bursts(capture.left, capture.rate).size()), heard);
}

// The creak loops while its hinge turns; a hinge that breaks turns no more, so its creak ends.
TEST_F(PhysicsSoundCapture, ABrokenHingeStopsCreaking) {
    struct Case {
        const char* what;
        double force, torque;
    } cases[] = {
        {"broken by a pull", 80, 0},
        {"broken by a twist", 0, 160},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh id and a place 3 units further along z keep the second door apart from the
        // first, which stays in the world.
        CPhysObject* door = Prop(id, {0, 5, 3.0f * id});
        dBodySetGravityMode(door->body, 0);
        ArenaJointRecord r{};
        r.objectA = id;
        r.objectB = 9999;
        r.type = JointHinge;
        r.anchor[1] = 5.25f;
        r.anchor[2] = 3.0f * id;
        r.axis1[1] = 1;
        r.breakable = 1;
        r.breakLimit = 1;
        CPhysJoint* j = phys->AddJoint(r);
        ASSERT_NE(j, nullptr);
        j->creakSound = Sound(id == 1 ? "creak1.wav" : "creak2.wav", 300, true);
        // Turns the door by 60 * 0.01 = 0.6 rad about the hinge axis, which amounts to 60 rad/s
        // over one step.
        Quat q = QuatRotationAxis({0, 1, 0}, static_cast<float>(60.0 * g_PhysicsStep));
        dQuaternion oq;
        ToOde(q, oq);
        dBodySetQuaternion(door->body, oq);
        j->Update();
        ASSERT_TRUE(j->creakSound->IsPlaying()) << "a fast hinge creaks";
        // Longer than the 0.3 s tone, so a sound still playing afterwards must have looped.
        SleepMs(400);
        EXPECT_TRUE(j->creakSound->IsPlaying()) << "the creak loops";
        j->feedback.f1[0] = c.force;
        j->feedback.t1[0] = c.torque;
        j->Update();
        ASSERT_EQ(j->joint, nullptr);
        EXPECT_FALSE(j->creakSound->IsPlaying());
        j->creakSound = nullptr;
        id += 1;
    }
}

}  // namespace
