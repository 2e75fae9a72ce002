/*
 * Turns a BodyPose, which gives angles for the trunk and target points for hands and feet, into
 * one matrix per bone. SolvePose first has ResolvePose bring the hands and elbows into the body's
 * frame, then SolveTrunk sets pelvis to shoulders, and MiddleJoint finds each elbow and knee.
 * Vectors are rows here, so in a product the leftmost rotation acts first, and a bone's x axis is
 * row 0 of its matrix. Work is done in metres and scaled to model units only in the final
 * matrices. The rest rotations and offsets are built once from kRigBones and shared by every
 * solve.
 */
#include "makedata/FighterRig.h"

#include <algorithm>
#include <cmath>

// The calibration pose: arms straight out, legs spread. The fighter body's ragdoll joints
// are anchored at these points.
const RigBoneInfo kRigBones[kRigBoneCount] = {
    {"Bip01", -1, {0, 1.08f, 0}},
    {"Bip01_Pelvis", kBip01, {0, 1.08f, 0}},
    {"Bip01_Spine", kPelvis, {0, 1.138f, 0}},
    {"Bip01_Spine1", kSpine, {0, 1.3f, 0}},
    {"Bip01_Neck", kSpine1, {0, 1.544f, 0}},
    {"Bip01_Head", kNeck, {0, 1.646f, 0}},
    {"Bip01_L_Clavicle", kSpine1, {0, 1.544f, 0}},
    {"Bip01_L_UpperArm", kLClavicle, {0.18f, 1.544f, 0}},
    {"Bip01_L_ForeArm", kLUpperArm, {0.494f, 1.544f, 0}},
    {"Bip01_L_Hand", kLForeArm, {0.778f, 1.544f, 0}},
    {"Bip01_R_Clavicle", kSpine1, {0, 1.544f, 0}},
    {"Bip01_R_UpperArm", kRClavicle, {-0.2f, 1.544f, 0}},
    {"Bip01_R_ForeArm", kRUpperArm, {-0.494f, 1.544f, 0}},
    {"Bip01_R_Hand", kRForeArm, {-0.778f, 1.544f, 0}},
    {"Bip01_L_Thigh", kPelvis, {0.098f, 1.03f, 0}},
    {"Bip01_L_Calf", kLThigh, {0.222f, 0.572f, 0}},
    {"Bip01_L_Foot", kLCalf, {0.346f, 0.114f, -0.008f}},
    {"Bip01_L_Toe0", kLFoot, {0.346f, 0.026f, -0.118f}},
    {"Bip01_R_Thigh", kPelvis, {-0.098f, 1.03f, 0}},
    {"Bip01_R_Calf", kRThigh, {-0.222f, 0.572f, 0}},
    {"Bip01_R_Foot", kRCalf, {-0.346f, 0.114f, -0.008f}},
    {"Bip01_R_Toe0", kRFoot, {-0.346f, 0.026f, -0.118f}},
};

namespace {

// These tables map side 0 (left) and 1 (right) to bones, so one loop body serves both sides.
// BodyPose's arrays use the same order.
constexpr int kUpper[2] = {kLUpperArm, kRUpperArm};
constexpr int kFore[2] = {kLForeArm, kRForeArm};
constexpr int kHand[2] = {kLHand, kRHand};
constexpr int kClav[2] = {kLClavicle, kRClavicle};
constexpr int kThigh[2] = {kLThigh, kRThigh};
constexpr int kCalf[2] = {kLCalf, kRCalf};
constexpr int kFoot[2] = {kLFoot, kRFoot};
constexpr int kToe[2] = {kLToe, kRToe};

float Rad(float d) {
    return d * kPi / 180;
}

Vec3 Row(const Mat4& m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2]};
}

