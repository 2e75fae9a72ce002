#pragma once
// The fighters' shared skeleton: its bones, the calibration pose every model is bound in,
// and body poses solved into bone matrices. Positions are in metres with the fighter facing
// -z and its left side at +x; the skeleton file stores them in model units (8 mm).
#include "platform/math/Math3D.h"

#include <array>
#include <string>
#include <vector>

enum RigBone {
    kBip01,
    kPelvis,
    kSpine,
    kSpine1,
    kNeck,
    kHead,
    kLClavicle,
    kLUpperArm,
    kLForeArm,
    kLHand,
    kRClavicle,
    kRUpperArm,
    kRForeArm,
    kRHand,
    kLThigh,
    kLCalf,
    kLFoot,
    kLToe,
    kRThigh,
    kRCalf,
    kRFoot,
    kRToe,
    kRigBoneCount
};

struct RigBoneInfo {
    const char* name;
    int parent;  // -1 for the root
    Vec3 rest;   // origin in the calibration pose, metres
};
extern const RigBoneInfo kRigBones[kRigBoneCount];

constexpr float kUnitsPerMetre = 125.0f;

// Where the body is: the pelvis and torso by angles (degrees), the hands and feet by
// target points, the elbows and knees by the direction they bend toward. Side 0 is the
// left, 1 the right. Hands and elbows are relative to the shoulder in the chest's axes
// unless handAbs is set; feet and knees are in the body's frame.
struct BodyPose {
    float height = 0.95f;                 // pelvis above the ground
    float yaw = 0, lean = 0, roll = 0;    // pelvis: turn to its left, forward, to its left
    float twist = 0, bend = 0, side = 0;  // chest over the pelvis, likewise
    float headYaw = 0, headPitch = 0;
    Vec3 hand[2];
    bool handAbs[2] = {false, false};
    Vec3 elbow[2];
    float wristRoll[2] = {0, 0};
    Vec3 foot[2];
    Vec3 knee[2];
    float footYaw[2] = {0, 0};    // toes turned outward
    float footPitch[2] = {0, 0};  // toes down
    bool calibration = false;     // the rest pose, arms and legs spread
};

// Model-frame metres: x to the left, y up, z back (the fighter faces -z).
inline Vec3 Fwd(float side, float up, float forward) {
    return {side, up, -forward};
}

using RigMatrices = std::array<Mat4, kRigBoneCount>;

// World matrices (rotation and position in model units) of every bone.
RigMatrices SolvePose(const BodyPose& pose);
// The pose with its hands and elbows expressed in the body's frame, so that poses blend.
BodyPose ResolvePose(const BodyPose& pose);
BodyPose BlendPoses(const BodyPose& a, const BodyPose& b, float t);
// Each bone's matrix relative to its parent.
RigMatrices LocalMatrices(const RigMatrices& world);
const RigMatrices& CalibrationPose();
