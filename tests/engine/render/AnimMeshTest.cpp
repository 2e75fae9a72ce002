/*
 * Checks animated, skinned meshes from file to pose: scenes are written to a scratch directory,
 * loaded through CAnimMesh, advanced with Update and judged by their frame matrices, track weights
 * and bone palettes. Skeleton and model are separate scenes bound to each other by bone name, so
 * the builders below agree on frame names and joint positions. The fixture writes the files before
 * each test, and Load picks a scale and heading under which world coordinates equal those of the
 * scene. Poses are read after an Update, which computes the matrices that the palette, drawing and
 * shadows build on. The allocator test at the end needs no files and works on a mesh made in
 * memory.
 */
#include "engine/render/AnimMesh.h"

#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <unistd.h>

namespace {

// Moves one frame by position keys alone. Key times are in ticks, so with the skeleton's 10 ticks
// per second a key at 10 lies at 1 s.
XAnimationData Positions(const char* frame, std::vector<XKey<Vec3>> keys) {
    XAnimationData a;
    a.frameName = frame;
    a.position = std::move(keys);
    return a;
}

// Shoulder at (20, 140, 0), elbow 30 below, hand 25 below that, with the root at height 100.
XSceneData Skeleton() {
    XSceneData s;
    s.ticksPerSecond = 10;
    // Each offset is relative to the parent frame: 100 + 0 + 10 + 30 = 140 for the upper arm, then
    // 110 for the forearm and 85 for the hand. The bind matrices and vertices of ArmModel use
    // these same heights.
    s.frames.push_back(FrameAt(
        "Bip01", {0, 100, 0},
        {FrameAt("Bip01_Pelvis", {0, 0, 0},
                 {FrameAt("Bip01_Spine", {0, 10, 0},
                          {FrameAt("Bip01_R_UpperArm", {20, 30, 0},
                                   {FrameAt("Bip01_R_ForeArm", {0, -30, 0},
                                            {FrameAt("Bip01_R_Hand", {0, -25, 0})})})})})}));
    XAnimationSetData stand{"stand", {Positions("Bip01", {{0, {0, 100, 0}}, {10, {0, 100, 0}}})}};
    // Has keys for the upper arm alone; the forearm and hand swing along as its children.
    XAnimationData arm;
    arm.frameName = "Bip01_R_UpperArm";
    arm.rotation = {{0, QuatIdentity()}, {10, QuatRotationAxis({0, 0, 1}, kPi / 2)}};
    XAnimationSetData raise{"Raise", {arm}};
    XAnimationSetData walk{"walk", {Positions("Bip01", {{0, {0, 100, 0}}, {10, {50, 120, 30}}})}};
    // The order gives the set numbers the tests pass to SetAnimation: 0 stand, 1 Raise, 2 walk.
    s.animationSets = {stand, raise, walk};
    return s;
}

// Takes a vertex from model space into the space of its joint. A translation is enough because the
// skeleton's rest pose has no rotations: for the shoulder at (20, 140, 0), the vertex (20, 110, 0)
// becomes (0, -30, 0).
Mat4 BindInverse(const Vec3& jointWorld) {
    Mat4 inv;
    MatrixInverse(MatrixTranslation(jointWorld.x, jointWorld.y, jointWorld.z), inv);
    return inv;
}

// The vertices lie on the shoulder, elbow and hand joints, with a fourth one carried by the spine.
// A caller can rename the first bone to one the skeleton lacks.
XSceneData ArmModel(bool materials, const char* upperBone = "Bip01_R_UpperArm") {
    XMeshData m;
    m.name = "arm";
    m.positions = {{20, 140, 0}, {20, 110, 0}, {20, 85, 0}, {0, 110, 0}};
    m.indices = {0, 1, 3, 1, 2, 3};
    m.faceAttributes = {0, 0};
    m.texSets = 1;
    m.tex[0].assign(4, Vec2{});
    if (materials) {
        XMaterial mat;
        mat.textureFilename = "skin.jpg";
        m.materials = {mat};
    }
    m.hasSkin = true;
    // Vertex 1, the elbow, gets 0.5 from this bone and 0.5 from the forearm, so its weights add up
    // to 1 and the mesh needs two influences per vertex.
    m.bones.push_back({upperBone, {0, 1}, {1, 0.5f}, BindInverse({20, 140, 0})});
    m.bones.push_back({"Bip01_R_ForeArm", {1, 2}, {0.5f, 1}, BindInverse({20, 110, 0})});
    // Spelled in lower case, unlike the skeleton's frame, so binding has to ignore case.
    m.bones.push_back({"bip01_spine", {3}, {1}, BindInverse({0, 110, 0})});
    return SceneWithMesh("Body", m);
}

// A strip of 30 segments, each following its own bone; the bones name the skeleton's frames
// in turn.
XSceneData ManyBoneModel() {
    const char* frames[] = {"Bip01",           "Bip01_Pelvis", "Bip01_Spine", "Bip01_R_UpperArm",
                            "Bip01_R_ForeArm", "Bip01_R_Hand"};
    XMeshData m;
    m.hasSkin = true;
    // No vertex is shared between segments, so a triangle depends on a single bone and the mesh
    // can be split between any two of them. The 30 bones reuse six frame names, five times each,
    // yet count as separate bones.
    for (uint32_t b = 0; b < 30; ++b) {
        uint32_t v = uint32_t(m.positions.size());
        m.positions.insert(m.positions.end(),
                           {{0, float(b), 0}, {0, float(b + 1), 0}, {1, float(b + 1), 0}});
        m.indices.insert(m.indices.end(), {v, v + 1, v + 2});
        m.faceAttributes.push_back(0);
        m.bones.push_back({frames[b % 6], {v, v + 1, v + 2}, {1, 1, 1}, MatrixIdentity()});
    }
    return SceneWithMesh("Body", m);
}

class AnimMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cwd.ok);
        dir = cwd.dir;
        ASSERT_TRUE(FsCreateDirectories("Meshes\\Fighters\\Shadow"));
        ASSERT_TRUE(FsCreateDirectories("meshes\\Fighters\\test"));
        // LoadModel is given the model's path alone and looks for the skeleton at a fixed place,
        // so this file has to lie exactly here for any load to succeed.
        ASSERT_TRUE(XSaveScene("Meshes\\Fighters\\Shadow\\Shadow.x", Skeleton(), true));
        ASSERT_TRUE(XSaveScene("meshes\\Fighters\\test\\arm.x", ArmModel(true), false));
        ASSERT_TRUE(XSaveScene("meshes\\Fighters\\test\\bare.x", ArmModel(false), false));
        ASSERT_TRUE(XSaveScene("meshes\\Fighters\\test\\many.x", ManyBoneModel(), true));
        ASSERT_TRUE(
            XSaveScene("meshes\\Fighters\\test\\tail.x", ArmModel(true, "Bip01_Tail"), false));
        // The mesh announces three vertices and the text ends after the first, so the header is
        // accepted but the parse has to fail.
        WriteText(dir + "/meshes/Fighters/test/broken.x",
                  "xof 0303txt 0032\nFrame A { Mesh { 3; 0;0;0;");
    }
    // World = identity: scale 1 and a heading of a quarter turn.
    void Load(CAnimMesh& m, const char* model = "meshes\\Fighters\\test\\arm.x") {
        // A failed ASSERT leaves this helper, not the test that called it; the test goes on with
        // an unloaded mesh.
        ASSERT_TRUE(Succeeded(m.LoadModel(model, false)));
        m.scale = 1;
        m.heading = 1.5707963705062866f;
    }

    AnimFrame* Find(CAnimMesh& m, const char* name) {
        return static_cast<AnimFrame*>(XFrameFind(m.skeletonRoot, name));
    }
    // Returns a snapshot: the values do not follow later updates, so tests fetch the track again
    // after each one.
    XTrackDesc Track(CAnimMesh& m, int t) {
        XTrackDesc d;
        m.skeletonController->GetTrackDesc(t, &d);
        return d;
    }
    // Needs a loaded model whose mesh hangs in the frame "Body", the name the model builders use;
    // the lookup is dereferenced unchecked.
    AnimMeshContainer* Arm(CAnimMesh& m) {
        return static_cast<AnimMeshContainer*>(XFrameFind(m.visibleRoot, "Body")->meshContainer);
    }

    ScopedWorkingDir cwd;
    std::string dir;
};

