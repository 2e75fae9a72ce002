// The generated arenas are places a match can be fought in: they load, their props settle on
// the floor and stay inside, the start marks are clear, and each draws a full frame; a cart
// rolled across the floor creaks.
#include <gtest/gtest.h>

#include <strings.h>

#include <cmath>
#include <string>

#include "Config.h"
#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "engine/render/Particles.h"
#include "engine/render/ResourceManager.h"
#include "engine/sound/Sfx.h"
#include "engine/render/GfxFixture.h"
#include "game/ArenaFile.h"
#include "game/Camera.h"
#include "game/World.h"
#include "makedata/MakeData.h"

namespace {

// Writes the arenas into the test folder and sets up the globals that the world reads.
class GeneratedArenas : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        ASSERT_TRUE(WriteArenas(dir));
        // Both settings are on so that the arenas load with their movable props and weapons.
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        // Clears step time left by an earlier test, so that each run starts from the same point.
        g_PhysicsAccumulator = 0;
        sounds = std::make_unique<CSfxManager>(nullptr);
        g_pSfxManager = sounds.get();
    }
    // The world goes first, while the sounds and resources its objects use still exist. The global
    // pointer is cleared before its manager is destroyed, and the base fixture finishes last.
    void TearDown() override {
        g_World.Release();
        g_pSfxManager = nullptr;
        sounds.reset();
        ReleaseParticleQuad();
        g_ResourceManager.ReleaseAll();
        GfxFixture::TearDown();
    }
    std::unique_ptr<CSfxManager> sounds;
};

// Joins an object's boxes into one, minima in entries 0 to 2 and maxima in 3 to 5. It starts
// inside out so that the first box replaces all six values; an object without boxes keeps the
// inverted start.
Box6 BoundsOf(const CPhysObject* o) {
    Box6 all = {1e9f, 1e9f, 1e9f, -1e9f, -1e9f, -1e9f};
    for (const Box6& b : PhysicsBoxes(o))
        for (int i = 0; i < 3; ++i) {
            all[i] = std::min(all[i], b[i]);
            all[i + 3] = std::max(all[i + 3], b[i + 3]);
        }
    return all;
}

TEST_F(GeneratedArenas, EveryArenaLoadsSettlesAndDraws) {
    ASSERT_EQ(CreateParticleQuad(), kOk);
    int arenasWithManyWeapons = 0;
    for (const char* file : kArenaFiles) {
        SCOPED_TRACE(file);
        ArenaFile a;
        ASSERT_EQ(ReadArenaFile(file, a), kOk);
        int weaponRecords = 0;
        for (const ArenaObjectRecord& r : a.objects) weaponRecords += r.weapon;
        // Counts the arenas with more than seven weapon records; the total is tested after the
        // loop, since no single arena has to have that many.
        arenasWithManyWeapons += weaponRecords > 7;
        EXPECT_TRUE(a.lightPresent);
        EXPECT_FALSE(a.sounds.empty());

        ASSERT_EQ(g_World.LoadArena(file), kOk);
        ASSERT_GT(g_World.meshCount, 0);
        for (int32_t i = 0; i < g_World.meshCount; ++i)
            EXPECT_NE(g_World.meshes[i]->mesh, nullptr) << g_World.meshes[i]->path;
        EXPECT_NE(g_World.physics->floor->sound, nullptr) << "the ground sound";
        // 300 steps of 0.01 are three simulated seconds for the props to come to rest.
        for (int step = 0; step < 300; ++step) g_World.StepPhysics(0.01f);
        int props = 0;
        for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next) {
            if (o->type != PhysProp || !o->body) continue;
            ++props;
            Box6 b = BoundsOf(o);
            // The small allowance covers the slight overlap that ODE contacts leave between
            // resting bodies.
            EXPECT_GT(b[1], -0.05f) << o->mesh->path << " sank into the floor";
            EXPECT_LT(b[1], 1.8f) << o->mesh->path << " rests on the floor or a prop";
            // Axes 0 and 2 are x and z; the height was tested above.
            for (int i : {0, 2}) {
                EXPECT_GT(b[i], -60) << o->mesh->path;
                EXPECT_LT(b[i + 3], 60) << o->mesh->path;
            }
            const dReal* v = dBodyGetLinearVel(o->body);
            // A body that ODE has put to sleep counts as resting, whatever velocity it still
            // stores.
            EXPECT_TRUE(!dBodyIsEnabled(o->body) || std::hypot(v[0], v[1], v[2]) < 0.2)
                << o->mesh->path << " still moving";
            // The fighters start at x = -2 and x = 2.
            bool onMarks = b[3] > -2.6f && b[0] < 2.6f && b[5] > -1.5f && b[2] < 1.5f;
            EXPECT_FALSE(onMarks) << o->mesh->path << " stands on the fighting ground";
        }
        EXPECT_GT(props, 0);

        PlaceShotCamera(float(kWidth) / kHeight);
        g_pDevice->BeginScene();
        RenderScene();
        g_pDevice->EndScene();
        std::vector<uint32_t> px;
        g_pDevice->ReadPixels(px);
        size_t drawn = 0;
        // A pixel counts as drawn when its channels add up to more than 12, so near-black
        // background is left out.
        for (uint32_t c : px) drawn += (Red(c) + Green(c) + Blue(c)) > 12;
        EXPECT_GT(drawn, px.size() * 8 / 10) << "geometry over most of the frame";
        g_World.Unload();
    }
    EXPECT_GE(arenasWithManyWeapons, 2) << "the random choice of arena weapons matters";
}

