/*
 * Checks CPhysObject and the conversions between the game's maths types and ODE's by building real
 * ODE bodies and reading them back through ODE's own getters. A test fills a record or calls one
 * of the Init methods, drives the object with a pose, a target or a few world steps, then compares
 * the result with values worked out by hand. Objects from Make belong to the fixture, which
 * destroys them before the space and the world that hold their geoms and bodies. The physics step
 * length and the video settings are process-wide, so whoever changes them puts them back to 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Config.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysicsTestUtil.h"
#include "game/World.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A tolerance of 0 asks for exact equality. A NaN in either vector fails at any tolerance, because
// EXPECT_NEAR needs the difference to compare as not above it.
void ExpectNear(const Vec3& a, const Vec3& b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void ExpectMatrixNear(const Mat4& a, const Mat4& b, float tol) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << "," << c;
}

// fakeHooks is a member, so it is in place before SetUp makes the first object and outlasts the
// deletes in TearDown.
struct PhysicsFixture : ::testing::Test {
    FakeMeshHooks fakeHooks;
    void SetUp() override {
        // Kinematic drives divide by this step: 0.05 m in 0.01 s gives 5 m/s. TearDown sets it
        // back to 0, the value that stands for a world not yet updated.
        g_PhysicsStep = 0.01;
        world = dWorldCreate();
        dWorldSetGravity(world, 0, -9.81, 0);
        space = dSimpleSpaceCreate(nullptr);
    }
    void TearDown() override {
        // The order matters: dSpaceDestroy frees the geoms still in the space and dWorldDestroy
        // the bodies still in the world, so an object destroyed after them would release handles
        // that are already gone.
        for (CPhysObject* o : made) {
            o->Destroy();
            delete o;
        }
        dSpaceDestroy(space);
        dWorldDestroy(world);
        g_PhysicsStep = 0;
    }
    // The fixture owns the result, so a test that stops early at an ASSERT still has its objects
    // destroyed.
    CPhysObject* Make() { return made.emplace_back(new CPhysObject); }

    dWorldID world;
    dSpaceID space;
    std::vector<CPhysObject*> made;
};

// The rotation the game builds for row vectors and the one ODE builds from the converted
// quaternion or matrix turn every vector the same way.
TEST(OdeConvert, RotationsAgreeWithOde) {
    // No turn, a quarter turn about X alone, one about Y alone, and a mix of all three angles,
    // which is the entry that shows a wrong order of axes.
    const Vec3 angles[] = {{0, 0, 0}, {1.57f, 0, 0}, {0, 1.57f, 0}, {0.3f, -1.1f, 2.4f}};
    const Vec3 v{0.3f, -1.2f, 2.0f};
    for (const Vec3& a : angles) {
        Quat q;
        EulerToQuaternion(q, a.x, a.y, a.z);
        // With row vectors the leftmost factor acts first: Z, then X, then Y. EulerToQuaternion
        // has to follow the same order, or the mixed angles disagree.
        Mat4 m = MatrixRotationZ(a.z) * MatrixRotationX(a.x) * MatrixRotationY(a.y);
        Vec3 expected = Vec3TransformNormal(v, m);
        ExpectNear(Vec3TransformNormal(v, MatrixRotationQuaternion(q)), expected, 1e-5f);

        dQuaternion oq;
        ToOde(q, oq);
        dMatrix3 fromQuat, fromMatrix;
        dRfromQ(fromQuat, oq);
        ToOde(m, fromMatrix);
        dVector3 in = {v.x, v.y, v.z, 0}, out1, out2;
        // dMultiply0_331 multiplies a matrix by a column vector, while the game computes v * m.
        // ToOde therefore has to hand over the transpose of m for both products to match.
        dMultiply0_331(out1, fromQuat, in);
        dMultiply0_331(out2, fromMatrix, in);
        ExpectNear(Vec3FromOde(out1), expected, 1e-5f);
        ExpectNear(Vec3FromOde(out2), expected, 1e-5f);
        // ODE keeps w in the first element of a quaternion and the game's record keeps it last, so
        // x and w would come back exchanged or shifted if the conversions disagreed on the order.
        Quat back = QuatFromOde(oq);
        EXPECT_FLOAT_EQ(back.x, q.x);
        EXPECT_FLOAT_EQ(back.w, q.w);
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
    }
}

// Tries every ordered pair of the listed types with two overlapping spheres and compares what the
// space reports with the table. Only the category and collide bits can make the outcome differ
// from pair to pair.
TEST(PhysCategory, TypesMeetAsDesigned) {
    // Every pair that can touch; all others never meet.
    const int32_t types[] = {1, 2, 12, 20, 44, 52, 64, 128, 256, 512, 1024};
    const std::pair<int32_t, int32_t> meet[] = {
        {1, 2},   {1, 12},    {1, 20},  {1, 44},    {1, 52},     {1, 64},     {1, 128},
        {1, 512}, {2, 2},     {2, 12},  {2, 20},    {2, 44},     {2, 52},     {2, 64},
        {2, 512}, {12, 44},   {12, 52}, {12, 64},   {12, 1024},  {20, 44},    {20, 52},
        {20, 64}, {20, 1024}, {44, 44}, {44, 52},   {44, 64},    {44, 1024},  {52, 52},
        {52, 64}, {52, 1024}, {64, 64}, {64, 1024}, {128, 1024}, {512, 1024},
    };
    dWorldID world = dWorldCreate();
    dSpaceID space = dSimpleSpaceCreate(nullptr);
    for (int32_t ta : types) {
        for (int32_t tb : types) {
            CPhysObject a, b;
            // The centres are 0.2 apart with radii of 0.5, so the bounding boxes overlap in every
            // round. Both objects are destroyed at the end of the round, which leaves at most one
            // pair to report.
            a.InitShape(world, space, PhysShapeSphere, 0.5f, 0, 0, {0, 5, 0}, {}, 1, true);
            b.InitShape(world, space, PhysShapeSphere, 0.5f, 0, 0, {0.2f, 5, 0}, {}, 1, true);
            a.SetCategory(ta);
            b.SetCategory(tb);
            int pairs = 0;
            // The callback only counts and makes no contacts: the test is about which pairs the
            // space lets through, before any shape test.
            dSpaceCollide(space, &pairs,
                          [](void* d, dGeomID, dGeomID) { ++*static_cast<int*>(d); });
            bool expected = false;
            // The table lists each pair once, so both orders are tried here.
            for (auto [x, y] : meet) expected |= (x == ta && y == tb) || (x == tb && y == ta);
            EXPECT_EQ(pairs == 1, expected) << ta << " with " << tb;
            a.Destroy();
            b.Destroy();
        }
    }
    // A type outside the table meets everything, markers included.
    PhysCategory other = PhysCategoryOf(7);
    // ODE pairs two geoms when either one's collide bits include the other's category, so the mask
    // of type 7 alone is enough to prove the meeting.
    for (int32_t t : types) EXPECT_TRUE(other.collide & PhysCategoryOf(t).category) << t;
    dSpaceDestroy(space);
    dWorldDestroy(world);
}

// The body's origin lies at the common centre of mass, while resetMatrix keeps the pose of the
// record. GetPosition returns the former, so the two differ whenever the shapes are not balanced
// about the record's origin.
TEST_F(PhysicsFixture, CompoundPropCentresItsMassAndKeepsItsPose) {
    Quat rot;
    EulerToQuaternion(rot, 0, 0.7f, 0);
    ArenaObjectRecord rec = MakeObjectRecord(5, {3, 1, -2}, false);
    // The record stores its quaternion as x, y, z, w.
    rec.orientation[0] = rot.x;
    rec.orientation[1] = rot.y;
    rec.orientation[2] = rot.z;
    rec.orientation[3] = rot.w;
    // Two equal boxes at x = 0 and x = 2: the centre of mass sits at x = 1.
    ArenaShapeRecord shapes[] = {MakeShape(5, 1, {0, 0, 0}, {1, 1, 1}),
                                 MakeShape(5, 1, {2, 0, 0}, {1, 1, 1})};
    FakeMesh mesh;
    CPhysObject* o = Make();
    o->InitFromDesc(world, space, rec, mesh.Get(), shapes, 2);
    ASSERT_TRUE(o->body);
    EXPECT_EQ(o->type, PhysProp);
    EXPECT_EQ(o->arenaId, 5u);
    EXPECT_EQ(o->geomCount, 2);
    EXPECT_FALSE(dBodyIsEnabled(o->body));
    // The local centre (1, 0, 0) is turned by the record's rotation before its position is added:
    // x becomes 3 + cos 0.7, about 3.765, and y stays 1.
    Vec3 centre = Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(rot)) + Vec3{3, 1, -2};
    Vec3 p;
    ExpectNear(o->GetPosition(p), centre, 1e-5f);
    Mat4 pose = MatrixRotationQuaternion(rot) * MatrixTranslation(3, 1, -2);
    ExpectMatrixNear(o->resetMatrix, pose, 1e-5f);
    dMass m;
    dBodyGetMass(o->body, &m);
    EXPECT_NEAR(m.mass, 2.0, 1e-9) << "no mass given: two unit boxes at density 1";
    // ODE requires a body's centre of mass to be at the body's own origin, so the offset must have
    // been moved into the geoms.
    EXPECT_NEAR(m.c[0], 0, 1e-9);

    // The record's mass is the total for the whole object and is not applied per shape: two boxes
    // still weigh 30, not 60.
    rec.mass = 30;
    CPhysObject* heavy = Make();
    heavy->InitFromDesc(world, space, rec, mesh.Get(), shapes, 2);
    dBodyGetMass(heavy->body, &m);
    EXPECT_NEAR(m.mass, 30.0, 1e-9);
}

TEST_F(PhysicsFixture, RotatedShapeMassTurnsWithTheShape) {
    // A long box turned a quarter about Y lies along Z: its inertia about Z is the small one.
    ArenaObjectRecord rec = MakeObjectRecord(1, {}, false);
    // The third angle, 0.4, adds a turn about Z, so an inertia turned in the wrong order of axes
    // would not fit.
    ArenaShapeRecord shape = MakeShape(1, 1, {}, {4, 0.5f, 0.5f}, {0, kPi / 2, 0.4f});
    FakeMesh mesh;
    CPhysObject* o = Make();
    o->InitFromDesc(world, space, rec, mesh.Get(), &shape, 1);
    dMass m;
    dBodyGetMass(o->body, &m);
    Quat q;
    EulerToQuaternion(q, 0, kPi / 2, 0.4f);
    Vec3 longAxis = Vec3TransformNormal({1, 0, 0}, MatrixRotationQuaternion(q));
    dVector3 axis = {longAxis.x, longAxis.y, longAxis.z, 0}, out;
    // For a principal axis the inertia tensor only scales the vector. With a mass of 1 the factor
    // along the box is 0.5 / 12, about 0.042, against 16.25 / 12, about 1.354, across it, so a
    // tensor that was not turned with the shape misses by far.
    dMultiply0_331(out, m.I, axis);
    // The long axis is a principal axis with the smallest moment: I a = (m/12)(h^2 + d^2) a.
    double small = m.mass / 12.0 * (0.25 + 0.25);
    ExpectNear(Vec3FromOde(out), longAxis * static_cast<float>(small), 1e-4f);
}

// The whole path decides the type, without regard to case: Wall2.x in the same folder is ordinary
// static geometry. A static object gets one triangle mesh geom and no body.
TEST_F(PhysicsFixture, StaticRecordsBecomeMeshesByPath) {
    struct Case {
        const char* path;
        int32_t type;
    } cases[] = {{"Meshes\\Dynamic\\Wall.x", PhysWallMesh},
                 {"meshes\\DYNAMIC\\wall.X", PhysWallMesh},
                 {"Meshes\\Dynamic\\Wall2.x", PhysStatic},
                 {"Meshes\\Fabryka\\floor.x", PhysStatic}};
    FakeMesh mesh = FakeMesh::Grid(5, 2, 0);
    for (const Case& c : cases) {
        CPhysObject* o = Make();
        o->InitFromDesc(world, space, MakeObjectRecord(2, {0, 1, 0}, true, c.path), mesh.Get(),
                        nullptr, 0);
        EXPECT_EQ(o->type, c.type) << c.path;
        EXPECT_FALSE(o->body);
        ASSERT_EQ(o->geomCount, 1);
        EXPECT_EQ(dGeomGetClass(o->geoms[0]), dTriMeshClass);
        EXPECT_EQ(dGeomGetCategoryBits(o->geoms[0]), PhysCategoryOf(c.type).category);
        // Two by two cells with two triangles each make 8.
        EXPECT_EQ(o->triCount, 8u);
    }
    CPhysObject* meshless = Make();
    // Without a mesh there is nothing to collide with, and the type stays 0 instead of becoming
    // PhysStatic.
    meshless->InitFromDesc(world, space, MakeObjectRecord(3, {}, true), nullptr, nullptr, 0);
    EXPECT_EQ(meshless->geomCount, 0);
    EXPECT_EQ(meshless->type, 0);
}

// The flags decide, not the values. bounce is 0 and flagged, so 0 is kept as a real setting; the
// softness values and bounceVel are nonzero but not flagged, so the defaults stay.
TEST_F(PhysicsFixture, SurfaceTakesRecordValuesOnlyWhenGiven) {
    ArenaObjectRecord rec = MakeObjectRecord(1, {}, false);
    rec.mu = 3;
    rec.softCfm = 0.5f;
    rec.softErp = 0.2f;
    rec.bounce = 0;
    rec.bounceVel = 2;
    rec.muGiven = rec.bounceGiven = 1;
    ArenaShapeRecord shape = MakeShape(1, 2, {}, {0.5f, 0, 0});
    FakeMesh mesh;
    CPhysObject* o = Make();
    o->InitFromDesc(world, space, rec, mesh.Get(), &shape, 1);
    EXPECT_EQ(o->mu, 3.0f);
    EXPECT_EQ(o->bounce, 0.0f);
    EXPECT_EQ(o->softCfm, kDefaultSoftCfm);
    EXPECT_EQ(o->softErp, kDefaultSoftErp);
    EXPECT_EQ(o->bounceVel, kDefaultBounceVel);
}

TEST_F(PhysicsFixture, KinematicDriveApproachesTargetAtBoundedSpeed) {
    // Worked rows: a target 0.05 m away asks for 5 m/s, and averaged with a current 3 m/s that
    // gives 4. The target (0, 3, 4) is 5 m away and would need 500 m/s; capped at 10 along its
    // direction that is (0, 6, 8), halved to (0, 3, 4) by averaging with rest.
    struct Case {
        double step;
        Vec3 target;
        Vec3 startVel;
        int mode;
        Vec3 velocity;  // expected
        Vec3 position;  // expected
    } cases[] = {
        // Before the world's first update nothing moves in mode 0.
        {0.0, {0.05f, 0, 0}, {0, 0, 0}, 0, {0, 0, 0}, {0, 0, 0}},
        // 0.05 m in one step is 5 m/s, averaged with the current velocity.
        {0.01, {0.05f, 0, 0}, {0, 0, 0}, 0, {2.5f, 0, 0}, {0, 0, 0}},
        {0.01, {0, 0, 0.05f}, {0, 0, 3}, 0, {0, 0, 4}, {0, 0, 0}},
        // Far targets are approached at 10 m/s at most.
        {0.01, {0, 3, 4}, {0, 0, 0}, 0, {0, 3, 4}, {0, 0, 0}},
        // Modes 1 and 2 put the body there at rest.
        {0.01, {1, 2, 3}, {5, 0, 0}, 1, {0, 0, 0}, {1, 2, 3}},
        {0.0, {1, 2, 3}, {5, 0, 0}, 2, {0, 0, 0}, {1, 2, 3}},
        // Other modes leave it alone.
        {0.01, {1, 2, 3}, {5, 0, 0}, 7, {5, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        g_PhysicsStep = c.step;
        CPhysObject* o = Make();
        o->InitShape(world, space, PhysShapeBox, 1, 1, 1, {}, {}, 1, true);
        dBodySetLinearVel(o->body, c.startVel.x, c.startVel.y, c.startVel.z);
        // No world step follows, so mode 0 shows up as a velocity alone and the position still
        // reads as the origin.
        o->DrivePosition(c.target, c.mode);
        ExpectNear(Vec3FromOde(dBodyGetLinearVel(o->body)), c.velocity, 1e-4f);
        ExpectNear(Vec3FromOde(dBodyGetPosition(o->body)), c.position, 1e-6f);
        // The target is stored in every mode, even when the body is left alone.
        ExpectNear(o->targetPosition, c.target, 0);
    }
}

TEST_F(PhysicsFixture, DirectPosesAndTheirReadBack) {
    Quat q;
    EulerToQuaternion(q, 0.2f, 1.0f, -0.4f);
    Mat4 target = MatrixRotationQuaternion(q) * MatrixTranslation(4, 2, -1);
    ArenaObjectRecord rec = MakeObjectRecord(1, {}, false);
    // The second shape at y = 1 pulls the centre of mass off the record's origin. SetTransform has
    // to add that offset and GetWorldMatrix has to take it out again for the target to come back
    // unchanged.
    ArenaShapeRecord shapes[] = {MakeShape(1, 1, {0, 0, 0}, {1, 1, 1}),
                                 MakeShape(1, 2, {0, 1, 0}, {0.5f, 0, 0})};
    FakeMesh mesh;
    CPhysObject* prop = Make();
    prop->InitFromDesc(world, space, rec, mesh.Get(), shapes, 2);
    prop->SetTransform(target, 1);
    ExpectMatrixNear(prop->GetWorldMatrix(), target, 1e-5f);

    // A marker keeps its rotation whatever it is told.
    CPhysObject* marker = Make();
    marker->InitShape(world, space, PhysShapeSphere, 0.1f, 0, 0, {}, {}, 1, false);
    marker->SetCategory(PhysMarker);
    marker->SetTransform(target, 1);
    Mat4 moved = marker->GetWorldMatrix();
    // Translation sits in the last row of the matrix, so m[3][0] is x.
    EXPECT_NEAR(moved.m[3][0], 4, 1e-5f);
    ExpectMatrixNear(MatrixRotationQuaternion(QuatFromOde(dBodyGetQuaternion(marker->body))),
                     MatrixIdentity(), 1e-6f);

    // A shape whose body sits at its position reads back the identity there.
    CPhysObject* placed = Make();
    placed->InitShape(world, space, PhysShapeBox, 1, 1, 1, {2, 3, 4}, {}, 1, true);
    // Poses of such a shape are relative to where it was made, unlike those of an object built
    // from a record, whose resetMatrix is the record's pose.
    ExpectMatrixNear(placed->resetMatrix, MatrixIdentity(), 1e-6f);
    Vec3 p;
    ExpectNear(placed->GetPosition(p), {2, 3, 4}, 0);
}

TEST_F(PhysicsFixture, ResetReturnsToTheInitialPose) {
    for (uint8_t dynamicObjects : {0, 1}) {
        g_VideoSettings.dynamicObjects = dynamicObjects;
        ArenaObjectRecord rec = MakeObjectRecord(1, {1, 2, 3}, false);
        // The shape lies off the record's origin, so Reset has to restore the body through the
        // same offset that placed it.
        ArenaShapeRecord shapes[] = {MakeShape(1, 1, {0.5f, 0, 0}, {1, 1, 1})};
        FakeMesh mesh;
        CPhysObject* o = Make();
        o->InitFromDesc(world, space, rec, mesh.Get(), shapes, 1);
        Mat4 initial = o->resetMatrix;
        // A prop starts asleep and ODE does not move a disabled body, so without this the steps
        // would leave nothing to reset.
        dBodyEnable(o->body);
        dBodySetLinearVel(o->body, 1, 5, 0);
        dBodySetAngularVel(o->body, 0, 3, 0);
        for (int i = 0; i < 30; ++i) dWorldQuickStep(world, 0.01);
        o->Reset();
        ExpectMatrixNear(o->GetWorldMatrix(), initial, 1e-5f);
        ExpectNear(Vec3FromOde(dBodyGetLinearVel(o->body)), {}, 0);
        ExpectNear(Vec3FromOde(dBodyGetAngularVel(o->body)), {}, 0);
        // Props sleep until touched; without dynamic objects the body stays awake.
        EXPECT_EQ(dBodyIsEnabled(o->body) != 0, dynamicObjects == 0);
    }
    // The setting is process-wide and the last round leaves it at 1.
    g_VideoSettings.dynamicObjects = 0;
}

TEST_F(PhysicsFixture, UpdateClampsSpinAndMovesTheMesh) {
    ArenaObjectRecord rec = MakeObjectRecord(1, {0, 4, 0}, false);
    ArenaShapeRecord shape = MakeShape(1, 1, {}, {1, 1, 1});
    FakeMesh mesh;
    CPhysObject* o = Make();
    o->InitFromDesc(world, space, rec, mesh.Get(), &shape, 1);
    // This spin is 50 rad/s long. The limit is 10, so the vector shrinks to a fifth, (0, 6, 8),
    // and keeps its axis.
    dBodySetAngularVel(o->body, 0, 30, 40);
    o->Update();
    ExpectNear(Vec3FromOde(dBodyGetAngularVel(o->body)), {0, 6, 8}, 1e-5f);
    EXPECT_EQ(mesh.worldUpdates, 1);
    EXPECT_FLOAT_EQ(mesh.world.m[3][1], 4);
}

TEST_F(PhysicsFixture, BadShapesAndPosesAreRefusedOrClamped) {
    struct Case {
        int kind;
        Vec3 size;
        float mass;
    } cases[] = {{PhysShapeBox, {0, 0, 0}, 1},           {PhysShapeBox, {-1, 2, 1}, 0},
                 {PhysShapeSphere, {-0.5f, 0, 0}, -3},   {PhysShapeCapsule, {0, -1, 0}, kNaN},
                 {PhysShapeCapsule, {kNaN, kNaN, 0}, 2}, {9, {1, 1, 1}, 1}};
    // Zero, negative and NaN sizes, masses of 0, -3 and NaN, and an unknown kind all have to end
    // in a body with a positive finite mass, because ODE works with its inverse.
    for (const Case& c : cases) {
        CPhysObject* o = Make();
        o->InitShape(world, space, c.kind, c.size.x, c.size.y, c.size.z, {0, 1, 0}, {}, c.mass,
                     true);
        dMass m;
        dBodyGetMass(o->body, &m);
        EXPECT_GT(m.mass, 0);
        EXPECT_TRUE(std::isfinite(m.mass));
    }
    // A NaN pose leaves the body where it was.
    CPhysObject* o = Make();
    o->InitShape(world, space, PhysShapeBox, 1, 1, 1, {}, {}, 1, true);
    // A valid pose away from the origin comes first, so that staying put can be told from falling
    // back to the start.
    o->SetTransform(MatrixTranslation(1, 2, 3), 1);
    Mat4 bad = MatrixTranslation(kNaN, 0, 0);
    bad.m[0][0] = kNaN;
    o->SetTransform(bad, 1);
    // A quaternion of zeros has no length to normalise by and is refused in the same way, which
    // leaves w at 1.
    o->DriveRotation({0, 0, 0, 0}, 1);
    Vec3 p;
    ExpectNear(o->GetPosition(p), {1, 2, 3}, 0);
    Quat q = QuatFromOde(dBodyGetQuaternion(o->body));
    EXPECT_FLOAT_EQ(q.w, 1);

    // Records with a zero quaternion, NaN positions and broken shapes still make a body.
    ArenaObjectRecord rec = MakeObjectRecord(1, {kNaN, 1, 0}, false);
    rec.orientation[3] = 0;
    // The first shape has a known kind and only broken numbers, so it is repaired and kept. Kind 7
    // is unknown and dropped, hence one geom below.
    ArenaShapeRecord shapes[] = {MakeShape(1, 1, {kNaN, 0, 0}, {0, -2, kNaN}),
                                 MakeShape(1, 7, {}, {1, 1, 1})};
    FakeMesh meshStub;
    CPhysObject* prop = Make();
    prop->InitFromDesc(world, space, rec, meshStub.Get(), shapes, 2);
    EXPECT_EQ(prop->geomCount, 1);
    EXPECT_TRUE(IsFinite(prop->GetPosition(p)));
    CPhysObject* empty = Make();
    empty->InitFromDesc(world, space, rec, meshStub.Get(), nullptr, 0);
    EXPECT_EQ(empty->geomCount, 0);
    // The body is woken so that the steps really integrate it; a NaN left in its mass, pose or
    // inertia would reach the position within them.
    dBodyEnable(prop->body);
    for (int i = 0; i < 10; ++i) dWorldQuickStep(world, 0.01);
    EXPECT_TRUE(IsFinite(prop->GetPosition(p)));

    // Empty triangle meshes and indices past the vertices make no geometry.
    FakeMesh noTriangles;
    FakeMesh badIndex = FakeMesh::Grid(1, 1, 0);
    // One cell has four corners, so 99 lies far beyond the vertices and ODE would read outside the
    // array.
    badIndex.indices[4] = 99;
    for (FakeMesh* m : {&noTriangles, &badIndex}) {
        CPhysObject* s = Make();
        s->InitFromDesc(world, space, MakeObjectRecord(1, {}, true), m->Get(), nullptr, 0);
        EXPECT_EQ(s->geomCount, 0);
        // The type is still set, unlike for a record with no mesh at all.
        EXPECT_EQ(s->type, PhysStatic);
    }
    // A plane cannot be posed; asking does nothing.
    CPhysObject* plane = Make();
    // ODE planes have no position or rotation, and setting one is an error in ODE, so the request
    // must stop before it gets there.
    plane->InitPlane(world, space);
    plane->SetTransform(MatrixTranslation(0, 5, 0), 1);
    ExpectNear(plane->GetPosition(p), {}, 0);
}

}  // namespace
