/*
 * Builds one fighter's set of physics objects, poses it from the skeleton, and copies the
 * simulated pose back to the skeleton. The constructor makes unjoined objects, so a first
 * SetFromBones must put them in the calibration pose before CreateJoints hinges them together.
 * SetFromBones also stores the caller's matrix pointers, and GetBoneMatrices later writes through
 * them, so those matrices must outlive their use here. Visibility takes two calls: UpdateRays aims
 * and clears the rays, a collision pass marks the blocked ones, then GetVisibility counts the
 * rest. A failed allocation leaves a null slot that the methods skip.
 */
#include "Fighter/FighterBody.h"

#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysObject.h"
#include "game/Camera.h"

#include <cmath>
#include <new>

namespace {

// Sizes and offsets are for scale 1. For a limb capsule the offset is half the second size, which
// centres it between the bone's ends: a thigh of 0.46 sits 0.23 along X.
struct PartShape {
    int kind;
    float size[3];
    float offset[3];
    bool alongX;  // the capped cylinder turned onto the bone's X axis
    float mass;
};

// The row number is the part number used by subId, the hinge table and the bone array, so rows
// can't be reordered alone. In each pair the left part, toward +x, comes first.
constexpr PartShape kPartShapes[kBodyPartCount] = {
    {PhysShapeCapsule, {0.12f, 0.062f, 0}, {0.12f, 0, 0}, true, 4},    // head
    {PhysShapeCapsule, {0.056f, 0.124f, 0}, {0.062f, 0, 0}, true, 2},  // neck
    {PhysShapeCapsule, {0.12f, 0.158f, 0}, {0.1f, 0, 0}, false, 6},    // upper spine
    {PhysShapeCapsule, {0.1f, 0.116f, 0}, {0.08f, 0, 0}, false, 6},    // spine
    {PhysShapeCapsule, {0.126f, 0.142f, 0}, {0, 0, 0}, false, 3},      // pelvis
    {PhysShapeCapsule, {0.108f, 0.46f, 0}, {0.23f, 0, 0}, true, 5},    // thighs
    {PhysShapeCapsule, {0.108f, 0.46f, 0}, {0.23f, 0, 0}, true, 5},
    {PhysShapeCapsule, {0.09f, 0.478f, 0}, {0.239f, 0, 0}, true, 4},  // calves
    {PhysShapeCapsule, {0.09f, 0.478f, 0}, {0.239f, 0, 0}, true, 4},
    {PhysShapeBox, {0.108f, 0.156f, 0.228f}, {0.05f, 0, 0.03f}, false, 3},  // feet
    {PhysShapeBox, {0.108f, 0.156f, 0.228f}, {0.05f, 0, 0.03f}, false, 3},
    {PhysShapeBox, {0.112f, 0.142f, 0.08f}, {0.055f, 0, 0}, false, 1},  // toes
    {PhysShapeBox, {0.112f, 0.142f, 0.08f}, {0.055f, 0, 0}, false, 1},
    {PhysShapeCapsule, {0.076f, 0.268f, 0}, {0.134f, 0, 0}, true, 4},  // upper arms
    {PhysShapeCapsule, {0.076f, 0.268f, 0}, {0.134f, 0, 0}, true, 4},
    {PhysShapeCapsule, {0.06f, 0.3f, 0}, {0.15f, 0, 0}, true, 3},  // forearms
    {PhysShapeCapsule, {0.06f, 0.3f, 0}, {0.15f, 0, 0}, true, 3},
    {PhysShapeSphere, {0.088f, 0, 0}, {0.06f, 0, 0}, false, 2},  // hands
    {PhysShapeSphere, {0.088f, 0, 0}, {0.06f, 0, 0}, false, 2},
    {PhysShapeCapsule, {0.092f, 0.216f, 0}, {0.108f, 0, 0}, true, 3},  // clavicles
    {PhysShapeCapsule, {0.092f, 0.216f, 0}, {0.108f, 0, 0}, true, 3},
};

// The constructor doesn't multiply this by the fighter's scale, unlike the part sizes.
constexpr float kMarkerRadius = 0.1f;

// A body number of 21 or more is a marker. Two hinges through one marker, sharing an anchor but
// not an axis, make a joint with two axes: slots 60 and 62 link thigh 5, marker 21 and pelvis 4 at
// the hip.
struct HingeDef {
    int slot;
    int body1, body2;  // objects 0..31
    float anchor[3];
    float axis[3];
    float low, high;  // degrees
};

// In creation order; anchors in the calibration pose, the left side toward +x.
constexpr HingeDef kHinges[] = {
    {54, 11, 9, {0.346f, 0.026f, -0.118f}, {1, 0.2f, 0}, 0, 5},
    {56, 9, 7, {0.346f, 0.114f, -0.008f}, {1, 0.2f, 0}, -40, 0},
    {58, 7, 5, {0.222f, 0.572f, 0}, {1, 0.2f, 0}, -130, 0},
    {60, 5, 21, {0.098f, 1.03f, 0}, {1, 0.2f, 0}, -10, 145},
    {62, 21, 4, {0.098f, 1.03f, 0}, {0, 0, 1}, -10, 60},
    {55, 12, 10, {-0.346f, 0.026f, -0.118f}, {1, -0.2f, 0}, 0, 5},
    {57, 10, 8, {-0.346f, 0.114f, -0.008f}, {1, -0.2f, 0}, -40, 0},
    {59, 8, 6, {-0.222f, 0.572f, 0}, {1, -0.2f, 0}, -130, 0},
    {61, 6, 22, {-0.098f, 1.03f, 0}, {1, -0.2f, 0}, -10, 145},
    {63, 22, 4, {-0.098f, 1.03f, 0}, {0, 0, 1}, -60, 10},
    {64, 4, 23, {0, 1.138f, 0}, {1, 0, 0}, -20, 20},
    {65, 23, 3, {0, 1.138f, 0}, {0, 0, 1}, -10, 10},
    {66, 3, 24, {0, 1.3f, 0}, {1, 0, 0}, -20, 20},
    {67, 24, 2, {0, 1.3f, 0}, {0, 0, 1}, -10, 10},
    {68, 2, 1, {0, 1.544f, 0}, {1, 0, 0}, -20, 20},
    {69, 1, 27, {0, 1.646f, 0}, {1, 0, 0}, -20, 20},
    {70, 27, 0, {0, 1.646f, 0}, {0, 0, 1}, -10, 10},
    {81, 2, 25, {0, 1.544f, 0}, {0, -1, 0}, -20, 20},
    {82, 25, 19, {0, 1.544f, 0}, {0, 0, -1}, -15, 0},
    {75, 19, 28, {0.18f, 1.544f, 0}, {0, -1, 0}, -20, 90},
    {76, 28, 13, {0.18f, 1.544f, 0}, {0, 0, 1}, -30, 90},
    {73, 13, 15, {0.494f, 1.544f, 0}, {0, -1, 0}, 0, 80},
    {71, 15, 17, {0.778f, 1.544f, 0}, {0, 0, 1}, -45, 45},
    {83, 2, 26, {0, 1.544f, 0}, {0, 1, 0}, -20, 20},
    {84, 26, 20, {0, 1.544f, 0}, {0, 0, 1}, -15, 0},
    {78, 20, 29, {-0.2f, 1.544f, 0}, {0, 1, 0}, -20, 90},
    {79, 29, 14, {-0.2f, 1.544f, 0}, {0, 0, -1}, -30, 90},
    {74, 14, 16, {-0.494f, 1.544f, 0}, {0, 1, 0}, 0, 80},
    {72, 16, 18, {-0.778f, 1.544f, 0}, {0, 0, 1}, -45, 45},
};

// Degrees to radians, for the hinge limits.
constexpr float kDegrees = 0.01745329f;

// The foot joints closed after each placement: the part and the joint that holds it.
constexpr int kFootClosures[][2] = {{10, 57}, {9, 56}, {11, 54}, {12, 55}};

// The bones carry the model scale of 0.008 units per metre.
constexpr float kBoneUnitsPerMetre = 125.0f;
// The reciprocal of the constant above (125 * 0.008 = 1). Change both together, or bones written
// back from the physics will grow or shrink.
constexpr float kMetresPerBoneUnit = 0.008f;

// Returns null when memory runs out, so callers must test the result.
CPhysObject* NewObject() {
    return new (std::nothrow) CPhysObject;
}

// Takes the pointer by reference to null it, which makes a second call harmless.
void DestroyObject(CPhysObject*& o) {
    if (!o) return;
    o->Destroy();
    delete o;
    o = nullptr;
}

}  // namespace