TEST_F(AnimMeshTest, LoadsTheSkeletonAndBindsTheModelByBoneName) {
    CAnimMesh m;
    EXPECT_EQ(m.scale, 0.008f);
    EXPECT_EQ(m.currentAnimation, -1);
    ASSERT_NE(m.boneMatrices, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.boneMatrices) % 16, 0u);
    EXPECT_TRUE(Failed(m.LoadModel(nullptr, false)));
    Load(m);
    ASSERT_NE(m.skeletonRoot, nullptr);
    ASSERT_NE(m.skeletonController, nullptr);
    EXPECT_EQ(m.visibleController, nullptr);
    AnimMeshContainer* c = Arm(m);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->boneFramePtrs, nullptr);
    // The bone points at the matrix inside the skeleton's frame, not at a copy, so an update of
    // the frames is enough for the palette to see the new pose.
    EXPECT_EQ(c->boneFramePtrs[0], &Find(m, "Bip01_R_UpperArm")->combined);
    EXPECT_EQ(c->boneFramePtrs[2], &Find(m, "Bip01_Spine")->combined);  // names match in any case
    EXPECT_EQ(c->paletteSize, 3u);
    EXPECT_EQ(c->maxVertexInfluences, 2u);
    EXPECT_EQ(c->boneCombinationCount, 1u);
    // B2 with the last beta as four bytes means one stored weight plus packed bone indices. The
    // second weight is what remains to 1, which is why two influences per vertex fit.
    EXPECT_EQ(c->meshData.mesh->GetFVF(), kFvfXyzB2 | kFvfNormal | kFvfTex1 | kFvfLastBetaUByte4);
    EXPECT_EQ(c->numMaterials, 1u);
    EXPECT_EQ(c->xMaterials[0].textureFilename, nullptr);
    // The model has no normals; they are computed before skinning.
    ASSERT_TRUE(c->skinSource->GetFVF() & kFvfNormal);
    for (const Vec3& n : c->skinSource->normals) EXPECT_NEAR(Vec3Length(n), 1, 1e-5);
    // The arm lies flat in the z = 0 plane, so its normals point along z; the sign depends on the
    // winding and is left open.
    EXPECT_NEAR(std::fabs(c->meshData.mesh->normals[0].z), 1, 1e-5);

    // Another model keeps the skeleton.
    AnimFrame* skeleton = m.skeletonRoot;
    ASSERT_TRUE(Succeeded(m.LoadModel("meshes\\Fighters\\test\\bare.x", true)));
    EXPECT_EQ(m.skeletonRoot, skeleton);
    // Nothing is compared from here on: posing, drawing and shadowing just have to survive a
    // swapped model.
    m.Update(0.1);
    m.Render();
    ShadowVolume volume;
    m.AppendShadowVolume(ShadowLight{}, volume);
}

