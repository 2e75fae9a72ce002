/*
 * Writes the fighters' skeleton, loads it once under a tiny skinned triangle and measures its
 * animation sets by playing them and reading bone matrices. The loaded mesh is shared by the whole
 * suite, so a test must choose its set and heading before it reads a bone. Most checks follow one
 * path: look a set up by name, start it, advance the mesh, then take joint positions or axes from
 * the combined matrices. The loop check instead reads the keys straight from the written file.
 * Together they tie the poses to names, ragdoll anchors, pelvis heights and attack reaches.
 */
#include "engine/render/AnimMesh.h"
#include "makedata/MakeData.h"
#include "platform/xfile/XScene.h"
#include "platform/xfile/XTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// The frames of the fighters' bone table.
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

// Every animation set the move table names, each once.
const char* kMoveSets[] = {"stand",
                           "stand_weapon",
                           "idle_01",
                           "idle_02",
                           "idle_04",
                           "block",
                           "block_weapon",
                           "block_1_reaction",
                           "block_2_reaction",
                           "block_3_reaction",
                           "block_1_weapon_reaction",
                           "block_2_weapon_reaction",
                           "block_3_weapon_reaction",
                           "block_on",
                           "block_on_weapon",
                           "block_off",
                           "block_off_weapon",
                           "step_fw",
                           "step_fw_weapon",
                           "step_rw",
                           "step_rw_weapon",
                           "step_right",
                           "step_right_weapon",
                           "step_left",
                           "step_left_weapon",
                           "run",
                           "jump_fw",
                           "jump_fw_weapon",
                           "punch_1_r",
                           "punch_1_l",
                           "punch_weapon_1",
                           "punch_1_reaction",
                           "punch_1_reaction_ww",
                           "punch_2",
                           "punch_weapon_2",
                           "punch_2_reaction",
                           "punch_2_reaction_ww",
                           "punch_2_weapon_reaction",
                           "punch_2_weapon_reaction_ww",
                           "kick_1",
                           "kick_1_weapon",
                           "kick_1_reaction",
                           "kick_1_reaction_ww",
                           "kick_2",
                           "kick_2_weapon",
                           "kick_2_reaction",
                           "kick_2_reaction_ww",
                           "duck",
                           "duck_4_reaction",
                           "duck_2_reaction",
                           "duck_3_reaction",
                           "duck_weapon",
                           "duck_on",
                           "duck_on_weapon",
                           "duck_off",
                           "duck_off_weapon",
                           "duck_block",
                           "duck_block_1_reaction",
                           "duck_block_2_reaction",
                           "duck_block_3_reaction",
                           "duck_block_1_weapon_reaction",
                           "duck_block_2_weapon_reaction",
                           "duck_block_3_weapon_reaction",
                           "duck_block_weapon",
                           "duck_block_on",
                           "duck_block_on_weapon",
                           "duck_block_off",
                           "duck_block_off_weapon",
                           "duck_punch_1",
                           "duck_punch_1_weapon",
                           "duck_kick_1_reaction",
                           "duck_kick_1_reaction_ww",
                           "duck_punch_2",
                           "duck_punch_2_weapon",
                           "duck_punch_2_reaction",
                           "duck_kick_1",
                           "duck_kick_1_weapon",
                           "duck_kick_2",
                           "duck_kick_2_weapon",
                           "duck_kick_2_reaction",
                           "jump_up",
                           "jump_up_weapon",
                           "jump_reaction",
                           "jump_reaction_ww",
                           "jump_rw",
                           "jump_rw_weapon",
                           "jump_punch_1",
                           "jump_punch_1_weapon",
                           "jump_punch_1_reaction",
                           "jump_punch_1_reaction_ww",
                           "jump_punch_2",
                           "jump_punch_2_reaction",
                           "jump_punch_2_reaction_ww",
                           "jump_kick_1",
                           "jump_kick_1_weapon",
                           "jump_kick_1_reaction",
                           "jump_kick_1_reaction_ww",
                           "jump_kick_2",
                           "jump_kick_2_reaction",
                           "jump_kick_2_reaction_ww",
                           "jump_punch_1_fw",
                           "jump_punch_1_fw_weapon",
                           "jump_punch_2_fw",
                           "jump_kick_1_fw",
                           "jump_kick_1_fw_weapon",
                           "pick",
                           "duck_pick",
                           "throw",
                           "duck_throw",
                           "kombo_1_atc",
                           "combos01_reaction",
                           "kombo_2_atc",
                           "kombo_2_def",
                           "kombo_3_atc",
                           "kombo_3_def",
                           "kombo_4_atc",
                           "kombo_4_def",
                           "kombo_5_atc",
                           "kombo_5_def",
                           "kombo_6_atc",
                           "kombo_6_def",
                           "kombo_1_weapon_atc",
                           "kombo_weapon_1_def",
                           "kombo_2_weapon_atc",
                           "kombo_2_weapon_def",
                           "kombo_3_weapon_atc",
                           "kombo_3_weapon_def",
                           "kombo_4_weapon_atc",
                           "kombo_4_weapon_def",
                           "kombo_5_weapon_atc",
                           "kombo_5_weapon_def",
                           "kombo_6_weapon_atc",
                           "kombo_6_weapon_def",
                           "start_game_1",
                           "start_game_2",
                           "start_game_3",
                           "start_game_4",
                           "end_round_1",
                           "end_round_2",
                           "end_game_1",
                           "end_game_2",
                           "end_game_3",
                           "gwiazda"};