// Rows x, y, z of a rotation whose x axis is x and whose z axis leans toward zHint.
Mat4 Basis(Vec3 x, Vec3 zHint) {
    x = Vec3Normalize(x);
    // Takes out the part of the hint that lies along x, so the hint need not be perpendicular or
    // of unit length. If nearly nothing is left, an axis well away from x stands in for it.
    Vec3 z = zHint - x * Vec3Dot(zHint, x);
    if (Vec3Length(z) < 1e-5f)
        z = Vec3Cross(x, std::fabs(x.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0});
    z = Vec3Normalize(z);
    // z cross x keeps the basis right-handed, so it is a pure rotation and its transpose is its
    // inverse, which Rest relies on.
    Vec3 y = Vec3Cross(z, x);
    Mat4 m;
    const Vec3 rows[3] = {x, y, z};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x;
        m.m[r][1] = rows[r].y;
        m.m[r][2] = rows[r].z;
    }
    return m;
}

// Rotation by angle about the unit axis k, in the coordinates' own sense: v' = v cos +
// (k x v) sin + k (k.v)(1 - cos).
Mat4 Turn(Vec3 k, float radians) {
    Mat4 m;
    float c = std::cos(radians), s = std::sin(radians);
    const Vec3 e[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
        // With row vectors, row r is simply where unit axis r ends up. A quarter turn about +y
        // sends +x to -z. The axis k must have unit length.
        Vec3 v = e[r] * c + Vec3Cross(k, e[r]) * s + k * (Vec3Dot(k, e[r]) * (1 - c));
        m.m[r][0] = v.x;
        m.m[r][1] = v.y;
        m.m[r][2] = v.z;
    }
    return m;
}

// The smallest rotation taking direction a to direction b.
Mat4 Align(Vec3 a, Vec3 b) {
    a = Vec3Normalize(a);
    b = Vec3Normalize(b);
    Vec3 k = Vec3Cross(a, b);
    float s = Vec3Length(k), c = Vec3Dot(a, b);
    // Parallel directions give no cross product to turn about. The same direction needs no turn;
    // opposite ones get a half turn about an arbitrary perpendicular axis.
    if (s < 1e-6f) {
        if (c > 0) return MatrixIdentity();
        Vec3 p = Vec3Cross(a, std::fabs(a.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0});
        return Turn(Vec3Normalize(p), kPi);
    }
    return Turn(k / s, std::atan2(s, c));
}

// Turns the body to its left (about +y, the right side coming forward), forward (the top
// toward -z) and to its left (the top toward +x).
Mat4 BodyTurn(float yaw, float lean, float roll) {
    // Roll acts first, then lean, then yaw, so a lean goes toward the body's own front whichever
    // way it is turned. Yaw 90 takes the facing direction from -z to +x.
    return Turn({0, 0, -1}, Rad(roll)) * Turn({1, 0, 0}, -Rad(lean)) * Turn({0, 1, 0}, -Rad(yaw));
}

Mat4 WithPosition(Mat4 m, Vec3 p) {
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
    return m;
}

Vec3 Apply(Vec3 v, const Mat4& rotation) {
    return Vec3TransformNormal(v, rotation);
}

// Bone axes and joint offsets of the calibration pose. The offsets carry the bone lengths, which
// hold in any pose since they are stored in the parent's axes.
struct Rest {
    Mat4 rotation[kRigBoneCount];
    Vec3 offset[kRigBoneCount];  // metres, in the parent's axes
    Rest() {
        // The root keeps this identity; the other bones are set below.
        for (int b = 0; b < kRigBoneCount; ++b) rotation[b] = MatrixIdentity();
        const Vec3 up{0, 1, 0}, left{1, 0, 0}, forward{0, 0, -1};
        for (int b : {kPelvis, kSpine, kSpine1, kNeck, kHead}) rotation[b] = Basis(up, left);
        for (int s = 0; s < 2; ++s) {
            Vec3 out = s == 0 ? left : -left;
            for (int b : {kClav[s], kUpper[s], kFore[s], kHand[s]})
                rotation[b] = Basis(out, forward);
            rotation[kThigh[s]] = Basis(kRigBones[kCalf[s]].rest - kRigBones[kThigh[s]].rest, left);
            rotation[kCalf[s]] = Basis(kRigBones[kFoot[s]].rest - kRigBones[kCalf[s]].rest, left);
            rotation[kFoot[s]] = Basis(-up, forward);
            rotation[kToe[s]] = Basis(forward, up);
        }
        for (int b = 0; b < kRigBoneCount; ++b) {
            int p = kRigBones[b].parent;
            // The transpose undoes the parent's rotation, so the rotations must be complete before
            // this loop. The left forearm becomes (0.494 - 0.18, 0, 0) = (0.314, 0, 0), straight
            // along the upper arm.
            offset[b] =
                p < 0 ? Vec3{}
                      : Apply(kRigBones[b].rest - kRigBones[p].rest, MatrixTranspose(rotation[p]));
        }
    }
};

