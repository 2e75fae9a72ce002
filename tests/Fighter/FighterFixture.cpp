/*
 * Builds and dismantles the arena that the fighter tests share. SetUp saves the global profiles
 * and settings, writes the model files and creates the physics world; MakeFighters must follow
 * before Step, which uses both fighters. TearDown works in reverse, so that whatever lives in the
 * physics world goes before the world itself.
 */
#include "Fighter/FighterFixture.h"

#include "engine/physics/PhysWorld.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "platform/sys/Sys.h"

void FighterArenaTest::SetUp() {
    TempDirTest::SetUp();
    savedProfiles = g_Profiles;
    savedSettings = g_GameSettings;
    g_Profiles = CProfileList();
    g_Profiles.AddProfile(u"Test", 0);
    g_GameSettings = GameSettings();
    g_GameSettings.phase = 3;
    // The game's generator and the physics' own, as at the start of the program.
    GameSeed(1);
    dRandSetSeed(0);
    // A failure here skips the test body, but TearDown still runs. It then finds a null physics
    // pointer, which delete accepts.
    ASSERT_TRUE(WriteFighterFixture());
    g_PhysicsStep = 0.01;
    g_World.physics = new CPhysWorld;
}

void FighterArenaTest::TearDown() {
    f1.reset();
    f2.reset();
    // The world's list holds raw pointers, so it is emptied before the weapons they point to are
    // freed.
    FighterWorldWeapons().clear();
    for (auto& o : weaponBodies) o->Destroy();
    weaponBodies.clear();
    weapons.clear();
    delete g_World.physics;
    g_World.physics = nullptr;
    g_PhysicsStep = 0;
    g_Profiles = savedProfiles;
    g_GameSettings = savedSettings;
    TempDirTest::TearDown();
}

void FighterArenaTest::MakeFighters(int32_t second, int32_t type2) {
    f1 = std::make_unique<CFighter>(ControllerPlayer1, 0, 0.5f, 0.5f);
    f2 = std::make_unique<CFighter>(second, type2, 0.5f, 0.5f);
    // These assertions leave only this method, not the calling test, and the opponents then stay
    // unlinked.
    ASSERT_TRUE(f1->IsLoaded());
    ASSERT_TRUE(f2->IsLoaded());
    f1->SetOpponent(f2.get());
    f2->SetOpponent(f1.get());
    f1->health = f2->health = 100;
}

void FighterArenaTest::Step() {
    f1->Move(0.01, false);
    f2->Move(0.01, false);
    g_World.physics->Step(0.01);
    // The second pass gets zero seconds, so the 0.01 is not counted twice.
    f1->Move(0.0, true);
    f2->Move(0.0, true);
}

void FighterArenaTest::SetPelvisHeight(CFighter& f, float h) {
    f.bones[BonePelvis]->m[3][1] = f.position[1] + h;
}

CWeapon* FighterArenaTest::AddWeapon(const Vec3& at, float mass, float reach, int32_t type,
                                     float damage) {
    auto body = std::make_unique<CPhysObject>();
    body->InitShape(g_World.physics->world, g_World.physics->space, PhysShapeBox, 0.05f, 0.4f,
                    0.05f, at, QuatIdentity(), mass, true);
    body->SetCategory(PhysWeapon);
    auto w =
        std::make_unique<CWeapon>(nullptr, WeaponNone, BareWeapon::kOrigin, BareWeapon::kOrigin);
    w->physics = body.get();
    w->reach = reach;
    w->type = static_cast<WeaponType>(type);
    w->damageBonus = damage;
    body->owner = w.get();
    CWeapon* out = w.get();
    // The world list only borrows the weapon; the fixture's vectors own it and its body. Moving a
    // unique_ptr does not move the object, so the raw pointers remain valid.
    FighterWorldWeapons().push_back(out);
    weaponBodies.push_back(std::move(body));
    weapons.push_back(std::move(w));
    return out;
}
