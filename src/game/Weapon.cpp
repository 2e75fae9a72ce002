#include "game/Weapon.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/input/Timer.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/MeshObject.h"
#include "game/ArenaFile.h"
#include "game/GameSettings.h"
#include "platform/text/Text.h"

namespace {

struct WeaponShape {
    int kind;  // 1 box, 3 capped cylinder
    float offset[3];
    float size[3];
    float rotation[3];
};

struct WeaponBuild {
    float scale[3];
    float mass;
    float bounce;
    std::vector<WeaponShape> shapes;
};

constexpr float kS = 0.008f;

const WeaponShape kPrzepychaczkaStick = {
    3, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f, 0}, {1.488f, 0, 0}};
const WeaponShape kSwordBlade = {1, {0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f}, {0, 0, 0}};

WeaponShape Box(float ox, float oy, float oz, float x, float y, float z, float rx = 0, float ry = 0,
                float rz = 0) {
    return {1, {ox, oy, oz}, {x, y, z}, {rx, ry, rz}};
}
WeaponShape Cyl(float ox, float oy, float oz, float r, float l, float rx = 0, float ry = 0,
                float rz = 0) {
    return {3, {ox, oy, oz}, {r, l, 0}, {rx, ry, rz}};
}

const WeaponBuild& BuildOf(int32_t type) {
    static const std::vector<WeaponBuild> kBuilds = {
        {},
        {{kS, kS, kS},
         1.5f,
         0.2f,
         {Cyl(0.072f, 0.112f, 0, 0.02f, 0.412f, 1.57f),
          Cyl(0.072f, 0.328f, 0.02f, 0.026f, 0.052f, -0.76f)}},
        {{kS, kS, kS},
         2,
         0.2f,
         {Box(0.076f, 0.13f, 0, 0.04f, 0.404f, 0.034f),
          Box(0.05f, 0.286f, 0, 0.054f, 0.252f, 0.034f),
          Box(0.074f, 0.4f, 0, 0.076f, 0.042f, 0.036f)}},
        {{kS, kS, 0.016f},
         1,
         0.2f,
         {Box(0.076f, 0.13f, 0, 0.044f, 0.414f, 0.018f),
          Box(0.044f, 0.388f, 0, 0.062f, 0.024f, 0.02f, 0, 0, 1.026f),
          Box(0.1f, 0.336f, 0, 0.082f, 0.026f, 0.018f, 0, 0, 1.026f),
          Box(0.06f, 0.338f, 0, 0.082f, 0.028f, 0.018f, 0, 0, 2.6f)}},
        {{kS, kS, kS},
         1,
         0.2f,
         {Cyl(0.072f, 0.134f, 0.002f, 0.014f, 0.39f, 1.57f),
          Box(0.092f, 0.296f, 0.002f, 0.119f, 0.044f, 0.03f),
          Box(0.08f, 0.292f, 0.002f, 0.14f, 0.032f, 0.03f),
          Box(0.066f, 0.282f, 0.002f, 0.166f, 0.014f, 0.03f)}},
        {{kS, 0.007f, kS}, 1.5f, 0.2f, {Cyl(0.072f, 0.172f, 0, 0.01f, 0.678f, 1.57f)}},
        {{kS, kS, kS}, 0.5f, 0.2f, {Box(0.106f, 0.012f, 0.004f, 0.048f, 0.12f, 0.02f)}},
        {{kS, kS, kS},
         1.5f,
         0.2f,
         {Cyl(0.07f, 0.152f, 0.008f, 0.022f, 0.362f, 1.57f),
          Cyl(0.07f, 0.21f, 0.006f, 0.054f, 0.186f, 1.57f),
          Box(0.07f, 0.226f, 0.004f, 0.074f, 0.272f, 0.074f)}},
        {{kS, kS, kS},
         1,
         0.2f,
         {Cyl(0.072f, 0.174f, 0.002f, 0.016f, 0.49f, 1.558f, -0.91f, 0.022f),
          Cyl(0.034f, -0.12f, 0.002f, 0.016f, 0.116f, 0.936f, -1.628f, 0.022f),
          Cyl(0.084f, 0.452f, 0.002f, 0.016f, 0.076f, 1, 1.628f, 0.022f),
          Cyl(0.138f, 0.484f, 0.002f, 0.016f, 0.05f, -0.046f, -1.522f, 0.022f),
          Box(0.19f, 0.47f, 0, 0.078f, 0.026f, 0.042f, 0, 0, -0.484f)}},
        {{kS, kS, kS},
         1.5f,
         0.2f,
         {Cyl(0.072f, 0.104f, 0, 0.016f, 0.282f, 1.57f),
          Box(0.077f, 0.224f, 0, 0.016f, 0.046f, 0.026f)}},
        {{kS, kS, kS},
         1,
         0.2f,
         {Cyl(0.072f, 0.184f, 0, 0.016f, 0.516f, 1.57f),
          Cyl(0.126f, 0.086f, 0, 0.014f, 0.108f, 0, 1.57f)}},
        {{kS, kS, kS}, 1, 0.2f, {Cyl(0.072f, 0.178f, 0, 0.032f, 0.452f, 1.57f)}},
        {{kS, kS, kS},
         1,
         0.2f,
         {kPrzepychaczkaStick, Box(0.072f, 0.354f, -0.02f, 0.124f, 0.044f, 0.118f, -0.076f, 0.22f),
          Box(0.072f, 0.354f, -0.02f, 0.124f, 0.044f, 0.118f, -0.076f, -0.38f),
          Box(0.072f, 0.354f, -0.02f, 0.124f, 0.044f, 0.118f, -0.076f, 0.624f),
          kPrzepychaczkaStick}},
        {{kS, kS, kS}, 1, 0.2f, {Cyl(0.072f, 0.17f, 0.008f, 0.014f, 0.534f, 1.57f)}},
        {{kS, kS, kS}, 1, 0.2f, {Cyl(0.082f, 0.172f, 0, 0.014f, 0.462f, 1.572f)}},
        {{kS, kS, kS},
         1.5f,
         0.2f,
         {Cyl(0.082f, 0.218f, -0.004f, 0.046f, 0.24f, 1.57f),
          Cyl(0.082f, 0.212f, -0.004f, 0.018f, 0.4888f, 1.57f)}},
        {{kS, kS, kS},
         1.5f,
         0.2f,
         {Cyl(0.08f, 0.226f, 0.006f, 0.038f, 0.06f, 0, 1.57f),
          Cyl(0.08f, 0.086f, 0.004f, 0.012f, 0.292f, 1.57f)}},
        {{kS, kS, kS},
         2,
         0.2f,
         {Box(0.074f, 0.07f, 0, 0.032f, 0.298f, 0.026f, -0.036f),
          Box(0.076f, 0.27f, -0.024f, 0.16f, 0.184f, 0.088f, 0.094f),
          Box(0.076f, 0.27f, -0.024f, 0.16f, 0.184f, 0.088f, 0.094f, 0, -0.478f),
          Box(0.076f, 0.27f, -0.024f, 0.16f, 0.184f, 0.088f, 0.094f, 0, 0.5f)}},
        {{kS, kS, kS},
         8,
         0.2f,
         {kSwordBlade, Box(0.07f, 0.132f, 0, 0.254f, 0.088f, 0.04f),
          Cyl(0.074f, 0.004f, 0.002f, 0.03f, 0.212f, 1.57f), kSwordBlade, kSwordBlade}},
        {{kS, kS, kS},
         5,
         0,
         {Cyl(0.07f, 0.32f, 0.016f, 0.026f, 0.714f, 1.57f),
          Cyl(0.064f, 0.482f, -0.012f, 0.156f, 0.142f, 1.57f),
          Cyl(0.06f, 0.4f, 0.014f, 0.086f, 0.406f, 1.57f)}},
    };
    return kBuilds[type >= 1 && type < kWeaponTypeCount ? type : WeaponGaspipe];
}

