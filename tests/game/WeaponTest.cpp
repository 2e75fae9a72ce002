/*
 * Checks weapons from construction to impact: the body, mass, surface and bonuses a type gets, the
 * type an arena record's mesh path leads to, how a weapon is held and thrown, and whom it touches.
 * Builds() restates the expected figures, and the first test compares them with the ODE bodies and
 * geoms that the constructor made. The fixture holds one physics world and two lists of raw
 * pointers; Make and Part fill the lists, and Clear must empty them while that world still stands.
 * Game time comes from a fake clock, so a test moves the clock and then calls g_Timer.Update()
 * before it steps the physics.
 */
#include "game/Weapon.h"

#include <gtest/gtest.h>
#include <ode/ode.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Fighter/FighterBody.h"
#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "game/ArenaFile.h"
#include "game/World.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

namespace {

// The physics' own mesh hooks, before any test puts stand-ins behind them.
const PhysMeshHooks kMeshHooks = g_PhysMeshHooks;

// No turn, in x, y, z, w order. ODE keeps w first, so turns read back from a body go through
// QuatFromOde before they are compared.
const float kIdentity[4] = {0, 0, 0, 1};

// A cube of side 100 centred on the origin, as a weapon's mesh file.
XSceneData Cube() {
    XMeshData m;
    // Bits 0, 1 and 2 of k choose the sign of x, y and z: k = 5 (binary 101) is the corner (50,
    // -50, 50).
    for (int k = 0; k < 8; ++k)
        m.positions.push_back(
            {k & 1 ? 50.0f : -50.0f, k & 2 ? 50.0f : -50.0f, k & 4 ? 50.0f : -50.0f});
    m.normals.assign(8, Vec3{0, 1, 0});
    // Four triangles cover just the two sides at z = -50 and z = 50. Together they use all eight
    // corners, so the bounding box still measures 100 along each axis, which is what the scale
    // check needs.
    m.indices = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6};
    m.faceAttributes = {0, 0, 0, 0};
    return SceneWithMesh("weapon", m);
}

// A headless physics world of one match, in an empty working folder.
class WeaponTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Whatever hooks another test left are kept for TearDown, and the physics' own go in, so
        // the weapons here load meshes through the real code.
        savedHooks = g_PhysMeshHooks;
        g_PhysMeshHooks = kMeshHooks;
        g_PhysicsStep = 0.01;
        // The clock is replaced before the timer is reset, so the timer starts from 5000 and not
        // from the machine's time.
        FakeClock::Install(5000);
        g_Timer.Reset();
        phys = std::make_unique<CPhysWorld>();
    }
    void TearDown() override {
        // The weapons and parts have bodies in this world, so they go before it does. The hooks
        // are swapped back after that, once nothing made under them is left.
        Clear();
        phys.reset();
        g_PhysMeshHooks = savedHooks;
        g_PhysicsStep = 0;
        FakeClock::Remove();
        // Reset again after the fake clock is gone, or the timer would carry a fake time into the
        // next test.
        g_Timer.Reset();
        TempDirTest::TearDown();
    }
    // Everything made so far goes, and the physics world with it.
    void Clear() {
        for (CWeapon* w : weapons) {
            // The mesh is let go explicitly before the weapon itself is deleted.
            w->ReleaseMesh();
            delete w;
        }
        // Emptying the list matters: TearDown calls Clear again after a test that used FreshWorld,
        // and a pointer left here would be deleted twice.
        weapons.clear();
        for (CPhysObject* o : parts) {
            // Destroy runs while the world that holds the part's body and geom still exists.
            o->Destroy();
            delete o;
        }
        parts.clear();
    }
    // Gives a test a world without leftovers from its earlier cases. Pointers from Make and Part
    // are dead afterwards, and so is anything hung on the old phys, such as its fighterBodies
    // entries.
    void FreshWorld() {
        Clear();
        phys = std::make_unique<CPhysWorld>();
    }
    // The list owns the new weapon, so the returned pointer is good until Clear or FreshWorld. The
    // place is that of the weapon's own origin, not of its centre of mass.
    CWeapon* Make(int32_t type, const Vec3& at = {0, 1, 0}, const float* q = kIdentity) {
        const float p[3] = {at.x, at.y, at.z};
        return weapons.emplace_back(new CWeapon(phys.get(), type, p, q));
    }
    // A part of fighter 1 (type 12) or fighter 2 (20) standing at x, weightless.
    CPhysObject* Part(int32_t type, float x) {
        CPhysObject* o = parts.emplace_back(new CPhysObject);
        o->InitShape(phys->world, phys->space, PhysShapeBox, 0.5f, 1.8f, 0.5f, {x, 1.0f, 0},
                     QuatIdentity(), 60, true);
        o->SetCategory(type);
        o->subId = 2;  // the spine: not the forearm or hand that every weapon passes
        // Without gravity the part keeps its height through the many steps of the throw test, yet
        // a hit can still push it.
        dBodySetGravityMode(o->body, 0);
        return o;
    }
    // Contact joints the near callback makes between the weapon and the object.
    int Contacts(CWeapon* w, CPhysObject* o) {
        int n = 0;
        for (int i = 0; i < w->physics->geomCount; ++i)
            CPhysWorld::NearCallback(phys.get(), w->physics->geoms[i], o->geoms[0]);
        for (int i = 0; i < dBodyGetNumJoints(o->body); ++i)
            n += dJointGetType(dBodyGetJoint(o->body, i)) == dJointTypeContact;
        // Takes back what the callback left behind: joints, contact records and the fighters'
        // feedback. Otherwise a second call for the same part would count the first call's joints
        // again.
        dJointGroupEmpty(phys->contactGroup);
        g_ContactRecordCount = 0;
        for (auto& f : g_FighterContactFeedback) f.count = 0;
        return n;
    }

    // The lists below point at objects inside this world. Vectors of raw pointers free nothing by
    // themselves, so dropping phys without Clear would strand them.
    std::unique_ptr<CPhysWorld> phys;
    std::vector<CWeapon*> weapons;
    std::vector<CPhysObject*> parts;
    PhysMeshHooks savedHooks{};
};

