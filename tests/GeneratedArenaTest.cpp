// Fights on the generated data tree, its arenas, fighters and moves, stepped as the arena world
// steps them: the walls of every arena hold fighters driven hard into them (walking, running,
// carried back by combos, falling as a ragdoll) and weapons thrown at them, no roof hides the
// fighters from the camera, props knocked over rest on the floor, and a thrown weapon of every
// kind leaves its thrower's hand clear of the thrower and strikes the opponent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "Config.h"
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "MatchFixture.h"
#include "Rules.h"
#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "engine/physics/PhysObject.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "kestrune.h"
#include "makedata/MakeData.h"
#include "platform/sys/Sys.h"
#include "profile/Profile.h"

namespace {

// A stretch of wall: a point on its inner face and the unit normal pointing out of the arena.
struct Wall {
    const char* name;
    float x, z;
    float nx, nz;
};

struct ArenaWalls {
    int32_t location;
    std::vector<Wall> walls;
};

std::vector<ArenaWalls> AllWalls() {
    std::vector<ArenaWalls> all = {
        {LocationFabryka,
         {{"north", 0, 13, 0, 1},
          {"south", 0, -10, 0, -1},
          {"east", 15, 0, 1, 0},
          {"west", -22, -7, -1, 0}}},
        {LocationBasen,
         {{"north", 0, 14, 0, 1},
          {"south", 0, -9, 0, -1},
          {"east", 14, -2, 1, 0},
          {"west", -19, 5, -1, 0}}},
        {LocationZlomowisko,
         {{"north", 0, 16, 0, 1},
          {"south", 0, -13, 0, -1},
          {"east", 16.5f, 10, 1, 0},
          {"west", -16.5f, 10, -1, 0},
          {"north-east corner", 16.6f, 14.5f, 1, 0},
          {"north-west corner", -16.6f, 14.5f, -1, 0}}},
        {LocationBudowa,
         {{"north", 2, 16.7f, 0, 1},
          {"north corner", 14.5f, 18, 0, 1},
          {"east corner", 16.5f, 13.5f, 1, 0},
          {"south", 0, -12, 0, -1},
          {"east", 16.5f, 0, 1, 0},
          {"west", -16.5f, 0, -1, 0}}},
        {LocationParking,
         {{"north", -7.5f, 12, 0, 1},
          {"south", 0, -10, 0, -1},
          {"east", 16, 0, 1, 0},
          {"west", -16, 5, -1, 0}}},
        {LocationBlokowisko,
         {{"north", 0, 18, 0, 1},
          {"east", 22, 0, 1, 0},
          {"west", -22, 0, -1, 0},
          {"south fence", 0.5f, -15, 0, -1}}},
        {LocationTest,
         {{"north", 0, 10, 0, 1},
          {"south", 0, -23, 0, -1},
          {"east", 10, 0, 1, 0},
          {"west", -10, 0, -1, 0}}},
    };
    ArenaWalls cage{LocationKlatka, {}};
    static const char* const names[] = {"cage 0", "cage 1", "cage 2", "cage 3",
                                        "cage 4", "cage 5", "cage 6", "cage 7"};
    for (int i = 0; i < 8; ++i) {
        float a = 0.7853982f * i;
        cage.walls.push_back(
            {names[i], 3.7f * std::sin(a), 3.7f * std::cos(a), std::sin(a), std::cos(a)});
    }
    all.push_back(cage);
    return all;
}

class GeneratedArenaTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        ASSERT_TRUE(LinkGeneratedDataTree());
        savedVideo = g_VideoSettings;
        g_VideoSettings.dynamicObjects = 1;
        g_VideoSettings.arenaWeapons = 1;
        g_VideoSettings.fightersActive = 1;
        savedProfiles = g_Profiles;
        SysSetMessageBoxesShown(false);
        FakeClock::Install(100000);
    }
    void TearDown() override {
        g_World.Release();
        g_GameSettings = GameSettings();
        g_VideoSettings = savedVideo;
        g_Profiles = savedProfiles;
        g_GameState = StateNothing;
        FakeClock::Remove();
        g_Timer.Reset();
        TempDirTest::TearDown();
    }

    bool Load(int32_t location) {
        g_World.Release();
        g_Profiles = CProfileList();
        g_Profiles.AddProfile(u"Test", 0);
        SetUpComputerMatch(location, 2);
        g_GameSettings.mode = GameModeQuickOnePlayer;
        StartGame();
        if (g_GameState != StateInMatch || !g_World.fighter1 || !g_World.fighter2) return false;
        g_World.fighter1->health = g_World.fighter2->health = 100;
        return true;
    }

    static void Place(CFighter& f, float x, float z) {
        f.SetPosition(x, 0, z);
        f.prevPosition[0] = x;
        f.prevPosition[1] = 0;
        f.prevPosition[2] = z;
    }

    // One physics step as the arena world takes it.
    static void Step() {
        FakeClock::now += 10;
        g_Timer.Update();
        CFighter* f[2] = {g_World.fighter1, g_World.fighter2};
        for (CFighter* x : f) x->Move(0.01, false);
        g_World.physics->Step(0.01);
        for (CFighter* x : f) x->Move(0.0, true);
        g_World.physics->UpdateObjects();
    }

    VideoSettings savedVideo{};
    CProfileList savedProfiles;
};

