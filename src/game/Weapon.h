#pragma once
// A weapon prop: a mesh and a rigid body in the physics world, with the bonuses its holder gets.
#include <cstdint>

#include "platform/math/Math3D.h"

class CMeshObject;
class CPhysObject;
class CPhysWorld;
struct ArenaObjectRecord;

class CWeapon {
public:
    CWeapon(CPhysWorld* world, int32_t type, const float* position, const float* orientation);
    // The type comes from the record's mesh path; the record's position and orientation place it.
    CWeapon(CPhysWorld* world, const ArenaObjectRecord& record);
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    void Create(CPhysWorld* world, int32_t type, const float* position, const float* orientation);
    void Draw();
    void DrawPlain();
    void SetTransform(const Mat4& m);
    void GetPosition(float* out) const;
    void SetOwner(int32_t newOwner);
    void Throw(const float* velocity);
    void ReleaseMesh();

    float reach = 0;
    float defenceBonus = 0;
    float damageBonus = 0;
    CMeshObject* mesh = nullptr;
    int32_t type = 0;
    CPhysObject* physics = nullptr;
    int32_t owner = 0;
    float throwTime = 0;
};

// The WeaponType an arena mesh path names; 1 for any other path.
int32_t WeaponTypeOfMeshPath(const char* path);
