/*
 * Builds two capsules raised 0.8 above the point they are placed at, moves each by its own matrix,
 * and unpacks the side bits held in the first capsule's subId, clearing them for the next step.
 */
#include "engine/physics/FighterCollider.h"

#include "engine/physics/PhysObject.h"

CFighterCollider::CFighterCollider(dWorldID world, dSpaceID space) : flags{}, push{} {
    for (CPhysObject*& c : capsules) {
        c = new CPhysObject;
        Quat upright;
        // ODE capsules lie along z; a quarter turn about x stands them up.
        EulerToQuaternion(upright, 1.57f, 0, 0);
        c->InitShape(world, space, PhysShapeCapsule, 0.45f, 1.6f, 0, {0, 0.8f, 0}, upright, 150.0f,
                     false);
        c->SetCategory(PhysCollider);
        c->owner = this;
    }
}

CFighterCollider::~CFighterCollider() {
    for (CPhysObject*& c : capsules) {
        c->Destroy();
        delete c;
        c = nullptr;
    }
}

void CFighterCollider::PlaceFirst(const Mat4& m) {
    capsules[0]->SetTransform(m, 1);
}
void CFighterCollider::PlaceSecond(const Mat4& m) {
    capsules[1]->SetTransform(m, 1);
}

void CFighterCollider::ReadContacts() {
    push[0] = push[1] = push[2] = 0;
    // A subId of 5, binary 101, sets flags 0 and 2.
    for (int i = 0; i < 8; ++i) flags[i] = (capsules[0]->subId >> i) & 1;
    capsules[0]->subId = 0;
}