TEST_F(AnimMeshTest, ReloadingTheModelKeepsTheSkeletonButRestartsItsClock) {
    CAnimMesh m;
    Load(m);
    // Starts a fade of 1 s towards set 2 on track 1. Half a second later both tracks stand at 0.5,
    // and the reload hits the fade in the middle.
    m.SetAnimation(2, 0, 1.0, 1, 100, false);
    m.Update(0.5);
    CXAnimationController* controller = m.skeletonController;
    ASSERT_TRUE(Succeeded(m.LoadModel("meshes\\Fighters\\test\\bare.x", true)));
    EXPECT_EQ(m.skeletonController, controller);
    EXPECT_EQ(m.skeletonController->GetTime(), 0.0);
    EXPECT_EQ(m.currentAnimation, 2);
    EXPECT_EQ(m.currentTrack, 1);
    CXAnimationSet* walk = nullptr;
    // Hands out a counted reference, which the Release below gives back.
    m.skeletonController->GetAnimationSet(2, &walk);
    EXPECT_EQ(m.skeletonController->GetTrackAnimationSet(1), walk);
    walk->Release();
    // The half-done cross-fade was unkeyed: the weights stay where they were.
    float before = Track(m, 0).weight;
    m.Update(0.5);
    // Compared exactly, because a fade that was still keyed would have moved the weight during the
    // last update.
    EXPECT_EQ(Track(m, 0).weight, before);
    EXPECT_NEAR(before, 0.5, 1e-5);
}

