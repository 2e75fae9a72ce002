#pragma once
// Two upright capsules that follow a fighter and report, after each physics step, on which
// sides it touches walls or static geometry and how far it is pushed back.
#include <ode/ode.h>

#include <cstdint>

#include "platform/math/Math3D.h"

class CPhysObject;

enum ColliderFlag {
    ColliderLeft = 0,
    ColliderRight = 1,
    ColliderBack = 2,
    ColliderFront = 3,
    // The same sides, with the wider test.
    ColliderNearLeft = 4,
    ColliderNearRight = 5,
    ColliderNearBack = 6,
    ColliderNearFront = 7,
};

class CFighterCollider {
public:
    CFighterCollider(dWorldID world, dSpaceID space);
    ~CFighterCollider();
    CFighterCollider(const CFighterCollider&) = delete;
    CFighterCollider& operator=(const CFighterCollider&) = delete;

    // The fighter's unscaled matrix on the ground under its pelvis / its neck.
    void PlaceFirst(const Mat4& m);
    void PlaceSecond(const Mat4& m);
    // At the start of a step: the previous step's sides into flags, push cleared.
    void ReadContacts();

    CPhysObject* capsules[2];
    uint8_t flags[8];
    float push[3];
};
