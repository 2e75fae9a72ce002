#pragma once
// A fighter's physical body: 21 parts that follow the skeleton's bones while the fighter is
// animated and fall as a ragdoll of limited hinges when it is knocked out, 11 marker spheres
// between the two axes of the double joints, rays from the camera for the visibility test,
// and the contact records that the physics step fills.
#include <ode/ode.h>

#include <cstdint>

#include "engine/physics/FighterContacts.h"
#include "platform/math/Math3D.h"

class CPhysJoint;
class CPhysObject;

constexpr int kBodyPartCount = 21;
constexpr int kBodyMarkerCount = 11;
constexpr int kBodyObjectCount = kBodyPartCount + kBodyMarkerCount;
constexpr int kBodyRayCount = 21;
constexpr int kBodyAimedRays = 19;
constexpr int kBodyJointSlots = 31;
// Joint slots are numbered from this value on.
constexpr int kBodyFirstJointSlot = 54;

class CFighterBody : public CFighterContacts {
public:
    CFighterBody(dWorldID world, dSpaceID space, int32_t category, float scale);
    ~CFighterBody() override;
    CFighterBody(const CFighterBody&) = delete;
    CFighterBody& operator=(const CFighterBody&) = delete;

    // The parts must stand in the calibration pose at the origin, facing along -z.
    void CreateJoints();
    // Mode 0 drives the parts toward the bones by velocity, 1 sets them and closes the foot
    // joints, 2 sets them only.
    void SetFromBones(Mat4** boneMatrices, int mode);
    // The parts' poses written back into the bones.
    Mat4** GetBoneMatrices();
    void SetRagdoll(bool on);
    // Aims the visibility rays from the camera.
    void UpdateRays() override;
    int PartCount() const override { return kBodyPartCount; }
    const CPhysObject* PartAt(int k) const override { return parts[k]; }
    float GetVisibility();
    void Freeze(bool on);
    void AddForce(const float force[3]);

    // Parts 0..20, then markers 21..31.
    CPhysObject* Object(int k) const {
        return k < kBodyPartCount ? parts[k] : markers[k - kBodyPartCount];
    }
    CPhysJoint* JointAt(int slot) const { return joints[slot - kBodyFirstJointSlot]; }

    CPhysObject* parts[kBodyPartCount] = {};
    CPhysObject* markers[kBodyMarkerCount] = {};
    CPhysObject* rays[kBodyRayCount] = {};
    float visibility = 0;
    CPhysJoint* joints[kBodyJointSlots] = {};
    Mat4* bones[kBodyObjectCount] = {};
    uint8_t ragdoll = 0;
    dWorldID world = nullptr;
    float scale = 1.0f;
};