TEST_F(AnimMeshTest, AModelWithoutMaterialsGetsAGreyOne) {
    CAnimMesh m;
    Load(m, "meshes\\Fighters\\test\\bare.x");
    AnimMeshContainer* c = Arm(m);
    ASSERT_EQ(c->numMaterials, 1u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c->xMaterials[0].diffuse[i], 0.5f);
        EXPECT_EQ(c->xMaterials[0].specular[i], 0.5f);
        EXPECT_EQ(c->xMaterials[0].emissive[i], 0.0f);
    }
    // Alpha is 0, unlike the 0.5 of the colour channels.
    EXPECT_EQ(c->xMaterials[0].diffuse[3], 0.0f);
    EXPECT_EQ(c->xMaterials[0].textureFilename, nullptr);
    EXPECT_EQ(c->materials[0], nullptr);
}

// The model has 30 bones, more than one palette holds, so drawing has to go through several bone
// combinations, each with a palette of its own.
TEST_F(AnimMeshTest, ASkinOfMoreBonesThanThePaletteDrawsInSeveralCombinations) {
    CAnimMesh m;
    Load(m, "meshes\\Fighters\\test\\many.x");
    AnimMeshContainer* c = Arm(m);
    EXPECT_EQ(c->paletteSize, kPaletteSize);
    ASSERT_GE(c->boneCombinationCount, 2u);
    m.Update(0.1);
    for (const XBoneCombination& bc : *c->boneCombinations) {
        ASSERT_TRUE(m.ComputePalette(c, bc));
        // The palette holds each slot's bone frame (the offsets are identities).
        for (uint32_t j = 0; j < kPaletteSize; ++j) {
            // A combination may use fewer bones than the palette has slots; the spare ones name no
            // bone and have nothing to compare.
            if (bc.boneIds[j] == kNoEntry) continue;
            // Row 3 of the matrix holds the translation, so this compares the height of the slot
            // with that of its frame.
            EXPECT_EQ(m.boneMatrices[j].m[3][1], c->boneFramePtrs[bc.boneIds[j]]->m[3][1]);
        }
    }
    m.Render();
}

TEST_F(AnimMeshTest, LoadFailuresAreReported) {
    struct Case {
        const char* what;
        const char* model;
        bool removeSkeleton;
    };
    const Case cases[] = {
        {"missing model", "meshes\\Fighters\\test\\none.x", false},
        {"truncated model", "meshes\\Fighters\\test\\broken.x", false},
        {"missing skeleton", "meshes\\Fighters\\test\\arm.x", true},
    };
    for (const Case& k : cases) {
        // The deleted skeleton is not put back, so this case has to stay last in the table; any
        // load after it would fail as well.
        if (k.removeSkeleton) {
            ASSERT_EQ(unlink((dir + "/Meshes/Fighters/Shadow/Shadow.x").c_str()), 0);
        }
        CAnimMesh m;
        EXPECT_TRUE(Failed(m.LoadModel(k.model, false))) << k.what;
        // A mesh whose load failed must still accept these calls, whichever part of it is absent.
        m.Update(0.1);
        m.Render();
    }
}

TEST_F(AnimMeshTest, ABoneWithoutSkeletonFrameLeavesTheModelUndrawnButLoaded) {
    CAnimMesh m;
    // Load asserts success, so a bone without a frame is no load error. It shows up later, when
    // ComputePalette returns false and the shadow volume stays empty.
    Load(m, "meshes\\Fighters\\test\\tail.x");
    AnimMeshContainer* c = Arm(m);
    m.Update(0.1);
    EXPECT_FALSE(m.ComputePalette(c, (*c->boneCombinations)[0]));
    m.Render();
    ShadowVolume volume;
    m.AppendShadowVolume(ShadowLight{}, volume);
    EXPECT_TRUE(volume.Empty());
}

