#pragma once
// A fighter of the match: a skinned character with a physical body and an optional weapon.
// Only what the arena world calls is here so far.
#include <cstdint>

#include "engine/render/AnimMesh.h"
#include "platform/math/Math3D.h"

class CFighterBody;
class CFighterCollider;
class CSfx;
class CWeapon;

class CFighter : public CAnimMesh {
public:
    // One fixed physics step: phase 0 before the physics step, phase 1 after it with dt 0.
    void Move(double dt, bool phase);
    void Control();
    void Render();
    void RenderShadow();
    void TakeWeapon(CWeapon* w);
    void DropWeapon();
    Vec3 GetGroundPosition(bool forcePelvis);
    // Frees what the fighter owns for one match; the fighter itself stays.
    void Release();

    int32_t controller = 0;
    CSfx* moveSound = nullptr;
    CFighterBody* body = nullptr;
    CFighterCollider* collider = nullptr;
    CWeapon* weapon = nullptr;
};
