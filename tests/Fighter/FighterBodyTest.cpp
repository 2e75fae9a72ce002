/*
 * Checks the physics body of a fighter against its skeleton: hinge layout, placement from bones
 * and back, ragdoll switching, scaling, visibility and forces. Poses flow from the fighter's bones
 * through SetFromBones into the parts, where ODE getters read them, and GetBoneMatrices carries
 * them the other way. The tests never step the physics world, so poses, flags and forces stay as
 * the last call left them. Bone matrices keep their translation in row 3, which is why positions
 * are read from m[3][0] to m[3][2].
 */
#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysObject.h"
#include "engine/physics/PhysWorld.h"
#include "game/World.h"

#include <cmath>

namespace {

class FighterBodyTest : public FighterArenaTest {
protected:
    // The fighter back in the pose and place in which its joints were built.
    void Calibrate(CFighter& f) {
        // The order matters: the move, place and heading are set first, Update(0.0) then refreshes
        // the skeleton without letting time pass, and only then does SetFromBones copy the bones
        // into the parts. Copying earlier would place the parts by the previous pose.
        f.SetMove(MoveCalibration);
        f.SetPosition(0, 0, 0);
        f.heading = 1.5707964f;
        f.Update(0.0);
        f.body->SetFromBones(f.bones, 2);
    }
};

// Anchors are in world units for a size factor of 1, axes need not be unit length, and the stops
// are in degrees. The test scales, normalises and converts them before comparing.
struct HingeCase {
    int slot;
    Vec3 anchor;
    Vec3 axis;
    float low, high;
};

// The ragdoll's hinges as designed, in the star pose at the origin.
const HingeCase kHinges[] = {
    {54, {0.346f, 0.026f, -0.118f}, {1, 0.2f, 0}, 0, 5},
    {56, {0.346f, 0.114f, -0.008f}, {1, 0.2f, 0}, -40, 0},
    {58, {0.222f, 0.572f, 0}, {1, 0.2f, 0}, -130, 0},
    {60, {0.098f, 1.03f, 0}, {1, 0.2f, 0}, -10, 145},
    {62, {0.098f, 1.03f, 0}, {0, 0, 1}, -10, 60},
    {55, {-0.346f, 0.026f, -0.118f}, {1, -0.2f, 0}, 0, 5},
    {57, {-0.346f, 0.114f, -0.008f}, {1, -0.2f, 0}, -40, 0},
    {59, {-0.222f, 0.572f, 0}, {1, -0.2f, 0}, -130, 0},
    {61, {-0.098f, 1.03f, 0}, {1, -0.2f, 0}, -10, 145},
    {63, {-0.098f, 1.03f, 0}, {0, 0, 1}, -60, 10},
    {64, {0, 1.138f, 0}, {1, 0, 0}, -20, 20},
    {65, {0, 1.138f, 0}, {0, 0, 1}, -10, 10},
    {66, {0, 1.3f, 0}, {1, 0, 0}, -20, 20},
    {67, {0, 1.3f, 0}, {0, 0, 1}, -10, 10},
    {68, {0, 1.544f, 0}, {1, 0, 0}, -20, 20},
    {69, {0, 1.646f, 0}, {1, 0, 0}, -20, 20},
    {70, {0, 1.646f, 0}, {0, 0, 1}, -10, 10},
    {81, {0, 1.544f, 0}, {0, -1, 0}, -20, 20},
    {82, {0, 1.544f, 0}, {0, 0, -1}, -15, 0},
    {75, {0.18f, 1.544f, 0}, {0, -1, 0}, -20, 90},
    {76, {0.18f, 1.544f, 0}, {0, 0, 1}, -30, 90},
    {73, {0.494f, 1.544f, 0}, {0, -1, 0}, 0, 80},
    {71, {0.778f, 1.544f, 0}, {0, 0, 1}, -45, 45},
    {83, {0, 1.544f, 0}, {0, 1, 0}, -20, 20},
    {84, {0, 1.544f, 0}, {0, 0, 1}, -15, 0},
    {78, {-0.2f, 1.544f, 0}, {0, 1, 0}, -20, 90},
    {79, {-0.2f, 1.544f, 0}, {0, 0, -1}, -30, 90},
    {74, {-0.494f, 1.544f, 0}, {0, 1, 0}, 0, 80},
    {72, {-0.778f, 1.544f, 0}, {0, 0, 1}, -45, 45},
};

Vec3 V(const dReal* p) {
    return {float(p[0]), float(p[1]), float(p[2])};
}

void ExpectNear(const Vec3& a, const Vec3& b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}  // namespace

// ODE derives both anchors from the current poses of the two joined bodies, so they agree with the
// table only if each body stands where it stood when the joint was made. Checking anchor 2 as well
// catches a misplaced second body. With a size factor of 0.95, for example, an anchor height of
// 1.03 is expected at 0.9785.
TEST_F(FighterBodyTest, JointsStandAtTheirAnchorsInTheCalibrationPose) {
    MakeFighters(ControllerPlayer2, FighterPunk2);
    for (CFighter* f : {f1.get(), f2.get()}) {
        Calibrate(*f);
        const float s = f->sizeFactor;
        int made = 0;
        for (CPhysJoint* j : f->body->joints) made += j != nullptr;
        // Slots 54 to 84 are 31 places, and 77 and 80 stay empty, which leaves the 29 joints that
        // kHinges lists. A joint added to the body needs a row there and a new count here.
        EXPECT_EQ(made, 29);
        EXPECT_EQ(f->body->JointAt(77), nullptr);
        EXPECT_EQ(f->body->JointAt(80), nullptr);
        for (const HingeCase& h : kHinges) {
            SCOPED_TRACE(h.slot);
            CPhysJoint* j = f->body->JointAt(h.slot);
            ASSERT_NE(j, nullptr);
            ASSERT_NE(j->joint, nullptr);
            dVector3 a1, a2, axis;
            dJointGetHingeAnchor(j->joint, a1);
            dJointGetHingeAnchor2(j->joint, a2);
            dJointGetHingeAxis(j->joint, axis);
            ExpectNear(V(a1), h.anchor * s, 2e-4f, "anchor on body 1");
            ExpectNear(V(a2), h.anchor * s, 2e-4f, "anchor on body 2");
            // Scaling leaves directions alone, so the axis is only normalised: {1, 0.2, 0} has
            // length 1.0198 and is expected as about {0.981, 0.196, 0}.
            ExpectNear(V(axis), Vec3Normalize(h.axis), 1e-4f, "axis");
            // ODE keeps hinge stops in radians, so a low stop of -130 degrees is expected as about
            // -2.269.
            EXPECT_NEAR(dJointGetHingeParam(j->joint, dParamLoStop), h.low * 0.01745329f, 1e-6);
            EXPECT_NEAR(dJointGetHingeParam(j->joint, dParamHiStop), h.high * 0.01745329f, 1e-6);
        }
    }
}

// A place off the origin and an uneven heading are used so that a lost translation or rotation
// cannot pass unnoticed, as it could in a pose close to identity.
TEST_F(FighterBodyTest, PartsFollowTheBonesAndGiveThemBack) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetPosition(0.3f, 0, -1.2f);
    f.heading = 0.7f;
    f.Update(0.0);
    f.body->SetFromBones(f.bones, 2);
    Mat4 before[kFighterBoneCount];
    // The entries of f.bones are pointers to live matrices, so the values are copied. Keeping the
    // pointers would later compare each matrix with itself.
    for (int i = 0; i < kFighterBoneCount; ++i) before[i] = *f.bones[i];
    // Mode 2 sets each part at its bone's pose without the bone's model scale.
    for (int i = 0; i < kBodyPartCount; ++i) {
        Vec3 p;
        f.body->parts[i]->GetPosition(p);
        ExpectNear(p, {before[i].m[3][0], before[i].m[3][1], before[i].m[3][2]}, 1e-4f, "part");
    }
    ASSERT_EQ(f.body->GetBoneMatrices(), f.body->bones);
    for (int i = 0; i < kBodyPartCount; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(f.bones[i]->m[r][c], before[i].m[r][c], 2e-4f) << i << " " << r << c;
}

TEST_F(FighterBodyTest, PlacementAfterAStepClosesTheFootJoints) {
    MakeFighters();
    CFighter& f = *f1;
    Calibrate(f);
    // The right calf moved away from its foot: mode 1 brings the foot back onto the joint.
    f.bones[8]->m[3][0] += 0.05f;
    // The two anchors of each joint are compared with each other and not with kHinges, because the
    // joint has moved along with the calf. The slots cover both feet, at x 0.346 and -0.346, so
    // the undisturbed one must stay closed too. The tolerance is 500 times smaller than the 0.05
    // shift.
    f.body->SetFromBones(f.bones, 1);
    for (int slot : {57, 56, 54, 55}) {
        dVector3 a1, a2;
        dJointGetHingeAnchor(f.body->JointAt(slot)->joint, a1);
        dJointGetHingeAnchor2(f.body->JointAt(slot)->joint, a2);
        ExpectNear(V(a1), V(a2), 1e-4f, "closed");
    }
    // Mode 2 ignores the joints: the foot returns to its own bone, even though that opens the gap
    // to the shifted calf again.
    f.body->SetFromBones(f.bones, 2);
    Vec3 foot;
    f.body->parts[10]->GetPosition(foot);
    EXPECT_NEAR(foot.x, f.bones[10]->m[3][0], 1e-5f);
}

// Ragdoll mode raises the type of each part by 32, from 12 to 44 for the first fighter and from 20
// to 52 for the second, so the fighters stay distinguishable. The geom category is the same for
// both and changes from 0x4 to 0x20. Switching back must restore both values exactly.
TEST_F(FighterBodyTest, RagdollSwitchesPartsButNotMarkers) {
    MakeFighters();
    struct Case {
        CFighter* f;
        int32_t animated, ragdoll;
    };
    for (const Case& c : {Case{f1.get(), 12, 44}, Case{f2.get(), 20, 52}}) {
        CFighterBody& b = *c.f->body;
        b.SetRagdoll(true);
        EXPECT_EQ(b.ragdoll, 1);
        for (CPhysObject* p : b.parts) {
            EXPECT_EQ(p->type, c.ragdoll);
            EXPECT_EQ(dGeomGetCategoryBits(p->geoms[0]), 0x20u);
        }
        for (CPhysObject* m : b.markers) EXPECT_EQ(m->type, PhysMarker);
        b.SetRagdoll(false);
        for (CPhysObject* p : b.parts) {
            EXPECT_EQ(p->type, c.animated);
            EXPECT_EQ(dGeomGetCategoryBits(p->geoms[0]), 0x4u);
        }
    }
}

TEST_F(FighterBodyTest, SizeScalesShapesButNotMassesOrMarkers) {
    MakeFighters(ControllerPlayer2, FighterPunk2);
    for (CFighter* f : {f1.get(), f2.get()}) {
        const float s = f->sizeFactor;
        dReal radius = 0, length = 0;
        // ODE's capsule length leaves out the round caps, so this part is 0.46 + 2 * 0.108 = 0.676
        // long from tip to tip before scaling.
        dGeomCapsuleGetParams(f->body->parts[5]->geoms[0], &radius, &length);
        EXPECT_NEAR(radius, 0.108 * s, 1e-6);
        EXPECT_NEAR(length, 0.46 * s, 1e-6);
        dVector3 box;
        dGeomBoxGetLengths(f->body->parts[9]->geoms[0], box);
        EXPECT_NEAR(box[2], 0.228 * s, 1e-6);
        EXPECT_NEAR(dGeomSphereGetRadius(f->body->markers[0]->geoms[0]), 0.1, 1e-6);
        dMass m;
        dBodyGetMass(f->body->parts[5]->body, &m);
        // The mass is set independently of the scaled shape. If it followed the volume, a size
        // factor of 0.95 would give about 4.29 instead of 5.
        EXPECT_NEAR(m.mass, 5.0, 1e-9);
        EXPECT_EQ(f->body->parts[5]->subId, 5);
    }
}

// The hit flags are written by hand in place of a collision pass. Rays 19 and 20 may be blocked
// without lowering the result, while blocking every ray gives exactly 0, which is also stored in
// the visibility field.
TEST_F(FighterBodyTest, VisibilityCountsTheAimedRaysOnly) {
    MakeFighters();
    CFighterBody& b = *f1->body;
    for (CPhysObject* r : b.rays) r->rayHit = 0;
    b.rays[19]->rayHit = b.rays[20]->rayHit = 1;
    EXPECT_NEAR(b.GetVisibility(), 1.0f, 1e-6f);
    for (CPhysObject* r : b.rays) r->rayHit = 1;
    EXPECT_EQ(b.GetVisibility(), 0.0f);
    EXPECT_EQ(b.visibility, 0.0f);
}

TEST_F(FighterBodyTest, KnockOutPushActsOnTheUpperSpine) {
    MakeFighters();
    const float push[3] = {100, 0, -50};
    f1->body->AddForce(push);
    // ODE accumulates forces on a body until the next world step clears them, so the push can be
    // read back unchanged here. A step in between would leave zero.
    const dReal* force = dBodyGetForce(f1->body->parts[2]->body);
    EXPECT_FLOAT_EQ(float(force[0]), 100);
    EXPECT_FLOAT_EQ(float(force[2]), -50);
    f1->body->Freeze(true);
    for (int k = 0; k < kBodyObjectCount; ++k)
        EXPECT_FALSE(dBodyIsEnabled(f1->body->Object(k)->body)) << k;
    f1->body->Freeze(false);
    EXPECT_TRUE(dBodyIsEnabled(f1->body->parts[0]->body));
}
