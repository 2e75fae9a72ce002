// The arena world: loading an arena file into meshes, physics, weapons, joints, emitters, light,
// fog and sounds; the fixed steps and the pause; start weapons; object sounds; the unload.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "Rules.h"
#include "TestSupport.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "engine/input/Timer.h"
#include "engine/physics/ContactMemory.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/Fog.h"
#include "engine/render/Light.h"
#include "engine/render/MeshObject.h"
#include "engine/render/Render.h"
#include "engine/sound/Sfx.h"
#include "game/ArenaFile.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "kestrune.h"
#include "makedata/ArenaMesh.h"
#include "makedata/Audio.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/window/Window.h"

namespace {

// Arena records name meshes with backslashes, while the fixture saves the same files under forward
// slashes.
constexpr const char* kCrate = "Meshes\\Dynamic\\skrzynka.x";
constexpr const char* kFloor = "Meshes\\Test\\floor.x";

ArenaObjectRecord Record(uint32_t id, Vec3 pos, const char* path, bool isStatic = false) {
    return MakeObjectRecord(id, pos, isStatic, path);
}

// The x value is the caller's way to tell one loaded weapon from another, since the rest of the
// record is the same for all of them.
ArenaObjectRecord WeaponRecord(uint32_t id, float x) {
    ArenaObjectRecord r = Record(id, {x, 0.3f, 3}, "Meshes\\weapon\\kij.x");
    r.weapon = 1;
    return r;
}

// The 0.8 sizes match the crate mesh, which spans -0.4 to 0.4 on each axis. The owner is the id of
// the object record that the shape belongs to.
ArenaShapeRecord CrateShape(uint32_t owner) {
    return {owner, PhysShapeBox, {0, 0, 0}, {0.8f, 0.8f, 0.8f}, {0, 0, 0}};
}

// Runs each test in a temporary game folder holding a crate and a floor mesh, with a sound manager
// of its own. Settings, sounds and rules state are globals, so whatever a test changes there must
// be put back in TearDown or it leaks into the next test of the process.
class WorldTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        savedVideo = g_VideoSettings;
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        g_VideoSettings.fightersActive = 1;
        MeshBuilder crate("crate");
        crate.Box({-0.4f, -0.4f, -0.4f}, {0.4f, 0.4f, 0.4f}, -1, 1);
        ASSERT_TRUE(SaveMesh(dir, "Meshes/Dynamic/skrzynka.x", crate.mesh));
        MeshBuilder floor("floor");
        floor.Box({-10, -0.1f, -10}, {10, 0, 10}, -1, 1, 8);
        ASSERT_TRUE(SaveMesh(dir, "Meshes/Test/floor.x", floor.mesh));
        ASSERT_TRUE(FsCreateDirectories("maps"));
        sounds = std::make_unique<CSfxManager>(nullptr);
        g_pSfxManager = sounds.get();
        // Time left over from an earlier test would otherwise add to the first frame's physics
        // steps.
        g_PhysicsAccumulator = 0;
    }
    void TearDown() override {
        // The world goes while the sound manager still exists, because unloading takes sounds out
        // of the manager's lists. The global pointer is cleared before the manager is freed, so it
        // does not dangle.
        world.Release();
        g_pSfxManager = nullptr;
        sounds.reset();
        g_VideoSettings = savedVideo;
        g_GameSettings = GameSettings{};
        // The rules ran in the world's frames; their fade would darken the next test's frames.
        g_ScreenFade = 0;
        g_RulesTimer = 0;
        TempDirTest::TearDown();
    }
    HResult Load(const ArenaFile& a, const char* path = "maps\\test.arn") {
        return world.LoadArena(path, a);
    }
    int PhysObjectsWithId(uint32_t id) {
        int n = 0;
        // Weapons are left out of the count, so a result of 1 means one prop with that id.
        for (CPhysObject* o = world.physics->objectsHead; o; o = o->next)
            n += o->arenaId == id && o->type != PhysWeapon;
        return n;
    }
    int Joints() {
        int n = 0;
        for (CPhysJoint* j = world.physics->jointsHead; j; j = j->next) ++n;
        return n;
    }

    VideoSettings savedVideo{};
    std::unique_ptr<CSfxManager> sounds;
    CWorld world;
};

