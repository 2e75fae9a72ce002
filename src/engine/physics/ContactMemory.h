#pragma once
// The contacts of one physics step, and the memory of recent ones that keeps a resting
// contact from replaying its impact sound every step.
#include <ode/ode.h>

#include "platform/math/Math3D.h"

class CPhysObject;

struct ContactRecord {
    CPhysObject* first;
    CPhysObject* second;
    Vec3 normal;
    Vec3 position;
    Vec3 firstNormalVelocity;
    Vec3 secondNormalVelocity;
};

constexpr int kMaxContactRecords = 100;
extern ContactRecord g_ContactRecords[kMaxContactRecords];
extern int g_ContactRecordCount;

struct RememberedContact {
    CPhysObject* first;
    Vec3 firstPoint;  // in the first body's frame; the world point without a body
    CPhysObject* second;
    Vec3 secondPoint;
    Vec3 worldPoint;
};

class CContactMemory {
public:
    static constexpr int kCapacity = 500;
    // Within this distance a contact counts as the one remembered.
    static constexpr float kSameContact = 0.2f;

    ~CContactMemory();
    bool Find(const ContactRecord* r) const;
    int Add(const ContactRecord* r);
    void RemoveAt(int index);
    // Forgets contacts whose objects have moved apart.
    void Prune();
    void Clear();

    RememberedContact* entries[kCapacity] = {};
    int count = 0;
};

extern CContactMemory g_ContactMemory;

void BodyPointToWorld(dBodyID body, const Vec3& local, Vec3& out);
void WorldPointToBody(dBodyID body, const Vec3& world, Vec3& out);

// Plays the impact sounds of the step's new contacts, then empties the step's records.
void PlayImpactSounds(CContactMemory& memory);