// A hundred thousand sibling frames in the skeleton and in the model: loading, binding,
// posing and drawing walk them all without running out of stack.
TEST_F(AnimMeshTest, LongRowsOfSiblingFramesAreWalkedInFull) {
    const int kSiblings = 100000;
    std::string row;
    // Added behind the scene's own text, these frames become siblings at the top level, not
    // children. A walk that recursed from sibling to sibling would go 100000 calls deep.
    for (int i = 0; i < kSiblings; ++i) row += "Frame Row" + std::to_string(i) + " { }\n";
    for (auto [path, scene] : {std::pair{kSkeletonPath, Skeleton()},
                               std::pair{"meshes\\Fighters\\test\\row.x", ArmModel(true)}}) {
        // The scene has to be written in text form, since the row is appended to it as text.
        std::vector<uint8_t> bytes = XWrite(XSceneToDocument(scene), false);
        bytes.insert(bytes.end(), row.begin(), row.end());
        ASSERT_TRUE(FsWriteFileAtomic(path, bytes.data(), bytes.size()));
    }
    CAnimMesh m;
    Load(m, "meshes\\Fighters\\test\\row.x");
    AnimMeshContainer* c = Arm(m);
    ASSERT_NE(c->boneFramePtrs, nullptr);
    EXPECT_EQ(c->boneFramePtrs[1], &Find(m, "Bip01_R_ForeArm")->combined);
    m.Update(0.1);
    // The last frame of the row is the hardest to reach. It has no transform of its own and no
    // parent, so once the walk arrives there its combined matrix equals the world matrix.
    AnimFrame* last = Find(m, ("Row" + std::to_string(kSiblings - 1)).c_str());
    ASSERT_NE(last, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_FLOAT_EQ(last->combined.m[r][col], m.world.m[r][col]);
    EXPECT_FLOAT_EQ(Find(m, "Bip01_R_Hand")->combined.m[3][1], 85.0f);
    m.Render();
    ShadowVolume volume;
    m.AppendShadowVolume(ShadowLight{}, volume);
}

TEST_F(AnimMeshTest, FindAnimationByNameWithoutCase) {
    CAnimMesh m;
    Load(m);
    MoveDef def;
    def.priority = 4;
    // Fills the caller's definition in place and returns a reference to that same object. Fields
    // other than those of the set go back to defaults, so the priority of 4 becomes 0.
    EXPECT_EQ(&m.FindAnimation(def, "raise"), &def);
    EXPECT_EQ(def.animSet, 1);
    EXPECT_DOUBLE_EQ(def.duration, 1.0);
    EXPECT_DOUBLE_EQ(def.hitEnd, 1.0);
    EXPECT_EQ(def.priority, 0);
    EXPECT_DOUBLE_EQ(def.speed, 1.0);
    EXPECT_FLOAT_EQ(def.pairContactEnd, 100.0f);
    m.FindAnimation(def, "no_such_set");
    // An unknown name yields set 0, which is also the number of a real set; the duration of 0 is
    // what tells the two apart.
    EXPECT_EQ(def.animSet, 0);
    EXPECT_EQ(def.duration, 0.0);
    EXPECT_DOUBLE_EQ(def.speed, 1.0);
}

// A switch starts the new set on the track not in use and fades between the two. After the settled
// first switch to track 1, one more switch ends on track 0 and two end on track 1.
TEST_F(AnimMeshTest, AnimationSwitch) {
    struct Case {
        const char* what;
        std::function<void(CAnimMesh&)> run;
        int track;                // the current track afterwards
        double position;          // of the current track
        float weight, oldWeight;  // of the current and the other track
    };
    // The small slack absorbs rounding: ten steps of 0.1 add up to slightly less than 1, which
    // would otherwise cause an eleventh update.
    auto steps = [](CAnimMesh& m, double seconds, double dt) {
        for (double t = 0; t < seconds - 1e-9; t += dt) m.Update(dt);
    };
    // Each case starts after a settled switch to set 0 on track 1, so track 0 has faded out.
    const Case cases[] = {
        {"the same set without force changes nothing",
         [&](CAnimMesh& m) {
             m.SetAnimation(2, 0, 0.2, 1, 100, false);
             steps(m, 0.5, 0.1);
             // Ignored because set 2 is already playing, so the position runs on to 0.5 + 0.1 =
             // 0.6.
             m.SetAnimation(2, 0, 0.2, 1, 100, false);
             steps(m, 0.1, 0.1);
         },
         0, 0.6, 1, 0},
        {"with force the set restarts on the other track",
         [&](CAnimMesh& m) {
             m.SetAnimation(2, 0, 0.2, 1, 100, false);
             steps(m, 0.5, 0.1);
             // Forced, the set starts again from 0 on track 1; 0.1 s into a fade of 0.2 s both
             // weights are 0.5.
             m.SetAnimation(2, 0, 0.2, 1, 100, true);
             steps(m, 0.1, 0.1);
         },
         1, 0.1, 0.5, 0.5},
        {"a negative start offset begins into the set and fades at once",
         [&](CAnimMesh& m) {
             // Playback begins 0.3 s into the set, so after 0.1 s the position is 0.4 and the fade
             // is half done.
             m.SetAnimation(1, -0.3, 0.2, 1, 100, false);
             steps(m, 0.1, 0.1);
         },
         0, 0.4, 0.5, 0.5},
        {"a positive start offset delays keys and fade",
         [&](CAnimMesh& m) {
             // For 0.3 s nothing moves. The next 0.1 s then gives position 0.1 and half of the 0.2
             // s fade.
             m.SetAnimation(1, 0.3, 0.2, 1, 100, false);
             steps(m, 0.3, 0.05);
             EXPECT_NEAR(Track(m, 0).weight, 0, 1e-6) << "no fade before the offset";
             steps(m, 0.1, 0.05);
         },
         0, 0.1, 0.5, 0.5},
        {"the speed plays the set faster",
         [&](CAnimMesh& m) {
             // 0.25 s at double speed gives position 0.5, and the fade of 0.1 s is over by then.
             m.SetAnimation(1, 0, 0.1, 2, 100, false);
             steps(m, 0.25, 0.05);
         },
         0, 0.5, 1, 0},
        {"the hold stops the set 1 ms early",
         [&](CAnimMesh& m) {
             // The updates run for 2 s, far past the hold of 0.5 s, and the position has to stay
             // just above 0.499.
             m.SetAnimation(1, 0, 0.1, 1, 0.5f, false);
             steps(m, 2.0, 0.01);
         },
         0, 0.49905, 1, 0},
    };
    for (const Case& k : cases) {
        CAnimMesh m;
        Load(m);
        m.SetAnimation(0, 0, 0.0001, 1, 100, false);
        m.Update(0.1);
        k.run(m);
        EXPECT_EQ(m.currentTrack, k.track) << k.what;
        // There are two tracks, 0 and 1, so one minus the current gives the other.
        XTrackDesc cur = Track(m, m.currentTrack), other = Track(m, 1 - m.currentTrack);
        EXPECT_NEAR(cur.position, k.position, 1e-5) << k.what;
        EXPECT_NEAR(cur.weight, k.weight, 1e-5) << k.what;
        EXPECT_NEAR(other.weight, k.oldWeight, 1e-5) << k.what;
        EXPECT_TRUE(other.enable) << "the old track stays enabled: " << k.what;
    }
}

TEST_F(AnimMeshTest, WorldMatrixFromScaleHeadingAndPosition) {
    CAnimMesh m;
    Load(m);
    m.scale = 0.5f;
    // The heading is measured from the quarter turn that Load sets, so adding kPi / 2 turns the
    // model by 90 degrees.
    m.heading = 1.5707963705062866f + kPi / 2;
    m.SetPosition(1, 2, 3);
    m.Update(0);
    // The point is scaled to (1, 0, 0), turned to (0, 0, -1) and then moved by (1, 2, 3), which
    // gives (1, 2, 2).
    Vec3 p = Vec3TransformCoord({2, 0, 0}, m.world);
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3 - 1, 1e-5);  // x turns to -z under a quarter turn about y
    // The skeleton's matrices are world matrices.
    Vec3 root = Vec3TransformCoord({0, 0, 0}, Find(m, "Bip01")->combined);
    // The root's height of 100 is halved by the scale and then raised by the position's 2.
    EXPECT_NEAR(root.y, 2 + 50, 1e-4);
}

