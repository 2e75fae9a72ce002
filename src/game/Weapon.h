#pragma once
// A weapon prop: its mesh, its body in the physics world and the bonuses it gives its holder.
#include <cstdint>

class CMeshObject;
class CPhysObject;
struct Mat4;

class CWeapon {
public:
    // Stores the holder's controller value, also in the body's sub-id (0: free).
    void SetOwner(int32_t newOwner);
    // Hands the weapon back to the physics with the given velocity.
    void Throw(const float velocity[3]);
    // Places the body directly (held in a hand).
    void SetTransform(const Mat4& m);
    void GetPosition(float out[3]) const;

    float reach = 0;
    float defenceBonus = 0;
    float damageBonus = 0;
    CMeshObject* mesh = nullptr;
    int32_t type = 0;  // WeaponType
    CPhysObject* physics = nullptr;
    int32_t owner = 0;
    float throwTime = 0;
};
