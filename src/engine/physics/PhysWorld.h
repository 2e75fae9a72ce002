#pragma once
// The physics world of one match: the ODE world, one quadtree space for every geom, the floor,
// the fighters' colliders, the arena's objects and joints, and the near callback.
#include <ode/ode.h>

#include <utility>
#include <vector>

#include "engine/physics/ContactMemory.h"
#include "engine/physics/FighterCollider.h"
#include "engine/physics/PhysJoint.h"
#include "engine/physics/PhysObject.h"

class CFighterContacts;

// ODE is started once for the process and closed once at exit.
void PhysicsInit();
void PhysicsShutdown();

constexpr int kMaxFighterFeedback = 50;
struct FighterContactFeedback {
    dJointFeedback records[kMaxFighterFeedback];
    int count;
};
extern FighterContactFeedback g_FighterContactFeedback[2];

// The surface of every contact between two objects: friction summed, the larger bounce, soft
// ERP and soft CFM, the smaller bounce velocity. An object without geoms gives the defaults.
dSurfaceParameters ContactSurface(const CPhysObject& a, const CPhysObject& b);

class CPhysWorld {
public:
    CPhysWorld();
    ~CPhysWorld();
    CPhysWorld(const CPhysWorld&) = delete;
    CPhysWorld& operator=(const CPhysWorld&) = delete;

    CPhysObject* AddObject(const ArenaObjectRecord& record, CMeshObject* mesh,
                           const ArenaShapeRecord* shapes, int shapeCount);
    // Null, with nothing appended, for a record JointBuildable refuses.
    CPhysJoint* AddJoint(const ArenaJointRecord& record);
    CPhysObject* FindObject(uint32_t arenaId) const;
    void Step(double dt);
    void UpdateObjects();
    void Reset();
    void Clear();
    static void NearCallback(void* data, dGeomID g1, dGeomID g2);

    CPhysObject* objectsHead = nullptr;
    CPhysObject* objectsTail = nullptr;
    CPhysJoint* jointsHead = nullptr;
    CPhysJoint* jointsTail = nullptr;
    CPhysObject* floor = nullptr;
    CFighterContacts* fighterBodies[2] = {nullptr, nullptr};
    CFighterCollider* colliders[2] = {nullptr, nullptr};
    dWorldID world = nullptr;
    dSpaceID space = nullptr;
    dJointGroupID contactGroup = nullptr;

private:
    void Collide(dGeomID g1, dGeomID g2);
    // A free weapon can move farther in one step than a wall or a limb is thick: each one that
    // moves is traced from where it was, and one whose path met something is brought back there.
    void NoteFreeWeapons();
    void TraceFreeWeapons();

    dGeomID trace = nullptr;
    std::vector<std::pair<CPhysObject*, Vec3>> freeWeapons;
};