// Loads one arena twice, with dynamic objects on and then off. On, it has three meshes (the floor
// and two crates), one joint and a sleeping weapon. Off, only the floor mesh is left, the joint
// goes with the crates it held, and the weapon starts awake.
TEST_F(WorldTest, DynamicObjectsOffKeepsStaticsAndWakesArenaWeapons) {
    ArenaFile a;
    a.objects = {Record(1, {0, 0, 0}, kFloor, true), Record(2, {0, 0.4f, 4}, kCrate),
                 Record(3, {0, 1.2f, 4}, kCrate), WeaponRecord(4, 1)};
    a.shapes = {CrateShape(2), CrateShape(3)};
    ArenaJointRecord j{};
    j.objectA = 2;
    j.objectB = 3;
    j.type = JointFixed;
    a.joints = {j};
    struct Case {
        uint8_t dynamic;
        int meshes, joints;
        bool weaponAwake;
    } cases[] = {{1, 3, 1, false}, {0, 1, 0, true}};
    for (const Case& c : cases) {
        g_VideoSettings.dynamicObjects = c.dynamic;
        ASSERT_EQ(Load(a), kOk);
        EXPECT_EQ(world.meshCount, c.meshes) << int(c.dynamic);
        EXPECT_EQ(Joints(), c.joints) << int(c.dynamic);
        EXPECT_EQ(PhysObjectsWithId(2), c.dynamic) << "props only with dynamic objects";
        ASSERT_EQ(world.weapons.size(), 1u);
        ASSERT_TRUE(world.weapons[0]->physics && world.weapons[0]->physics->body);
        EXPECT_EQ(dBodyIsEnabled(world.weapons[0]->physics->body) != 0, c.weaponAwake);
        // Both cases share one world, so the first arena has to go before the second loads.
        world.Unload();
    }
}

// Replays the loader's choice of weapons in the test and compares the two lists. The loader must
// draw from GameRand in the same order and the same number of times, so an extra draw before or
// during the removals breaks this test.
TEST_F(WorldTest, ArenaWeaponsAreChosenBySeededRemovals) {
    struct Case {
        int records;
        bool flag;
    } cases[] = {{10, true}, {7, true}, {3, true}, {10, false}};
    for (const Case& c : cases) {
        ArenaFile a;
        for (int i = 0; i < c.records; ++i)
            a.objects.push_back(WeaponRecord(uint32_t(i), float(i)));
        g_VideoSettings.arenaWeapons = c.flag;
        std::vector<int> expected;
        if (c.flag) {
            for (int i = 0; i < c.records; ++i) expected.push_back(i);
            GameSeed(77);
            // Removes until seven are left: 10 records take three draws, with remainders by 10, 9
            // and 8, while 7 or 3 records take none. Erasing keeps the survivors in file order.
            while (expected.size() >= 8)
                expected.erase(expected.begin() + GameRand() % int(expected.size()));
        }
        // The replay above used up random numbers, so the seed is set again for the loader to see
        // the same sequence.
        GameSeed(77);
        ASSERT_EQ(Load(a), kOk);
        ASSERT_EQ(world.weapons.size(), expected.size()) << c.records;
        for (size_t k = 0; k < expected.size(); ++k) {
            float p[3];
            world.weapons[k]->GetPosition(p);
            // The weapons lie 1 apart on x, so a tolerance of 0.2 allows a little movement and
            // still tells neighbours apart.
            EXPECT_NEAR(p[0], float(expected[k]), 0.2f) << "weapon " << k << " in file order";
            EXPECT_EQ(world.weapons[k]->type, WeaponKij);
        }
        world.Unload();
    }
}

