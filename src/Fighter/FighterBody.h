#pragma once
// A fighter's physical body. Least body for now: only the contact records that the physics
// step fills; the parts, markers, rays and joints come with the fighter.
#include <ode/ode.h>

#include <cstdint>

class CWeapon;

class CFighterBody {
public:
    CFighterBody(dWorldID world, dSpaceID space, int32_t category, float scale);
    // Aims the visibility rays from the camera; there are no rays yet.
    void UpdateRays();

    dWorldID world = nullptr;
    float scale = 1.0f;
    float contactForce[3] = {0, 0, 0};
    float strongestContact[3] = {0, 0, 0};
    CWeapon* hitWeapon = nullptr;
    float hitPoint[3] = {0, 0, 0};
    float hitSpeed = 0;
    float propDepth = 0;
    float propNormal[3] = {0, 0, 0};
    float propPoint[3] = {0, 0, 0};
    dBodyID propBodies[2] = {nullptr, nullptr};
};