const char* const kArenaWeaponPaths[] = {
    "Meshes\\weapon\\gaspipe.x", "Meshes\\weapon\\frenchtool.X",
    "Meshes\\weapon\\klucz.x",   "Meshes\\weapon\\mlotek.x",
    "Meshes\\weapon\\kastet.x",  "Meshes\\weapon\\pret.x",
    "Meshes\\weapon\\bottle.x",  "Meshes\\weapon\\crowbar.x",
    "Meshes\\weapon\\fra.x",     "Meshes\\weapon\\police_str.x",
    "Meshes\\weapon\\palka.x",   "Meshes\\weapon\\przepychaczka.x",
    "Meshes\\weapon\\kij.x",     "Meshes\\weapon\\rurka.x",
    "Meshes\\weapon\\walek.x",   "Meshes\\weapon\\tluczek.x",
    "Meshes\\weapon\\rondel.x",  "Meshes\\weapon\\sword.x",
    "Meshes\\weapon\\maczuga.x",
};
const int32_t kArenaWeaponTypes[] = {1,  2,  3,  4,  6,  5,  7,  8,  9, 10,
                                     11, 12, 13, 14, 15, 16, 17, 18, 19};

}  // namespace

int32_t WeaponTypeOfMeshPath(const char* path) {
    if (!path) return WeaponGaspipe;
    for (size_t i = 0; i < std::size(kArenaWeaponPaths); ++i)
        if (EqualsNoCase(path, kArenaWeaponPaths[i])) return kArenaWeaponTypes[i];
    return WeaponGaspipe;
}

