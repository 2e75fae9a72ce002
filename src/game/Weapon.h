#pragma once
// A weapon prop: a mesh and a rigid body with the bonuses a fighter gets from holding it.
#include <cstdint>

#include "game/GameSettings.h"
#include "platform/math/Math3D.h"

struct ArenaObjectRecord;
class CMeshObject;
class CPhysObject;
class CPhysWorld;
struct ShadowLight;
struct ShadowVolume;

class CWeapon {
public:
    // A start weapon of the given type (the match loader).
    CWeapon(CPhysWorld* world, int32_t weaponType, const float* position, const float* orientation);
    // A weapon lying in the arena; its mesh path chooses the type.
    CWeapon(CPhysWorld* world, const ArenaObjectRecord& record);
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    void Create(CPhysWorld* world, int32_t weaponType, const float* position,
                const float* orientation);
    void Draw();
    void AppendShadowVolume(const ShadowLight& light, ShadowVolume& out);
    // Places the body directly, every physics step while a fighter holds it.
    void SetTransform(const Mat4& matrix);
    void GetPosition(float* out) const;
    // The holder's FighterController value; the physics lets a held weapon pass its holder.
    void SetOwner(int32_t newOwner);
    // Hands the weapon back to the physics at the given velocity.
    void Throw(const float* velocity);
    void ReleaseMesh();

    float reach = 0;
    float defenceBonus = 0;
    float damageBonus = 0;
    CMeshObject* mesh = nullptr;
    WeaponType type = WeaponNone;
    CPhysObject* physics = nullptr;  // the physics world owns it
    int32_t owner = 0;
    float throwTime = 0;
};

// The WeaponType of an arena weapon's mesh path; a gaspipe for a path it does not know.
WeaponType WeaponTypeOfMesh(const char* meshPath);