// Sets the fighter holds or repeats for as long as the player does.
const char* kLoopingSets[] = {"stand",
                              "stand_weapon",
                              "idle_01",
                              "idle_02",
                              "idle_04",
                              "block",
                              "block_weapon",
                              "duck",
                              "duck_weapon",
                              "duck_block",
                              "duck_block_weapon",
                              "step_fw",
                              "step_fw_weapon",
                              "step_rw",
                              "step_rw_weapon",
                              "step_left",
                              "step_left_weapon",
                              "step_right",
                              "step_right_weapon",
                              "run",
                              "gwiazda"};

// The skeleton as makedata writes it, loaded as the game loads it under a one-bone model.
class SkeletonData : public ::testing::Test {
protected:
    // Runs once for the suite. A failed step just returns, leaving loaded false, and SetUp then
    // fails each test before it can touch a null mesh.
    static void SetUpTestSuite() {
        // Created first and kept until teardown, because the model and skeleton are opened by
        // relative paths.
        cwd = std::make_unique<ScopedWorkingDir>();
        if (!cwd->ok || !WriteSkeleton(cwd->dir)) return;
        // The smallest skinned model that will do: one triangle bound to one bone. Tests look at
        // the skeleton, never at this surface.
        XMeshData m;
        m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        m.indices = {0, 2, 1};
        m.faceAttributes = {0};
        m.hasSkin = true;
        // Vertices 0, 1 and 2 each follow Bip01_Head with full weight; the frame name must be one
        // the skeleton has.
        m.bones.push_back({"Bip01_Head", {0, 1, 2}, {1, 1, 1}, MatrixIdentity()});
        if (!XSaveScene("model.x", SceneWithMesh("model", m), false)) return;
        mesh = std::make_unique<CAnimMesh>();
        // The only place loaded becomes true, so it vouches for the steps above as well.
        loaded = Succeeded(mesh->LoadModel("model.x", false));
    }
    static void TearDownTestSuite() {
        // Released in the reverse of the order they were made, so the mesh is gone before its
        // working directory. Doing it here also avoids leaving it to static destruction.
        mesh.reset();
        cwd.reset();
    }
    // A fatal failure in SetUp skips the test body, so tests can use mesh without checking it.
    void SetUp() override { ASSERT_TRUE(loaded); }

    // The set played from its start for `seconds` at `speed`, the fighter at the origin.
    static void Play(const char* set, double seconds, float speed = 1, float heading = 0) {
        MoveDef def;
        // Turns the name into the index that SetAnimation takes.
        mesh->FindAnimation(def, set);
        // Set on each call, so a heading left by an earlier test can't leak in.
        mesh->heading = heading;
        mesh->SetAnimation(def.animSet, 0, 0.0001, speed, 100, true);
        mesh->Update(0.001);
        // The two steps add up to `seconds`: 0.5 is played as 0.001 and then 0.499. With 0.001 the
        // second step is zero, which gives the opening pose.
        mesh->Update(seconds - 0.001);
    }
    // The set's length at speed 1; a caller that plays it faster or slower divides by the speed.
    // It starts nothing, so the pose on the mesh stays as it was.
    static double Period(const char* set) {
        MoveDef def;
        return mesh->FindAnimation(def, set).duration;
    }
    // The frame's matrix as the last Update left it, so call Play or Update first. The frame is
    // found by exact name.
    static Mat4 Bone(const char* frame) {
        auto* f = static_cast<AnimFrame*>(XFrameFind(mesh->skeletonRoot, frame));
        // A missing frame gives a default Mat4 instead of a null access;
        // HoldsEveryBoneFrameAndMoveSet is the test that reports missing names. The cast is
        // unchecked and relies on the mesh's frames being AnimFrame objects.
        return f ? f->combined : Mat4{};
    }
    // Metres; with heading 0 the fighter faces +x and its left is +z.
    static Vec3 At(const char* frame) { return Vec3TransformCoord({0, 0, 0}, Bone(frame)); }
    // Direction of a bone's own axis in the world: row 0 is x, 1 is y and 2 is z. Normalizing
    // takes out any scale, so a dot product with another unit vector is the cosine of the angle
    // between them.
    static Vec3 Axis(const char* frame, int row) {
        Mat4 m = Bone(frame);
        return Vec3Normalize({m.m[row][0], m.m[row][1], m.m[row][2]});
    }

