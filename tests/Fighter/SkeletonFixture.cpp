/*
 * Builds a skeleton scene and one small skinned model in memory and saves both as scene files in
 * the working folder. WriteFighterFixture drives the work: it grows the frame tree by recursion
 * from the first joint row, adds one animation set per name bound by the move table, then saves
 * the same model once per fighter type. The joint table in metres is the source for both the
 * written frames and the positions handed back to callers, so the two agree up to the unit scale.
 */
#include "Fighter/SkeletonFixture.h"

#include "Fighter/Fighter.h"
#include "Fighter/MoveTable.h"
#include "game/GameSettings.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"

#include <cmath>

namespace {

// The inverse of the 0.008 metres per model unit used by readers: the root height of 1.03 m is
// written as 128.75 units.
constexpr float kUnitsPerMetre = 125.0f;

struct Joint {
    const char* name;
    const char* parent;
    Vec3 at;  // metres, in the star pose at the origin, the left side toward +x
};

// Row order matters. The first row is the root of the written tree, and a bone points at the first
// row that names it as parent, so the head must stay ahead of the clavicles for the neck to point
// upwards. Each parent name needs its own row, because BuildFrame dereferences the lookup
// unchecked.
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
    // A leaf has no child to aim at, so the loop steps back once and measures from parent to leaf:
    // the left hand takes 0.778 - 0.494 along x and points toward +x like its forearm.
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
    // Coincident joints give no direction to normalise. The root and the pelvis share one
    // position, so the root keeps the identity rotation.
    if (Vec3Length(d) > 1e-6f) {
        d = Vec3Normalize(d);
        // The reference must not be parallel to the bone, or the cross product vanishes. The spine
        // has d.y = 1 and therefore uses Z.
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
        // Matrices act on row vectors, so local * parent world = world, and the local part is
        // world times the parent's inverse.
        f.transform = world * inv;
    } else {
        f.transform = world;
    }
    // Skipping a child also skips the recursion into it, which drops its whole subtree. The root
    // is never compared, so naming it in missingFrame has no effect.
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
    // Rounding keeps a product just under a whole tick from losing one: 0.51 s gives 2448 ticks.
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
    // The index still counts the skipped set, so the other sets keep their periods.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] != o.missingSet)
            s.animationSets.push_back(BuildSet(names[i], FixtureSetPeriod(i)));
    if (!FsCreateDirectories("Meshes\\Fighters\\Shadow")) return false;
    if (!XSaveScene("Meshes\\Fighters\\Shadow\\Shadow.x", s, false)) return false;
    XSceneData model = Model();
    for (int t = 0; t < kFighterTypeCount; ++t) {
        const char* path = kFighterModelFiles[t];
        std::string dir(path);
        // Cuts the file name off to leave the folder. The path must hold a backslash, since
        // resizing to npos throws.
        dir.resize(dir.rfind('\\'));
        if (!FsCreateDirectories(dir) || !XSaveScene(path, model, true)) return false;
    }
    return true;
}