// The shapes are created at the origin without joints, since the hinge anchors hold for the
// calibration pose alone.
CFighterBody::CFighterBody(dWorldID world_, dSpaceID space, int32_t category, float scale_)
    : world(world_), scale(scale_) {
    // About a quarter turn, in radians, for the shapes marked alongX.
    Quat alongX;
    EulerToQuaternion(alongX, 0, 1.57f, 0);
    for (int i = 0; i < kBodyPartCount; ++i) {
        const PartShape& s = kPartShapes[i];
        CPhysObject* o = NewObject();
        if (!o) continue;
        Vec3 offset{s.offset[0] * scale, s.offset[1] * scale, s.offset[2] * scale};
        o->InitShape(world, space, s.kind, s.size[0] * scale, s.size[1] * scale, s.size[2] * scale,
                     offset, s.alongX ? alongX : QuatIdentity(), s.mass, false);
        o->SetCategory(category);
        o->subId = i;
        parts[i] = o;
    }
    for (int k = 0; k < kBodyMarkerCount; ++k) {
        CPhysObject* o = NewObject();
        if (!o) continue;
        o->InitShape(world, space, PhysShapeSphere, kMarkerRadius, 0, 0, {0, 0, 0}, QuatIdentity(),
                     1, false);
        o->SetCategory(PhysMarker);
        markers[k] = o;
    }
    for (int i = 0; i < kBodyRayCount; ++i) {
        CPhysObject* o = NewObject();
        if (!o) continue;
        o->InitRay(world, space, i);
        rays[i] = o;
    }
}