const Rest& RestPose() {
    static const Rest rest;
    return rest;
}

// Two-segment reach from a toward t: the middle joint, bent toward hint.
Vec3 MiddleJoint(Vec3 a, Vec3& t, float l1, float l2, Vec3 hint) {
    Vec3 d = t - a;
    float len = Vec3Length(d);
    Vec3 u = len > 1e-6f ? d / len : Vec3{0, -1, 0};
    // Keeps the reach between fully folded and just short of straight, so the two segments always
    // form a triangle. For 0.314 and 0.284 the range is 0.031 to 0.5979.
    len = std::clamp(len, std::fabs(l1 - l2) + 1e-3f, l1 + l2 - 1e-4f);
    // Writes the reachable point back through the reference, so the caller aims the second segment
    // at a point it can touch.
    t = a + u * len;
    // By the law of cosines, x is how far along the reach the joint lies and y how far it stands
    // off. Two segments of 0.5 with a reach of 0.8 give x = 0.4 and y = 0.3.
    float x = (l1 * l1 - l2 * l2 + len * len) / (2 * len);
    float y = std::sqrt(std::max(0.0f, l1 * l1 - x * x));
    Vec3 v = hint - u * Vec3Dot(hint, u);
    if (Vec3Length(v) < 1e-5f) v = Vec3Cross(u, Vec3{1, 0, 0});
    return a + u * x + Vec3Normalize(v) * y;
}

// A pose being solved, in metres. chest is the bare turn of the torso without kSpine1's rest axes,
// which is what hand and elbow vectors are turned by.
struct Frame {
    Mat4 rot[kRigBoneCount];
    Vec3 pos[kRigBoneCount];
    Mat4 chest;
    void Place(int b) {
        int p = kRigBones[b].parent;
        // The parent must already have both its rotation and its position, so callers go from the
        // trunk outward.
        pos[b] = Apply(RestPose().offset[b], rot[p]) + pos[p];
    }
};

// Pelvis, torso, head and clavicles.
Frame SolveTrunk(const BodyPose& pose) {
    const Rest& rest = RestPose();
    Frame f;
    f.rot[kBip01] = MatrixIdentity();
    f.pos[kBip01] = {0, pose.height, 0};
    Mat4 pelvis = BodyTurn(pose.yaw, pose.lean, pose.roll);
    Mat4 half = BodyTurn(pose.twist / 2, pose.bend / 2, pose.side / 2);
    // The bend is shared by two joints: with bend 30 the spine leans 15 and the chest 30. The neck
    // and head split their angles in the same way.
    f.chest = half * half * pelvis;
    Mat4 neck = BodyTurn(pose.headYaw / 2, pose.headPitch / 2, 0);
    f.rot[kPelvis] = rest.rotation[kPelvis] * pelvis;
    f.rot[kSpine] = rest.rotation[kSpine] * half * pelvis;
    f.rot[kSpine1] = rest.rotation[kSpine1] * f.chest;
    f.rot[kNeck] = rest.rotation[kNeck] * neck * f.chest;
    f.rot[kHead] = rest.rotation[kHead] * neck * neck * f.chest;
    for (int b : {kPelvis, kSpine, kSpine1, kNeck, kHead}) f.Place(b);
    for (int s = 0; s < 2; ++s) {
        f.rot[kClav[s]] = rest.rotation[kClav[s]] * f.chest;
        f.Place(kClav[s]);
        // The upper arm still points as at rest relative to the chest. Its position depends only
        // on the clavicle, so the shoulder is already final before the arm is solved.
        f.rot[kUpper[s]] = rest.rotation[kUpper[s]] * f.chest;
        f.Place(kUpper[s]);
    }
    return f;
}

}  // namespace

