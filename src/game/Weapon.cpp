/*
 * Turns a weapon type, or the mesh path of an arena record, into a drawable mesh and a rigid body
 * with its holder's bonuses. Both constructors end in Create, which has BuildWeapon fill an
 * arena-style record and shape list from kWeaponDefs, then makes the mesh and passes it to the
 * physics world. While held, the body is placed through SetTransform; Throw gives it back to the
 * simulation. The mesh belongs to the weapon and needs ReleaseMesh before the weapon is deleted,
 * while the body belongs to the physics world.
 */
#include "game/Weapon.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "game/ArenaFile.h"
#include "platform/text/Text.h"

namespace {

// Create sizes its shape array by this and BuildWeapon fills it without a check, so no row's
// shapeCount may exceed it.
constexpr int kMaxWeaponShapes = 5;

struct ShapeDef {
    int kind;  // PhysShapeBox or PhysShapeCapsule
    float offset[3];
    // A capsule uses the first two numbers and leaves the third at zero.
    float size[3];    // box edges; capsule radius and length
    float angles[3];  // about X, Y and Z
};

// One row of the build table. It replaces whatever scale, mass and shapes an arena record carries
// for its weapon.
struct WeaponDef {
    float scale[3];
    float mass;
    float bounce;
    // Must equal the number of shapes listed: a lower count silently drops the last ones, a higher
    // one adds shapes of size zero.
    int shapeCount;
    ShapeDef shapes[kMaxWeaponShapes];
};

constexpr float kScale = 0.008f;
constexpr int B = PhysShapeBox;
constexpr int C = PhysShapeCapsule;
// Close to a quarter turn in radians. An ODE capsule lies along its own Z axis, so this angle
// about X stands it along the weapon's Y, and about Y it lays it along X.
constexpr float kUpright = 1.57f;

// The przepychaczka's row lists this shape twice, so a change here alters both entries.
constexpr ShapeDef kPlungerHandle = {C, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f}, {1.488f}};
// Listed three times in the sword's row, all at the same place.
constexpr ShapeDef kSwordBlade = {B, {0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f}, {}};