CWeapon::CWeapon(CPhysWorld* world, int32_t t, const float* position, const float* orientation) {
    Create(world, t, position, orientation);
}

CWeapon::CWeapon(CPhysWorld* world, const ArenaObjectRecord& record) {
    char path[sizeof record.meshPath];
    std::memcpy(path, record.meshPath, sizeof path);
    path[sizeof path - 1] = 0;
    Create(world, WeaponTypeOfMeshPath(path), record.position, record.orientation);
}

void CWeapon::Create(CPhysWorld* world, int32_t t, const float* position,
                     const float* orientation) {
    if (!world || !position || !orientation) return;
    type = t;
    const WeaponBuild& b = BuildOf(t);
    ArenaObjectRecord r{};
    std::memcpy(r.position, position, sizeof r.position);
    std::memcpy(r.orientation, orientation, sizeof r.orientation);
    std::memcpy(r.scale, b.scale, sizeof r.scale);
    int32_t meshType = t >= 1 && t < kWeaponTypeCount ? t : WeaponGaspipe;
    std::snprintf(r.meshPath, sizeof r.meshPath, ".\\Meshes\\Weapon\\%s.x",
                  kWeaponMeshNames[meshType]);
    r.mass = b.mass;
    r.bounce = b.bounce;
    r.bounceGiven = 1;
    mesh = new CMeshObject(&r);
    std::vector<ArenaShapeRecord> shapes;
    for (const WeaponShape& s : b.shapes) {
        ArenaShapeRecord sr{};
        sr.type = uint32_t(s.kind);
        std::memcpy(sr.position, s.offset, sizeof sr.position);
        std::memcpy(sr.size, s.size, sizeof sr.size);
        std::memcpy(sr.angles, s.rotation, sizeof sr.angles);
        shapes.push_back(sr);
    }
    physics = world->AddObject(r, mesh, shapes.data(), int(shapes.size()));
    int32_t row = t >= 0 && t < kWeaponTypeCount ? t : WeaponGaspipe;
    reach = WeaponStatTable[row][2];
    defenceBonus = WeaponStatTable[row][1] / 100.0f;
    damageBonus = WeaponStatTable[row][0] / 100.0f;
    if (physics) {
        physics->SetCategory(PhysWeapon);
        physics->owner = this;
    }
}

void CWeapon::Draw() {
    if (mesh) mesh->Render();
}

void CWeapon::DrawPlain() {
    if (mesh) mesh->RenderShadowVolume();
}

void CWeapon::SetTransform(const Mat4& m) {
    if (physics) physics->SetTransform(m, 1);
}

void CWeapon::GetPosition(float* out) const {
    if (!out) return;
    out[0] = out[1] = out[2] = 0;
    if (!physics || !physics->body) return;
    const dReal* p = dBodyGetPosition(physics->body);
    for (int i = 0; i < 3; ++i) out[i] = float(p[i]);
}

void CWeapon::SetOwner(int32_t newOwner) {
    owner = newOwner;
    if (physics) physics->subId = newOwner;
}

void CWeapon::Throw(const float* velocity) {
    if (!physics || !physics->body || !velocity) return;
    dBodyEnable(physics->body);
    physics->subId = 0;
    dBodySetLinearVel(physics->body, velocity[0], velocity[1], velocity[2]);
    if (velocity[0] * velocity[0] + velocity[2] * velocity[2] > 0)
        dBodyAddRelTorque(physics->body, 0, 0, -2000);
    dBodySetForce(physics->body, 0, 0, 0);
    throwTime = float(g_Timer.GetTime());
}

void CWeapon::ReleaseMesh() {
    if (!mesh) return;
    mesh->Release();
    delete mesh;
    mesh = nullptr;
}