    // State shared by the suite. It is static because gtest makes a new fixture object for each
    // test, and loading the skeleton each time would repeat the work.
    static std::unique_ptr<ScopedWorkingDir> cwd;
    static std::unique_ptr<CAnimMesh> mesh;
    static bool loaded;
};
std::unique_ptr<ScopedWorkingDir> SkeletonData::cwd;
std::unique_ptr<CAnimMesh> SkeletonData::mesh;
bool SkeletonData::loaded = false;

TEST_F(SkeletonData, HoldsEveryBoneFrameAndMoveSet) {
    EXPECT_STREQ(mesh->skeletonRoot->name, "Bip01");
    for (const char* name : kFighterFrames)
        EXPECT_NE(XFrameFind(mesh->skeletonRoot, name), nullptr) << name;
    // An exact count: a set added to the writer but not to the list fails here, as does one
    // written twice.
    EXPECT_EQ(mesh->skeletonController->GetNumAnimationSets(), std::size(kMoveSets));
    for (const char* set : kMoveSets) {
        MoveDef def;
        mesh->FindAnimation(def, set);
        CXAnimationSet* s = nullptr;
        // Fatal because s is used right after.
        ASSERT_TRUE(Succeeded(mesh->skeletonController->GetAnimationSet(def.animSet, &s)));
        // Reading the name back through the index shows that the lookup found this very set and
        // not some other one.
        EXPECT_STREQ(s->GetName(), set);
        EXPECT_GT(def.duration, 0.05) << set;
        // Gives back the reference that GetAnimationSet handed out.
        s->Release();
    }
}

TEST_F(SkeletonData, LoopingSetsEndOnTheirFirstPose) {
    XSceneData scene;
    // The keys are read from the file, not from the player, so blending and interpolation can't
    // hide a jump at the loop point.
    ASSERT_TRUE(XLoadScene("Meshes\\Fighters\\Shadow\\Shadow.x", scene));
    for (const char* name : kLoopingSets) {
        const XAnimationSetData* set = nullptr;
        for (const XAnimationSetData& s : scene.animationSets)
            if (s.name == name) set = &s;
        ASSERT_NE(set, nullptr) << name;
        for (const XAnimationData& a : set->animations) {
            // With a single key, front and back would be the same object and the comparison below
            // would prove nothing.
            ASSERT_GE(a.rotation.size(), 2u);
            // A quaternion and its negative are the same rotation, hence the fabs. The dot is the
            // cosine of half the angle between the keys, so 1e-5 allows about half a degree.
            EXPECT_NEAR(std::fabs(QuatDot(a.rotation.front().value, a.rotation.back().value)), 1,
                        1e-5)
                << name << " " << a.frameName;
            // Position keys are optional; a bone may have rotation keys alone.
            if (!a.position.empty()) {
                EXPECT_NEAR(Vec3Length(a.position.front().value - a.position.back().value), 0, 1e-3)
                    << name << " " << a.frameName;
            }
        }
    }
}