BodyPose ResolvePose(const BodyPose& pose) {
    if (pose.calibration) return pose;
    Frame f = SolveTrunk(pose);
    BodyPose r = pose;
    for (int s = 0; s < 2; ++s) {
        // Hands already in the body's frame stay as they are, so resolving a pose twice changes
        // nothing.
        if (pose.handAbs[s]) continue;
        r.hand[s] = f.pos[kUpper[s]] + Apply(pose.hand[s], f.chest);
        // The elbow is a direction, so it is turned with the chest but gets no shoulder position
        // added.
        r.elbow[s] = Apply(pose.elbow[s], f.chest);
        r.handAbs[s] = true;
    }
    return r;
}

BodyPose BlendPoses(const BodyPose& a, const BodyPose& b, float t) {
    if (a.calibration && b.calibration) return a;
    // Both poses are resolved first because chest-relative hands from two differently turned
    // chests cannot be mixed directly.
    BodyPose ra = ResolvePose(a), rb = ResolvePose(b);
    // Angles are mixed as plain numbers, not the short way round: 350 and 10 meet at 180. Poses to
    // be blended need angles in matching ranges.
    auto mix = [t](float x, float y) { return x + (y - x) * t; };
    BodyPose r = ra;
    r.height = mix(ra.height, rb.height);
    r.yaw = mix(ra.yaw, rb.yaw);
    r.lean = mix(ra.lean, rb.lean);
    r.roll = mix(ra.roll, rb.roll);
    r.twist = mix(ra.twist, rb.twist);
    r.bend = mix(ra.bend, rb.bend);
    r.side = mix(ra.side, rb.side);
    r.headYaw = mix(ra.headYaw, rb.headYaw);
    r.headPitch = mix(ra.headPitch, rb.headPitch);
    for (int s = 0; s < 2; ++s) {
        r.hand[s] = Vec3Lerp(ra.hand[s], rb.hand[s], t);
        r.elbow[s] = Vec3Lerp(ra.elbow[s], rb.elbow[s], t);
        r.wristRoll[s] = mix(ra.wristRoll[s], rb.wristRoll[s]);
        r.foot[s] = Vec3Lerp(ra.foot[s], rb.foot[s], t);
        r.knee[s] = Vec3Lerp(ra.knee[s], rb.knee[s], t);
        r.footYaw[s] = mix(ra.footYaw[s], rb.footYaw[s]);
        r.footPitch[s] = mix(ra.footPitch[s], rb.footPitch[s]);
    }
    return r;
}

