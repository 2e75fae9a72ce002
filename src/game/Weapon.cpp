#include "game/Weapon.h"

#include "engine/input/Timer.h"
#include "engine/physics/PhysObject.h"

void CWeapon::SetOwner(int32_t newOwner) {
    owner = newOwner;
    if (physics) physics->subId = newOwner;
}

void CWeapon::Throw(const float v[3]) {
    if (physics) physics->subId = 0;
    if (physics && physics->body) {
        dBodyID b = physics->body;
        dBodyEnable(b);
        dBodySetLinearVel(b, v[0], v[1], v[2]);
        if (v[0] * v[0] + v[2] * v[2] > 0) dBodyAddRelTorque(b, 0, 0, -2000);
        dBodySetForce(b, 0, 0, 0);
    }
    throwTime = float(g_Timer.GetTime());
}

void CWeapon::SetTransform(const Mat4& m) {
    if (physics) physics->SetTransform(m, 1);
}

void CWeapon::GetPosition(float out[3]) const {
    Vec3 p{0, 0, 0};
    if (physics) physics->GetPosition(p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}