float Beyond(const Wall& w, const Vec3& p) {
    return (p.x - w.x) * w.nx + (p.z - w.z) * w.nz;
}

const ArenaWalls& WallsOf(int32_t location) {
    static const std::vector<ArenaWalls> all = AllWalls();
    for (const ArenaWalls& a : all)
        if (a.location == location) return a;
    return all.front();
}

class ArenaWallsTest : public GeneratedArenaTest, public ::testing::WithParamInterface<int32_t> {};

// A way of driving fighter 1 (a) into the wall behind it or in front of it, step by step.
enum class Drive { Walk, Back, Run, Combos, Ragdoll };

TEST_P(ArenaWallsTest, FightersDrivenIntoEachWallStayInside) {
    struct Way {
        Drive drive;
        const char* name;
        float a, b;  // distances inside the wall; b negative: the opponent stands beyond it
    };
    const Way ways[] = {
        {Drive::Walk, "walking at an opponent beyond the wall", 1.2f, -3.0f},
        {Drive::Back, "stepping back from an opponent walking in", 0.8f, 1.6f},
        {Drive::Run, "running at an opponent beyond the wall", 2.5f, -3.0f},
        {Drive::Combos, "carried back by every paired combo", 0.8f, 1.6f},
        {Drive::Ragdoll, "knocked out into a ragdoll", 0.6f, 1.6f},
    };
    for (const Wall& w : WallsOf(GetParam()).walls) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(w.name) + ", " + way.name);
            ASSERT_TRUE(Load(GetParam()));
            CFighter& a = *g_World.fighter1;
            CFighter& b = *g_World.fighter2;
            Place(a, w.x - w.nx * way.a, w.z - w.nz * way.a);
            Place(b, w.x - w.nx * way.b, w.z - w.nz * way.b);
            Step();
            MoveId combo = 131;
            double next = 0;
            bool done = false;
            float worst = -1e9f;
            for (int s = 0; s < 3000 && !done; ++s) {
                const double t = s * 0.01;
                switch (way.drive) {
                    case Drive::Walk:
                        a.SetMove(MoveStepForward);
                        break;
                    case Drive::Back:
                        b.SetMove(MoveStepForward);
                        a.SetMove(MoveStepBack);
                        break;
                    case Drive::Run:
                        a.SetMove(MoveRun);
                        break;
                    case Drive::Combos:
                        if (t >= next) {
                            if (combo > 153) {
                                done = true;
                                break;
                            }
                            b.SetMove(combo);
                            a.SetMove(combo + 1);
                            next = t + b.moves[combo].duration + 0.3;
                            combo += 2;
                        }
                        break;
                    case Drive::Ragdoll:
                        if (s == 0) {
                            a.health = 0;
                            a.SetMove(MoveDuckKick1Reaction);
                        }
                        break;
                }
                if (way.drive != Drive::Combos && s >= 300) done = true;
                Step();
                if (way.drive == Drive::Ragdoll) {
                    for (const CPhysObject* part : a.body->parts) {
                        Vec3 p;
                        worst = std::max(worst, Beyond(w, part->GetPosition(p)));
                    }
                } else {
                    worst = std::max(worst, Beyond(w, a.GetGroundPosition(true)));
                }
            }
            EXPECT_LT(worst, 0.0f) << "beyond the wall";
        }
    }
}