TEST_F(AnimMeshTest, RootLocks) {
    // "walk" carries the root from (0, 100, 0) to (50, 120, 30) over its second.
    struct Case {
        const char* what;
        double lockXZ, lockY;
        const char* rootName;
        Vec3 root;  // root position after the second update
    };
    const Case cases[] = {
        {"no lock: the root follows the set", 0, 0, "Bip01", {25, 110, 15}},
        {"horizontal lock", 1, 0, "Bip01", {0, 110, 0}},
        {"height lock keeps the previous height", 0, 1, "Bip01", {25, 105, 15}},
        {"both: no horizontal motion, height follows", 1, 1, "Bip01", {0, 110, 0}},
        {"the lock matches the name in any case", 1, 0, "bIP01", {0, 110, 0}},
        {"other frames are not locked", 1, 1, "Bip01_Root", {25, 110, 15}},
    };
    for (const Case& k : cases) {
        CAnimMesh m;
        Load(m);
        // The frame owns its name as an array, so the old one is freed and replaced by a copy.
        // Renaming after the load works because the locks look at the name during Update.
        delete[] m.skeletonRoot->name;
        m.skeletonRoot->name = XStrDup(k.rootName);
        m.SetAnimation(2, 0, 0.0001, 1, 100, false);
        // This unlocked quarter second brings the root to (12.5, 105, 7.5). The height lock then
        // keeps 105 while the set itself moves on to 110.
        m.Update(0.25);
        // The locks count down in seconds, so a value of 1 covers the whole next update. The
        // horizontal lock pins x and z to 0, not to the 12.5 and 7.5 reached before.
        m.rootLockXZ = k.lockXZ;
        m.rootLockY = k.lockY;
        m.Update(0.25);
        Vec3 r = Vec3TransformCoord({0, 0, 0}, m.skeletonRoot->combined);
        EXPECT_NEAR(r.x, k.root.x, 1e-3) << k.what;
        EXPECT_NEAR(r.y, k.root.y, 1e-3) << k.what;
        EXPECT_NEAR(r.z, k.root.z, 1e-3) << k.what;
        // Children follow the root as computed.
        Vec3 spine = Vec3TransformCoord({0, 0, 0}, Find(m, "Bip01_Spine")->combined);
        EXPECT_NEAR(spine.y, r.y + 10, 1e-3) << k.what;
        EXPECT_NEAR(spine.x, r.x, 1e-3) << k.what;
    }
}