// Joints go first, while the bodies they connect still exist.
CFighterBody::~CFighterBody() {
    for (CPhysJoint*& j : joints) {
        if (!j) continue;
        j->Destroy();
        delete j;
        j = nullptr;
    }
    for (CPhysObject*& o : parts) DestroyObject(o);
    for (CPhysObject*& o : markers) DestroyObject(o);
    for (CPhysObject*& o : rays) DestroyObject(o);
}

// Fills empty slots whose two objects exist, so a repeated call adds what is missing and
// duplicates nothing. ODE takes the pose at attachment as angle zero, so the limits count from the
// pose the parts stand in now.
void CFighterBody::CreateJoints() {
    for (const HingeDef& h : kHinges) {
        CPhysJoint*& slot = joints[h.slot - kBodyFirstJointSlot];
        CPhysObject* a = Object(h.body1);
        CPhysObject* b = Object(h.body2);
        if (slot || !a || !b) continue;
        slot = new (std::nothrow) CPhysJoint;
        if (!slot) continue;
        Vec3 anchor{h.anchor[0] * scale, h.anchor[1] * scale, h.anchor[2] * scale};
        // Table axes such as {1, 0.2, 0} aren't unit length (about 1.02), so they are normalized
        // here.
        Vec3 axis = Vec3Normalize({h.axis[0], h.axis[1], h.axis[2]});
        slot->CreateHinge(world, a->body, b->body, anchor, axis, h.low * kDegrees,
                          h.high * kDegrees);
    }
}

