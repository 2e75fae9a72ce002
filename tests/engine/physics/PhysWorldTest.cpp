/*
 * Exercises CPhysWorld as a whole: which pairs make contacts, what surface and records a contact
 * gets, what reaches the fighters, and how frame time becomes fixed steps. Tests either run whole
 * steps and look at where things end up, or hand two geoms straight to NearCallback and read the
 * joints and records it leaves. The callback adds to a contact group, a global record count and
 * global feedback counts, so a test that calls it without a step clears them itself. The two
 * fighter bodies only receive contact data here; their own parts live in a second world and meet
 * nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "Fighter/FighterBody.h"
#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysWorldFixture.h"
#include "game/World.h"

namespace {

struct WorldFixture : PhysWorldFixture {
    void SetUp() override {
        PhysWorldFixture::SetUp();
        // Only the bodies' records of contacts take part here; their own parts stand in a
        // world of their own.
        elsewhere = std::make_unique<CPhysWorld>();
        // The types come out as 12 and 20, the ones used below for parts of fighters 1 and 2. phys
        // gets plain pointers, while the fixture keeps ownership.
        for (int i = 0; i < 2; ++i) {
            bodies[i] = std::make_unique<CFighterBody>(elsewhere->world, elsewhere->space,
                                                       12 + 8 * i, 1.0f);
            phys->fighterBodies[i] = bodies[i].get();
        }
    }
    void TearDown() override {
        // Loose shapes live in phys but are not in its object list, so they have to go while it
        // still exists. The fighter bodies likewise go before the world that holds their parts.
        for (CPhysObject* o : loose) {
            o->Destroy();
            delete o;
        }
        for (auto& b : bodies) b.reset();
        elsewhere.reset();
        PhysWorldFixture::TearDown();
    }
    // A free shape of the given type, outside the arena's object list.
    CPhysObject* Shape(int32_t type, int kind, const Vec3& size, const Vec3& pos, int subId = 0) {
        CPhysObject* o = loose.emplace_back(new CPhysObject);
        // The position is the creation pose, and SetTransform works relative to it: the identity
        // puts the shape back here.
        o->InitShape(phys->world, phys->space, kind, size.x, size.y, size.z, pos, {}, 1, true);
        o->SetCategory(type);
        o->subId = subId;
        return o;
    }
    // Runs the near callback on two objects' first geoms; returns the contact joints made.
    int Touch(CPhysObject* a, CPhysObject* b) {
        // Calling the callback directly skips the space and its category bits, so a result of 0
        // comes from the callback's own rules or from shapes that do not meet.
        CPhysWorld::NearCallback(phys.get(), a->geoms[0], b->geoms[0]);
        // Static geometry has no body, so the joints are counted on whichever side has one.
        dBodyID body = a->body ? a->body : b->body;
        int n = body ? dBodyGetNumJoints(body) : 0;
        int contacts = 0;
        // Arena joints hang on the same body and must not be taken for contacts.
        for (int i = 0; i < n; ++i)
            contacts += dJointGetType(dBodyGetJoint(body, i)) == dJointTypeContact;
        // No step follows to consume the contacts, so the joints, records and feedback go here,
        // after the count. Otherwise the next call would count them again.
        dJointGroupEmpty(phys->contactGroup);
        g_ContactRecordCount = 0;
        for (auto& f : g_FighterContactFeedback) f.count = 0;
        return contacts;
    }
    std::unique_ptr<CPhysWorld> elsewhere;
    std::unique_ptr<CFighterBody> bodies[2];
    std::vector<CPhysObject*> loose;
};

TEST_F(WorldFixture, BodiesComeToRestOnThePlaneAndOnMeshes) {
    FakeMesh floorMesh = FakeMesh::Grid(20, 8, 1.0f);
    phys->AddObject(MakeObjectRecord(1, {0, 0, 0}, true), floorMesh.Get(), nullptr, 0);
    FakeMesh block = FakeMesh::Box({-1, 0, -1}, {1, 2, 1});
    phys->AddObject(MakeObjectRecord(2, {30, 0, 0}, true), block.Get(), nullptr, 0);
    // The grid mesh lies at height 1 and the block's top at 2; outside both, the plane at 0
    // carries the box. Half of a 0.5 box is 0.25, which gives 1.25, 2.25 and 0.25.
    struct Case {
        Vec3 start;
        float restY;  // the surface under it plus half the box
    } cases[] = {{{-40, 3, 40}, 0.25f},
                 {{60, 2, -70}, 0.25f},
                 {{0, 3, 0}, 1.25f},
                 {{-15, 6, 12}, 1.25f},
                 {{30, 5, 0.3f}, 2.25f}};
    std::vector<CPhysObject*> boxes;
    for (const Case& c : cases) boxes.push_back(Prop(10, c.start));
    // Three seconds. The longest fall, from 6 to 1.25, takes about one, and the rest is for
    // settling and falling asleep.
    Run(300);
    for (size_t i = 0; i < boxes.size(); ++i) {
        Vec3 p;
        boxes[i]->GetPosition(p);
        EXPECT_NEAR(p.y, cases[i].restY, 0.03f) << i;
        EXPECT_NEAR(p.x, cases[i].start.x, 0.05f) << i;
        EXPECT_FALSE(dBodyIsEnabled(boxes[i]->body)) << "at rest it sleeps " << i;
    }
}

TEST_F(WorldFixture, ShapesCentredOnAMeshVertexStayFinite) {
    // ODE reports a NaN depth for a sphere whose centre is exactly a mesh vertex.
    FakeMesh floorMesh = FakeMesh::Grid(4, 2, 0);
    phys->AddObject(MakeObjectRecord(1, {}, true), floorMesh.Get(), nullptr, 0);
    CPhysObject* ball = Shape(PhysFighter1Part, PhysShapeSphere, {0.1f, 0, 0}, {0, 0, 0});
    for (int i = 0; i < 20; ++i) {
        // Gravity and the contact would carry the ball off the vertex, so it goes back before each
        // step and meets the bad case every time.
        ball->SetTransform(MatrixIdentity(), 1);
        Run(1);
    }
    Vec3 p;
    // One contact joint built with a NaN depth would spread NaN into the body's velocities and
    // position in the same step.
    EXPECT_TRUE(IsFinite(ball->GetPosition(p)));
    EXPECT_TRUE(IsFinite(Vec3FromOde(dBodyGetAngularVel(ball->body))));
}

TEST_F(WorldFixture, TwoMatchesOneAfterTheOtherBothCollide) {
    for (int match = 0; match < 2; ++match) {
        for (auto& b : bodies) b.reset();
        // The new world is built before the assignment destroys the old one. Closing the first
        // match must therefore not take down ODE state that the second relies on.
        phys = std::make_unique<CPhysWorld>();
        FakeMesh floorMesh = FakeMesh::Grid(5, 2, 0.5f);
        phys->AddObject(MakeObjectRecord(1, {}, true), floorMesh.Get(), nullptr, 0);
        CPhysObject* box = Prop(2, {0, 2, 0});
        // The box falls 1.25 m in about half a second and then rests at 0.5 + 0.25 = 0.75.
        Run(200);
        Vec3 p;
        EXPECT_NEAR(box->GetPosition(p).y, 0.75f, 0.03f) << "match " << match;
    }
}

TEST_F(WorldFixture, NearCallbackFilters) {
    // For a weapon, type 64, the sub id tells who holds it: 0 nobody, 1 player 1, 2 player 2, 3
    // the computer. For a fighter's part or a ragdoll's it names the limb. The right forearm and
    // hand let any weapon through, so the hand of fighter 2 ignores even a weapon held by player
    // 1, which touches that fighter elsewhere. The ragdoll exceptions hold within one fighter: 3
    // with 2 is ignored for type 44 alone, but 2 with 3 across types 44 and 52 touches.
    struct Case {
        const char* what;
        int32_t typeA, subA, typeB, subB;
        bool touches;
    } cases[] = {
        {"weapon held by player 1 and its holder", 12, 5, 64, 1, false},
        {"weapon held by player 2 and its holder", 20, 5, 64, 2, false},
        {"weapon held by the computer and its holder", 20, 5, 64, 3, false},
        {"weapon held by player 2 and fighter 1", 12, 5, 64, 2, true},
        {"weapon held by player 1 and fighter 2", 20, 5, 64, 1, true},
        {"loose weapon and a fighter", 12, 5, 64, 0, true},
        {"weapon and the right forearm", 12, 16, 64, 0, false},
        {"weapon and the right hand", 20, 18, 64, 2 - 1, false},
        {"weapon and the left forearm", 12, 15, 64, 0, true},
        {"ragdoll spine pair", 44, 3, 44, 2, false},
        {"ragdoll neck and a calf", 52, 1, 52, 7, false},
        {"ragdoll thigh and spine", 44, 5, 44, 2, true},
        {"ragdoll pair of two fighters", 44, 2, 52, 3, true},
        {"ragdoll hand and the other forearm", 52, 17, 52, 16, true},
    };
    for (const Case& c : cases) {
        // Radii of 0.3 and centres 0.2 apart overlap deeply, so a missing contact can only be the
        // filter's doing.
        CPhysObject* a = Shape(c.typeA, PhysShapeSphere, {0.3f, 0, 0}, {0, 5, 0}, c.subA);
        CPhysObject* b = Shape(c.typeB, PhysShapeSphere, {0.3f, 0, 0}, {0.2f, 5, 0}, c.subB);
        EXPECT_EQ(Touch(a, b) > 0, c.touches) << c.what;
        // ODE gives no promise about which geom comes first, so each rule has to hold both ways
        // round.
        EXPECT_EQ(Touch(b, a) > 0, c.touches) << c.what << " (sides swapped)";
    }
}

TEST_F(WorldFixture, JointsDecideWhetherTheirBodiesCollide) {
    // A fixed joint stops its two bodies from colliding even with noCollide at 0; for hinges and
    // balls the flag decides.
    struct Case {
        uint32_t type;
        uint8_t noCollide;
        bool touches;
    } cases[] = {{JointFixed, 0, false},
                 {JointHinge, 0, true},
                 {JointHinge, 1, false},
                 {JointBall, 1, false},
                 {JointBall, 0, true}};
    // Each case takes two fresh ids. AddJoint looks bodies up by id, and a reused one would make
    // the joint's choice depend on earlier cases.
    uint32_t id = 100;
    for (const Case& c : cases) {
        CPhysObject* a = Prop(id, {0, 5, 0});
        CPhysObject* b = Prop(id + 1, {0.3f, 5, 0});
        ArenaJointRecord r{};
        r.objectA = id;
        r.objectB = id + 1;
        r.type = c.type;
        r.anchor[1] = 5;
        r.axis1[2] = 1;
        r.noCollide = c.noCollide;
        phys->AddJoint(r);
        EXPECT_EQ(Touch(a, b) > 0, c.touches) << c.type << "/" << int(c.noCollide);
        id += 2;
    }
}

TEST_F(WorldFixture, SleepingBodiesTouchStaticGeometryOnlyThroughRays) {
    // The box reaches 0.05 below the plane, so the shapes do overlap and only the sleeping state
    // explains the missing contact.
    CPhysObject* sleeping = Prop(1, {0, 0.2f, 0});
    dBodyDisable(sleeping->body);
    EXPECT_EQ(Touch(phys->floor, sleeping), 0);
    dBodyEnable(sleeping->body);
    EXPECT_GT(Touch(phys->floor, sleeping), 0);

    struct Case {
        float height;
        bool hit;
    } cases[] = {{9.5f, true}, {10.5f, false}};
    // The ray starts half a metre above the slab in both cases, so its distance is the same and
    // only the height of the surface differs: a hit at 9.5 counts, one at 10.5 does not.
    for (const Case& c : cases) {
        FakeMesh slab = FakeMesh::Grid(2, 1, c.height);
        CPhysObject* s = phys->AddObject(MakeObjectRecord(5, {}, true), slab.Get(), nullptr, 0);
        CPhysObject ray;
        ray.InitRay(phys->world, phys->space, 3);
        // With its body disabled the ray would fall under the rule for sleeping bodies, were rays
        // not excepted.
        dBodyDisable(ray.body);
        dGeomRaySet(ray.geoms[0], 0, c.height + 0.5f, 0, 0, -1, 0);
        EXPECT_EQ(Touch(s, &ray), 0) << "rays make no contact joints";
        EXPECT_EQ(ray.rayHit != 0, c.hit) << c.height;
        EXPECT_EQ(ray.subId, 3);
        ray.Destroy();
    }
}

TEST_F(WorldFixture, FastestLooseWeaponIsTheHit) {
    CPhysObject* part = Shape(PhysFighter2Part, PhysShapeSphere, {0.3f, 0, 0}, {0, 5, 0}, 2);
    // Speeds 3, 2, 9, 20 in turn: 3 is taken, 2 is slower and ignored, 9 replaces 3, and 20 is
    // ignored because its sub id of 1 means somebody holds it.
    struct Case {
        float speed;
        int subId;
        bool recorded;
    } cases[] = {{3, 0, true}, {2, 0, false}, {9, 2 - 2, true}, {20, 1, false}};
    int weaponTag = 0;
    // Sized once up front, so the addresses handed out as owners stay valid. Each weapon gets its
    // own, which lets the test see which one was recorded.
    std::vector<int> tags(4);
    for (const Case& c : cases) {
        CPhysObject* w = Shape(PhysWeapon, PhysShapeSphere, {0.2f, 0, 0}, {0.3f, 5, 0}, c.subId);
        w->owner = &tags[weaponTag++];
        dBodySetLinearVel(w->body, c.speed, 0, 0);
        float before = bodies[1]->hitSpeed;
        // Called directly because Touch clears the record count, which is checked below.
        CPhysWorld::NearCallback(phys.get(), part->geoms[0], w->geoms[0]);
        if (c.recorded) {
            EXPECT_FLOAT_EQ(bodies[1]->hitSpeed, c.speed);
            EXPECT_EQ(static_cast<void*>(bodies[1]->hitWeapon), w->owner);
        } else {
            EXPECT_FLOAT_EQ(bodies[1]->hitSpeed, before);
        }
        // Fighter parts and weapons leave no impact record.
        EXPECT_EQ(g_ContactRecordCount, 0);
        dJointGroupEmpty(phys->contactGroup);
    }
    EXPECT_FLOAT_EQ(bodies[0]->hitSpeed, 0);
    // Taken well away from the weapons, so the step clears the old hit and finds no new one to put
    // in its place.
    part->SetTransform(MatrixTranslation(0, 40, 0), 1);
    Run(1);
    EXPECT_FLOAT_EQ(bodies[1]->hitSpeed, 0) << "cleared at the start of every step";
}

TEST_F(WorldFixture, AFreeWeaponStopsAtAThinWallHoweverFast) {
    // A slab as thin as a fence's wire, static geometry or the wall mesh; a weapon the size of
    // a knuckle-duster flying at it as fast as a throw sends one (0.4 m a step at 40 m/s).
    struct Case {
        const char* mesh;
        float speed;
    };
    const Case cases[] = {
        {"Meshes\\Test\\wall.x", 2},     {"Meshes\\Test\\wall.x", 13},
        {"Meshes\\Test\\wall.x", 40},    {"Meshes\\Dynamic\\Wall.x", 2},
        {"Meshes\\Dynamic\\Wall.x", 13}, {"Meshes\\Dynamic\\Wall.x", 40},
    };
    // Away from the origin, where the fixture's fighter bodies stand.
    FakeMesh slab = FakeMesh::Box({0, 0, 8}, {0.02f, 3, 12});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mesh) + " at " + std::to_string(c.speed));
        // Each case starts in an emptied world; a wall left from the previous case would otherwise
        // stop the weapon for it.
        phys->Clear();
        phys->AddObject(MakeObjectRecord(1, {}, true, c.mesh), slab.Get(), nullptr, 0);
        // At 40 m/s the centre would be at -0.83, -0.43, -0.03 and then 0.37. The box is 0.05
        // long, so its front is at -0.005 before the wall and its back at 0.345 after it: no step
        // ends in overlap. At 13 m/s it jumps from -0.05 to 0.08, with the same result. Contacts
        // at the ends of steps alone would miss the slab.
        CPhysObject* w = Prop(2, {-0.83f, 1, 10}, 0.5f, {0.05f, 0.12f, 0.02f});
        w->SetCategory(PhysWeapon);
        // Without gravity it keeps its height of 1 and flies straight at the slab.
        dBodySetGravityMode(w->body, 0);
        dBodySetLinearVel(w->body, c.speed, 0, 0);
        float farthest = -10;
        // In 0.6 s even the slowest weapon covers 1.2 m, more than the 0.8 m to the wall.
        for (int i = 0; i < 60; ++i) {
            Run(1);
            farthest = std::max(farthest, float(dBodyGetPosition(w->body)[0]));
        }
        EXPECT_LT(farthest, 0.0f) << "through the wall";
        EXPECT_LE(dBodyGetLinearVel(w->body)[0], 0.0) << "still flying at it";
    }
}

TEST_F(WorldFixture, PropsPushingFighterPartsFeedBackForces) {
    // A prop resting on a held part presses it down: fighter 1 keeps only the upward share of
    // that force, fighter 2 all of it.
    for (int f = 0; f < 2; ++f) {
        int32_t type = f == 0 ? PhysFighter1Part : PhysFighter2Part;
        float x = 10.0f * f;
        CPhysObject* part = Shape(type, PhysShapeBox, {1, 1, 1}, {x, 3, 0}, 4);
        dBodySetGravityMode(part->body, 0);
        dMass heavy;
        dMassSetBoxTotal(&heavy, 1000, 1, 1, 1);
        dBodySetMass(part->body, &heavy);
        // The part's top is at 3.5 and the prop's underside at 3.49, so they touch from the first
        // step without a hard push apart.
        CPhysObject* prop = Prop(1 + f, {x, 3.74f, 0});
        for (int i = 0; i < 20; ++i) {
            // The part is put back before each step, as a body held by an animation would be; with
            // its mass of 1000 the prop hardly moves it within a step either.
            part->SetTransform(MatrixIdentity(), 1);
            Run(1);
        }
        CFighterBody& fb = *bodies[f];
        EXPECT_GT(fb.propDepth, 0) << f;
        EXPECT_TRUE(fb.propBodies[0] == prop->body) << f;
        EXPECT_TRUE(fb.propBodies[1] == part->body) << f;
        // The force on the part points down. Fighter 1 drops it, so the sum is exactly 0, while
        // fighter 2 shows it as a negative y.
        if (f == 0)
            EXPECT_EQ(fb.contactForce[1], 0);
        else
            EXPECT_LT(fb.contactForce[1], -1.0f) << "about half the prop's weight per step";
        EXPECT_EQ(g_FighterContactFeedback[f].count, 0) << "consumed by the step";
        EXPECT_EQ(bodies[1 - f]->propDepth, 0);
        // With the pair parted, the extra step clears this fighter's prop contact. Left resting,
        // the first pair would keep reporting, and the check on the other fighter would fail in
        // the second round.
        part->SetTransform(MatrixTranslation(x, -50, 0), 1);
        prop->SetTransform(MatrixTranslation(x, 80, 0), 1);
        Run(1);
    }
}

TEST_F(WorldFixture, FeedbackStopsAtFiftyContactsPerFighter) {
    CPhysObject* part = Shape(PhysFighter1Part, PhysShapeBox, {1, 1, 1}, {0, 5, 0}, 4);
    CPhysObject* prop = Prop(1, {0, 5.6f, 0}, 0, {0.8f, 0.8f, 0.8f});
    int made = 0;
    // Contacts pile up because nothing empties the group between calls. The loop ends only once
    // there are more than the limit, and relies on each call adding at least one, which the 0.3
    // overlap provides.
    while (made <= kMaxFighterFeedback) {
        CPhysWorld::NearCallback(phys.get(), prop->geoms[0], part->geoms[0]);
        made = dBodyGetNumJoints(part->body);
    }
    EXPECT_EQ(g_FighterContactFeedback[0].count, kMaxFighterFeedback);
    EXPECT_EQ(g_FighterContactFeedback[1].count, 0);
    int withFeedback = 0;
    // Contacts past the limit still become joints and push the bodies; they only lack a feedback
    // record, for which dJointGetFeedback returns null.
    for (int i = 0; i < made; ++i)
        withFeedback += dJointGetFeedback(dBodyGetJoint(part->body, i)) != nullptr;
    EXPECT_EQ(withFeedback, kMaxFighterFeedback);
    dJointGroupEmpty(phys->contactGroup);
    g_FighterContactFeedback[0].count = 0;
    g_ContactRecordCount = 0;
}

TEST_F(WorldFixture, AccumulatorRunsFixedSteps) {
    // Frame time is added to the remainder, and steps of 0.01 run while it is above 0, so the
    // physics ends level with the frame or ahead of it. From 0, 0.035 takes 4 steps and leaves
    // -0.005; adding 0.004 gives -0.001 and no step; adding 0.0105 gives 0.0095, one step and
    // -0.0005. Exactly 0 runs none.
    struct Case {
        float before, dt;
        int steps;
        float after;
    } cases[] = {{0, 0.035f, 4, -0.005f},
                 {-0.005f, 0.004f, 0, -0.001f},
                 {-0.001f, 0.0105f, 1, -0.0005f},
                 {0, 1.0f / 24, 5, -0.00833f},
                 {0, 0, 0, 0}};
    CWorld world;
    // Ownership moves to the world, so the fixture's pointer is empty and TearDown does not delete
    // the physics again.
    world.physics = phys.release();
    CPhysObject* box = nullptr;
    {
        ArenaShapeRecord s = MakeShape(1, PhysShapeBox, {}, {0.5f, 0.5f, 0.5f});
        box =
            world.physics->AddObject(MakeObjectRecord(1, {0, 50, 0}, false), propMesh.Get(), &s, 1);
        dBodyEnable(box->body);
    }
    for (const Case& c : cases) {
        g_PhysicsAccumulator = c.before;
        propMesh.worldUpdates = 0;
        Vec3 p0, p1;
        box->GetPosition(p0);
        EXPECT_EQ(world.StepPhysics(c.dt), c.steps) << c.dt;
        EXPECT_NEAR(g_PhysicsAccumulator, c.after, 1e-5f);
        EXPECT_EQ(g_PhysicsStep, 0.01);
        // One update whether the frame ran no steps or five.
        EXPECT_EQ(propMesh.worldUpdates, 1) << "the meshes follow once per frame";
        // The box starts 50 m up and falls freely, so its height drops exactly when steps ran.
        EXPECT_EQ(box->GetPosition(p1).y<p0.y, c.steps> 0);
    }
    for (auto& b : bodies) b.reset();
    world.Unload();
    EXPECT_EQ(world.physics, nullptr);
    EXPECT_EQ(world.StepPhysics(0.5f), 0) << "no physics outside a match";
    // The accumulator is global, and a remainder left here would change the number of steps in a
    // later test.
    g_PhysicsAccumulator = 0;
}

TEST_F(WorldFixture, FindObjectAndJointsByArenaId) {
    // Two props share id 7 on purpose: FindObject returns the first of them, while a joint takes
    // hold of the last.
    CPhysObject* first = Prop(7, {0, 3, 0});
    CPhysObject* second = Prop(7, {2, 3, 0});
    CPhysObject* other = Prop(8, {4, 3, 0});
    EXPECT_EQ(phys->FindObject(7), first);
    EXPECT_EQ(phys->FindObject(9), nullptr);
    ArenaJointRecord r{};
    r.objectA = 7;
    r.objectB = 9;  // missing: that side holds on to the world
    r.type = JointBall;
    CPhysJoint* j = phys->AddJoint(r);
    ASSERT_TRUE(j && j->joint);
    EXPECT_TRUE(dJointGetBody(j->joint, 0) == second->body) << "the last object with the id";
    // A null body is ODE's way to attach a joint to the fixed world.
    EXPECT_TRUE(dJointGetBody(j->joint, 1) == nullptr);
    (void)other;
    // All three props share one mesh, so it points to the one added last.
    EXPECT_EQ(propMesh.phys, other) << "the mesh learns its physics object";
}

}  // namespace

TEST_F(WorldFixture, SpaceFindsEveryPairWhoseBoxesMeet) {
    // Props spread over the whole arena space, in clusters that touch, up to its top and edges.
    std::vector<dGeomID> props;
    // 37 and 53 have no factor in common with 190, so no x or z repeats between clusters, and the
    // heights run from 0.3 to 57.3. Clusters hold 1, 2 or 3 props in turn, 120 in all, each
    // shifted by less than its size from the one before so that neighbours overlap.
    for (int i = 0; i < 60; ++i) {
        const float x = -95.0f + float((i * 37) % 190), z = -95.0f + float((i * 53) % 190);
        const float y = 0.3f + float((i * 11) % 58);
        const Vec3 size{0.4f + 0.1f * (i % 5), 0.6f, 0.4f + 0.2f * (i % 3)};
        for (int k = 0; k < 1 + i % 3; ++k) {
            CPhysObject* o =
                Prop(uint32_t(100 + i * 3 + k), {x + 0.3f * k, y + 0.25f * k, z}, 5, size);
            props.insert(props.end(), o->geoms, o->geoms + o->geomCount);
        }
    }
    // The callback searches this list with binary_search, which needs it sorted.
    std::sort(props.begin(), props.end());
    using Pair = std::pair<dGeomID, dGeomID>;
    // The space may report a pair either way round; putting the smaller handle first makes both
    // the same entry.
    auto ordered = [](dGeomID a, dGeomID b) { return a < b ? Pair{a, b} : Pair{b, a}; };
    std::set<Pair> found;
    // ODE takes a plain function pointer, so the lambda cannot capture, and what it needs travels
    // through the data pointer.
    struct Sink {
        std::set<Pair>* found;
        decltype(ordered)* order;
        const std::vector<dGeomID>* props;
    } sink{&found, &ordered, &props};
    dSpaceCollide(phys->space, &sink, [](void* data, dGeomID a, dGeomID b) {
        auto* s = static_cast<Sink*>(data);
        auto isProp = [s](dGeomID g) {
            return std::binary_search(s->props->begin(), s->props->end(), g);
        };
        // The space also holds geometry that is not a prop, such as the floor plane, which the
        // expected set leaves out.
        if (isProp(a) && isProp(b)) s->found->insert((*s->order)(a, b));
    });

    std::set<Pair> expected;
    // Plain comparison of every pair, with the same exclusions ODE makes: disabled geoms, two
    // geoms of one body, and masks that do not match either way.
    for (size_t i = 0; i < props.size(); ++i) {
        for (size_t j = i + 1; j < props.size(); ++j) {
            dGeomID a = props[i], b = props[j];
            if (!dGeomIsEnabled(a) || !dGeomIsEnabled(b)) continue;
            if (dGeomGetBody(a) && dGeomGetBody(a) == dGeomGetBody(b)) continue;
            if (!((dGeomGetCategoryBits(a) & dGeomGetCollideBits(b)) ||
                  (dGeomGetCategoryBits(b) & dGeomGetCollideBits(a))))
                continue;
            // The array holds a minimum and a maximum for each axis in turn. Boxes that merely
            // touch count as meeting, as they do in ODE.
            dReal ba[6], bb[6];
            dGeomGetAABB(a, ba);
            dGeomGetAABB(b, bb);
            bool meet = true;
            for (int axis = 0; axis < 3; ++axis)
                meet = meet && ba[2 * axis] <= bb[2 * axis + 1] && bb[2 * axis] <= ba[2 * axis + 1];
            if (meet) expected.insert(ordered(a, b));
        }
    }
    // Guards against two empty sets passing as equal. Neighbours within clusters give 20 + 40
    // pairs, and in the wider triples the first prop also reaches the third.
    EXPECT_GT(expected.size(), 60u);
    // Equality catches pairs the space missed as well as pairs it should not have reported.
    EXPECT_EQ(found, expected);
}

TEST_F(WorldFixture, ContactSurfacesCombineBothObjects) {
    struct Side {
        float mu, softCfm, softErp, bounce, bounceVel;
        bool geoms = false;  // false: a geom without an object, which has the defaults
    };
    constexpr bool own = true, none = false;  // its own geoms, or none
    // Friction adds up, 3 + 5 = 8. Both softness values and the bounce take the larger side, and
    // the bounce velocity the smaller, 0.3 of 0.3 and 0.6. A side without geoms counts with the
    // defaults whatever its fields say: 1 + 40 = 41 for friction, and 80 when both sides lack
    // geoms.
    struct Case {
        Side a, b, surface;
    } cases[] = {
        {{3, 0.01f, 0.2f, 0.5f, 0.3f, own},
         {5, 0.02f, 0.7f, 0.2f, 0.6f, own},
         {8, 0.02f, 0.7f, 0.5f, 0.3f}},
        {{5, 0.02f, 0.7f, 0.2f, 0.6f, own},
         {3, 0.01f, 0.2f, 0.5f, 0.3f, own},
         {8, 0.02f, 0.7f, 0.5f, 0.3f}},
        {{0, 0, 0, 0, 0, own}, {0, 0, 0, 0, 0, none}, {40, 0.001f, 0.6f, 0.1f, 0}},
        {{1, 0.5f, 0.9f, 0.05f, 2, own}, {0, 0, 0, 0, 0, none}, {41, 0.5f, 0.9f, 0.1f, 0.1f}},
        {{0, 0, 0, 0, 0, none}, {0, 0, 0, 0, 0, none}, {80, 0.001f, 0.6f, 0.1f, 0.1f}},
    };
    dGeomID geom = nullptr;
    for (const Case& c : cases) {
        CPhysObject objects[2] = {CPhysObject(), CPhysObject()};
        const Side* sides[2] = {&c.a, &c.b};
        for (int i = 0; i < 2; ++i) {
            objects[i].mu = sides[i]->mu;
            objects[i].softCfm = sides[i]->softCfm;
            objects[i].softErp = sides[i]->softErp;
            objects[i].bounce = sides[i]->bounce;
            objects[i].bounceVel = sides[i]->bounceVel;
            // One null handle is enough to mark the object as having geoms.
            objects[i].geoms = sides[i]->geoms ? &geom : nullptr;
            objects[i].geomCount = sides[i]->geoms ? 1 : 0;
        }
        const dSurfaceParameters s = ContactSurface(objects[0], objects[1]);
        // ODE ignores the bounce and softness numbers unless their mode bits are set.
        EXPECT_EQ(s.mode, dContactBounce | dContactSoftERP | dContactSoftCFM);
        EXPECT_FLOAT_EQ(float(s.mu), c.surface.mu);
        EXPECT_FLOAT_EQ(float(s.soft_cfm), c.surface.softCfm);
        EXPECT_FLOAT_EQ(float(s.soft_erp), c.surface.softErp);
        EXPECT_FLOAT_EQ(float(s.bounce), c.surface.bounce);
        EXPECT_FLOAT_EQ(float(s.bounce_vel), c.surface.bounceVel);
        for (CPhysObject& o : objects) {
            // The array is a local variable and not the object's to free, so it is detached before
            // the object goes away.
            o.geoms = nullptr;
            o.geomCount = 0;
        }
    }
}

TEST_F(WorldFixture, ContactsMoveAgainstEachBodysSpin) {
    struct Case {
        Vec3 spinA, spinB;
    } cases[] = {{{0, 0, 20}, {}}, {{}, {0, 15, 0}}, {{0, 0, 20}, {12, 0, -8}}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        // Five metres per id keeps the pairs of different cases apart.
        const float z = 5.0f * id;
        CPhysObject* a = Prop(id, {0, 3, z}, 1);
        CPhysObject* b = Prop(id + 1, {0.45f, 3.1f, z}, 1);
        dBodySetAngularVel(a->body, c.spinA.x, c.spinA.y, c.spinA.z);
        dBodySetAngularVel(b->body, c.spinB.x, c.spinB.y, c.spinB.z);
        dContactGeom raw[16];
        // The same geoms in the same order as in the callback below, so contact i here can be
        // compared with record i there.
        const int n = dCollide(a->geoms[0], b->geoms[0], 16, raw, sizeof(dContactGeom));
        ASSERT_GT(n, 0);
        g_ContactRecordCount = 0;
        CPhysWorld::NearCallback(phys.get(), a->geoms[0], b->geoms[0]);
        // Stops the test here on a mismatch, because the loop reads the records by index.
        ASSERT_EQ(g_ContactRecordCount, n);
        for (int i = 0; i < n; ++i) {
            Vec3 p{float(raw[i].pos[0]), float(raw[i].pos[1]), float(raw[i].pos[2])};
            // The second body first, then the first, each by its own spin about its centre.
            for (auto [spin, body] : {std::pair{c.spinB, b->body}, std::pair{c.spinA, a->body}}) {
                const dReal* centre = dBodyGetPosition(body);
                const Vec3 arm = p - Vec3{float(centre[0]), float(centre[1]), float(centre[2])};
                // Half of a 0.01 step of the body's turning is taken back. With a spin of 20 about
                // Z and an arm of 0.2 along X, the surface moves 4 m/s along Y, so the point
                // shifts by -0.02 in Y. The second pass takes its arm from the point already
                // moved, which is why the order of the bodies matters.
                p = p - Vec3Cross(spin, arm) * 0.005f;
            }
            const Vec3& got = g_ContactRecords[i].position;
            EXPECT_NEAR(got.x, p.x, 1e-5f) << id << " contact " << i;
            EXPECT_NEAR(got.y, p.y, 1e-5f) << id << " contact " << i;
            EXPECT_NEAR(got.z, p.z, 1e-5f) << id << " contact " << i;
        }
        dJointGroupEmpty(phys->contactGroup);
        g_ContactRecordCount = 0;
        for (auto& f : g_FighterContactFeedback) f.count = 0;
        id += 2;
    }
}