RigMatrices SolvePose(const BodyPose& input) {
    RigMatrices out;
    const Rest& rest = RestPose();
    if (input.calibration) {
        for (int b = 0; b < kRigBoneCount; ++b)
            out[b] = WithPosition(rest.rotation[b], kRigBones[b].rest * kUnitsPerMetre);
        return out;
    }
    BodyPose pose = ResolvePose(input);
    // Resolving leaves the trunk angles alone, so this gives the same shoulders the hand targets
    // were computed from.
    Frame f = SolveTrunk(pose);
    for (int s = 0; s < 2; ++s) {
        // Arm.
        Vec3 shoulder = f.pos[kUpper[s]], target = pose.hand[s];
        // Lengths are read for each side because the arms differ: the left upper arm is 0.314 m,
        // the right 0.294 m.
        float l1 = Vec3Length(rest.offset[kFore[s]]), l2 = Vec3Length(rest.offset[kHand[s]]);
        Vec3 elbow = MiddleJoint(shoulder, target, l1, l2, pose.elbow[s]);
        Vec3 upperDir = elbow - shoulder, foreDir = target - elbow;
        // Swings the arm from its current x axis by the smallest turn, which adds no twist of its
        // own.
        f.rot[kUpper[s]] = f.rot[kUpper[s]] * Align(Row(f.rot[kUpper[s]], 0), upperDir);
        // The bones of an arm share the same rest axes, so the forearm can start from the upper
        // arm's rotation and add just the elbow's bend; the hand adds the wrist roll.
        f.rot[kFore[s]] = f.rot[kUpper[s]] * Align(upperDir, foreDir);
        f.rot[kHand[s]] = f.rot[kFore[s]] * Turn(Vec3Normalize(foreDir), Rad(pose.wristRoll[s]));
        for (int b : {kFore[s], kHand[s]}) f.Place(b);
        // Leg.
        f.Place(kThigh[s]);
        Vec3 hip = f.pos[kThigh[s]], ankle = pose.foot[s];
        l1 = Vec3Length(rest.offset[kCalf[s]]);
        l2 = Vec3Length(rest.offset[kFoot[s]]);
        Vec3 knee = MiddleJoint(hip, ankle, l1, l2, pose.knee[s]);
        Vec3 thighDir = knee - hip, calfDir = ankle - knee;
        // The leg starts from its rest axes, not from the pelvis's turn. The pelvis moves the hip,
        // but the foot and knee targets decide how the leg points.
        f.rot[kThigh[s]] =
            rest.rotation[kThigh[s]] * Align(Row(rest.rotation[kThigh[s]], 0), thighDir);
        f.rot[kCalf[s]] = f.rot[kThigh[s]] * Align(thighDir, calfDir);
        // The sign is mirrored so that positive yaw turns both feet outward: at 30 degrees the
        // left toes point to x = 0.5, the right to x = -0.5.
        float out = Rad(pose.footYaw[s]) * (s == 0 ? 1.0f : -1.0f), pitch = Rad(pose.footPitch[s]);
        Vec3 toes{std::sin(out), 0, -std::cos(out)}, down{0, -1, 0};
        // The foot is set in the body's frame, independent of the calf, so at pitch 0 it stays
        // level however the knee bends. At 90 the toes point straight down.
        f.rot[kFoot[s]] = Basis(down * std::cos(pitch) - toes * std::sin(pitch),
                                toes * std::cos(pitch) + down * std::sin(pitch));
        // Carries the rest angle between toe and foot over to the new foot, so the two move as one
        // rigid piece.
        f.rot[kToe[s]] =
            rest.rotation[kToe[s]] * MatrixTranspose(rest.rotation[kFoot[s]]) * f.rot[kFoot[s]];
        for (int b : {kCalf[s], kFoot[s], kToe[s]}) f.Place(b);
    }
    for (int b = 0; b < kRigBoneCount; ++b)
        out[b] = WithPosition(f.rot[b], f.pos[b] * kUnitsPerMetre);
    return out;
}

RigMatrices LocalMatrices(const RigMatrices& world) {
    RigMatrices local;
    for (int b = 0; b < kRigBoneCount; ++b) {
        int p = kRigBones[b].parent;
        if (p < 0) {
            local[b] = world[b];
            continue;
        }
        Mat4 inv;
        MatrixInverse(world[p], inv);
        // A world matrix is the local one times the parent's world matrix, so multiplying by the
        // parent's inverse on the right leaves the local one.
        local[b] = world[b] * inv;
    }
    return local;
}

const RigMatrices& CalibrationPose() {
    static const RigMatrices pose = [] {
        BodyPose p;
        p.calibration = true;
        return SolvePose(p);
    }();
    return pose;
}