// By WeaponType; row 0 is never built.
constexpr WeaponDef kWeaponDefs[kWeaponTypeCount] = {
    {},
    {{kScale, kScale, kScale},
     1.5f,
     0.2f,
     2,
     {{C, {0.072f, 0.112f, 0}, {0.02f, 0.412f}, {kUpright}},
      {C, {0.072f, 0.328f, 0.02f}, {0.026f, 0.052f}, {-0.76f}}}},
    {{kScale, kScale, kScale},
     2,
     0.2f,
     3,
     {{B, {0.076f, 0.13f, 0}, {0.04f, 0.404f, 0.034f}, {}},
      {B, {0.05f, 0.286f, 0}, {0.054f, 0.252f, 0.034f}, {}},
      {B, {0.074f, 0.4f, 0}, {0.076f, 0.042f, 0.036f}, {}}}},
    {{kScale, kScale, 0.016f},
     1,
     0.2f,
     4,
     {{B, {0.076f, 0.13f, 0}, {0.044f, 0.414f, 0.018f}, {}},
      {B, {0.044f, 0.388f, 0}, {0.062f, 0.024f, 0.02f}, {0, 0, 1.026f}},
      {B, {0.1f, 0.336f, 0}, {0.082f, 0.026f, 0.018f}, {0, 0, 1.026f}},
      {B, {0.06f, 0.338f, 0}, {0.082f, 0.028f, 0.018f}, {0, 0, 2.6f}}}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     4,
     {{C, {0.072f, 0.134f, 0.002f}, {0.014f, 0.39f}, {kUpright}},
      {B, {0.092f, 0.296f, 0.002f}, {0.119f, 0.044f, 0.03f}, {}},
      {B, {0.08f, 0.292f, 0.002f}, {0.14f, 0.032f, 0.03f}, {}},
      {B, {0.066f, 0.282f, 0.002f}, {0.166f, 0.014f, 0.03f}, {}}}},
    {{kScale, 0.007f, kScale},
     1.5f,
     0.2f,
     1,
     {{C, {0.072f, 0.172f, 0}, {0.01f, 0.678f}, {kUpright}}}},
    {{kScale, kScale, kScale},
     0.5f,
     0.2f,
     1,
     {{B, {0.106f, 0.012f, 0.004f}, {0.048f, 0.12f, 0.02f}, {}}}},
    {{kScale, kScale, kScale},
     1.5f,
     0.2f,
     3,
     {{C, {0.07f, 0.152f, 0.008f}, {0.022f, 0.362f}, {kUpright}},
      {C, {0.07f, 0.21f, 0.006f}, {0.054f, 0.186f}, {kUpright}},
      {B, {0.07f, 0.226f, 0.004f}, {0.074f, 0.272f, 0.074f}, {}}}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     5,
     {{C, {0.072f, 0.174f, 0.002f}, {0.016f, 0.49f}, {1.558f, -0.91f, 0.022f}},
      {C, {0.034f, -0.12f, 0.002f}, {0.016f, 0.116f}, {0.936f, -1.628f, 0.022f}},
      {C, {0.084f, 0.452f, 0.002f}, {0.016f, 0.076f}, {1, 1.628f, 0.022f}},
      {C, {0.138f, 0.484f, 0.002f}, {0.016f, 0.05f}, {-0.046f, -1.522f, 0.022f}},
      {B, {0.19f, 0.47f, 0}, {0.078f, 0.026f, 0.042f}, {0, 0, -0.484f}}}},
    {{kScale, kScale, kScale},
     1.5f,
     0.2f,
     2,
     {{C, {0.072f, 0.104f, 0}, {0.016f, 0.282f}, {kUpright}},
      {B, {0.077f, 0.224f, 0}, {0.016f, 0.046f, 0.026f}, {}}}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     2,
     {{C, {0.072f, 0.184f, 0}, {0.016f, 0.516f}, {kUpright}},
      {C, {0.126f, 0.086f, 0}, {0.014f, 0.108f}, {0, kUpright, 0}}}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     1,
     {{C, {0.072f, 0.178f, 0}, {0.032f, 0.452f}, {kUpright}}}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     5,
     {kPlungerHandle,
      {B, {0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f}, {-0.076f, 0.22f, 0}},
      {B, {0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f}, {-0.076f, -0.38f, 0}},
      {B, {0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f}, {-0.076f, 0.624f, 0}},
      kPlungerHandle}},
    {{kScale, kScale, kScale},
     1,
     0.2f,
     1,
     {{C, {0.072f, 0.17f, 0.008f}, {0.014f, 0.534f}, {kUpright}}}},
    {{kScale, kScale, kScale}, 1, 0.2f, 1, {{C, {0.082f, 0.172f, 0}, {0.014f, 0.462f}, {1.572f}}}},
    {{kScale, kScale, kScale},
     1.5f,
     0.2f,
     2,
     {{C, {0.082f, 0.218f, -0.004f}, {0.046f, 0.24f}, {kUpright}},
      {C, {0.082f, 0.212f, -0.004f}, {0.018f, 0.4888f}, {kUpright}}}},
    {{kScale, kScale, kScale},
     1.5f,
     0.2f,
     2,
     {{C, {0.08f, 0.226f, 0.006f}, {0.038f, 0.06f}, {0, kUpright, 0}},
      {C, {0.08f, 0.086f, 0.004f}, {0.012f, 0.292f}, {kUpright}}}},
    {{kScale, kScale, kScale},
     2,
     0.2f,
     4,
     {{B, {0.074f, 0.07f, 0}, {0.032f, 0.298f, 0.026f}, {-0.036f, 0, 0}},
      {B, {0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f}, {0.094f, 0, 0}},
      {B, {0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f}, {0.094f, 0, -0.478f}},
      {B, {0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f}, {0.094f, 0, 0.5f}}}},
    {{kScale, kScale, kScale},
     8,
     0.2f,
     5,
     {kSwordBlade,
      {B, {0.07f, 0.132f, 0}, {0.254f, 0.088f, 0.04f}, {}},
      {C, {0.074f, 0.004f, 0.002f}, {0.03f, 0.212f}, {kUpright}},
      kSwordBlade,
      kSwordBlade}},
    {{kScale, kScale, kScale},
     5,
     0,
     3,
     {{C, {0.07f, 0.32f, 0.016f}, {0.026f, 0.714f}, {kUpright}},
      {C, {0.064f, 0.482f, -0.012f}, {0.156f, 0.142f}, {kUpright}},
      {C, {0.06f, 0.4f, 0.014f}, {0.086f, 0.406f}, {kUpright}}}},
};

