#pragma once
#include "game/Weapon.h"

// A weapon with no body or mesh, its fields set by the test.
struct BareWeapon : CWeapon {
    BareWeapon() : CWeapon(nullptr, WeaponNone, kOrigin, kOrigin) {}
    static constexpr float kOrigin[4] = {};
};