// One expected collision shape. Offset and angles are measured in the weapon's own frame, before
// the body is moved to its centre of mass.
struct Shape {
    bool box;
    Vec3 offset;
    Vec3 size;  // box edges; capsule radius, length
    // Radians about x, y and z, handed to EulerToQuaternion in that order.
    Vec3 angles;
};
Shape Box(Vec3 offset, Vec3 size, Vec3 angles = {}) {
    return {true, offset, size, angles};
}
// Radius and length share the size field with the box edges; the third value stays 0 and is not
// read for a capsule.
Shape Capsule(Vec3 offset, float radius, float length, Vec3 angles) {
    return {false, offset, {radius, length, 0}, angles};
}
float Volume(const Shape& s) {
    if (s.box) return s.size.x * s.size.y * s.size.z;
    float r = s.size.x;
    // A cylinder plus the two half spheres at its ends, with pi r r taken out. For pret, r = 0.01
    // and length 0.678 give about 0.000314 * 0.6913 = 0.000217. As in ODE, the length leaves out
    // the round ends.
    return kPi * r * r * (s.size.y + 4.0f / 3.0f * r);
}

// One row of expected values for a weapon type. The same row names the mesh file that the test
// writes and the figures that it checks.
struct Build {
    int32_t type;
    const char* mesh;
    Vec3 scale;
    // The mass is that of the whole body, however many shapes share it.
    float mass, bounce;
    float damage, defence, reach;  // the holder's bonuses
    std::vector<Shape> shapes;
};

// Turns the 100-unit cube into one with edges of 0.8.
const Vec3 kScale{0.008f, 0.008f, 0.008f};
// An ODE capsule lies along its own Z axis. A quarter turn about X, about 1.57 radians, stands it
// along Y, the way a weapon's handle runs.
const Vec3 kUp{1.57f, 0, 0};

