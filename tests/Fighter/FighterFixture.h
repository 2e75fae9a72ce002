#pragma once
// A small fighter skeleton written for the tests, and a headless arena that steps two fighters
// in the game's order.
#include "Fighter/Fighter.h"
#include "Fighter/SkeletonFixture.h"
#include "engine/physics/PhysObject.h"
#include "game/Weapon.h"
#include "TestSupport.h"
#include "game/GameSettings.h"
#include "profile/Profile.h"
#include "Fighter/BareWeapon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class CPhysWorld;
class CPhysObject;
class CWeapon;

// Two fighters in a physics world of their own, stepped as the arena world steps them.
class FighterArenaTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Creates both fighters (player 1 type 0, then `second` of `type2`).
    void MakeFighters(int32_t second = ControllerPlayer2, int32_t type2 = 1);
    // One fixed physics step: both fighters before, the physics, both fighters after.
    void Step();
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    // Advances the shared clock of a fighter's skeleton without stepping the world.
    static void Advance(CFighter& f, double seconds) { f.Update(seconds); }
    // Places a fighter's pelvis bone at a height above its stored position.
    static void SetPelvisHeight(CFighter& f, float h);

    // A loose weapon lying at a point, in the world's weapon list.
    CWeapon* AddWeapon(const Vec3& at, float mass = 1.5f, float reach = 0.3f, int32_t type = 1,
                       float damage = 0.2f);

    std::unique_ptr<CFighter> f1, f2;
    std::vector<std::unique_ptr<CWeapon>> weapons;
    std::vector<std::unique_ptr<CPhysObject>> weaponBodies;
    CProfileList savedProfiles;
    GameSettings savedSettings;
};