// Mixes the odd kinds of record in one arena: a weapon marked static, a decoration with a shape of
// its own, and a crate with one good and one unknown shape. The decoration and the crate share a
// mesh, and so a sound path, which means a sound on the decoration would raise the count at the
// end to two.
TEST_F(WorldTest, StaticWeaponIsAWeaponAndDecorationHasNoPhysicsOrSound) {
    ASSERT_TRUE(
        WriteOgg(dir, "Sounds/Dynamic/skrzynka.ogg", Pcm{1, 22050, std::vector<int16_t>(2205, 0)}));
    ArenaFile a;
    ArenaObjectRecord staticWeapon = WeaponRecord(5, 2);
    staticWeapon.isStatic = 1;
    ArenaObjectRecord decoration = Record(6, {3, 0.4f, 4}, kCrate);
    decoration.decoration = 1;
    a.objects = {staticWeapon, decoration, Record(7, {-3, 0.4f, 4}, kCrate)};
    ArenaShapeRecord unknownKind = CrateShape(7);
    unknownKind.type = 7;
    a.shapes = {CrateShape(6), CrateShape(7), unknownKind};
    ASSERT_EQ(Load(a), kOk);
    EXPECT_EQ(world.weapons.size(), 1u);
    ASSERT_EQ(world.meshCount, 2) << "the decoration and the crate, not the weapon";
    // The decoration comes before the crate in the file, so it is the first mesh.
    EXPECT_TRUE(world.meshes[0]->deferred);
    EXPECT_EQ(world.meshes[0]->physObject, nullptr);
    EXPECT_EQ(PhysObjectsWithId(6), 0);
    EXPECT_EQ(PhysObjectsWithId(7), 1);
    CPhysObject* crate = world.physics->FindObject(7);
    ASSERT_NE(crate, nullptr);
    EXPECT_NE(crate->sound, nullptr) << "the crate found its sound";
    EXPECT_EQ(crate->geomCount, 1) << "a shape of no known kind is skipped";
    size_t objectSounds = 0;
    for (CPhysObject* o = world.physics->objectsHead; o; o = o->next)
        objectSounds += o->sound != nullptr;
    EXPECT_EQ(objectSounds, 1u) << "the decoration has none";
}

// The folder of the ground sound is the arena's file name without its folder and extension, so
// maps\basen.arn leads to Sounds\basen\ground.ogg.
TEST_F(WorldTest, GroundSoundPathFollowsTheArenaName) {
    struct Case {
        const char* arena;
        const char* sound;
    } cases[] = {{"maps\\basen.arn", "Sounds\\basen\\ground.ogg"},
                 {"maps\\factory.arn", "Sounds\\factory\\ground.ogg"},
                 {"maps\\klatka.arn", "Sounds\\klatka\\ground.ogg"}};
    for (const Case& c : cases) {
        char out[256];
        GroundSoundPath(c.arena, out, sizeof out);
        EXPECT_STREQ(out, c.sound);
    }
    ASSERT_TRUE(
        WriteOgg(dir, "Sounds/basen/ground.ogg", Pcm{1, 22050, std::vector<int16_t>(2205, 0)}));
    // The arena itself comes from memory and no such file is written here; the path is passed for
    // the name it carries.
    ASSERT_EQ(Load(ArenaFile{}, "maps\\basen.arn"), kOk);
    EXPECT_NE(world.physics->floor->sound, nullptr) << "the floor plays its ground sound";
}

TEST_F(WorldTest, LightDefaultsWhenAbsentAndFogIsApplied) {
    ArenaFile a;
    // Gives the stored light a value of its own, so that reading the record by mistake would show
    // in the comparison with the defaults.
    a.light.vector[0] = 5;
    a.fog = {1, 10, 20, 30, 4, 40};
    std::vector<uint8_t> bytes = WriteArenaFile(a);
    // A light record stands at the offset, but the header says there is none.
    uint32_t fogAt;
    // The four bytes at 148 are copied over those at 128, which makes the light count as absent
    // while its record stays in the file. A change of the header layout must be followed here.
    std::memcpy(&fogAt, bytes.data() + 148, 4);
    std::memcpy(bytes.data() + 128, &fogAt, 4);
    ASSERT_TRUE(WriteBytes("maps/nolight.arn", bytes));
    ASSERT_EQ(world.LoadArena("maps/nolight.arn"), kOk);
    ASSERT_NE(world.light, nullptr);
    const CLight defaults;
    EXPECT_EQ(std::memcmp(world.light->vector, defaults.vector, sizeof defaults.vector), 0);
    EXPECT_TRUE(g_Fog.enabled);
    // The colour is packed as alpha, red, green, blue: 10, 20 and 30 become 0A, 14 and 1E under an
    // alpha of FF.
    EXPECT_EQ(g_Fog.colour, 0xFF0A141Eu);
    EXPECT_FLOAT_EQ(g_Fog.end, 40);
    // The fog is a global that TearDown does not reset, so later tests would otherwise draw
    // through it.
    g_Fog = CFog{};
}