// The order of the shapes inside a row counts, because the test compares them index by index with
// the body's geoms. The figures are written out here and not read from the game's tables, so a
// change on either side makes the test fail.
std::vector<Build> Builds() {
    const Shape plungerHandle = Capsule({0.072f, 0.144f, -0.004f}, 0.014f, 0.392f, {1.488f, 0, 0});
    const Shape plungerCup = Box({0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f});
    // Copies the cup box and changes its turn alone, so the three cups of the plunger share one
    // place and one volume and pull the centre of mass the same way.
    auto cup = [&](float y) {
        Shape s = plungerCup;
        s.angles = {-0.076f, y, 0};
        return s;
    };
    // Stands three times in the sword's row with identical values. The repeats are deliberate
    // entries: they make three geoms and count three times in the weighted centre.
    const Shape blade = Box({0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f});
    const Shape pan = Box({0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f});
    // The pan works like the cup: one box, one tilt about x, and three different turns about z.
    auto panAt = [&](float z) {
        Shape s = pan;
        s.angles = {0.094f, 0, z};
        return s;
    };
    // Values follow the members of Build. A few rows stand out: klucz and pret are scaled
    // unevenly, maczuga alone has no bounce, and sword and maczuga have a damage bonus of 100
    // where the other rows stay at 0.75 or below.
    return {
        {1,
         "gaspipe",
         kScale,
         1.5f,
         0.2f,
         0.5f,
         0.5f,
         0.2f,
         {Capsule({0.072f, 0.112f, 0}, 0.02f, 0.412f, kUp),
          Capsule({0.072f, 0.328f, 0.02f}, 0.026f, 0.052f, {-0.76f, 0, 0})}},
        {2,
         "frenchtool",
         kScale,
         2,
         0.2f,
         0.7f,
         0.6f,
         0.3f,
         {Box({0.076f, 0.13f, 0}, {0.04f, 0.404f, 0.034f}),
          Box({0.05f, 0.286f, 0}, {0.054f, 0.252f, 0.034f}),
          Box({0.074f, 0.4f, 0}, {0.076f, 0.042f, 0.036f})}},
        {3,
         "klucz",
         {0.008f, 0.008f, 0.016f},
         1,
         0.2f,
         0.4f,
         0.4f,
         0.2f,
         {Box({0.076f, 0.13f, 0}, {0.044f, 0.414f, 0.018f}),
          Box({0.044f, 0.388f, 0}, {0.062f, 0.024f, 0.02f}, {0, 0, 1.026f}),
          Box({0.1f, 0.336f, 0}, {0.082f, 0.026f, 0.018f}, {0, 0, 1.026f}),
          Box({0.06f, 0.338f, 0}, {0.082f, 0.028f, 0.018f}, {0, 0, 2.6f})}},
        {4,
         "mlotek",
         kScale,
         1,
         0.2f,
         0.7f,
         0.5f,
         0.2f,
         {Capsule({0.072f, 0.134f, 0.002f}, 0.014f, 0.39f, kUp),
          Box({0.092f, 0.296f, 0.002f}, {0.119f, 0.044f, 0.03f}),
          Box({0.08f, 0.292f, 0.002f}, {0.14f, 0.032f, 0.03f}),
          Box({0.066f, 0.282f, 0.002f}, {0.166f, 0.014f, 0.03f})}},
        {5,
         "pret",
         {0.008f, 0.007f, 0.008f},
         1.5f,
         0.2f,
         0.4f,
         0.4f,
         0.4f,
         {Capsule({0.072f, 0.172f, 0}, 0.01f, 0.678f, kUp)}},
        {6,
         "kastet",
         kScale,
         0.5f,
         0.2f,
         0.2f,
         0.01f,
         0,
         {Box({0.106f, 0.012f, 0.004f}, {0.048f, 0.12f, 0.02f})}},
        {7,
         "bottle",
         kScale,
         1.5f,
         0.2f,
         0.3f,
         0.3f,
         0.15f,
         {Capsule({0.07f, 0.152f, 0.008f}, 0.022f, 0.362f, kUp),
          Capsule({0.07f, 0.21f, 0.006f}, 0.054f, 0.186f, kUp),
          Box({0.07f, 0.226f, 0.004f}, {0.074f, 0.272f, 0.074f})}},
        {8,
         "crowbar",
         kScale,
         1,
         0.2f,
         0.75f,
         0.5f,
         0.3f,
         {Capsule({0.072f, 0.174f, 0.002f}, 0.016f, 0.49f, {1.558f, -0.91f, 0.022f}),
          Capsule({0.034f, -0.12f, 0.002f}, 0.016f, 0.116f, {0.936f, -1.628f, 0.022f}),
          Capsule({0.084f, 0.452f, 0.002f}, 0.016f, 0.076f, {1, 1.628f, 0.022f}),
          Capsule({0.138f, 0.484f, 0.002f}, 0.016f, 0.05f, {-0.046f, -1.522f, 0.022f}),
          Box({0.19f, 0.47f, 0}, {0.078f, 0.026f, 0.042f}, {0, 0, -0.484f})}},
        {9,
         "fra",
         kScale,
         1.5f,
         0.2f,
         0.6f,
         0.7f,
         0.15f,
         {Capsule({0.072f, 0.104f, 0}, 0.016f, 0.282f, kUp),
          Box({0.077f, 0.224f, 0}, {0.016f, 0.046f, 0.026f})}},
        {10,
         "police_str",
         kScale,
         1,
         0.2f,
         0.7f,
         0.5f,
         0.3f,
         {Capsule({0.072f, 0.184f, 0}, 0.016f, 0.516f, kUp),
          Capsule({0.126f, 0.086f, 0}, 0.014f, 0.108f, {0, 1.57f, 0})}},
        {11,
         "palka",
         kScale,
         1,
         0.2f,
         0.5f,
         0.4f,
         0.2f,
         {Capsule({0.072f, 0.178f, 0}, 0.032f, 0.452f, kUp)}},
        {12,
         "przepychaczka",
         kScale,
         1,
         0.2f,
         0.2f,
         0.2f,
         0.3f,
         {plungerHandle, cup(0.22f), cup(-0.38f), cup(0.624f), plungerHandle}},
        {13,
         "kij",
         kScale,
         1,
         0.2f,
         0.3f,
         0.2f,
         0.35f,
         {Capsule({0.072f, 0.17f, 0.008f}, 0.014f, 0.534f, kUp)}},
        {14,
         "rurka",
         kScale,
         1,
         0.2f,
         0.45f,
         0.45f,
         0.2f,
         {Capsule({0.082f, 0.172f, 0}, 0.014f, 0.462f, {1.572f, 0, 0})}},
        {15,
         "walek",
         kScale,
         1.5f,
         0.2f,
         0.6f,
         0.45f,
         0.25f,
         {Capsule({0.082f, 0.218f, -0.004f}, 0.046f, 0.24f, kUp),
          Capsule({0.082f, 0.212f, -0.004f}, 0.018f, 0.4888f, kUp)}},
        {16,
         "tluczek",
         kScale,
         1.5f,
         0.2f,
         0.55f,
         0.4f,
         0.2f,
         {Capsule({0.08f, 0.226f, 0.006f}, 0.038f, 0.06f, {0, 1.57f, 0}),
          Capsule({0.08f, 0.086f, 0.004f}, 0.012f, 0.292f, kUp)}},
        {17,
         "rondel",
         kScale,
         2,
         0.2f,
         0.6f,
         0.5f,
         0.3f,
         {Box({0.074f, 0.07f, 0}, {0.032f, 0.298f, 0.026f}, {-0.036f, 0, 0}), panAt(0),
          panAt(-0.478f), panAt(0.5f)}},
        {18,
         "sword",
         kScale,
         8,
         0.2f,
         100,
         1,
         1,
         {blade, Box({0.07f, 0.132f, 0}, {0.254f, 0.088f, 0.04f}),
          Capsule({0.074f, 0.004f, 0.002f}, 0.03f, 0.212f, kUp), blade, blade}},
        {19,
         "maczuga",
         kScale,
         5,
         0,
         100,
         1,
         0.7f,
         {Capsule({0.07f, 0.32f, 0.016f}, 0.026f, 0.714f, kUp),
          Capsule({0.064f, 0.482f, -0.012f}, 0.156f, 0.142f, kUp),
          Capsule({0.06f, 0.4f, 0.014f}, 0.086f, 0.406f, kUp)}},
    };
}