// The ragdoll's joint anchors in the calibration pose, fighter at the origin with heading
// pi/2, size 1.
TEST_F(SkeletonData, CalibrationPosePutsTheJointsOnTheRagdollAnchors) {
    struct Anchor {
        const char* frame;
        Vec3 at;
    };
    // At this heading the fighter faces -z and its left is +x, which is why the toes have negative
    // z and the left limbs positive x. The neck and both clavicles share one point. The upper arms
    // are not mirror images, 0.18 against -0.2, so one side can't be derived from the other.
    const Anchor anchors[] = {
        {"Bip01_L_Toe0", {0.346f, 0.026f, -0.118f}},
        {"Bip01_L_Foot", {0.346f, 0.114f, -0.008f}},
        {"Bip01_L_Calf", {0.222f, 0.572f, 0}},
        {"Bip01_L_Thigh", {0.098f, 1.03f, 0}},
        {"Bip01_R_Toe0", {-0.346f, 0.026f, -0.118f}},
        {"Bip01_R_Foot", {-0.346f, 0.114f, -0.008f}},
        {"Bip01_R_Calf", {-0.222f, 0.572f, 0}},
        {"Bip01_R_Thigh", {-0.098f, 1.03f, 0}},
        {"Bip01_Spine", {0, 1.138f, 0}},
        {"Bip01_Spine1", {0, 1.3f, 0}},
        {"Bip01_Neck", {0, 1.544f, 0}},
        {"Bip01_Head", {0, 1.646f, 0}},
        {"Bip01_L_Clavicle", {0, 1.544f, 0}},
        {"Bip01_R_Clavicle", {0, 1.544f, 0}},
        {"Bip01_L_UpperArm", {0.18f, 1.544f, 0}},
        {"Bip01_L_ForeArm", {0.494f, 1.544f, 0}},
        {"Bip01_L_Hand", {0.778f, 1.544f, 0}},
        {"Bip01_R_UpperArm", {-0.2f, 1.544f, 0}},
        {"Bip01_R_ForeArm", {-0.494f, 1.544f, 0}},
        {"Bip01_R_Hand", {-0.778f, 1.544f, 0}},
    };
    MoveDef def;
    // The set that holds the calibration pose.
    mesh->FindAnimation(def, "gwiazda");
    // Set before the updates, since they are what carries the heading into the bone matrices.
    mesh->heading = 1.5707964f;
    mesh->SetAnimation(def.animSet, 0, 0.0001, 1, 100, true);
    mesh->Update(0.01);
    mesh->Update(0.01);
    // Each joint may be off by less than a centimetre in total, not per axis.
    for (const Anchor& a : anchors) EXPECT_LT(Vec3Length(At(a.frame) - a.at), 0.01f) << a.frame;
    // The mesh outlives this test. The checks above don't return early, so this line runs even
    // when some of them fail.
    mesh->heading = 0;
}

// The body parts lie along each bone's x axis toward the next joint; the feet's boxes stand
// on x pointing down with z toward the toes.
TEST_F(SkeletonData, BonesPointAlongTheirXAxis) {
    struct Segment {
        const char* bone;
        const char* next;
    };
    // Joint pairs whose offset should run along the first bone's x axis. A bone that branches,
    // such as the pelvis, has no single next joint and is left out.
    const Segment segments[] = {
        {"Bip01_Spine", "Bip01_Spine1"},
        {"Bip01_Spine1", "Bip01_Neck"},
        {"Bip01_Neck", "Bip01_Head"},
        {"Bip01_L_Clavicle", "Bip01_L_UpperArm"},
        {"Bip01_L_UpperArm", "Bip01_L_ForeArm"},
        {"Bip01_L_ForeArm", "Bip01_L_Hand"},
        {"Bip01_R_Clavicle", "Bip01_R_UpperArm"},
        {"Bip01_R_UpperArm", "Bip01_R_ForeArm"},
        {"Bip01_R_ForeArm", "Bip01_R_Hand"},
        {"Bip01_L_Thigh", "Bip01_L_Calf"},
        {"Bip01_L_Calf", "Bip01_L_Foot"},
        {"Bip01_R_Thigh", "Bip01_R_Calf"},
        {"Bip01_R_Calf", "Bip01_R_Foot"},
        {"Bip01_L_Foot", "Bip01_L_Toe0"},
    };
    // One resting pose and two attacks, so the rule is seen to hold in motion and not just in a
    // neutral stance.
    for (const char* set : {"stand", "kick_2", "jump_punch_1"}) {
        // Thirty percent into the set, away from its first and last keys.
        Play(set, Period(set) * 0.3);
        for (const Segment& s : segments) {
            Vec3 along = Vec3Normalize(At(s.next) - At(s.bone));
            // 0.999 allows about 2.6 degrees. The foot needs the looser 0.3 because its x points
            // down while the toe joint lies forward as well: from the anchors, foot to toe is
            // 0.088 down and 0.110 ahead, which gives about 0.62 for an x axis pointing straight
            // down.
            float expected = std::string(s.bone) == "Bip01_L_Foot" ? 0.3f : 0.999f;
            EXPECT_GT(Vec3Dot(along, Axis(s.bone, 0)), expected) << set << " " << s.bone;
        }
    }
    Play("stand", 0.5);
    for (const char* foot : {"Bip01_L_Foot", "Bip01_R_Foot"}) {
        // Within about 18 degrees of straight down.
        EXPECT_LT(Axis(foot, 0).y, -0.95f) << foot;
        // 0.6 leaves room for a turned-out stance, up to about 53 degrees from the opponent's
        // direction, +x.
        EXPECT_GT(Axis(foot, 2).x, 0.6f) << foot;  // the toes point at the opponent
        // The foot's z axis stays within about 6 degrees of level, so the soles lie flat.
        EXPECT_NEAR(Axis(foot, 2).y, 0, 0.1f) << foot;
    }
    // The pelvis is not among the segments above, so its x axis is checked here: it points up.
    EXPECT_GT(Axis("Bip01_Pelvis", 0).y, 0.9f);
}

