// The shared fighter skeleton: the biped frame tree every fighter model binds to, in the
// calibration pose, with every animation set of the fighters' moves.
#include "makedata/FighterAnims.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"

#include <cmath>

namespace {

constexpr uint32_t kTicksPerSecond = 4800;
constexpr float kKeysPerSecond = 30;

XFrameData BuildFrame(int bone, const RigMatrices& local) {
    XFrameData f;
    f.name = kRigBones[bone].name;
    f.transform = local[bone];
    for (int c = 0; c < kRigBoneCount; ++c)
        if (kRigBones[c].parent == bone) f.children.push_back(BuildFrame(c, local));
    return f;
}

Vec3 Translation(const Mat4& m) {
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

XAnimationSetData BuildSet(const FighterSet& set) {
    XAnimationSetData out;
    out.name = set.name;
    int keys = std::max(2, int(std::lround(set.period * kKeysPerSecond)));
    uint32_t length = uint32_t(std::lround(set.period * kTicksPerSecond));
    out.animations.resize(kRigBoneCount);
    for (int b = 0; b < kRigBoneCount; ++b) out.animations[b].frameName = kRigBones[b].name;
    BodyPose first = set.pose(0);
    for (int k = 0; k <= keys; ++k) {
        float t = float(k) / float(keys);
        // A looping set ends on exactly the pose it starts with.
        RigMatrices local = LocalMatrices(SolvePose(set.loop && k == keys ? first : set.pose(t)));
        uint32_t tick = uint32_t(uint64_t(length) * uint32_t(k) / uint32_t(keys));
        for (int b = 0; b < kRigBoneCount; ++b) {
            XAnimationData& a = out.animations[b];
            Quat q = QuatNormalize(QuatRotationMatrix(local[b]));
            if (!a.rotation.empty() && QuatDot(a.rotation.back().value, q) < 0)
                q = {-q.x, -q.y, -q.z, -q.w};
            a.rotation.push_back({tick, q});
            // Only the root moves; the other bones keep their lengths.
            if (b == kBip01) a.position.push_back({tick, Translation(local[b])});
        }
    }
    return out;
}

}  // namespace

XSceneData BuildSkeletonScene() {
    XSceneData scene;
    scene.ticksPerSecond = kTicksPerSecond;
    scene.frames.push_back(BuildFrame(kBip01, LocalMatrices(CalibrationPose())));
    for (const FighterSet& set : FighterSets()) scene.animationSets.push_back(BuildSet(set));
    return scene;
}

bool WriteSkeleton(const std::string& dir) {
    if (!FsCreateDirectories(dir + "/Meshes/Fighters/Shadow")) return false;
    return XSaveScene(dir + "/Meshes/Fighters/Shadow/Shadow.x", BuildSkeletonScene(), true);
}