TEST_F(AnimMeshTest, LocksRunOutAndNeverGoBelowZero) {
    // The first four runs use up the 0.1 s in different step sizes, where rounding could leave a
    // tiny remainder; the last oversteps it by 0.2 s. Each must end at exactly 0.
    const std::vector<std::vector<double>> runs = {
        {0.1}, {0.05, 0.05}, {0.025, 0.025, 0.025, 0.025}, std::vector<double>(10, 0.01), {0.3}};
    for (const auto& run : runs) {
        CAnimMesh m;
        Load(m);
        m.rootLockXZ = 0.1;
        m.rootLockY = 0.1;
        // Stops short of the last step, so that the lock can be seen still running before it is
        // used up.
        for (size_t i = 0; i + 1 < run.size(); ++i) m.Update(run[i]);
        EXPECT_GT(m.rootLockXZ, 0.0) << "still running before the last step";
        m.Update(run.back());
        EXPECT_EQ(m.rootLockXZ, 0.0);
        EXPECT_EQ(m.rootLockY, 0.0);
        m.Update(0.5);
        EXPECT_EQ(m.rootLockXZ, 0.0);
    }
}

TEST_F(AnimMeshTest, ThePaletteSkinsThePosedArm) {
    CAnimMesh m;
    Load(m);
    m.SetAnimation(1, 0, 0.0001, 1, 100, false);  // raise: a quarter turn over 1 s
    m.Update(0.5);
    AnimMeshContainer* c = Arm(m);
    const XBoneCombination& bc = (*c->boneCombinations)[0];
    // Fills the matrices that the lambda below reads, so it has to run after Update and for the
    // same combination.
    ASSERT_TRUE(m.ComputePalette(c, bc));
    CXMesh* mesh = c->meshData.mesh;
    // Does on the CPU what skinning does when drawing: a weighted sum of the vertex moved by each
    // of its bones. The blend indices name palette slots, not bones of the skin.
    auto skinned = [&](uint32_t v) {
        Vec3 p{0, 0, 0};
        for (int j = 0; j < 4; ++j) {
            float w = mesh->blendWeights[v][j];
            if (w > 0)
                p += Vec3TransformCoord(mesh->positions[v],
                                        m.boneMatrices[mesh->blendIndices[v][j]]) *
                     w;
        }
        return p;
    };
    const float s = std::sqrt(0.5f);
    struct Expect {
        Vec3 bind, posed;
    };
    // The upper arm turned 45 degrees about z at the shoulder: the hand swings out and up.
    const Expect expects[] = {
        {{20, 140, 0}, {20, 140, 0}},
        {{20, 110, 0}, {20 + 30 * s, 140 - 30 * s, 0}},
        {{20, 85, 0}, {20 + 55 * s, 140 - 55 * s, 0}},
        {{0, 110, 0}, {0, 110, 0}},
    };
    for (const Expect& e : expects) {
        bool found = false;
        // Vertices are found by their bind position, because skinning may reorder or split them;
        // every match is checked.
        for (uint32_t v = 0; v < mesh->GetNumVertices(); ++v) {
            if (mesh->positions[v] != e.bind) continue;
            found = true;
            Vec3 p = skinned(v);
            EXPECT_NEAR(p.x, e.posed.x, 1e-3);
            EXPECT_NEAR(p.y, e.posed.y, 1e-3);
            EXPECT_NEAR(p.z, e.posed.z, 1e-3);
        }
        EXPECT_TRUE(found);
    }
}

}  // namespace

