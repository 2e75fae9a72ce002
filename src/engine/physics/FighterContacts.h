#pragma once
// What the physics step tells a fighter's body: the contact forces of the props on its parts,
// the fastest weapon that struck it and the deepest prop contact. The fighter's body is one.
#include <ode/ode.h>

class CPhysObject;
class CWeapon;

class CFighterContacts {
public:
    virtual ~CFighterContacts() = default;
    // Called at the start of each step, before the collision pass.
    virtual void UpdateRays() = 0;
    // The body's parts, which the traced path of a free weapon can meet.
    virtual int PartCount() const = 0;
    virtual const CPhysObject* PartAt(int k) const = 0;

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
