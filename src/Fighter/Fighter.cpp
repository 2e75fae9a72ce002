/*
 * Builds a combatant on its side of the arena, loads its model, and answers where it stands, which
 * way it faces and which weapon lies near. Construction runs Init, which creates the body and then
 * loads through LoadType and Load, which need that body and the size factor in place. FindBones
 * leaves pointers into the skeleton's frames, and the position queries read them, taking the
 * pelvis once the body is a ragdoll. The physics world lists the body but the fighter owns it,
 * while a held weapon is only borrowed and Release merely forgets it.
 */
#include "Fighter/Fighter.h"

#include "Common.h"
#include "Fighter/FighterAI.h"
#include "Fighter/FighterBody.h"
#include "engine/physics/FighterCollider.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/DebugWatch.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

#include <cmath>
#include <cstring>
#include <new>

float g_FighterProgress = 0;

std::vector<CWeapon*>& FighterWorldWeapons() {
    return g_World.weapons;
}

namespace {

constexpr float kFacingPi = 3.1415927410125732f;
constexpr float kFacingOffset = 0.1745329350233078f;

}  // namespace

const char* const kFighterModelFiles[kFighterTypeCount] = {
    "meshes\\Fighters\\skin\\skin.x",         "meshes\\Fighters\\dres\\dres.x",
    "meshes\\Fighters\\metal\\metalowiec.x",  "meshes\\Fighters\\kibol\\kibol.x",
    "meshes\\Fighters\\ziomal\\ziomal.x",     "meshes\\Fighters\\punk\\punk.x",
    "meshes\\Fighters\\skin2\\skin.x",        "meshes\\Fighters\\dres2\\dres.x",
    "meshes\\Fighters\\metal2\\metalowiec.x", "meshes\\Fighters\\kibol2\\kibol.x",
    "meshes\\Fighters\\ziomal2\\ziomal.x",    "meshes\\Fighters\\punk2\\punk.x",
    "meshes\\Fighters\\zul\\zul.x",           "meshes\\Fighters\\kmiot\\kmiot.x",
};

namespace {

const char* ModelFileForSetType(int32_t type) {
    return type == FighterKmiot ? "meshes\\Fighters\\Kmiot\\kmiot.x" : kFighterModelFiles[type];
}

bool SizeFactorOf(int32_t type, float& out) {
    static const float kSizes[kFighterTypeCount] = {0.975f, 0.975f, 1.01f, 0.975f, 0.995f,
                                                    0.99f,  1.01f,  1.0f,  1.0f,   1.015f,
                                                    0.985f, 1.02f,  0.95f, 1.0f};
    if (type < 0 || type >= kFighterTypeCount) return false;
    out = kSizes[type];
    return true;
}

// Bone entries by frame name; two entries where the marker list repeats a bone.
struct BoneName {
    const char* name;
    int first, second;
};
// Together the entries fill each of the 33 slots exactly once, 0 to 20 and 32 as first, 21 to 31
// as second. Load refuses a skeleton that leaves a slot null, so a model needs every bone named
// here.
constexpr BoneName kBoneNames[] = {
    {"Bip01", 32, -1},
    {"Bip01_L_Hand", 17, 30},
    {"Bip01_R_Hand", 18, 31},
    {"Bip01_L_ForeArm", 15, -1},
    {"Bip01_R_ForeArm", 16, -1},
    {"Bip01_L_UpperArm", 13, 28},
    {"Bip01_R_UpperArm", 14, 29},
    {"Bip01_L_Clavicle", 19, 25},
    {"Bip01_R_Clavicle", 20, 26},
    {"Bip01_R_Foot", 10, -1},
    {"Bip01_L_Foot", 9, -1},
    {"Bip01_R_Toe0", 12, -1},
    {"Bip01_L_Toe0", 11, -1},
    {"Bip01_L_Calf", 7, -1},
    {"Bip01_R_Calf", 8, -1},
    {"Bip01_L_Thigh", 5, 21},
    {"Bip01_R_Thigh", 6, 22},
    {"Bip01_Pelvis", 4, -1},
    {"Bip01_Spine", 3, 23},
    {"Bip01_Spine1", 2, 24},
    {"Bip01_Neck", 1, -1},
    {"Bip01_Head", 0, 27},
};

Vec3 Translation(const Mat4* m) {
    return m ? Vec3{m->m[3][0], m->m[3][1], m->m[3][2]} : Vec3{0, 0, 0};
}

}  // namespace

CFighter::CFighter(int32_t controller_, int32_t type_, float strength_, float defence_) {
    Init(controller_, type_, strength_, defence_, false);
}

