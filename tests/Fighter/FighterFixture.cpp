#include "Fighter/FighterFixture.h"

#include "engine/physics/PhysWorld.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "platform/fs/Path.h"
#include "platform/sys/Sys.h"
#include "platform/xfile/XScene.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr float kUnitsPerMetre = 125.0f;

struct Joint {
    const char* name;
    const char* parent;
    Vec3 at;  // metres, in the star pose at the origin, the left side toward +x
};

const Joint kJoints[] = {
    {"Bip01", nullptr, {0, 1.03f, 0}},
    {"Bip01_Pelvis", "Bip01", {0, 1.03f, 0}},
    {"Bip01_Spine", "Bip01_Pelvis", {0, 1.138f, 0}},
    {"Bip01_Spine1", "Bip01_Spine", {0, 1.3f, 0}},
    {"Bip01_Neck", "Bip01_Spine1", {0, 1.544f, 0}},
    {"Bip01_Head", "Bip01_Neck", {0, 1.646f, 0}},
    {"Bip01_L_Clavicle", "Bip01_Neck", {0, 1.544f, 0}},
    {"Bip01_L_UpperArm", "Bip01_L_Clavicle", {0.18f, 1.544f, 0}},
    {"Bip01_L_ForeArm", "Bip01_L_UpperArm", {0.494f, 1.544f, 0}},
    {"Bip01_L_Hand", "Bip01_L_ForeArm", {0.778f, 1.544f, 0}},
    {"Bip01_R_Clavicle", "Bip01_Neck", {0, 1.544f, 0}},
    {"Bip01_R_UpperArm", "Bip01_R_Clavicle", {-0.2f, 1.544f, 0}},
    {"Bip01_R_ForeArm", "Bip01_R_UpperArm", {-0.494f, 1.544f, 0}},
    {"Bip01_R_Hand", "Bip01_R_ForeArm", {-0.778f, 1.544f, 0}},
    {"Bip01_L_Thigh", "Bip01_Pelvis", {0.098f, 1.03f, 0}},
    {"Bip01_L_Calf", "Bip01_L_Thigh", {0.222f, 0.572f, 0}},
    {"Bip01_L_Foot", "Bip01_L_Calf", {0.346f, 0.114f, -0.008f}},
    {"Bip01_L_Toe0", "Bip01_L_Foot", {0.346f, 0.026f, -0.118f}},
    {"Bip01_R_Thigh", "Bip01_Pelvis", {-0.098f, 1.03f, 0}},
    {"Bip01_R_Calf", "Bip01_R_Thigh", {-0.222f, 0.572f, 0}},
    {"Bip01_R_Foot", "Bip01_R_Calf", {-0.346f, 0.114f, -0.008f}},
    {"Bip01_R_Toe0", "Bip01_R_Foot", {-0.346f, 0.026f, -0.118f}},
};

const Joint* JointNamed(const std::string& name) {
    for (const Joint& j : kJoints)
        if (name == j.name) return &j;
    return nullptr;
}

const Joint* FirstChild(const Joint& j) {
    for (const Joint& c : kJoints)
        if (c.parent && std::string(c.parent) == j.name) return &c;
    return nullptr;
}

