#include "engine/render/AnimMesh.h"
#include "makedata/MakeData.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char* kFighterFrames[] = {"Bip01_Head",       "Bip01_Neck",
                                "Bip01_Spine1",     "Bip01_Spine",
                                "Bip01_Pelvis",     "Bip01_L_Thigh",
                                "Bip01_R_Thigh",    "Bip01_L_Calf",
                                "Bip01_R_Calf",     "Bip01_L_Foot",
                                "Bip01_R_Foot",     "Bip01_L_Toe0",
                                "Bip01_R_Toe0",     "Bip01_L_UpperArm",
                                "Bip01_R_UpperArm", "Bip01_L_ForeArm",
                                "Bip01_R_ForeArm",  "Bip01_L_Hand",
                                "Bip01_R_Hand",     "Bip01_L_Clavicle",
                                "Bip01_R_Clavicle", "Bip01"};

// The written skeleton, loaded as the game loads it, under a one-bone visible model.
TEST(SkeletonData, HoldsEveryFighterFrameInAStandingPose) {
    ScopedWorkingDir cwd;
    ASSERT_TRUE(cwd.ok);
    ASSERT_TRUE(WriteSkeleton(cwd.dir));
    XMeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 2, 1};
    m.faceAttributes = {0};
    m.hasSkin = true;
    m.bones.push_back({"Bip01_Head", {0, 1, 2}, {1, 1, 1}, MatrixIdentity()});
    ASSERT_TRUE(XSaveScene("model.x", SceneWithMesh("model", m), false));

    CAnimMesh mesh;
    ASSERT_TRUE(Succeeded(mesh.LoadModel("model.x", false)));
    EXPECT_STREQ(mesh.skeletonRoot->name, "Bip01");
    for (const char* name : kFighterFrames)
        EXPECT_NE(XFrameFind(mesh.skeletonRoot, name), nullptr) << name;
    MoveDef def;
    for (const char* set : {"stand", "idle_01"}) {
        mesh.FindAnimation(def, set);
        EXPECT_GT(def.duration, 0.5) << set;
    }
    mesh.FindAnimation(def, "stand");
    mesh.SetAnimation(def.animSet, 0, 0.0001, 1, 100, true);
    auto at = [&](const char* name) {
        return Vec3TransformCoord(
            {0, 0, 0}, static_cast<AnimFrame*>(XFrameFind(mesh.skeletonRoot, name))->combined);
    };
    for (double t = 0; t < 3.0; t += 0.25) {
        mesh.Update(0.25);
        // Metres, with the fighter at the origin facing +x (heading 0).
        EXPECT_GT(at("Bip01_Head").y, 1.35f);
        EXPECT_LT(at("Bip01_Head").y, 1.8f);
        EXPECT_GT(at("Bip01_Pelvis").y, 0.8f);
        for (const char* foot : {"Bip01_L_Foot", "Bip01_R_Foot"}) {
            EXPECT_GT(at(foot).y, 0.0f);
            EXPECT_LT(at(foot).y, 0.2f);
        }
        // Guard: the fists are up, in front of the chest; the left side is on the left.
        for (const char* hand : {"Bip01_L_Hand", "Bip01_R_Hand"}) {
            EXPECT_GT(at(hand).y, 1.1f) << hand;
            EXPECT_GT(at(hand).x, 0.1f) << hand;
        }
        EXPECT_GT(at("Bip01_L_Hand").z, at("Bip01_R_Hand").z);
    }
}

}  // namespace