// The mesh paths arena files name their weapons by, in the order they are compared.
struct ArenaWeaponName {
    const char* path;
    WeaponType type;
};
// Compared without regard to case, but the rest must match. The paths BuildWeapon writes start
// with ".\" and so are not found here; they would come out as a gaspipe.
constexpr ArenaWeaponName kArenaWeaponNames[] = {
    {"Meshes\\weapon\\gaspipe.x", WeaponGaspipe},
    {"Meshes\\weapon\\frenchtool.X", WeaponFrenchtool},
    {"Meshes\\weapon\\klucz.x", WeaponKlucz},
    {"Meshes\\weapon\\mlotek.x", WeaponMlotek},
    {"Meshes\\weapon\\kastet.x", WeaponKastet},
    {"Meshes\\weapon\\pret.x", WeaponPret},
    {"Meshes\\weapon\\bottle.x", WeaponBottle},
    {"Meshes\\weapon\\crowbar.x", WeaponCrowbar},
    {"Meshes\\weapon\\fra.x", WeaponFra},
    {"Meshes\\weapon\\police_str.x", WeaponPoliceStr},
    {"Meshes\\weapon\\palka.x", WeaponPalka},
    {"Meshes\\weapon\\przepychaczka.x", WeaponPrzepychaczka},
    {"Meshes\\weapon\\kij.x", WeaponKij},
    {"Meshes\\weapon\\rurka.x", WeaponRurka},
    {"Meshes\\weapon\\walek.x", WeaponWalek},
    {"Meshes\\weapon\\tluczek.x", WeaponTluczek},
    {"Meshes\\weapon\\rondel.x", WeaponRondel},
    {"Meshes\\weapon\\sword.x", WeaponSword},
    {"Meshes\\weapon\\maczuga.x", WeaponMaczuga},
};

// The spin a throw gives about the weapon's own Z axis.
constexpr float kThrowTorque = -2000;

// Relies on the weapon values running without gaps from 1 to 19. WeaponNone and numbers outside
// the enum fail the test.
bool IsBuilt(int32_t t) {
    return t >= WeaponGaspipe && t <= WeaponMaczuga;
}

// The builder of the type: the object record and its shapes at the given place.
int BuildWeapon(int32_t weaponType, const float* position, const float* orientation,
                ArenaObjectRecord& record, ArenaShapeRecord* shapes) {
    // A type without a row gets the gaspipe's body. That includes WeaponNone, though Create still
    // gives that one the zero bonuses of its own row.
    int32_t built = IsBuilt(weaponType) ? weaponType : WeaponGaspipe;
    const WeaponDef& def = kWeaponDefs[built];
    // Fields not filled below, such as id and isStatic, stay zero.
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.position, position, sizeof record.position);
    std::memcpy(record.orientation, orientation, sizeof record.orientation);
    std::memcpy(record.scale, def.scale, sizeof record.scale);
    std::snprintf(record.meshPath, sizeof record.meshPath, ".\\Meshes\\Weapon\\%s.x",
                  kWeaponMeshNames[built]);
    record.mass = def.mass;
    record.bounce = def.bounce;
    // By itself the maczuga's bounce of 0 would look the same as a cleared field; the flag marks
    // it as given.
    record.bounceGiven = 1;
    for (int i = 0; i < def.shapeCount; ++i) {
        const ShapeDef& s = def.shapes[i];
        shapes[i] = {0,
                     static_cast<uint32_t>(s.kind),
                     {s.offset[0], s.offset[1], s.offset[2]},
                     {s.size[0], s.size[1], s.size[2]},
                     {s.angles[0], s.angles[1], s.angles[2]}};
    }
    // Entries of the array past this count are left unset, so the caller must pass the count on
    // with the array.
    return def.shapeCount;
}

}  // namespace

// A null path takes the same fallback as an unknown one.
WeaponType WeaponTypeOfMesh(const char* meshPath) {
    if (meshPath)
        for (const ArenaWeaponName& n : kArenaWeaponNames)
            if (EqualsNoCase(meshPath, n.path)) return n.type;
    return WeaponGaspipe;
}

// If Create gives up on a null argument, the members keep their defaults with mesh and physics
// null, which the other methods test before use.
CWeapon::CWeapon(CPhysWorld* world, int32_t weaponType, const float* position,
                 const float* orientation) {
    Create(world, weaponType, position, orientation);
}

