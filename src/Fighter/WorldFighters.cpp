// The world's and the camera's dealings with the fighters.
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "game/Camera.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "engine/physics/PhysWorld.h"

namespace {

// The body's bone matrices follow its physical parts before the fighter is drawn.
template <class Body>
void FollowParts(Body* body) {
    // The test sits in a template so that it depends on Body: a body class without GetBoneMatrices
    // compiles to an empty function instead of an error.
    if constexpr (requires { body->GetBoneMatrices(); })
        if (body) body->GetBoneMatrices();
}

void DrawFighter(CFighter* f) {
    if (!f) return;
    FollowParts(f->body);
    f->Render();
}

// Fighters are numbered from 0 here, and a number other than 0 means fighter2. The result may be
// null.
CFighter* WorldFighter(int fighter) {
    return fighter == 0 ? g_World.fighter1 : g_World.fighter2;
}

}  // namespace

// The camera can ask before the fighters exist: it then gets visibility 1, the world origin and
// facing 0.
CameraFighterAccess g_CameraFighters = {
    [](int fighter) {
        CFighter* f = WorldFighter(fighter);
        return f && f->body ? f->body->GetVisibility() : 1.0f;
    },
    [](int fighter) {
        Vec3 p;
        if (fighter == 0)
            g_World.GetFighter1Position(p, false);
        else
            g_World.GetFighter2Position(p, false);
        return p;
    },
    [](int fighter) {
        CFighter* f = WorldFighter(fighter);
        return f ? f->GetFacing() : 0.0f;
    }};

void CWorld::MoveFighters(double dt, bool afterStep) {
    if (fighter1) fighter1->Move(dt, afterStep);
    if (fighter2) fighter2->Move(dt, afterStep);
}

void CWorld::ControlFighters() {
    if (fighter1) fighter1->Control();
    if (fighter2) fighter2->Control();
}

void CWorld::DrawFighters() {
    DrawFighter(fighter1);
    DrawFighter(fighter2);
}

void CWorld::AppendFighterShadows(const ShadowLight& light, ShadowVolume& out) {
    if (fighter1) fighter1->AppendShadowVolume(light, out);
    if (fighter2) fighter2->AppendShadowVolume(light, out);
}

// Nulling both pointers matters as much as the deletes: MakeFighters in Load.cpp tests fighter1 to
// choose between constructing and Init.
void CWorld::Release() {
    Unload();
    delete fighter1;
    fighter1 = nullptr;
    delete fighter2;
    fighter2 = nullptr;
}

// Unlike Release, this keeps the fighter objects, so the next match reuses them through Init. The
// pointers cleared below refer to things that do not outlive the match.
void CWorld::ReleaseFighters() {
    for (CFighter* f : {fighter1, fighter2}) {
        if (!f) continue;
        f->Release();
        // The weapon list, the physics world and the match's sounds go now.
        f->weapon = nullptr;
        f->collider = nullptr;
        f->moveSound = nullptr;
    }
}

// Weapons are dealt from the end of the list, where Load puts the start weapons, fighter 1's
// before fighter 2's. With both set and n = 5, fighter2 takes weapons[4] and fighter1 weapons[3];
// with only p1Weapon set, fighter1 takes weapons[4]. Another weapon appended after them would
// shift this.
void CWorld::GiveStartWeapons() {
    if (fighter1) fighter1->DropWeapon();
    if (fighter2) fighter2->DropWeapon();
    size_t n = weapons.size();
    if (g_GameSettings.p2Weapon) {
        if (fighter2 && n >= 1) fighter2->TakeWeapon(weapons[n - 1]);
        if (g_GameSettings.p1Weapon && fighter1 && n >= 2) fighter1->TakeWeapon(weapons[n - 2]);
    } else if (g_GameSettings.p1Weapon) {
        if (fighter1 && n >= 1) fighter1->TakeWeapon(weapons[n - 1]);
    }
    if (physics) physics->Reset();
}

// A missing fighter gives the origin, so callers cannot tell it from one standing there.
void CWorld::GetFighter1Position(Vec3& out, bool usePelvis) {
    out = fighter1 ? fighter1->GetGroundPosition(usePelvis) : Vec3{0, 0, 0};
}

void CWorld::GetFighter2Position(Vec3& out, bool usePelvis) {
    out = fighter2 ? fighter2->GetGroundPosition(usePelvis) : Vec3{0, 0, 0};
}
