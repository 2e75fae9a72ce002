#include "engine/physics/ContactMemory.h"

#include <cmath>
#include <cstdint>

#include "engine/physics/OdeConvert.h"
#include "engine/physics/PhysObject.h"
#include "engine/sound/Sfx.h"
#include "platform/sys/Sys.h"

ContactRecord g_ContactRecords[kMaxContactRecords];
int g_ContactRecordCount = 0;
CContactMemory g_ContactMemory;

void BodyPointToWorld(dBodyID body, const Vec3& local, Vec3& out) {
    dVector3 v;
    // This call only rotates, so the body's position is added separately.
    dBodyVectorToWorld(body, local.x, local.y, local.z, v);
    out = Vec3FromOde(v) + Vec3FromOde(dBodyGetPosition(body));
}

void WorldPointToBody(dBodyID body, const Vec3& world, Vec3& out) {
    Vec3 d = world - Vec3FromOde(dBodyGetPosition(body));
    dVector3 v;
    dBodyVectorFromWorld(body, d.x, d.y, d.z, v);
    out = Vec3FromOde(v);
}

namespace {

Vec3 LocalPoint(const CPhysObject* o, const Vec3& world) {
    if (!o->body) return world;
    Vec3 p;
    WorldPointToBody(o->body, world, p);
    return p;
}

Vec3 WorldPoint(const CPhysObject* o, const Vec3& local) {
    if (!o->body) return local;
    Vec3 p;
    BodyPointToWorld(o->body, local, p);
    return p;
}

void PlayImpact(CSfx* sound, const ContactRecord& r, float speed, float loudness) {
    if (sound->IsPlaying() && sound->Params().volume >= loudness) return;
    int64_t spread = sound->GetPitchSpread();
    int64_t hz = 44000;
    if (spread != 0) hz += EffectRand() % (2 * spread) - spread;
    if (hz < INT32_MIN) hz = INT32_MIN;
    if (hz > INT32_MAX) hz = INT32_MAX;
    sound->SetPosition(r.position);
    sound->SetVolume(1.0f);
    sound->SetMinDistance(speed * 0.5f);
    sound->SetFrequency(static_cast<int32_t>(hz));
    sound->Play(false);
}

}  // namespace

CContactMemory::~CContactMemory() {
    Clear();
}

bool CContactMemory::Find(const ContactRecord* r) const {
    // A null record counts as known, so a caller has nothing to add for it.
    if (!r) return true;
    for (int i = 0; i < count; ++i) {
        const RememberedContact* e = entries[i];
        // The same two objects may be reported in either order.
        bool samePair = (e->first == r->first && e->second == r->second) ||
                        (e->first == r->second && e->second == r->first);
        if (samePair && Vec3Length(e->worldPoint - r->position) < kSameContact) return true;
    }
    return false;
}

int CContactMemory::Add(const ContactRecord* r) {
    if (!r || count >= kCapacity) return -1;
    RememberedContact* e = new RememberedContact;
    e->first = r->first;
    e->second = r->second;
    e->worldPoint = r->position;
    e->firstPoint = LocalPoint(r->first, r->position);
    e->secondPoint = LocalPoint(r->second, r->position);
    entries[count] = e;
    return count++;
}

void CContactMemory::RemoveAt(int index) {
    if (index < 0 || index >= count) return;
    delete entries[index];
    for (int i = index; i + 1 < count; ++i) entries[i] = entries[i + 1];
    entries[--count] = nullptr;
}

void CContactMemory::Prune() {
    int i = 0;
    // The index stays put after a removal, because RemoveAt shifts the next entry into its place.
    // A side without a body gives back its stored world point, so only sides with bodies can cause
    // a removal.
    while (i < count) {
        const RememberedContact* e = entries[i];
        if (Vec3Length(WorldPoint(e->first, e->firstPoint) - e->worldPoint) > kSameContact ||
            Vec3Length(WorldPoint(e->second, e->secondPoint) - e->worldPoint) > kSameContact)
            RemoveAt(i);
        else
            ++i;
    }
}

void CContactMemory::Clear() {
    while (count > 0) RemoveAt(0);
}

void PlayImpactSounds(CContactMemory& memory) {
    memory.Prune();
    for (int i = 0; i < g_ContactRecordCount; ++i) {
        const ContactRecord& r = g_ContactRecords[i];
        float s = Vec3Length(r.firstNormalVelocity) + Vec3Length(r.secondNormalVelocity);
        // The negated comparison also drops a NaN speed.
        if (memory.Find(&r) || !(s > 0.1f)) continue;
        memory.Add(&r);
        // Logarithmic, reaching 1 at a speed of 20; a speed of 1 gives about 0.23.
        float loudness = std::log10(s + 1.0f) / std::log10(21.0f);
        if (r.second->bounce > 0 && r.first->sound) PlayImpact(r.first->sound, r, s, loudness);
        if (r.first->bounce > 0 && r.second->sound) PlayImpact(r.second->sound, r, s, loudness);
    }
    g_ContactRecordCount = 0;
}