TEST_F(WeaponTest, BuildersMakeEachWeaponsShapesMassAndBonuses) {
    // The mesh files have to be on disk before the first weapon is made, because the checks below
    // look at the loaded mesh and its bounding box.
    ASSERT_TRUE(FsCreateDirectories("Meshes\\Weapon"));
    for (const Build& b : Builds())
        ASSERT_TRUE(XSaveScene(std::string("Meshes\\Weapon\\") + b.mesh + ".x", Cube(), false));

    // Three different coordinates, none of them zero, so that swapped axes or a forgotten origin
    // cannot pass unnoticed.
    const Vec3 at{3, 1, -2};
    for (const Build& b : Builds()) {
        SCOPED_TRACE(b.mesh);
        // The weapons pile up at this one spot until TearDown. That does no harm, as nothing steps
        // the world in this test.
        CWeapon* w = Make(b.type, at);
        ASSERT_NE(w->physics, nullptr);
        ASSERT_NE(w->mesh, nullptr);
        EXPECT_EQ(w->type, b.type);
        EXPECT_STREQ(w->mesh->path, (std::string(".\\Meshes\\Weapon\\") + b.mesh + ".x").c_str());
        EXPECT_EQ(w->physics->type, PhysWeapon);
        // Two different owners: physics->owner leads from the physics object back to its weapon,
        // while the weapon's own owner is the number of the fighter holding it, 0 for nobody.
        EXPECT_EQ(w->physics->owner, w);
        EXPECT_EQ(w->physics->subId, 0);
        EXPECT_EQ(w->owner, 0);
        EXPECT_EQ(w->throwTime, 0);
        EXPECT_FLOAT_EQ(w->damageBonus, b.damage);
        EXPECT_FLOAT_EQ(w->defenceBonus, b.defence);
        EXPECT_FLOAT_EQ(w->reach, b.reach);

        // The surface: the builder's bounce, the other values their defaults.
        EXPECT_FLOAT_EQ(w->physics->bounce, b.bounce);
        EXPECT_FLOAT_EQ(w->physics->mu, 40);
        EXPECT_FLOAT_EQ(w->physics->softCfm, 0.001f);
        EXPECT_FLOAT_EQ(w->physics->softErp, 0.6f);
        EXPECT_FLOAT_EQ(w->physics->bounceVel, 0.1f);

        // The mesh, scaled once at load.
        ASSERT_NE(w->mesh->mesh, nullptr);
        // An edge of 100 times the scale: 0.8 for a scale of 0.008, but 1.6 along z for klucz.
        // Uneven rows like that one would show a scale applied to the wrong axis, or applied
        // twice.
        EXPECT_NEAR(w->mesh->boxMax[0] - w->mesh->boxMin[0], 100 * b.scale.x, 1e-4f);
        EXPECT_NEAR(w->mesh->boxMax[1] - w->mesh->boxMin[1], 100 * b.scale.y, 1e-4f);
        EXPECT_NEAR(w->mesh->boxMax[2] - w->mesh->boxMin[2], 100 * b.scale.z, 1e-4f);

        dBodyID body = w->physics->body;
        ASSERT_NE(body, nullptr);
        dMass mass;
        dBodyGetMass(body, &mass);
        EXPECT_NEAR(mass.mass, b.mass, 1e-5);

        // Every shape, repeated ones included, weighs in by its volume: the body sits at the
        // weighted centre and each shape keeps its place and turn about it.
        Vec3 centre;
        float volume = 0;
        for (const Shape& s : b.shapes) {
            // Sums place times volume, to be divided by the total volume below. For gaspipe the
            // volumes are about 0.000551 and 0.000184, so the centre's height is (0.112 * 0.000551
            // + 0.328 * 0.000184) / 0.000735, about 0.166.
            centre += s.offset * Volume(s);
            volume += Volume(s);
        }
        centre = centre / volume;
        // ODE keeps a body's position at its centre of mass, so the gaspipe's body stands near
        // height 1.166 although the weapon was placed at 1.
        Vec3 bodyAt = Vec3FromOde(dBodyGetPosition(body));
        EXPECT_NEAR(bodyAt.x, at.x + centre.x, 1e-4f);
        EXPECT_NEAR(bodyAt.y, at.y + centre.y, 1e-4f);
        EXPECT_NEAR(bodyAt.z, at.z + centre.z, 1e-4f);

        // Stops here on a wrong count, since the loop below indexes geoms by the row's shapes.
        ASSERT_EQ(w->physics->geomCount, int(b.shapes.size()));
        for (size_t i = 0; i < b.shapes.size(); ++i) {
            SCOPED_TRACE(i);
            const Shape& s = b.shapes[i];
            dGeomID g = w->physics->geoms[i];
            if (s.box) {
                ASSERT_EQ(dGeomGetClass(g), dBoxClass);
                dVector3 edges;
                dGeomBoxGetLengths(g, edges);
                EXPECT_NEAR(edges[0], s.size.x, 1e-6);
                EXPECT_NEAR(edges[1], s.size.y, 1e-6);
                EXPECT_NEAR(edges[2], s.size.z, 1e-6);
            } else {
                ASSERT_EQ(dGeomGetClass(g), dCapsuleClass);
                dReal radius, length;
                dGeomCapsuleGetParams(g, &radius, &length);
                EXPECT_NEAR(radius, s.size.x, 1e-6);
                EXPECT_NEAR(length, s.size.y, 1e-6);
            }
            // ODE gives a geom's offset from the body's centre of mass; adding the centre returns
            // it to the weapon's frame. The gaspipe's first capsule lies at about -0.054 from the
            // centre, and -0.054 + 0.166 is the 0.112 of its row.
            Vec3 offset = Vec3FromOde(dGeomGetOffsetPosition(g)) + centre;
            EXPECT_NEAR(offset.x, s.offset.x, 1e-5f);
            EXPECT_NEAR(offset.y, s.offset.y, 1e-5f);
            EXPECT_NEAR(offset.z, s.offset.z, 1e-5f);
            dQuaternion q;
            dGeomGetOffsetQuaternion(g, q);
            Quat want;
            EulerToQuaternion(want, s.angles.x, s.angles.y, s.angles.z);
            // A quaternion and its negative are the same turn, so the dot product may be 1 or -1
            // and its size alone is compared.
            EXPECT_NEAR(std::fabs(QuatDot(QuatFromOde(q), want)), 1, 1e-5f);
        }
    }
}