// A plain window callback cannot carry test state, so the count is a global that the test zeroes
// before its load.
int g_Ticks = 0;
int64_t CountTicks(WindowHandle, uint32_t message, uint64_t, int64_t) {
    if (message == WM_LOADING_TICK) ++g_Ticks;
    return 0;
}

TEST_F(WorldTest, TicksOncePerStep) {
    WindowHandle w = WindowCreate("ticks", 64, 64, false, CountTicks);
    ASSERT_NE(w, nullptr);
    WindowHandle saved = g_hWnd;
    // Loading reports its progress to this window, so it has to be in place before LoadArena. The
    // old handle is put back before the window is destroyed, so the global does not name a dead
    // window.
    g_hWnd = w;
    ArenaFile a;
    // Meshes that are not there: their own loading sends nothing.
    a.objects = {Record(1, {0, 0, 0}, "Meshes\\none.x", true),
                 Record(2, {0, 1, 0}, "Meshes\\none.x"), WeaponRecord(3, 0), WeaponRecord(4, 1)};
    ArenaJointRecord joint{};
    joint.objectB = 2;
    a.joints = {joint, ArenaJointRecord{}};  // the second joins nothing to nothing: skipped
    a.emitters = {ArenaEmitterRecord{}, ArenaEmitterRecord{}};
    a.sounds = {ArenaSoundRecord{}, ArenaSoundRecord{}, ArenaSoundRecord{}};
    ASSERT_TRUE(WriteBytes("maps/ticks.arn", WriteArenaFile(a)));
    g_Ticks = 0;
    ASSERT_EQ(world.LoadArena("maps/ticks.arn"), kOk);
    // 16 messages in all for a file of 4 objects, 2 joints, 2 emitters and 3 sounds, so a step
    // added to or taken from the load changes this sum.
    EXPECT_EQ(g_Ticks, 1 + 4 + 2 + 2 + 2 + 2 + 3);
    g_hWnd = saved;
    WindowDestroy(w);
}

// Both ways of failing must end alike: kFail, with null pointers and an empty weapon list, so that
// a caller never meets a half-loaded arena.
TEST_F(WorldTest, DamagedOrMissingFileLeavesTheWorldEmpty) {
    ArenaFile a;
    a.objects = {Record(1, {0, 0, 0}, kFloor, true)};
    std::vector<uint8_t> bytes = WriteArenaFile(a);
    // Cuts the last 30 bytes off a valid file, so the header is intact but the data ends early.
    bytes.resize(bytes.size() - 30);
    ASSERT_TRUE(WriteBytes("maps/cut.arn", bytes));
    for (const char* path : {"maps/cut.arn", "maps/missing.arn"}) {
        EXPECT_EQ(world.LoadArena(path), kFail) << path;
        EXPECT_EQ(world.physics, nullptr);
        EXPECT_EQ(world.meshes, nullptr);
        EXPECT_EQ(world.light, nullptr);
        EXPECT_TRUE(world.weapons.empty());
    }
}