// Null entries in the array are allowed: that object keeps its place and gets no pose written
// back.
void CFighterBody::SetFromBones(Mat4** boneMatrices, int mode) {
    for (int k = 0; k < kBodyObjectCount; ++k) bones[k] = boneMatrices[k];
    // Cancels the model scale in the bone matrix: at scale 1, 0.008 * 125 = 1. The physics pose
    // must be free of scaling.
    float up = kBoneUnitsPerMetre / scale;
    Mat4 unscale = MatrixScaling(up, up, up);
    for (int k = 0; k < kBodyObjectCount; ++k) {
        CPhysObject* o = Object(k);
        if (!o || !bones[k]) continue;
        o->SetTransform(unscale * *bones[k], mode);
    }
    // The other modes, 0 included, go on to close the feet and toes.
    if (mode == 2) return;
    // Each listed part is body 1 of its hinge, so moving it by anchor 2 minus anchor 1 brings its
    // end of the hinge onto the other body's. With anchors at heights 0.114 and 0.120 the foot
    // rises by 0.006. Feet come before toes because a toe must meet the foot's corrected position.
    // Before CreateJoints there are no joints and this does nothing.
    for (const auto& fc : kFootClosures) {
        CPhysObject* part = parts[fc[0]];
        CPhysJoint* j = JointAt(fc[1]);
        if (!part || !part->body || !j || !j->joint) continue;
        dVector3 a1, a2;
        dJointGetHingeAnchor(j->joint, a1);
        dJointGetHingeAnchor2(j->joint, a2);
        const dReal* p = dBodyGetPosition(part->body);
        dBodySetPosition(part->body, p[0] + a2[0] - a1[0], p[1] + a2[1] - a1[1],
                         p[2] + a2[2] - a1[2]);
    }
}

// Undoes the scaling of SetFromBones on the same side of the product. Marker bones aren't written,
// and a part without a stored bone is skipped.
Mat4** CFighterBody::GetBoneMatrices() {
    float down = kMetresPerBoneUnit * scale;
    Mat4 rescale = MatrixScaling(down, down, down);
    for (int i = 0; i < kBodyPartCount; ++i)
        if (parts[i] && parts[i]->body && bones[i])
            *bones[i] = rescale * parts[i]->GetWorldMatrix();
    return bones;
}

// Switches bit 32 of the category and keeps the other bits, so repeating a call changes nothing.
// The joints and body velocities are left alone.
void CFighterBody::SetRagdoll(bool on) {
    ragdoll = on ? 1 : 0;
    for (int k = 0; k < kBodyObjectCount; ++k) {
        CPhysObject* o = Object(k);
        if (!o || !(o->type & kPhysFighterPartBit)) continue;
        o->SetCategory(on ? (o->type | 32) : (o->type & ~32));
    }
}

// Must run before the collision pass that sets rayHit. The two clavicles, parts 19 and 20, get no
// aimed ray.
void CFighterBody::UpdateRays() {
    Vec3 from = g_Camera.GetDesiredEye();
    for (int i = 0; i < kBodyAimedRays; ++i) {
        CPhysObject* r = rays[i];
        if (!r || r->geomCount < 1 || !parts[i]) continue;
        r->rayHit = 0;
        Vec3 to;
        parts[i]->GetPosition(to);
        Vec3 d = to - from;
        float length = Vec3Length(d);
        // With the camera exactly on the part there is no direction to normalize, so +z stands in
        // and avoids a division by zero.
        Vec3 n = length > 0 ? d * (1.0f / length) : Vec3{0, 0, 1};
        // The ray ends at the part's centre, so things behind the part can't block it.
        dGeomRaySetLength(r->geoms[0], length);
        dGeomRaySet(r->geoms[0], from.x, from.y, from.z, n.x, n.y, n.z);
    }
}

// Each clear ray adds 1/19, so all 19 clear give about 1, and 14 clear give about 0.74. A ray that
// couldn't be allocated counts as blocked.
float CFighterBody::GetVisibility() {
    float v = 0;
    for (int i = 0; i < kBodyAimedRays; ++i)
        if (rays[i] && !rays[i]->rayHit) v += 0.0526315793f;
    visibility = v;
    return v;
}

// All parts and markers switch together because ODE wakes a disabled body that is joined to an
// enabled one.
void CFighterBody::Freeze(bool on) {
    for (int k = 0; k < kBodyObjectCount; ++k) {
        CPhysObject* o = Object(k);
        if (!o || !o->body) continue;
        if (on)
            dBodyDisable(o->body);
        else
            dBodyEnable(o->body);
    }
}

// Pushes the upper spine, and the hinges carry the motion to the rest. ODE clears forces after a
// step, so a lasting push needs a call per step.
void CFighterBody::AddForce(const float force[3]) {
    if (parts[2] && parts[2]->body) dBodyAddForce(parts[2]->body, force[0], force[1], force[2]);
}