// Two separate fallbacks are checked: body, mass and mesh path come from the gaspipe, while the
// bonus is looked up by number. So type 0 gets a gaspipe's body with no damage bonus, and the type
// field keeps the number that was passed in.
TEST_F(WeaponTest, TypesWithoutABuilderAreGaspipes) {
    struct Case {
        int32_t type;
        float damage;  // the bonus taken from the table
    };
    // Type 0 has its own row of zeros; values beyond the table take the gaspipe's row.
    const Case cases[] = {{0, 0}, {25, 0.5f}, {-3, 0.5f}};
    for (const Case& k : cases) {
        CWeapon* w = Make(k.type);
        ASSERT_NE(w->physics, nullptr) << k.type;
        EXPECT_EQ(w->type, k.type);
        EXPECT_STREQ(w->mesh->path, ".\\Meshes\\Weapon\\gaspipe.x");
        EXPECT_EQ(w->physics->geomCount, 2);
        dMass mass;
        dBodyGetMass(w->physics->body, &mass);
        EXPECT_NEAR(mass.mass, 1.5, 1e-5);
        EXPECT_FLOAT_EQ(w->damageBonus, k.damage) << k.type;
    }
}

TEST_F(WeaponTest, NothingIsMadeWithoutAWorldOrAPlace) {
    const float p[3] = {0, 1, 0};
    // Built directly, because Make passes its own world and place. These three live on the stack
    // and must stay out of the weapons list, which Clear deletes.
    CWeapon noWorld(nullptr, WeaponSword, p, kIdentity);
    CWeapon noPlace(phys.get(), WeaponSword, nullptr, kIdentity);
    CWeapon noTurn(phys.get(), WeaponSword, p, nullptr);
    for (CWeapon* w : {&noWorld, &noPlace, &noTurn}) {
        EXPECT_EQ(w->physics, nullptr);
        EXPECT_EQ(w->mesh, nullptr);
        EXPECT_EQ(w->type, WeaponNone);
        EXPECT_EQ(w->reach, 0);
    }
    // Two of the three were given a real world, and still nothing was entered in its list of
    // objects.
    EXPECT_EQ(phys->objectsHead, nullptr);
}