TEST_P(ArenaWallsTest, WeaponsThrownAtEachWallStayInside) {
    // At the speeds a throw gives them: the lightest and fastest, two middling, the heaviest.
    struct Throw {
        WeaponType type;
        float speed;
    };
    const Throw throws[] = {
        {WeaponKastet, 40}, {WeaponKij, 20}, {WeaponGaspipe, 13.3f}, {WeaponSword, 10}};
    for (const Wall& w : WallsOf(GetParam()).walls) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(Load(GetParam()));
        // The fighters out of the way.
        Place(*g_World.fighter1, w.x - w.nx * 4 - w.nz, w.z - w.nz * 4 + w.nx);
        Place(*g_World.fighter2, w.x - w.nx * 4 + w.nz, w.z - w.nz * 4 - w.nx);
        std::vector<CWeapon*> thrown;
        float along = -1.2f;
        for (const Throw& k : throws) {
            const float at[3] = {w.x - w.nx * 1.5f - w.nz * along, 1.2f,
                                 w.z - w.nz * 1.5f + w.nx * along};
            const float upright[4] = {0, 0, 0, 1};
            along += 0.8f;
            CWeapon* weapon = new CWeapon(g_World.physics, k.type, at, upright);
            g_World.weapons.push_back(weapon);
            const float v[3] = {w.nx * k.speed, 1, w.nz * k.speed};
            weapon->Throw(v);
            thrown.push_back(weapon);
        }
        for (int s = 0; s < 300; ++s) {
            Step();
            for (size_t i = 0; i < thrown.size(); ++i) {
                float p[3];
                thrown[i]->GetPosition(p);
                // Its centre stays in front of the wall, give or take the weapon's thickness.
                ASSERT_LT(Beyond(w, {p[0], p[1], p[2]}), 0.1f)
                    << "weapon type " << throws[i].type << " after " << s << " steps";
            }
        }
    }
}

// The height of the lowest downward face of the arena's fixed geometry above (x, from, z),
// up to the given height; the height itself when there is none.
float CeilingAbove(float x, float from, float z, float upTo) {
    dGeomID ray = dCreateRay(nullptr, upTo - from);
    // Only faces that look down at the ray: from inside a solid its top is not a ceiling.
    dGeomRaySetParams(ray, 0, 1);
    dGeomRaySetClosestHit(ray, 1);
    dGeomRaySet(ray, x, from, z, 0, 1, 0);
    float lowest = upTo;
    for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next) {
        if (o->body) continue;
        for (int g = 0; g < o->geomCount; ++g) {
            dContactGeom c;
            if (dCollide(ray, o->geoms[g], 1, &c, sizeof c) > 0)
                lowest = std::min(lowest, float(c.pos[1]));
        }
    }
    dGeomDestroy(ray);
    return lowest;
}

// Nowhere inside the walls can the fighters fight under a roof lower than the camera fits
// under: the camera, at least its least distance from them, would see only the top of it,
// however high it climbed. A roof counts where it is wide enough for two fighters side by side.
TEST_P(ArenaWallsTest, NoLowRoofOverTheFloorInsideTheWalls) {
    ASSERT_TRUE(Load(GetParam()));
    const std::vector<Wall>& walls = WallsOf(GetParam()).walls;
    const float cameraFits = 1.0f + g_Camera.minDistance;
    const float headroom = 2.0f;           // lower, a fighter cannot stand under it
    constexpr int kCells = 97, kWide = 3;  // half-metre cells from -24 m; 1.5 m each way
    auto at = [](int i) { return -24.0f + 0.5f * float(i); };
    std::vector<uint8_t> roof(kCells * kCells);
    for (int i = 0; i < kCells; ++i)
        for (int k = 0; k < kCells; ++k) {
            bool inside = true;
            for (const Wall& w : walls) inside = inside && Beyond(w, {at(i), 0, at(k)}) < -0.5f;
            const float h = inside ? CeilingAbove(at(i), 0.05f, at(k), cameraFits) : cameraFits;
            roof[i * kCells + k] = h >= headroom && h < cameraFits;
        }
    int roofed = 0;
    Vec3 first{};
    for (int i = kWide; i < kCells - kWide; ++i)
        for (int k = kWide; k < kCells - kWide; ++k) {
            bool wide = true;
            for (int di = -kWide; di <= kWide && wide; ++di)
                for (int dk = -kWide; dk <= kWide && wide; ++dk)
                    wide = roof[(i + di) * kCells + k + dk];
            if (wide && roofed++ == 0) first = {at(i), 0, at(k)};
        }
    EXPECT_EQ(roofed, 0) << "fighters can fight under a low roof, first at x " << first.x << ", z "
                         << first.z;
}

