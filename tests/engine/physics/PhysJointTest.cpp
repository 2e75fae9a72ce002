/*
 * Builds joints from arena records and checks how they attach, break, creak and refuse bad input.
 * A record names two object ids, and AddJoint looks them up, creates the ODE joint and links the
 * result into the world's list. An id without an object, or a static object, stands for the static
 * world. Some tests write the feedback or the rotation by hand and call Update directly, which
 * gives exact limits and rates; others let the simulation supply them over many steps. Objects
 * must be added before the joints that name them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysWorldFixture.h"
#include "engine/sound/Sfx.h"
#include "game/World.h"

namespace {

struct JointFixture : PhysWorldFixture {
    // Everything not set here is zero: no optional parameter is given, the joint is not breakable
    // and its limit is 0. The default axes z and x are perpendicular, as the hinge-2 and universal
    // joints need.
    static ArenaJointRecord Record(uint32_t a, uint32_t b, uint32_t type, const Vec3& anchor) {
        ArenaJointRecord r{};
        r.objectA = a;
        r.objectB = b;
        r.type = type;
        r.anchor[0] = anchor.x;
        r.anchor[1] = anchor.y;
        r.anchor[2] = anchor.z;
        r.axis1[2] = 1;
        r.axis2[0] = 1;
        return r;
    }
};

TEST_F(JointFixture, EveryKindAttaches) {
    struct Case {
        uint32_t type;
        int odeType;
    } cases[] = {{JointBall, dJointTypeBall},     {JointHinge, dJointTypeHinge},
                 {JointSlider, dJointTypeSlider}, {JointUniversal, dJointTypeUniversal},
                 {JointHinge2, dJointTypeHinge2}, {JointFixed, dJointTypeFixed}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        // Successive pairs stand 6 apart in z, so they do not touch while they fall.
        float z = 3.0f * id;
        CPhysObject* a = Prop(id, {0, 5, z});
        CPhysObject* b = Prop(id + 1, {1, 5, z});
        ArenaJointRecord r = Record(id, id + 1, c.type, {0.5f, 5, z});
        // Being breakable is what gives the joint its feedback, checked below. The limit is still
        // 0, which means that it does not break.
        r.breakable = 1;
        CPhysJoint* j = phys->AddJoint(r);
        ASSERT_TRUE(j->joint) << c.type;
        EXPECT_EQ(dJointGetType(j->joint), c.odeType);
        EXPECT_TRUE(dJointGetBody(j->joint, 0) == a->body);
        EXPECT_TRUE(dJointGetBody(j->joint, 1) == b->body);
        EXPECT_EQ(dJointGetData(j->joint), j);
        // ODE writes the forces of each step through this pointer, so the joint object must stay
        // at its address while the ODE joint exists.
        EXPECT_EQ(dJointGetFeedback(j->joint), &j->feedback);
        EXPECT_EQ(j->type, static_cast<int32_t>(c.type));
        id += 2;
    }
    // The joined bodies move together: a fixed pair keeps its distance while falling.
    for (int i = 0; i < 50; ++i) phys->Step(0.01);
    Vec3 pa, pb;
    phys->FindObject(11)->GetPosition(pa);
    phys->FindObject(12)->GetPosition(pb);
    EXPECT_NEAR(Vec3Length(pb - pa), 1.0f, 0.01f);
    EXPECT_LT(pa.y, 4.0f);

    // An unknown type still yields a joint object, but one without an ODE joint. Restore and the
    // following step must cope with that null.
    CPhysJoint* unknown = phys->AddJoint(Record(1, 2, 6, {}));
    EXPECT_EQ(unknown->joint, nullptr);
    unknown->Restore();
    EXPECT_EQ(unknown->joint, nullptr);
    phys->Step(0.01);
}

TEST_F(JointFixture, HingeTakesOnlyTheGivenParameters) {
    Prop(1, {0, 5, 0});
    // No object has id 2, so the hinge holds the prop to the static world.
    ArenaJointRecord r = Record(1, 2, JointHinge, {0, 5, 0});
    r.loStop = -0.5f;
    r.hiStop = 0.7f;
    r.bounce = 0.3f;
    r.cfm = 0.02f;
    r.stopCfm = 0.04f;
    r.stopErp = 0.5f;
    // The upper stop, the CFM and the stop CFM have values in the record but no given flag, so
    // they must keep ODE's defaults.
    r.loStopGiven = r.stopErpGiven = r.bounceGiven = 1;
    CPhysJoint* given = phys->AddJoint(r);
    // An untouched hinge in the same world supplies the defaults to compare with, so the test does
    // not depend on their values. It belongs to no joint group and is destroyed by hand.
    dJointID plain = dJointCreateHinge(phys->world, nullptr);
    struct Case {
        int param;
        bool given;
        float value;
    } cases[] = {{dParamLoStop, true, -0.5f}, {dParamHiStop, false, 0},
                 {dParamBounce, true, 0.3f},  {dParamCFM, false, 0},
                 {dParamStopCFM, false, 0},   {dParamStopERP, true, 0.5f}};
    for (const Case& c : cases) {
        double got = dJointGetHingeParam(given->joint, c.param);
        if (c.given)
            EXPECT_NEAR(got, c.value, 1e-6) << c.param;
        else
            EXPECT_EQ(got, dJointGetHingeParam(plain, c.param)) << c.param;
    }
    dJointDestroy(plain);
    EXPECT_EQ(dJointGetFeedback(given->joint), nullptr) << "not breakable";
}

TEST_F(JointFixture, BreaksPastItsForceOrTorqueLimit) {
    // Forces count by their difference and torques by their sum. Pulling with 30 and -30 gives 60,
    // past 50 x 1 but not past 50 x 2, while two equal forces of 400 give 0. Torques of 60 and 50
    // give 110, past 100, while 900 and -900 cancel.
    struct Case {
        const char* what;
        Vec3 f1, f2, t1, t2;
        float limit;
        bool breaks;
    } cases[] = {
        {"pulled apart past 50 x limit", {30, 0, 0}, {-30, 0, 0}, {}, {}, 1, true},
        {"pulled apart below it", {20, 0, 0}, {-20, 0, 0}, {}, {}, 1, false},
        {"equal forces cancel", {0, 400, 0}, {0, 400, 0}, {}, {}, 1, false},
        {"twisted past 100 x limit", {}, {}, {0, 60, 0}, {0, 50, 0}, 1, true},
        {"opposite torques cancel", {}, {}, {0, 900, 0}, {0, -900, 0}, 1, false},
        {"limit 0 never breaks", {1e6f, 0, 0}, {-1e6f, 0, 0}, {0, 1e6f, 0}, {}, 0, false},
        {"a larger limit holds", {30, 0, 0}, {-30, 0, 0}, {}, {}, 2, false},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        CPhysObject* a = Prop(id, {0, 5, 0});
        CPhysObject* b = Prop(id + 1, {2, 7, 0});
        ArenaJointRecord r = Record(id, id + 1, JointBall, {1, 6, 0});
        r.breakable = 1;
        r.breakLimit = c.limit;
        CPhysJoint* j = phys->AddJoint(r);
        CSfx crack(&sounds, u"crack", nullptr);
        j->breakSound = &crack;
        auto put = [](dReal* d, const Vec3& v) {
            d[0] = v.x;
            d[1] = v.y;
            d[2] = v.z;
        };
        // No step runs in this test, so the values written here are exactly what Update reads.
        put(j->feedback.f1, c.f1);
        put(j->feedback.f2, c.f2);
        put(j->feedback.t1, c.t1);
        put(j->feedback.t2, c.t2);
        j->Update();
        EXPECT_EQ(j->joint == nullptr, c.breaks) << c.what;
        if (c.breaks) {
            const float* p = crack.Params().position;
            EXPECT_FLOAT_EQ(p[0], 1) << "between the two bodies";
            EXPECT_FLOAT_EQ(p[1], 6);
            EXPECT_FLOAT_EQ(crack.Params().minDistance, 1);
            EXPECT_FALSE(dAreConnected(a->body, b->body));
            // Breaking removes the ODE joint but keeps the joint object with its description, from
            // which Restore connects the same two bodies again.
            j->Restore();
            ASSERT_TRUE(j->joint) << c.what;
            EXPECT_TRUE(dAreConnected(a->body, b->body));
        }
        // The sound ends with this pass of the loop, while the joint stays in the world's list.
        j->breakSound = nullptr;
        id += 2;
    }
}

TEST_F(JointFixture, AHangingWeightBreaksAWeakJointAndHoldsOnAStrongOne) {
    // 10 kg hanging from the world pulls with about 98 N.
    struct Case {
        // The force limits are 50 and 150 N, on either side of the weight's 98 N.
        float limit;
        bool breaks;
    } cases[] = {{1.0f, true}, {3.0f, false}};
    uint32_t id = 1;
    for (const Case& c : cases) {
        CPhysObject* weight = Prop(id, {5.0f * id, 5, 0}, 10);
        // Id 999 has no object, so the weight hangs from the static world, half a unit below its
        // anchor.
        ArenaJointRecord r = Record(id, 999, JointBall, {5.0f * id, 5.5f, 0});
        r.breakable = 1;
        r.breakLimit = c.limit;
        CPhysJoint* j = phys->AddJoint(r);
        for (int i = 0; i < 100; ++i) phys->Step(0.01);
        EXPECT_EQ(j->joint == nullptr, c.breaks) << c.limit;
        Vec3 p;
        weight->GetPosition(p);
        // A weight set free falls well past 4 within the second, while a held one stays near 5.
        EXPECT_EQ(p.y < 4.0f, c.breaks) << c.limit;
        ++id;
    }
    // A new round rebuilds what broke.
    phys->Reset();
    for (CPhysJoint* j = phys->jointsHead; j; j = j->next) EXPECT_TRUE(j->joint);
}

TEST_F(JointFixture, CreakFollowsTheHingeRate) {
    CPhysObject* door = Prop(1, {0, 5, 0});
    // Without gravity the door stays at its place, and the angle changes only as the loop below
    // sets it.
    dBodySetGravityMode(door->body, 0);
    ArenaJointRecord r = Record(1, 99, JointHinge, {0, 5.25f, 0});
    r.axis1[0] = 0;
    r.axis1[1] = 1;
    r.axis1[2] = 0;
    CPhysJoint* hinge = phys->AddJoint(r);
    CSfx creak(&sounds, u"creak", nullptr);
    hinge->creakSound = &creak;
    ASSERT_EQ(creak.CurrentFrequency(), 0);

    struct Case {
        double rate;        // rad/s over one step
        bool placed;        // the creak starts (moved to the anchor) or stops
        int32_t frequency;  // the sound's frequency afterwards
    };
    // The frequency is ln(rate / 30) * 44000, cut to a whole number: 30498 for 60 rad/s and 48338
    // for 90.
    const int32_t fast = static_cast<int32_t>(std::log(60.0 / 30.0) * 44000);
    const int32_t faster = static_cast<int32_t>(std::log(90.0 / 30.0) * 44000);
    const Case cases[] = {
        {3.0, false, 0},     // below 6 rad/s: silent
        {60.0, true, fast},  // r = 2
        {15.0, true, fast},  // r = 0.5: a negative frequency is refused, the last one stays
        {30.0, true, fast},  // r = 1: frequency 0, refused too
        {-90.0, true, faster}, {5.0, false, faster},
    };
    // The angle adds up over the cases to 3, 63, 78, 108, 18 and 23 times the step. It stays
    // positive even after the turn back, so the change of the absolute angle gives the intended
    // rate.
    double angle = 0;
    for (const Case& c : cases) {
        // Moving the sound away first shows whether Update put it back at the anchor, whose height
        // is 5.25.
        creak.SetPosition({9, 9, 9});
        angle += c.rate * g_PhysicsStep;
        Quat q = QuatRotationAxis({0, 1, 0}, static_cast<float>(angle));
        dQuaternion oq;
        ToOde(q, oq);
        dBodySetQuaternion(door->body, oq);
        hinge->Update();
        EXPECT_NEAR(hinge->lastAngle, std::fabs(angle), 1e-5) << c.rate;
        EXPECT_EQ(creak.Params().position[1] == 5.25f, c.placed) << c.rate;
        EXPECT_EQ(creak.CurrentFrequency(), c.frequency) << c.rate;
    }

    // A ragdoll hinge neither breaks nor creaks.
    CPhysJoint limb;
    limb.CreateHinge(phys->world, door->body, nullptr, {0, 5, 0}, {1, 0, 0}, -0.5f, 0.5f);
    EXPECT_EQ(limb.type, 0);
    EXPECT_EQ(limb.breakLimit, 0);
    EXPECT_EQ(limb.noCollide, 1);
    EXPECT_NEAR(dJointGetHingeParam(limb.joint, dParamFMax), 10.0, 1e-9);
    EXPECT_NEAR(dJointGetHingeParam(limb.joint, dParamStopERP), 0.2, 1e-6);
    EXPECT_EQ(limb.desc.hiStop, 0.5f);
    limb.creakSound = &creak;
    creak.SetPosition({9, 9, 9});
    // The body gets a high angular speed, yet the sound must stay where it was put.
    dBodySetAngularVel(door->body, 50, 0, 0);
    limb.Update();
    EXPECT_EQ(creak.Params().position[0], 9);
    limb.Destroy();
    hinge->creakSound = nullptr;
}

// A cart's wheel knocked into the air and set spinning runs down on its axle, as a real one
// does, and its creak stops; it still turns freely enough to creak while the cart rolls.
TEST_F(JointFixture, AWheelSpinningInTheAirRunsDownAndFallsSilent) {
    CPhysObject* wheel = Prop(1, {0, 5, 0}, 1, {0.24f, 0.24f, 0.24f});
    // The record's default axis is z, the same axis the wheel is set spinning about.
    CPhysJoint* axle = phys->AddJoint(Record(1, 99, JointHinge, {0, 5, 0}));
    CSfx creak(&sounds, u"creak", nullptr);
    axle->creakSound = &creak;
    dBodySetAngularVel(wheel->body, 0, 0, 10);
    auto spin = [&] { return std::fabs(dBodyGetAngularVel(wheel->body)[2]); };
    Run(50);
    // After 50 steps the wheel still turns faster than the 6 rad/s at which creaking starts, so
    // the sound must have been moved to the anchor.
    EXPECT_GT(spin(), 7.0) << "braked, not run down";
    EXPECT_NEAR(creak.Params().position[1], 5.0f, 1e-5f) << "silent while turning fast";
    Run(1000);
    EXPECT_LT(spin(), 0.06);
    // A creak in the next step would bring the height back to 5.
    creak.SetPosition({9, 9, 9});
    Run(1);
    EXPECT_EQ(creak.Params().position[1], 9.0f) << "still creaking";
    axle->creakSound = nullptr;
}

// Sides of a joint record: a prop, a static object of the arena, an id no object has, or the
// prop of the other side.
enum Side { SideProp, SideStatic, SideMissing, SideSame };

struct OneJointCase {
    const char* what;
    uint32_t type;
    Vec3 axis1, axis2;
    Side a, b;
};

struct JointSidesFixture : JointFixture {
    // The record's ids for the case, its objects added; the prop (if any) sits at the anchor.
    ArenaJointRecord Place(const OneJointCase& c, uint32_t id, const Vec3& at) {
        // Returns the id to store for one side and adds its object if it needs one. SideSame gives
        // the id of side a, so it makes sense for side b with a prop on side a. A static object
        // sits 2 below the anchor, and 9999 is above the ids the tests use.
        auto side = [&](Side s, uint32_t own) -> uint32_t {
            switch (s) {
                case SideProp:
                    Prop(own, at);
                    return own;
                case SideStatic: {
                    ArenaObjectRecord r = MakeObjectRecord(own, at + Vec3{0, -2, 0}, true);
                    phys->AddObject(r, propMesh.Get(), nullptr, 0);
                    return own;
                }
                case SideSame:
                    return id;
                default:
                    return 9999;
            }
        };
        uint32_t a = side(c.a, id);
        uint32_t b = side(c.b, id + 1);
        ArenaJointRecord r = Record(a, b, c.type, at);
        // The case's axes replace the defaults from Record, including zero ones. The copy relies
        // on Vec3 being three floats in a row.
        std::memcpy(r.axis1, &c.axis1, sizeof r.axis1);
        std::memcpy(r.axis2, &c.axis2, sizeof r.axis2);
        return r;
    }
    int Joints() const {
        int n = 0;
        for (CPhysJoint* j = phys->jointsHead; j; j = j->next) ++n;
        return n;
    }
};

TEST_F(JointSidesFixture, RecordsOdeCannotBuildAreRefused) {
    const Vec3 z{0, 0, 1}, x{1, 0, 0}, none{0, 0, 0};
    // An axis too short to give a direction counts as zero. Parallel is judged by direction alone,
    // so z and (0, 0, -3) are refused as well. A hinge-2 needs two moving bodies, and any kind
    // needs at least one and two different sides.
    const OneJointCase cases[] = {
        {"hinge, zero axis", JointHinge, none, x, SideProp, SideProp},
        {"slider, zero axis", JointSlider, none, x, SideProp, SideProp},
        {"slider, axis of a thousandth of a millimetre",
         JointSlider,
         {0, 1e-6f, 0},
         x,
         SideProp,
         SideProp},
        {"hinge-2, parallel axes", JointHinge2, z, z, SideProp, SideProp},
        {"hinge-2, opposite axes", JointHinge2, z, {0, 0, -3}, SideProp, SideProp},
        {"hinge-2, zero second axis", JointHinge2, z, none, SideProp, SideProp},
        {"hinge-2 to a static object", JointHinge2, z, x, SideStatic, SideProp},
        {"hinge-2 to a missing object", JointHinge2, z, x, SideProp, SideMissing},
        {"universal, parallel axes", JointUniversal, x, x, SideProp, SideProp},
        {"universal, zero first axis", JointUniversal, none, x, SideProp, SideProp},
        {"ball, a prop to itself", JointBall, z, x, SideProp, SideSame},
        {"fixed, both missing", JointFixed, z, x, SideMissing, SideMissing},
        {"hinge, static to missing", JointHinge, z, x, SideStatic, SideMissing},
    };
    uint32_t id = 1;
    for (const OneJointCase& c : cases) {
        ArenaJointRecord r = Place(c, id, {3.0f * id, 5, 0});
        // A refusal returns null and leaves the list empty, unlike an unknown type, which returns
        // an object without an ODE joint.
        EXPECT_EQ(phys->AddJoint(r), nullptr) << c.what;
        EXPECT_EQ(Joints(), 0) << c.what;
        id += 2;
    }
    // The world must still step after all the refusals.
    Run(50);
}

TEST_F(JointSidesFixture, AJointWithOneBodyHoldsItToTheStaticWorld) {
    // The anchor at the prop's centre: every kind keeps it there against gravity (the slider
    // along z), where a free prop falls 4.9 m in the second the test runs.
    const Vec3 z{0, 0, 1}, x{1, 0, 0};
    const OneJointCase cases[] = {
        {"ball to static", JointBall, z, x, SideStatic, SideProp},
        {"hinge to missing", JointHinge, z, x, SideMissing, SideProp},
        {"hinge from a prop to missing", JointHinge, z, x, SideProp, SideMissing},
        {"slider to static", JointSlider, z, x, SideProp, SideStatic},
        {"universal to missing", JointUniversal, z, x, SideProp, SideMissing},
        {"fixed to static", JointFixed, z, x, SideStatic, SideProp},
    };
    uint32_t id = 1;
    std::vector<CPhysObject*> props;
    for (const OneJointCase& c : cases) {
        ArenaJointRecord r = Place(c, id, {3.0f * id, 5, 0});
        // The prop may be on either side of the record; its id tells which object to follow.
        CPhysObject* prop = phys->FindObject(c.a == SideProp ? r.objectA : r.objectB);
        CPhysJoint* j = phys->AddJoint(r);
        ASSERT_TRUE(j && j->joint) << c.what;
        // ODE may move a lone body to the first slot, so either slot is accepted. The other one
        // must be empty, which is how ODE marks the static world.
        EXPECT_TRUE(dJointGetBody(j->joint, 0) == prop->body ||
                    dJointGetBody(j->joint, 1) == prop->body)
            << c.what;
        EXPECT_TRUE(!dJointGetBody(j->joint, 0) || !dJointGetBody(j->joint, 1)) << c.what;
        props.push_back(prop);
        id += 2;
    }
    // All joints are built first and then run together for one second; `props` keeps the order of
    // `cases`, so the index below fits both.
    Run(100);
    for (size_t i = 0; i < props.size(); ++i) {
        Vec3 p;
        props[i]->GetPosition(p);
        EXPECT_NEAR(p.y, 5.0f, 0.05f) << cases[i].what;
    }
}

}  // namespace