TEST_F(WeaponTest, ArenaRecordsChooseTheTypeByMeshPath) {
    struct Case {
        const char* path;
        int32_t type;
        float mass;  // the builder's, whatever the record says
    };
    // Upper and lower case are the same, but the path must match through its extension: sword
    // without .x falls back to the gaspipe, as do a path of another mesh and an empty one.
    const Case cases[] = {
        {"MESHES\\WEAPON\\SWORD.X", WeaponSword, 8},
        {"Meshes\\weapon\\frenchtool.x", WeaponFrenchtool, 2},
        {"Meshes\\weapon\\kastet.x", WeaponKastet, 0.5f},
        {"meshes\\weapon\\pret.X", WeaponPret, 1.5f},
        {"Meshes\\weapon\\maczuga.x", WeaponMaczuga, 5},
        {"Meshes\\Dynamic\\skrzynka.x", WeaponGaspipe, 1.5f},
        {"Meshes\\weapon\\sword", WeaponGaspipe, 1.5f},
        {"", WeaponGaspipe, 1.5f},
    };
    // A turn other than none, so that a mix-up between the record's x, y, z, w order and ODE's
    // order would be seen.
    Quat turn = QuatRotationAxis({0, 1, 0}, 0.7f);
    for (const Case& k : cases) {
        ArenaObjectRecord r;
        // Also supplies the closing zero of meshPath, because the strncpy below copies at most one
        // byte less than the array holds.
        std::memset(&r, 0, sizeof r);
        // Only the place and the path count; the record's own scale and mass do not.
        r.position[0] = 4, r.position[1] = 0.5f, r.position[2] = -1;
        r.orientation[0] = turn.x, r.orientation[1] = turn.y, r.orientation[2] = turn.z,
        r.orientation[3] = turn.w;
        r.scale[0] = r.scale[1] = r.scale[2] = 3;
        r.mass = 40;
        r.weapon = 1;
        std::strncpy(r.meshPath, k.path, sizeof r.meshPath - 1);
        CWeapon* w = weapons.emplace_back(new CWeapon(phys.get(), r));
        EXPECT_EQ(w->type, k.type) << k.path;
        ASSERT_NE(w->physics, nullptr);
        // Column 2 of the table's row is the reach; the row is chosen by the type found from the
        // path.
        EXPECT_FLOAT_EQ(w->reach, WeaponStatTable[k.type][2]) << k.path;
        dMass mass;
        dBodyGetMass(w->physics->body, &mass);
        EXPECT_NEAR(mass.mass, k.mass, 1e-5) << k.path;
        Quat q = QuatFromOde(dBodyGetQuaternion(w->physics->body));
        EXPECT_NEAR(std::fabs(QuatDot(q, turn)), 1, 1e-5f);
    }
    // A round trip through the table of names: the path built from a type's mesh name has to lead
    // back to that type.
    for (int t = WeaponGaspipe; t <= WeaponMaczuga; ++t)
        EXPECT_EQ(WeaponTypeOfMesh(
                      (std::string("Meshes\\weapon\\") + kWeaponMeshNames[t] + ".x").c_str()),
                  t);
    EXPECT_EQ(WeaponTypeOfMesh(nullptr), WeaponGaspipe);
}