// An open overlay must stop both the timer and the physics, and closing it must start them again.
// A crate placed 3 units up serves as the probe, since it falls whenever steps run.
TEST_F(WorldTest, OverlayStopsTheFrame) {
    ArenaFile a;
    a.objects = {Record(2, {0, 3, 4}, kCrate)};
    a.shapes = {CrateShape(2)};
    ASSERT_EQ(Load(a), kOk);
    CPhysObject* crate = world.physics->FindObject(2);
    ASSERT_TRUE(crate && crate->body);
    // A sleeping body would hang in the air in both cases, so the crate is woken first.
    dBodyEnable(crate->body);
    // The fake clock goes in before the timer is reset, so the timer starts from 1000 and each
    // frame lasts exactly 30 ms on a machine of any speed.
    FakeClock::Install(1000);
    g_Timer.Reset();
    g_Timer.Start();
    struct Case {
        uint8_t overlay;
        // The order matters: the paused case comes first, and the second then shows the recovery
        // from it.
        bool moves;
    } cases[] = {{1, false}, {0, true}};
    for (const Case& c : cases) {
        g_GameSettings.overlayOpen = c.overlay;
        Vec3 before;
        crate->GetPosition(before);
        float accumulator = g_PhysicsAccumulator;
        // The frame after a pause starts the timer again; its step shows in the next one.
        for (int frame = 0; frame < 2; ++frame) {
            FakeClock::now += 30;
            g_Timer.Update();
            world.Update();
        }
        Vec3 after;
        crate->GetPosition(after);
        EXPECT_EQ(after.y < before.y, c.moves) << int(c.overlay);
        EXPECT_EQ(g_Timer.IsRunning(), !c.overlay);
        if (c.overlay) EXPECT_EQ(g_PhysicsAccumulator, accumulator) << "no steps while paused";
    }
    // The timer is reset after the real clock returns, so no fake time stays in it for the next
    // test.
    FakeClock::Remove();
    g_Timer.Reset();
}

// Start weapons are taken from the end of the list. With two wanted, fighter 1 gets index 1 and
// fighter 2 index 2; with one, its holder gets index 2 whichever fighter that is. A setting of 0
// means no weapon, and such a fighter must also lose what the case before gave it.
TEST_F(WorldTest, StartWeaponsGoToTheLastOfTheListAndTheRestGoBack) {
    ASSERT_EQ(Load(ArenaFile{}), kOk);
    const float pos[3] = {0, 1, 0}, q[4] = {0, 0, 0, 1};
    for (int i = 0; i < 3; ++i)
        world.weapons.push_back(new CWeapon(world.physics, WeaponPalka, pos, q));
    world.fighter1 = new CFighter(1, 0, 1.0f, 1.0f);
    world.fighter2 = new CFighter(3, 0, 1.0f, 1.0f);
    const dReal* start = dBodyGetPosition(world.weapons[0]->physics->body);
    // ODE returns a pointer to the body's live position, so the values are copied before the
    // weapon is moved; otherwise the check below would compare the position with itself.
    const dReal home[3] = {start[0], start[1], start[2]};
    struct Case {
        int p1, p2;
        int f1Holds, f2Holds;  // index into the list, -1 none
    } cases[] = {{WeaponKij, WeaponSword, 1, 2},
                 {WeaponKij, 0, 2, -1},
                 {0, WeaponKij, -1, 2},
                 {0, 0, -1, -1}};
    for (const Case& c : cases) {
        g_GameSettings.p1Weapon = c.p1;
        g_GameSettings.p2Weapon = c.p2;
        // What the last game knocked about goes back where it lay.
        dBodySetPosition(world.weapons[0]->physics->body, 5, 0.2f, -3);
        world.GiveStartWeapons();
        const dReal* at = dBodyGetPosition(world.weapons[0]->physics->body);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], home[k], 1e-6) << k;
        EXPECT_EQ(world.fighter1->weapon,
                  c.f1Holds < 0 ? nullptr : world.weapons[size_t(c.f1Holds)]);
        EXPECT_EQ(world.fighter2->weapon,
                  c.f2Holds < 0 ? nullptr : world.weapons[size_t(c.f2Holds)]);
        // The holder's number, 3 for the second fighter, goes into both the weapon and its physics
        // object, and the two must agree.
        if (c.f2Holds >= 0) EXPECT_EQ(world.weapons[size_t(c.f2Holds)]->owner, 3);
        if (c.f2Holds >= 0) EXPECT_EQ(world.weapons[size_t(c.f2Holds)]->physics->subId, 3);
    }
}

