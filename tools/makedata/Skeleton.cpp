// The shared fighter skeleton: the biped frame tree every fighter model binds to, standing
// in a loose guard, with its idle animation sets. Units are model units of 8 mm (fighters
// are drawn at scale 0.008); the model faces -z with its left side toward +x.
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"

#include <cmath>

namespace {

struct Joint {
    const char* name;
    const char* parent;
    Vec3 offset;  // from the parent joint
};

// Mirrored limbs: the left side at +x.
const Joint kJoints[] = {
    {"Bip01", nullptr, {0, 125, 0}},
    {"Bip01_Pelvis", "Bip01", {0, 0, 0}},
    {"Bip01_Spine", "Bip01_Pelvis", {0, 12, 0}},
    {"Bip01_Spine1", "Bip01_Spine", {0, 20, 0}},
    {"Bip01_Neck", "Bip01_Spine1", {0, 28, 0}},
    {"Bip01_Head", "Bip01_Neck", {0, 8, 0}},
    {"Bip01_L_Clavicle", "Bip01_Neck", {3, -4, 0}},
    {"Bip01_L_UpperArm", "Bip01_L_Clavicle", {18, 0, 0}},
    {"Bip01_L_ForeArm", "Bip01_L_UpperArm", {0, -33, 0}},
    {"Bip01_L_Hand", "Bip01_L_ForeArm", {0, -30, 0}},
    {"Bip01_R_Clavicle", "Bip01_Neck", {-3, -4, 0}},
    {"Bip01_R_UpperArm", "Bip01_R_Clavicle", {-18, 0, 0}},
    {"Bip01_R_ForeArm", "Bip01_R_UpperArm", {0, -33, 0}},
    {"Bip01_R_Hand", "Bip01_R_ForeArm", {0, -30, 0}},
    {"Bip01_L_Thigh", "Bip01_Pelvis", {11, -5, 0}},
    {"Bip01_L_Calf", "Bip01_L_Thigh", {0, -55, 0}},
    {"Bip01_L_Foot", "Bip01_L_Calf", {0, -55, 0}},
    {"Bip01_L_Toe0", "Bip01_L_Foot", {0, -8, -14}},
    {"Bip01_R_Thigh", "Bip01_Pelvis", {-11, -5, 0}},
    {"Bip01_R_Calf", "Bip01_R_Thigh", {0, -55, 0}},
    {"Bip01_R_Foot", "Bip01_R_Calf", {0, -55, 0}},
    {"Bip01_R_Toe0", "Bip01_R_Foot", {0, -8, -14}},
};

XFrameData BuildFrame(const Joint& j) {
    XFrameData f;
    f.name = j.name;
    f.transform = MatrixTranslation(j.offset.x, j.offset.y, j.offset.z);
    for (const Joint& c : kJoints)
        if (c.parent && std::string(c.parent) == j.name) f.children.push_back(BuildFrame(c));
    return f;
}

const Joint& JointNamed(const char* name) {
    for (const Joint& j : kJoints)
        if (std::string(j.name) == name) return j;
    return kJoints[0];
}

// A joint's pose over the set: a rotation (axis, angle at each key) at its own offset.
struct Pose {
    const char* joint;
    Vec3 axis;
    std::vector<float> angles;  // one per key, evenly spaced; the last equals the first
};

XAnimationSetData BuildSet(const char* name, float seconds, uint32_t ticksPerSecond, float rootBob,
                           const std::vector<Pose>& poses) {
    XAnimationSetData set;
    set.name = name;
    const int keys = 9;
    uint32_t length = uint32_t(seconds * float(ticksPerSecond));
    XAnimationData root;
    root.frameName = "Bip01";
    const Joint& r = JointNamed("Bip01");
    for (int k = 0; k < keys; ++k) {
        uint32_t tick = length * uint32_t(k) / (keys - 1);
        float phase = 2 * kPi * float(k) / float(keys - 1);
        // Knees give a little: the root sinks and rises once a loop.
        root.position.push_back(
            {tick,
             {r.offset.x, r.offset.y - rootBob * (0.5f - 0.5f * std::cos(phase)), r.offset.z}});
        root.rotation.push_back({tick, QuatIdentity()});
    }
    set.animations.push_back(root);
    for (const Pose& p : poses) {
        XAnimationData a;
        a.frameName = p.joint;
        const Joint& j = JointNamed(p.joint);
        size_t n = p.angles.size();
        for (size_t k = 0; k < n; ++k) {
            uint32_t tick = n > 1 ? length * uint32_t(k) / uint32_t(n - 1) : 0;
            a.rotation.push_back({tick, QuatRotationAxis(p.axis, p.angles[k])});
            a.position.push_back({tick, j.offset});
        }
        set.animations.push_back(a);
    }
    return set;
}

float Deg(float d) {
    return d * kPi / 180;
}

}  // namespace

bool WriteSkeleton(const std::string& dir) {
    XSceneData scene;
    scene.ticksPerSecond = 4800;
    scene.frames.push_back(BuildFrame(kJoints[0]));
    const Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    // A guard: fists up in front of the chin, elbows in, knees soft, the torso breathing.
    const float up = Deg(55), fore = Deg(100);
    scene.animationSets.push_back(
        BuildSet("stand", 2.0f, scene.ticksPerSecond, 2.0f,
                 {{"Bip01_Spine1", x, {Deg(4), Deg(6), Deg(4)}},
                  {"Bip01_Head", x, {Deg(-4), Deg(-5), Deg(-4)}},
                  {"Bip01_L_UpperArm", x, {up, up + Deg(4), up}},
                  {"Bip01_R_UpperArm", x, {up + Deg(6), up + Deg(10), up + Deg(6)}},
                  {"Bip01_L_ForeArm", x, {fore, fore - Deg(4), fore}},
                  {"Bip01_R_ForeArm", x, {fore, fore - Deg(6), fore}},
                  {"Bip01_L_Thigh", x, {Deg(12), Deg(14), Deg(12)}},
                  {"Bip01_R_Thigh", x, {Deg(-8), Deg(-6), Deg(-8)}},
                  {"Bip01_L_Calf", x, {Deg(-16), Deg(-20), Deg(-16)}},
                  {"Bip01_R_Calf", x, {Deg(-10), Deg(-14), Deg(-10)}}}));
    // A look around: the head turns left and right, shoulders roll.
    scene.animationSets.push_back(
        BuildSet("idle_01", 3.0f, scene.ticksPerSecond, 1.0f,
                 {{"Bip01_Head", y, {0, Deg(30), 0, Deg(-30), 0}},
                  {"Bip01_Spine1", y, {0, Deg(8), 0, Deg(-8), 0}},
                  {"Bip01_L_UpperArm", z, {Deg(8), Deg(12), Deg(8), Deg(12), Deg(8)}},
                  {"Bip01_R_UpperArm", z, {Deg(-8), Deg(-12), Deg(-8), Deg(-12), Deg(-8)}},
                  {"Bip01_L_ForeArm", x, {Deg(20), Deg(25), Deg(20), Deg(25), Deg(20)}},
                  {"Bip01_R_ForeArm", x, {Deg(20), Deg(25), Deg(20), Deg(25), Deg(20)}}}));
    if (!FsCreateDirectories(dir + "/Meshes/Fighters/Shadow")) return false;
    return XSaveScene(dir + "/Meshes/Fighters/Shadow/Shadow.x", scene, true);
}