TEST_F(WeaponTest, AnArenaRecordsPathNeedNotEndInside) {
    ArenaObjectRecord r;
    // Fills the whole record, so meshPath holds no zero byte and a reader has to stop at the
    // array's size by itself. The place and turn are then overwritten, since those bytes read as
    // floats would be enormous.
    std::memset(&r, 'x', sizeof r);
    r.orientation[0] = r.orientation[1] = r.orientation[2] = 0, r.orientation[3] = 1;
    r.position[0] = r.position[1] = r.position[2] = 1;
    CWeapon* w = weapons.emplace_back(new CWeapon(phys.get(), r));
    EXPECT_EQ(w->type, WeaponGaspipe);
}

TEST_F(WeaponTest, OwnerAndHandPlacement) {
    CWeapon* w = Make(WeaponCrowbar);
    for (int32_t owner : {1, 2, 3}) {
        w->SetOwner(owner);
        EXPECT_EQ(w->owner, owner);
        // The number is kept in the weapon and in its physics object. Throw later clears the
        // second and leaves the first.
        EXPECT_EQ(w->physics->subId, owner);
    }
    // Held in a hand: the body goes where the hand puts it, at once.
    Mat4 hand = MatrixRotationY(0.5f) * MatrixTranslation(2, 1.3f, -4);
    w->SetTransform(hand);
    float p[3];
    w->GetPosition(p);
    // The hand matrix places the weapon's own origin, but GetPosition is compared with the body's
    // centre of mass, so centreOffset is applied before the hand.
    Vec3 want = Vec3TransformCoord({0, 0, 0}, w->physics->centreOffset * hand);
    EXPECT_NEAR(p[0], want.x, 1e-5f);
    EXPECT_NEAR(p[1], want.y, 1e-5f);
    EXPECT_NEAR(p[2], want.z, 1e-5f);
    // Being carried must leave no speed behind: the weapon is set in place, not flung there.
    Vec3 v = Vec3FromOde(dBodyGetLinearVel(w->physics->body));
    EXPECT_EQ(v, (Vec3{0, 0, 0}));
}

TEST_F(WeaponTest, ThrowFreesTheWeaponAndSpinsItOnlyWhenItMovesAcross) {
    struct Case {
        Vec3 velocity;
        bool spins;
    };
    // Sideways movement decides, not speed: 5 straight up gives no spin, while 0.01 along x
    // already does.
    const Case cases[] = {
        {{0, 5, 0}, false},  // straight up
        {{0, 0, 0}, false},  // a drop
        {{0.01f, 0, 0}, true}, {{6, 2, -3}, true}, {{0, -1.5f, 20}, true},
    };
    for (const Case& k : cases) {
        // The clock moves on before each throw, so a throwTime that was not written anew would
        // differ from the timer.
        FakeClock::now += 1234;
        g_Timer.Update();
        // Tilts the weapon so that its own Z axis is not the world's. A torque about the world's Z
        // would then show up in local[1] below. Passing the address of x hands the four parts over
        // as an array.
        const Quat tilt = QuatRotationAxis({1, 0, 0}, 0.8f);
        CWeapon* w = Make(WeaponGaspipe, {0, 1, 0}, &tilt.x);
        w->SetOwner(2);
        dBodyID body = w->physics->body;
        // A force left waiting on the body. ODE does not wake a body for it, and Throw has to
        // clear it, as the zero force checked below shows.
        dBodyAddForce(body, 50, 0, 0);
        ASSERT_FALSE(dBodyIsEnabled(body)) << "a new weapon rests until touched";

        const float v[3] = {k.velocity.x, k.velocity.y, k.velocity.z};
        w->Throw(v);
        EXPECT_TRUE(dBodyIsEnabled(body));
        EXPECT_EQ(w->physics->subId, 0) << "free";
        EXPECT_EQ(w->owner, 2) << "the thrower is kept";
        EXPECT_FLOAT_EQ(w->throwTime, float(g_Timer.GetTime()));
        EXPECT_EQ(Vec3FromOde(dBodyGetLinearVel(body)), k.velocity);
        EXPECT_EQ(Vec3FromOde(dBodyGetForce(body)), (Vec3{0, 0, 0}));
        // The spin is about the weapon's own Z axis.
        Vec3 torque = Vec3FromOde(dBodyGetTorque(body));
        // ODE keeps the torque in world axes, so it is turned back into the body's axes before the
        // check against -2000 about Z.
        dVector3 local;
        dBodyVectorFromWorld(body, torque.x, torque.y, torque.z, local);
        EXPECT_NEAR(local[2], k.spins ? -2000 : 0, 1e-2) << k.velocity.x;
        EXPECT_NEAR(local[0], 0, 1e-2);
        EXPECT_NEAR(local[1], 0, 1e-2);
    }
}