// The frame's world matrix in model units: its X axis along the bone to its first child.
Mat4 WorldOf(const Joint& j) {
    const Joint* towards = FirstChild(j);
    Vec3 d{1, 0, 0};
    const Joint* from = &j;
    while (!towards && from->parent) {
        // A leaf keeps its parent's direction.
        towards = from;
        from = JointNamed(from->parent);
    }
    if (towards) d = towards->at - from->at;
    Mat4 r = MatrixIdentity();
    if (Vec3Length(d) > 1e-6f) {
        d = Vec3Normalize(d);
        Vec3 ref = std::fabs(d.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
        Vec3 z = Vec3Normalize(Vec3Cross(d, ref));
        Vec3 y = Vec3Cross(z, d);
        r.m[0][0] = d.x, r.m[0][1] = d.y, r.m[0][2] = d.z;
        r.m[1][0] = y.x, r.m[1][1] = y.y, r.m[1][2] = y.z;
        r.m[2][0] = z.x, r.m[2][1] = z.y, r.m[2][2] = z.z;
    }
    Vec3 p = j.at * kUnitsPerMetre;
    return r * MatrixTranslation(p.x, p.y, p.z);
}

XFrameData BuildFrame(const Joint& j, const SkeletonOptions& o) {
    XFrameData f;
    f.name = j.name;
    Mat4 world = WorldOf(j);
    if (j.parent) {
        Mat4 inv;
        MatrixInverse(WorldOf(*JointNamed(j.parent)), inv);
        f.transform = world * inv;
    } else {
        f.transform = world;
    }
    for (const Joint& c : kJoints)
        if (c.parent && std::string(c.parent) == j.name && o.missingFrame != c.name)
            f.children.push_back(BuildFrame(c, o));
    return f;
}

constexpr uint32_t kTicksPerSecond = 4800;

// Ducking sets lower the root; the others keep the star pose.
XAnimationSetData BuildSet(const std::string& name, double period) {
    XAnimationSetData set;
    set.name = name;
    XAnimationData root;
    root.frameName = "Bip01";
    float y = name.find("duck") != std::string::npos ? 0.55f : 1.03f;
    uint32_t last = uint32_t(std::lround(period * kTicksPerSecond));
    root.position = {{0, {0, y * kUnitsPerMetre, 0}}, {last, {0, y * kUnitsPerMetre, 0}}};
    set.animations.push_back(root);
    return set;
}

// A small skinned box on the pelvis and the right hand, enough to bind and draw.
XSceneData Model() {
    XMeshData m;
    m.name = "body";
    m.positions = {{0, 120, 0}, {10, 120, 0}, {0, 130, 0}, {-90, 190, 0}};
    m.indices = {0, 2, 1, 1, 2, 3};
    m.faceAttributes = {0, 0};
    m.hasSkin = true;
    m.bones.push_back({"Bip01_Pelvis", {0, 1, 2}, {1, 1, 1}, MatrixIdentity()});
    m.bones.push_back({"Bip01_R_Hand", {3}, {1}, MatrixIdentity()});
    XSceneData s;
    XFrameData f;
    f.name = "Body";
    f.meshes.push_back(m);
    s.frames.push_back(f);
    return s;
}

const char* const kModelFiles[] = {
    "meshes\\Fighters\\skin\\skin.x",         "meshes\\Fighters\\dres\\dres.x",
    "meshes\\Fighters\\metal\\metalowiec.x",  "meshes\\Fighters\\kibol\\kibol.x",
    "meshes\\Fighters\\ziomal\\ziomal.x",     "meshes\\Fighters\\punk\\punk.x",
    "meshes\\Fighters\\skin2\\skin.x",        "meshes\\Fighters\\dres2\\dres.x",
    "meshes\\Fighters\\metal2\\metalowiec.x", "meshes\\Fighters\\kibol2\\kibol.x",
    "meshes\\Fighters\\ziomal2\\ziomal.x",    "meshes\\Fighters\\punk2\\punk.x",
    "meshes\\Fighters\\zul\\zul.x",           "meshes\\Fighters\\kmiot\\kmiot.x",
};

}  // namespace

const std::vector<std::string>& FixtureSetNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const MoveRow& r : kMoveRows) {
            bool seen = false;
            for (const std::string& n : out) seen = seen || n == r.animation;
            if (!seen) out.push_back(r.animation);
        }
        return out;
    }();
    return names;
}

double FixtureSetPeriod(size_t index) {
    return 0.5 + 0.01 * double(index);
}

Vec3 FixtureJointMetres(const char* frame) {
    const Joint* j = JointNamed(frame);
    return j ? j->at : Vec3{0, 0, 0};
}

bool WriteFighterFixture(const SkeletonOptions& o) {
    XSceneData s;
    s.ticksPerSecond = kTicksPerSecond;
    s.frames.push_back(BuildFrame(kJoints[0], o));
    const auto& names = FixtureSetNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] != o.missingSet) s.animationSets.push_back(BuildSet(names[i], FixtureSetPeriod(i)));
    if (!FsCreateDirectories("Meshes\\Fighters\\Shadow")) return false;
    if (!XSaveScene("Meshes\\Fighters\\Shadow\\Shadow.x", s, false)) return false;
    XSceneData model = Model();
    for (const char* path : kModelFiles) {
        std::string dir(path);
        dir.resize(dir.rfind('\\'));
        if (!FsCreateDirectories(dir) || !XSaveScene(path, model, true)) return false;
    }
    return true;
}

void FighterArenaTest::SetUp() {
    TempDirTest::SetUp();
    savedProfiles = g_Profiles;
    savedSettings = g_GameSettings;
    g_Profiles = CProfileList();
    g_Profiles.AddProfile(u"Test", 0);
    g_GameSettings = GameSettings();
    g_GameSettings.phase = 3;
    GameSeed(1);
    ASSERT_TRUE(WriteFighterFixture());
    g_PhysicsStep = 0.01;
    g_World.physics = new CPhysWorld;
}

void FighterArenaTest::TearDown() {
    f1.reset();
    f2.reset();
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
    FighterWorldWeapons().push_back(out);
    weaponBodies.push_back(std::move(body));
    weapons.push_back(std::move(w));
    return out;
}