// Heights that the hit rules read: a ducking fighter is low enough to let high attacks pass,
// a jumping one high enough to be hit in the air; feet stay on the ground while standing.
TEST_F(SkeletonData, PelvisHeightsFitTheHitRules) {
    struct Case {
        const char* set;
        float at;  // fraction of the period
        // Bounds on the pelvis height in metres, both inclusive.
        float low, high;
    };
    // The bands don't overlap: ducking ends at 0.6, standing spans 0.85 to 1.0 and the jumps start
    // at 1.35. A pose that drifts toward another band fails before the two could be confused.
    const Case cases[] = {
        {"stand", 0.25f, 0.85f, 1.0f},     {"stand", 0.75f, 0.85f, 1.0f},
        {"duck", 0.5f, 0.4f, 0.6f},        {"duck_block", 0.5f, 0.4f, 0.6f},
        {"duck_weapon", 0.2f, 0.4f, 0.6f}, {"jump_up", 0.5f, 1.45f, 1.7f},
        {"jump_fw", 0.5f, 1.45f, 1.7f},    {"jump_kick_1", 0.5f, 1.35f, 1.7f},
    };
    for (const Case& c : cases) {
        // Fractions keep the table valid when a set's length changes; 0.5 of a jump is its middle.
        Play(c.set, Period(c.set) * c.at);
        float y = At("Bip01_Pelvis").y;
        EXPECT_GE(y, c.low) << c.set << " at " << c.at;
        EXPECT_LE(y, c.high) << c.set << " at " << c.at;
        // The pelvis must stay over the origin even in jump_fw. Forward travel is therefore not
        // part of the sets, and a pose that added it would fail here.
        EXPECT_NEAR(At("Bip01_Pelvis").x, 0, 1e-3f) << c.set;
        EXPECT_NEAR(At("Bip01_Pelvis").z, 0, 1e-3f) << c.set;
    }
    // Eight samples from 0 to 1.75 seconds. Quarters are exact in binary, so the count doesn't
    // depend on rounding.
    for (double t = 0; t < 2.0; t += 0.25) {
        Play("stand", t);
        // Play has just posed the mesh at t; the head must stay in this band through the whole
        // sway of the stance.
        EXPECT_GT(At("Bip01_Head").y, 1.45f);
        EXPECT_LT(At("Bip01_Head").y, 1.7f);
        for (const char* foot : {"Bip01_L_Foot", "Bip01_R_Foot"})
            EXPECT_NEAR(At(foot).y, 0.105f, 0.02f) << t;
        // The guard: fists up in front, the left one on the left.
        for (const char* hand : {"Bip01_L_Hand", "Bip01_R_Hand"}) {
            // Checked at each sample, so the guard may not drop at some point of the idle motion.
            EXPECT_GT(At(hand).y, 1.25f) << hand;
            EXPECT_GT(At(hand).x, 0.15f) << hand;
        }
        // +z is the fighter's left at heading 0, so a larger z means the hands are not crossed.
        EXPECT_GT(At("Bip01_L_Hand").z, At("Bip01_R_Hand").z);
    }
}