TEST_F(WeaponTest, HeldWeaponPassesThroughItsHolderOnly) {
    struct Case {
        int32_t holder;  // FighterController
        int32_t partOf;  // the part's type: 12 fighter 1, 20 fighter 2
        bool touches;
    };
    // Numbers 2 and 3 both stand for fighter 2, so a weapon held by either passes through parts of
    // type 20 and touches those of type 12. Holder 1 is the reverse.
    const Case cases[] = {
        {1, PhysFighter1Part, false}, {2, PhysFighter2Part, false}, {3, PhysFighter2Part, false},
        {2, PhysFighter1Part, true},  {3, PhysFighter1Part, true},  {1, PhysFighter2Part, true},
    };
    float x = -40;
    for (const Case& k : cases) {
        x += 10;  // each case on a spot of its own
        CPhysObject* part = Part(k.partOf, x);
        CWeapon* w = Make(WeaponSword);
        w->SetOwner(k.holder);
        // At this height the sword's blade reaches from about 0.69 to 1.56 and crosses the part,
        // whose centre is at 1. An absent contact is therefore due to the holder and not to a gap.
        w->SetTransform(MatrixTranslation(x, 0.6f, 0));
        EXPECT_EQ(Contacts(w, part) > 0, k.touches) << k.holder << " " << k.partOf;
        // Dropped, it touches whoever it meets.
        const float still[3] = {0, 0, 0};
        // With no speed and no step in between, the weapon stays where it was. Only its free state
        // has changed, so the holder's own part now gives contacts too.
        w->Throw(still);
        EXPECT_GT(Contacts(w, part), 0) << k.holder << " " << k.partOf;
    }
}

TEST_F(WeaponTest, ThrownWeaponHitsTheOpponentFastAndSoon) {
    struct Case {
        int32_t thrower;  // FighterController of the thrower
        int target;       // 0 fighter 1, 1 fighter 2
        WeaponType type;
        Vec3 velocity;
    };
    const Case cases[] = {
        {2, 0, WeaponGaspipe, {8, 1, 0}},
        {3, 0, WeaponSword, {10, 1, 0}},
        {1, 1, WeaponKastet, {-7, 1.5f, 0}},
        {3, 0, WeaponMaczuga, {6, 2, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.thrower);
        // The last case's weapon and part would stand in the way of this throw.
        FreshWorld();
        // The fighters' records of what hit them; their own parts live in a world of their
        // own, so that only the part below stands in this one.
        CPhysWorld elsewhere;
        CFighterBody bodies[2] = {{elsewhere.world, elsewhere.space, PhysFighter1Part, 1},
                                  {elsewhere.world, elsewhere.space, PhysFighter2Part, 1}};
        phys->fighterBodies[0] = &bodies[0];
        phys->fighterBodies[1] = &bodies[1];
        Part(k.target == 0 ? PhysFighter1Part : PhysFighter2Part, 0);
        // Starts two units away, on the side it flies from. At a speed of 8 that is about 25 steps
        // of 0.01, far below the limit of 500.
        float startX = k.velocity.x > 0 ? -2.0f : 2.0f;
        CWeapon* w = Make(k.type, {startX, 1.1f, 0});
        w->SetOwner(k.thrower);
        const float v[3] = {k.velocity.x, k.velocity.y, k.velocity.z};
        w->Throw(v);

        bool hit = false;
        for (int step = 0; step < 500 && !hit; ++step) {
            // Clock, timer, step, objects: the time is already current when contacts are handled.
            // Ten clock units go with a step of 0.01, so 500 steps make up the 5 seconds allowed
            // below.
            FakeClock::now += 10;
            g_Timer.Update();
            phys->Step(0.01);
            phys->UpdateObjects();
            CFighterBody& fb = bodies[k.target];
            EXPECT_EQ(bodies[1 - k.target].hitSpeed, 0) << "the other fighter is not touched";
            if (fb.hitSpeed > 0) {
                hit = true;
                EXPECT_EQ(fb.hitWeapon, w);
                EXPECT_GT(fb.hitSpeed, 5.0f) << "fast enough to count";
                EXPECT_LT(g_Timer.GetTime() - w->throwTime, 5.0) << "soon enough to count";
                // The fighter tells its own throw by the owner the weapon keeps.
                EXPECT_EQ(w->owner, k.thrower);
                // The target index counts from 0 and fighter numbers from 1, so target 0 is
                // compared with owner 1.
                EXPECT_NE(w->owner, k.target + 1);
            }
        }
        // The checks inside the loop run only on a hit, so a weapon that flew past would otherwise
        // pass.
        EXPECT_TRUE(hit);
        // The bodies array ends with this turn of the loop while phys lives on, so the world must
        // not keep pointers into it.
        phys->fighterBodies[0] = phys->fighterBodies[1] = nullptr;
    }
}

}  // namespace