namespace {

// Runs each kind of mesh reference through both allocators. The fast one accepts and refuses the
// same input as the full one but drops the mesh itself.
TEST(AnimMeshAllocators, RefuseAnythingButAPlainMesh) {
    XMeshData d;
    d.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    d.indices = {0, 2, 1};
    d.faceAttributes = {0};
    CXMesh* mesh = CXMesh::FromData(d, 0);
    CAnimMeshAllocateHierarchy full;
    CAnimMeshAllocateHierarchyFast fast;
    struct Case {
        const char* what;
        XMeshDataRef ref;
        bool accepted;
    };
    const Case cases[] = {
        {"plain mesh", {kMeshTypeMesh, mesh}, true},
        {"progressive mesh", {kMeshTypePMesh, mesh}, false},
        {"patch mesh", {kMeshTypePatchMesh, mesh}, false},
        {"no mesh", {kMeshTypeMesh, nullptr}, false},
    };
    for (const Case& k : cases) {
        for (CAnimMeshAllocateHierarchy* alloc :
             {&full, static_cast<CAnimMeshAllocateHierarchy*>(&fast)}) {
            // Starts as a non-null dummy, so a refusal passes only if the allocator itself sets
            // the result to null.
            XMeshContainer* c = reinterpret_cast<XMeshContainer*>(1);
            HResult hr =
                alloc->CreateMeshContainer("m", &k.ref, nullptr, nullptr, 0, nullptr, nullptr, &c);
            EXPECT_EQ(Succeeded(hr), k.accepted) << k.what;
            if (!k.accepted) {
                EXPECT_EQ(c, nullptr) << k.what;
                continue;
            }
            ASSERT_NE(c, nullptr);
            EXPECT_STREQ(c->name, "m");
            // The skeleton's containers keep nothing but the name.
            bool isFast = alloc == &fast;
            EXPECT_EQ(c->meshData.mesh == nullptr, isFast) << k.what;
            // The container goes back to the allocator that made it, as the two fill theirs
            // differently.
            alloc->DestroyMeshContainer(c);
        }
    }
    // Gives up the test's own reference after the last case, since the cases share this one mesh.
    mesh->Release();
}

}  // namespace