// The record's path field may fill its whole array without a terminator, so it is copied into a
// buffer one byte longer that starts as zeros. Besides the path, only the position and orientation
// are taken from the record.
CWeapon::CWeapon(CPhysWorld* world, const ArenaObjectRecord& record) {
    char path[sizeof record.meshPath + 1] = {};
    std::memcpy(path, record.meshPath, sizeof record.meshPath);
    Create(world, WeaponTypeOfMesh(path), record.position, record.orientation);
}

// Expects a fresh object, as the constructors provide: mesh and physics are overwritten without
// releasing earlier ones. The type member keeps the number as given, even when the gaspipe stands
// in; a type of 25 gets the gaspipe's body and bonuses but stays 25.
void CWeapon::Create(CPhysWorld* world, int32_t weaponType, const float* position,
                     const float* orientation) {
    if (!world || !position || !orientation) return;
    type = static_cast<WeaponType>(weaponType);
    ArenaObjectRecord record;
    ArenaShapeRecord shapes[kMaxWeaponShapes];
    int shapeCount = BuildWeapon(weaponType, position, orientation, record, shapes);
    // The mesh has to exist before AddObject, which receives it along with the record and shapes.
    mesh = new CMeshObject(&record);
    physics = world->AddObject(record, mesh, shapes, shapeCount);
    // Only the built types have a row of their own.
    const float* stats =
        WeaponStatTable[IsBuilt(weaponType) || weaponType == WeaponNone ? weaponType
                                                                        : WeaponGaspipe];
    reach = stats[2];
    // The table holds hundredths, the reach does not: the crowbar's {75, 50, 0.3} gives a damage
    // bonus of 0.75, a defence bonus of 0.5 and a reach of 0.3.
    defenceBonus = stats[1] / 100;
    damageBonus = stats[0] / 100;
    // Without a body the weapon still has its mesh and bonuses, so it can be drawn but not moved.
    if (!physics) return;
    physics->SetCategory(PhysWeapon);
    // Leads from the physics object back to this weapon. It is a plain pointer, unlike
    // CWeapon::owner, which holds the number of the fighter.
    physics->owner = this;
}

void CWeapon::Draw() {
    if (mesh) mesh->Render();
}

void CWeapon::AppendShadowVolume(const ShadowLight& light, ShadowVolume& out) {
    if (mesh) mesh->AppendShadowVolume(light, out);
}

void CWeapon::SetTransform(const Mat4& matrix) {
    if (physics) physics->SetTransform(matrix, 1);
}

void CWeapon::GetPosition(float* out) const {
    Vec3 p;
    if (physics) physics->GetPosition(p);
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
}

// Two copies are kept: owner for the game and subId for the physics. Throw clears only subId, so
// owner goes on naming the last holder until the next call.
void CWeapon::SetOwner(int32_t newOwner) {
    owner = newOwner;
    if (physics) physics->subId = newOwner;
}

// A null velocity counts as zero, which lets the weapon simply drop. The throw time is noted even
// when there is no body.
void CWeapon::Throw(const float* velocity) {
    if (physics && physics->body) {
        dBodyID body = physics->body;
        // ODE does not simulate a disabled body, and setting its velocity does not wake it.
        dBodyEnable(body);
        physics->subId = 0;
        Vec3 v = velocity ? Vec3{velocity[0], velocity[1], velocity[2]} : Vec3{};
        dBodySetLinearVel(body, v.x, v.y, v.z);
        // Only horizontal speed brings spin: (3, 0, 4) has a speed of 5 and gets the torque, while
        // (0, -1, 0) falls without it.
        if (std::sqrt(v.x * v.x + v.z * v.z) > 0) dBodyAddRelTorque(body, 0, 0, kThrowTorque);
        // Clears force gathered before the throw. ODE sums torque separately, so the spin just
        // added survives to the next step.
        dBodySetForce(body, 0, 0, 0);
    }
    throwTime = static_cast<float>(g_Timer.GetTime());
}

// Clearing the pointer makes a second call harmless and turns Draw and AppendShadowVolume into
// no-ops.
void CWeapon::ReleaseMesh() {
    if (!mesh) return;
    mesh->Release();
    delete mesh;
    mesh = nullptr;
}