// Walks the search order for an object's sound: the ogg named after the mesh, then the wav of that
// name, then default.wav in the same folder. An optional text file beside the sound that was found
// gives the pitch spread on its first line and the user value on its second; without it they are
// 4000 and 1.
TEST_F(WorldTest, ObjectSoundIsFoundFromTheMeshPath) {
    const Pcm quiet{1, 22050, std::vector<int16_t>(2205, 0)};
    struct Case {
        const char* files;  // o ogg, w wav, d default
        const char* found;
        const char* companion;  // text beside the found sound
        int pitchSpread;
    } cases[] = {
        {"owd", "Sounds\\Dynamic\\skrzynka.ogg", "Sounds/Dynamic/skrzynka.txt", 1500},
        {"wd", "Sounds\\Dynamic\\skrzynka.wav", nullptr, 4000},
        {"d", "Sounds\\Dynamic\\default.wav", "Sounds/Dynamic/default.txt", 250},
        {"", nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        std::string folder = dir + "/Sounds";
        // Files left from the case before would be found first and hide the later choices.
        RemoveTestDir(folder);
        for (const char* f = c.files; *f; ++f) {
            if (*f == 'o') ASSERT_TRUE(WriteOgg(dir, "Sounds/Dynamic/skrzynka.ogg", quiet));
            if (*f == 'w') ASSERT_TRUE(WriteWave(dir, "Sounds/Dynamic/skrzynka.wav", quiet));
            if (*f == 'd') ASSERT_TRUE(WriteWave(dir, "Sounds/Dynamic/default.wav", quiet));
        }
        if (c.companion)
            ASSERT_TRUE(WriteText(c.companion, std::to_string(c.pitchSpread) + "\n0.5\n"));
        // The path is a writable buffer, because the function replaces the mesh path with the path
        // of the sound it found.
        char path[256] = "Meshes\\Dynamic\\skrzynka.x";
        // Starts as a non-null value that is never dereferenced, so the null check after a failure
        // proves that the function cleared it.
        CSfx* sound = reinterpret_cast<CSfx*>(1);
        HResult r = LoadObjectSound(path, &sound);
        if (!c.found) {
            EXPECT_EQ(r, kFail);
            EXPECT_EQ(sound, nullptr);
            continue;
        }
        ASSERT_EQ(r, kOk) << c.files;
        EXPECT_STREQ(path, c.found);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetPitchSpread(), c.pitchSpread) << c.files;
        EXPECT_FLOAT_EQ(sound->Params().userValue, c.companion ? 0.5f : 1.0f);
        EXPECT_FLOAT_EQ(sound->Params().minDistance, 1.0f);
        // The test frees the sound itself, as the call handed over ownership.
        delete sound;
    }
    CSfx* none = nullptr;
    char empty[256] = "";
    EXPECT_EQ(LoadObjectSound(empty, &none), kFail);
    EXPECT_EQ(LoadObjectSound(nullptr, &none), kFail);
}

// The pair of meshes decides the sound of a joint. The two wozek parts creak in either order and
// in any letter case, two crates get a break sound, and a mixed pair gets nothing.
TEST_F(WorldTest, JointSoundsByTheJoinedMeshes) {
    ASSERT_EQ(Load(ArenaFile{}), kOk);
    CMeshObject rama, kolko, crateA, crateB;
    std::strcpy(rama.path, "meshes\\dynamic\\WOZEK_RAMA.x");
    std::strcpy(kolko.path, "Meshes\\Dynamic\\wozek_kolko.x");
    std::strcpy(crateA.path, kCrate);
    std::strcpy(crateB.path, kCrate);
    struct Case {
        CMeshObject *a, *b;
        bool creak, breaks;
    } cases[] = {{&rama, &kolko, true, false},
                 {&kolko, &rama, true, false},
                 {&crateA, &crateB, false, true},
                 {&kolko, &crateA, false, false}};
    for (const Case& c : cases) {
        CPhysObject a, b;
        a.mesh = c.a;
        b.mesh = c.b;
        CPhysJoint joint;
        size_t before = sounds->gameSounds.size();
        CreateJointSounds(&joint, &a, &b);
        EXPECT_EQ(joint.creakSound != nullptr, c.creak);
        EXPECT_EQ(joint.breakSound != nullptr, c.breaks);
        // The sum adds a bool, so it expects exactly one new sound in the manager when either
        // applies and none otherwise.
        EXPECT_EQ(sounds->gameSounds.size(), before + (c.creak || c.breaks));
        if (joint.creakSound) EXPECT_EQ(joint.creakSound->Params().repeat, 1);
    }
}