// The opponent's link is cleared only if it still points here, so the survivor keeps no dangling
// pointer and a newer pairing is left alone.
CFighter::~CFighter() {
    Release();
    if (opponent && opponent->opponent == this) opponent->opponent = nullptr;
}

HResult CFighter::Init(int32_t controller_, int32_t type_, float strength_, float defence_,
                       bool skipSkeleton) {
    strength = strength_;
    controller = controller_;
    defence = defence_;
    type = type_;
    currentMove = MoveNone;
    for (int i = 0; i < 4; ++i) inputHistory[i] = {0, 0};
    for (MoveDef& m : moves) m = MoveDef{};
    idleTimer = float(20 + GameRand() % 10);
    punch1Streak = kick1Streak = 0;
    SizeFactorOf(type, sizeFactor);
    body = nullptr;
    weapon = nullptr;
    CPhysWorld* pw = g_World.physics;
    // The second player and the computer share slot 1, which decides start side, collision
    // category and collider.
    int slot = controller == ControllerPlayer1 ? 0 : 1;
    if (slot == 0) {
        SetPosition(-2, 0, 0);
        heading = 0;
    } else {
        SetPosition(2, 0, 0);
        heading = kFacingPi;
    }
    if (pw) {
        // A failed allocation leaves body null, which Load, InRagdoll and Release test for. The
        // body has to exist before LoadType, because Load poses its parts and creates its joints.
        body = new (std::nothrow) CFighterBody(
            pw->world, pw->space, slot == 0 ? PhysFighter1Part : PhysFighter2Part, sizeFactor);
        pw->fighterBodies[slot] = body;
        collider = pw->colliders[slot];
    }
    if (slot == 0) {
        g_DebugWatch.Add(2, "Progress", &g_FighterProgress);
        g_DebugWatch.Add(2, "Życie1", &health);
    } else {
        g_DebugWatch.Add(2, "Życie2", &health);
    }
    // The calibration pose of the load builds the ragdoll at the model's own size.
    scale = sizeFactor * 0.008f;
    // A seeded match plays the same whatever match the skeleton last played.
    ResetAnimation();
    HResult hr = LoadType(type, skipSkeleton);
    std::memcpy(prevPosition, position, sizeof prevPosition);
    ai = new (std::nothrow) CFighterAI(this);
    return hr;
}

HResult CFighter::LoadType(int32_t type_, bool skipSkeleton) {
    for (MoveId& m : moveHistory) m = 0;
    if (type_ < 0 || type_ >= kFighterTypeCount) return kFail;
    return Load(kFighterModelFiles[type_], skipSkeleton);
}

// Swaps the model without going through Load, so the move table and sizeFactor stay as they were.
HResult CFighter::SetType(int32_t type_) {
    type = type_;
    for (MoveId& m : moveHistory) m = 0;
    if (type_ < 0 || type_ >= kFighterTypeCount) return kFail;
    return LoadModel(ModelFileForSetType(type_));
}

HResult CFighter::LoadModel(const char* path) {
    Trace(path, "Fighter\\Fighter", "CFighter::LoadModel", __LINE__);
    return CAnimMesh::LoadModel(path, true);
}

// Walks the whole tree and keeps the address of each matching combined matrix, not a copy, so
// later poses are seen without another search; the pointers last only as long as the frames. A
// name may serve two slots: Bip01_L_Hand fills 17 and 30.
int CFighter::FindBones(AnimFrame* f) {
    if (!f) return 0;
    if (f->name) {
        for (const BoneName& b : kBoneNames) {
            if (!EqualsNoCase(f->name, b.name)) continue;
            bones[b.first] = &f->combined;
            if (b.second >= 0) bones[b.second] = &f->combined;
        }
    }
    if (f->sibling) FindBones(static_cast<AnimFrame*>(f->sibling));
    if (f->firstChild) FindBones(static_cast<AnimFrame*>(f->firstChild));
    return 0;
}

void CFighter::Render() {
    CAnimMesh::Render();
}

void CFighter::TakeWeapon(CWeapon* w) {
    if (!w) return;
    weapon = w;
    w->SetOwner(controller);
}

void CFighter::DropWeapon() {
    if (!weapon) return;
    const float still[3] = {0, 0, 0};
    weapon->Throw(still);
    weapon->throwTime = 0;
    weapon = nullptr;
}