class ArenaPropsTest : public GeneratedArenaTest, public ::testing::WithParamInterface<int32_t> {};

// A prop knocked onto any side comes to rest on the floor, not sunk into it: its shapes cover
// its mesh. Dropped from a little height onto each side in turn, away from the fighters.
TEST_P(ArenaPropsTest, PropsDroppedOnEachSideRestOnTheFloor) {
    struct Side {
        const char* name;
        float axis[3];
        float angle;
    };
    const Side sides[] = {{"upright", {1, 0, 0}, 0},
                          {"on its back", {1, 0, 0}, kPi},
                          {"on its left", {0, 0, 1}, kPi / 2},
                          {"on its right", {0, 0, 1}, -kPi / 2},
                          {"on its front", {1, 0, 0}, kPi / 2},
                          {"on its rear", {1, 0, 0}, -kPi / 2}};
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        ASSERT_TRUE(Load(GetParam()));
        Place(*g_World.fighter1, -30, -30);
        Place(*g_World.fighter2, 30, -30);
        std::vector<CPhysObject*> props;
        for (CPhysObject* o = g_World.physics->objectsHead; o; o = o->next) {
            // Props held to others by joints fall with them, not alone.
            if (o->type != PhysProp || !o->body || !o->mesh || dBodyGetNumJoints(o->body) > 0)
                continue;
            const dReal* p = dBodyGetPosition(o->body);
            const Quat q = QuatRotationAxis({side.axis[0], side.axis[1], side.axis[2]}, side.angle);
            const dQuaternion turned = {q.w, q.x, q.y, q.z};
            dBodySetQuaternion(o->body, turned);
            dBodySetPosition(o->body, p[0], p[1] + 1.0, p[2]);
            dBodyEnable(o->body);
            props.push_back(o);
        }
        for (int s = 0; s < 400; ++s) Step();
        for (CPhysObject* o : props)
            EXPECT_GT(o->mesh->LowestPoint(), -0.03f) << o->mesh->path << ", object " << o->arenaId;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLocation, ArenaPropsTest, ::testing::Range(0, kLocationCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(kLocationNames[info.param]);
                         });

INSTANTIATE_TEST_SUITE_P(EveryLocation, ArenaWallsTest, ::testing::Range(0, kLocationCount),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return std::string(kLocationNames[info.param]);
                         });

// Each kind of weapon thrown standing and crouching at an opponent 2 and 3 m away leaves the
// thrower's hand clear of the thrower and strikes the opponent hard enough to count.
TEST_F(GeneratedArenaTest, EveryWeaponThrownFliesAtTheOpponentClearOfTheThrower) {
    for (MoveId move : {MoveThrow, MoveDuckThrow}) {
        for (float d : {2.0f, 3.0f}) {
            for (int32_t type = 1; type <= 19; ++type) {
                SCOPED_TRACE("move " + std::to_string(move) + ", " + std::to_string(int(d)) +
                             " m, weapon type " + std::to_string(type));
                ASSERT_TRUE(Load(LocationTest));
                CFighter& a = *g_World.fighter1;
                CFighter& b = *g_World.fighter2;
                Place(a, -d / 2, -2);
                Place(b, d / 2, -2);
                const float hand[3] = {-d / 2, 1, -2}, upright[4] = {0, 0, 0, 1};
                CWeapon* weapon = new CWeapon(g_World.physics, type, hand, upright);
                g_World.weapons.push_back(weapon);
                a.TakeWeapon(weapon);
                for (int i = 0; i < 50; ++i) Step();
                a.SetMove(move);
                int released = -1;
                bool hit = false;
                for (int s = 0; s < 150 && !hit; ++s) {
                    Step();
                    if (released < 0 && !a.weapon) released = s;
                    if (released < 0) continue;
                    ASSERT_FALSE(a.body->hitWeapon == weapon && a.body->hitSpeed > 0)
                        << "the weapon struck its thrower " << s - released << " steps out";
                    hit = b.body->hitWeapon == weapon && b.body->hitSpeed > 5.0f;
                }
                ASSERT_GE(released, 0) << "never let go";
                EXPECT_LE(released, 35) << "let go late";
                EXPECT_TRUE(hit) << "missed the opponent";
            }
        }
    }
}

}  // namespace
