#pragma once
// A joint between two physics bodies: an arena joint from its record, or a ragdoll hinge.
#include <ode/ode.h>

#include <cstddef>
#include <cstdint>

#include "platform/math/Math3D.h"

class CSfx;

enum ArenaJointType : uint32_t {
    JointBall = 0,
    JointHinge = 1,
    JointSlider = 2,
    JointUniversal = 3,
    JointHinge2 = 4,
    JointFixed = 5,
};

#pragma pack(push, 1)
// Byte packing fixes the layout: twelve 4-byte values up to loStop, seven more floats to offset
// 76, then eight flag bytes, 84 in all. The asserts below hold it there.
struct ArenaJointRecord {
    uint32_t objectA;
    uint32_t objectB;
    uint32_t type;
    float anchor[3];
    float axis1[3];
    float axis2[3];
    float loStop;
    float hiStop;
    float bounce;
    float cfm;
    float stopCfm;
    float stopErp;
    float breakLimit;
    uint8_t loStopGiven;
    uint8_t hiStopGiven;
    uint8_t bounceGiven;
    uint8_t cfmGiven;
    uint8_t stopCfmGiven;
    uint8_t stopErpGiven;
    uint8_t breakable;
    uint8_t noCollide;
};
#pragma pack(pop)
static_assert(sizeof(ArenaJointRecord) == 84);
static_assert(offsetof(ArenaJointRecord, anchor) == 12);
static_assert(offsetof(ArenaJointRecord, axis2) == 36);
static_assert(offsetof(ArenaJointRecord, loStop) == 48);
static_assert(offsetof(ArenaJointRecord, breakLimit) == 72);
static_assert(offsetof(ArenaJointRecord, loStopGiven) == 76);
static_assert(offsetof(ArenaJointRecord, breakable) == 82);
static_assert(offsetof(ArenaJointRecord, noCollide) == 83);

// Whether ODE can build the record's joint between body a and body b (null for the static
// world) without aborting the process: two different sides, at least one of them a body (both
// for a hinge-2 joint), the axes the type uses long enough to normalise, and the two axes of a
// universal or hinge-2 joint not parallel.
bool JointBuildable(const ArenaJointRecord& record, dBodyID a, dBodyID b);

class CPhysJoint {
public:
    CPhysJoint();
    // ODE keeps a pointer to the feedback record inside: the joint is never copied.
    CPhysJoint(const CPhysJoint&) = delete;
    CPhysJoint& operator=(const CPhysJoint&) = delete;
    CPhysJoint(dWorldID world, dSpaceID space, const ArenaJointRecord& record, dBodyID a,
               dBodyID b);

    void Create(dWorldID world, dSpaceID space, const ArenaJointRecord& record, dBodyID a,
                dBodyID b);
    // Angles in radians.
    void CreateHinge(dWorldID world, dBodyID a, dBodyID b, const Vec3& anchor, const Vec3& axis,
                     float loStop, float hiStop);
    // After each world step: breaking and creaking.
    void Update();
    // Rebuilds a broken breakable joint.
    void Restore();
    void Destroy();
    static CPhysJoint* Next(const CPhysJoint* j) { return j ? j->next : nullptr; }

    dWorldID world;
    dSpaceID space;
    dBodyID bodyA;
    dBodyID bodyB;
    ArenaJointRecord desc;
    CPhysJoint* next;
    dJointID joint;
    int32_t type;
    dJointFeedback feedback;
    // Zero means the joint cannot break.
    float breakLimit;
    uint8_t noCollide;
    // The hinge angle at the previous Update, in radians.
    float lastAngle;
    CSfx* creakSound;
    CSfx* breakSound;

private:
    void Clear();
};