// At its hit window an attack's fist or foot is out where the opponent stands at the
// move's reach (pelvis to pelvis), played at the move's speed.
TEST_F(SkeletonData, AttacksReachOutOverTheirHitWindow) {
    struct Attack {
        const char* set;
        // reach is in metres along x. hitStart and hitEnd are fractions of the move's duration at
        // its own speed, not seconds.
        float speed, reach, hitStart, hitEnd;
        // Frame of the striking end. For kicks it is the toe joint, which lies further out than
        // the foot joint.
        const char* end;
    };
    const char* rightHand = "Bip01_R_Hand";
    const char* leftHand = "Bip01_L_Hand";
    const char* rightFoot = "Bip01_R_Toe0";
    // jump_kick_2 has two rows with different windows, and the pose must satisfy both. The values
    // describe how the moves are used, so a change to a move's speed, reach or window has to be
    // repeated here.
    const Attack attacks[] = {
        {"punch_1_r", 1, 1, 0.2f, 0.4f, rightHand},
        {"punch_1_l", 1, 1, 0.2f, 0.4f, leftHand},
        {"punch_2", 1, 0.8f, 0.4f, 0.6f, rightHand},
        {"kick_1", 0.9f, 1.2f, 0.2f, 0.6f, rightFoot},
        {"kick_1_weapon", 1, 1.2f, 0.2f, 0.6f, rightFoot},
        {"kick_2", 1.3f, 1, 0.25f, 0.4f, rightFoot},
        {"kick_2_weapon", 1.3f, 1, 0.25f, 0.4f, rightFoot},
        {"duck_punch_1", 0.9f, 1.05f, 0.2f, 0.6f, rightHand},
        {"duck_punch_2", 1, 0.95f, 0.2f, 0.4f, rightHand},
        {"duck_kick_1", 1, 1, 0.3f, 0.6f, rightFoot},
        {"duck_kick_1_weapon", 1, 1, 0.3f, 0.6f, rightFoot},
        {"duck_kick_2", 1, 1.3f, 0.4f, 0.6f, rightFoot},
        {"duck_kick_2_weapon", 0.8f, 1.3f, 0.4f, 0.6f, rightFoot},
        {"jump_punch_1", 1, 1, 0.5f, 0.8f, rightHand},
        {"jump_punch_2", 1, 1, 0.6f, 0.8f, leftHand},
        {"jump_kick_1", 1, 1.3f, 0.4f, 0.6f, rightFoot},
        {"jump_kick_1_weapon", 1, 1.3f, 0.4f, 0.6f, rightFoot},
        {"jump_kick_2", 1, 1.3f, 0.5f, 0.6666667f, rightFoot},
        {"jump_kick_2", 1, 1.3f, 0.4f, 0.6f, rightFoot},
        {"jump_punch_1_fw", 1, 1, 0.5f, 0.75f, rightHand},
        {"jump_punch_2_fw", 1, 1, 0.7f, 0.8f, leftHand},
        {"jump_kick_1_fw", 1, 1.3f, 0.4f, 0.6f, rightFoot},
        {"jump_kick_1_fw_weapon", 1, 1.3f, 0.4f, 0.6f, rightFoot},
    };
    for (const Attack& a : attacks) {
        // Playing at a speed shortens the set: one second at 1.3 lasts about 0.77. A fraction of
        // this time, played at the same speed, lands on the same fraction of the set's own period.
        double duration = Period(a.set) / a.speed;
        // Poses the mesh at the very start of the attack, as the reference for how far the limb
        // travels.
        Play(a.set, 0.001, a.speed);
        // Measured from the pelvis, since reach is given pelvis to pelvis. Only x counts: height
        // and sideways offset are not judged.
        float start = At(a.end).x - At("Bip01_Pelvis").x;
        // Start, middle and end of the window, for example 0.2, 0.3 and 0.4 for punch_1_r. A limb
        // that arrives late or is pulled back early fails at one of them.
        for (float f : {a.hitStart, (a.hitStart + a.hitEnd) / 2, a.hitEnd}) {
            // Restarts the set each time, so the samples don't build on one another.
            Play(a.set, duration * f, a.speed);
            float out = At(a.end).x - At("Bip01_Pelvis").x;
            // For a reach of 1, the fist or foot may be 0.65 to 1.35 metres ahead of the pelvis.
            EXPECT_NEAR(out, a.reach, 0.35f) << a.set << " at " << f;
            // The limb must also have moved at least 0.2 further out than at the start. Without
            // this, a short-reach attack could pass with an arm that is simply held forward in the
            // guard.
            EXPECT_GT(out - start, 0.2f) << a.set << " at " << f;
        }
    }
}

}  // namespace