// Gives a fighter a weapon, a collider and a sound that the unload will free, then checks that the
// fighter survives with all three set to null.
TEST_F(WorldTest, UnloadLeavesNoPointerToWhatWasFreed) {
    ArenaFile a;
    a.objects = {Record(1, {0, 0, 0}, kFloor, true), Record(2, {0, 0.4f, 4}, kCrate),
                 WeaponRecord(3, 0)};
    a.shapes = {CrateShape(2)};
    a.emitters = {ArenaEmitterRecord{}};
    ASSERT_EQ(Load(a), kOk);
    world.fighter1 = new CFighter(1, 0, 1.0f, 1.0f);
    world.fighter1->TakeWeapon(world.weapons[0]);
    world.fighter1->collider = world.physics->colliders[0];
    world.fighter1->moveSound =
        sounds->AddFighterSound(new CSfx(sounds.get(), u"none.wav", nullptr));
    // Half a second of simulation lets the crate and the weapon touch the ground, so that there
    // can be contacts in the memory for the unload to clear.
    for (int i = 0; i < 50; ++i) world.physics->Step(0.01);
    world.Unload();
    EXPECT_EQ(world.fighter1->weapon, nullptr);
    EXPECT_EQ(world.fighter1->collider, nullptr);
    EXPECT_EQ(world.fighter1->moveSound, nullptr);
    EXPECT_TRUE(world.weapons.empty());
    EXPECT_EQ(world.meshes, nullptr);
    EXPECT_EQ(world.emitters, nullptr);
    EXPECT_EQ(world.physics, nullptr);
    EXPECT_EQ(world.light, nullptr);
    EXPECT_TRUE(sounds->gameSounds.empty() && sounds->fighterSounds.empty());
    EXPECT_EQ(g_ContactMemory.count, 0);
    EXPECT_NE(world.fighter1, nullptr) << "the fighter objects stay";
}

}  // namespace

// Each refused path would harm or escape the loader in its own way: a pipe with no writer blocks
// on open, /dev/zero never ends, a folder is not a file, and one file is a byte over the mesh
// limit. The last two name the good floor mesh by routes that leave the game folder.
TEST_F(WorldTest, ObjectMeshesAreRegularFilesInsideTheGameFolder) {
    ASSERT_EQ(::mkfifo("Meshes/Test/pipe.x", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "Meshes/Test/zero.x");
    std::filesystem::create_directory("Meshes/Test/folder.x");
    ASSERT_TRUE(WriteBytes("Meshes/Test/huge.x", {}));
    // Sets the length without writing the data, so the big file costs almost nothing.
    std::filesystem::resize_file("Meshes/Test/huge.x", FileKindLimit(FileKind::Mesh) + 1);
    // Going up one folder and back in by this name reaches the floor mesh that does exist, so the
    // refusal comes from the path and not from a missing file.
    const std::string here = std::filesystem::current_path().filename().string();
    struct Case {
        std::string path;
        bool loaded;
    } cases[] = {
        {kFloor, true},
        {"Meshes\\Test\\pipe.x", false},
        {"Meshes\\Test\\zero.x", false},
        {"Meshes\\Test\\folder.x", false},
        {"Meshes\\Test\\huge.x", false},
        {"..\\" + here + "\\Meshes\\Test\\floor.x", false},
        {dir + "/Meshes/Test/floor.x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ArenaFile a;
        a.objects = {Record(1, {0, 0, 0}, c.path.c_str(), true)};
        // A refused mesh does not fail the arena; it only leaves the mesh count at 0.
        ASSERT_EQ(Load(a), kOk);
        EXPECT_EQ(world.meshCount, c.loaded ? 1 : 0);
        world.Release();
    }
}