// Loads each arena, lets it settle in silence, then pushes the carts and listens to their wheel
// joints.
TEST_F(GeneratedArenas, RollingCartCreaksAndACartAtRestIsSilent) {
    ASSERT_TRUE(WriteArenaSounds(dir));
    int carts = 0;
    for (const char* file : kArenaFiles) {
        SCOPED_TRACE(file);
        ASSERT_EQ(g_World.LoadArena(file), kOk);
        std::vector<CPhysObject*> frames;
        for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next)
            if (o->body && o->mesh &&
                strcasecmp(o->mesh->path, "Meshes\\Dynamic\\wozek_rama.x") == 0)
                frames.push_back(o);
        // These pointers belong to the loaded world and are used only until Unload.
        std::vector<CPhysJoint*> creaking;
        for (CPhysJoint* j = g_World.physics->jointsHead; j; j = j->next)
            if (j->creakSound) creaking.push_back(j);
        EXPECT_EQ(creaking.size(), frames.size() * 4) << "a creak on each wheel";
        carts += int(frames.size());
        auto playing = [&] {
            size_t n = 0;
            for (CPhysJoint* j : creaking) n += j->creakSound->IsPlaying();
            return n;
        };
        for (int step = 0; step < 300; ++step) g_World.StepPhysics(0.01f);
        EXPECT_EQ(playing(), 0u) << "a cart at rest";
        // A shove along the cart's length: the wheels roll with it.
        for (CPhysObject* f : frames) {
            dVector3 along;
            // Turns the body's own x axis into world space, since a cart may stand at any angle.
            // Just the horizontal parts are used, so the shove does not lift it.
            dBodyVectorToWorld(f->body, 1, 0, 0, along);
            // A settled body may be asleep, and ODE does not move sleeping bodies.
            dBodyEnable(f->body);
            dBodySetLinearVel(f->body, 2.5 * along[0], 0, 2.5 * along[2]);
        }
        // Keeps the highest number heard in one step: the wheels may start at different moments,
        // but all have to sound together once.
        size_t most = 0;
        for (int step = 0; step < 30; ++step) {
            g_World.StepPhysics(0.01f);
            most = std::max(most, playing());
        }
        EXPECT_EQ(most, creaking.size()) << "every wheel of a rolling cart creaks";
        g_World.Unload();
    }
    // An arena without carts passes the checks above with zero on both sides, so at least one cart
    // must turn up overall.
    EXPECT_GT(carts, 0);
}

}  // namespace