// A null velocity asks for a computed throw toward the opponent. Without a physics body the mass
// stays 0 and the computed velocity is zero.
void CFighter::ThrowWeapon(const float* velocity) {
    if (!weapon) return;
    float d = distance;
    float impulse = 20;
    if (weapon->type == WeaponSword) impulse = 80;
    if (weapon->type == WeaponMaczuga) impulse = 50;
    float mass = 0;
    if (weapon->physics && weapon->physics->body) {
        dMass m;
        dMassSetZero(&m);
        dBodyGetMass(weapon->physics->body, &m);
        mass = float(m.mass);
    }
    float computed[3] = {0, 0, 0};
    if (mass > 0) {
        const float g = 9.81f;
        float v = impulse / mass;
        float h = v * std::sqrt(0.5f);
        float v4 = v * v * v * v;
        // Splits the speed v into horizontal h and upward u so that 2 * h * u / g equals d, taking
        // the flatter of the two arcs. With v = 10 and d = 5, h is about 9.67 and u about 2.54.
        // Beyond the range the inner root would be negative, so h keeps its 45 degree value.
        if (v4 >= g * g * d * d) h = std::sqrt((v * v + std::sqrt(v4 - g * g * d * d)) / 2);
        float u = std::sqrt(std::fmax(v * v - h * h, 0.0f));
        Vec3 target = opponent ? opponent->Pelvis() : Vec3{position[0], 0, position[2]};
        Vec3 n{target.x - position[0], 0 - position[1], target.z - position[2]};
        float c = 0;
        // Keeps v / d and the normalising from dividing by zero. Without an opponent the target is
        // the fighter's own spot, so on the ground n is zero as well.
        if (d > 0 && Vec3Length(n) > 0) {
            n = Vec3Normalize(n);
            bool ducking = opponent && opponent->MoveIsDucking(MoveNone);
            // This comes off the upward speed: with v = 10 and d = 5 it is 2 against a ducking
            // opponent and 0.5 otherwise.
            c = ducking ? v / d : d / 10;
        } else {
            // Pelvises in one place: thrown flat along the facing.
            n = Vec3TransformCoord({1, 0, 0}, MatrixRotationY(heading + kFacingOffset));
        }
        computed[0] = n.x * h;
        computed[1] = u - c;
        computed[2] = n.z * h;
    }
    weapon->Throw(velocity ? velocity : computed);
    weapon = nullptr;
}

// A negative maximum stands for 0.75. Distance is measured on the ground plane, only weapons whose
// physics object has subId 0 count, and one exactly at the maximum is refused.
CWeapon* CFighter::FindNearestWeapon(float maximum) {
    if (maximum < 0) maximum = 0.75f;
    float best = 10000;
    CWeapon* chosen = nullptr;
    Vec3 own = ReferencePoint();
    for (CWeapon* w : FighterWorldWeapons()) {
        if (!w) continue;
        float p[3];
        w->GetPosition(p);
        float dx = p[0] - own.x, dz = p[2] - own.z;
        float dist = std::sqrt(dx * dx + dz * dz);
        if (dist < best && w->physics && w->physics->subId == 0) {
            best = dist;
            chosen = w;
        }
    }
    return chosen && best < maximum ? chosen : nullptr;
}

Vec3 CFighter::GetGroundPosition(bool forcePelvis) const {
    if (InRagdoll() || forcePelvis) {
        Vec3 p = Pelvis();
        return {p.x, 0, p.z};
    }
    return {position[0], 0, position[2]};
}

// Brings the stored position under the pelvis after an animation has carried the skeleton away
// from it. Outside a ragdoll this needs forcePelvis, else only the height is reset.
void CFighter::SnapToPelvis(bool forcePelvis) {
    Vec3 p = GetGroundPosition(forcePelvis);
    SetPosition(p.x, 0, p.z);
}

// During a keepFacing move the heading is ignored and the angle follows the line between the
// pelvises. The vector passed is the direction to the opponent with z negated and then reversed,
// hence the added half turn.
float CFighter::GetFacing() const {
    if (!Row(MoveNone).keepFacing || !opponent) return heading;
    Vec3 own = Pelvis(), other = opponent->Pelvis();
    return AngleOfVector(own.x - other.x, other.z - own.z) - kFacingOffset + kFacingPi;
}

void CFighter::Release() {
    if (body) {
        // The slot is cleared before the delete so that the physics world is not left with a freed
        // body.
        if (CPhysWorld* pw = g_World.physics)
            for (CFighterContacts*& b : pw->fighterBodies)
                if (b == body) b = nullptr;
        delete body;
        body = nullptr;
    }
    if (ai) {
        delete ai;
        ai = nullptr;
    }
    // The weapons and the match's sounds go with the arena.
    weapon = nullptr;
    moveSound = nullptr;
}

bool CFighter::InRagdoll() const {
    return body && body->ragdoll;
}

Vec3 CFighter::Pelvis() const {
    return Translation(bones[BonePelvis]);
}

Vec3 CFighter::BonePoint(int index) const {
    return Translation(bones[index]);
}

Vec3 CFighter::ReferencePoint() const {
    return InRagdoll() ? Pelvis() : Vec3{position[0], position[1], position[2]};
}
