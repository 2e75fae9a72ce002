/*
 * Checks what a fighter builds, frees and reports, mostly by writing its state directly and then
 * calling one method on it. Most tests start from MakeFighters, after which slots 0 and 1 of the
 * physics world must point at the bodies of f1 and f2. The tests of damaged or missing model files
 * build fighters by hand instead, so that they can spoil a file at the right moment. Bones,
 * distance and the current move are assigned because the world is rarely stepped here.
 */
#include "Fighter/FighterAI.h"
#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/physics/PhysWorld.h"
#include "engine/render/DebugWatch.h"
#include "game/World.h"

#include <cmath>
#include <cstdio>

namespace {

class FighterTest : public FighterArenaTest {};

Vec3 Velocity(const CWeapon* w) {
    const dReal* v = dBodyGetLinearVel(w->physics->body);
    return {float(v[0]), float(v[1]), float(v[2])};
}

}  // namespace

TEST_F(FighterTest, InitPlacesEachControllerInItsSlot) {
    g_DebugWatch.Clear();
    MakeFighters(ControllerComputer, FighterZul);
    EXPECT_EQ(g_DebugWatch.count, 3);
    EXPECT_STREQ(g_DebugWatch.entries[1].name, "Życie1");
    EXPECT_STREQ(g_DebugWatch.entries[2].name, "Życie2");
    struct Case {
        CFighter* f;
        float x, heading;
        int slot;
        int32_t category;
    };
    // The computer's fighter takes slot 1, the same slot ControllerPlayer2 uses in the next test.
    // Both fighters get an AI object, player 1's included.
    for (const Case& c : {Case{f1.get(), -2, 0, 0, 12}, Case{f2.get(), 2, 3.1415927f, 1, 20}}) {
        EXPECT_FLOAT_EQ(c.f->position[0], c.x);
        EXPECT_FLOAT_EQ(c.f->prevPosition[0], c.x);
        EXPECT_FLOAT_EQ(c.f->heading, c.heading);
        EXPECT_EQ(g_World.physics->fighterBodies[c.slot], c.f->body);
        EXPECT_EQ(c.f->collider, g_World.physics->colliders[c.slot]);
        EXPECT_EQ(c.f->body->parts[0]->type, c.category);
        ASSERT_NE(c.f->ai, nullptr);
        EXPECT_EQ(c.f->ai->own, c.f);
        EXPECT_EQ(c.f->currentMove, MoveStand);
    }
    EXPECT_FLOAT_EQ(f2->sizeFactor, 0.95f);
    EXPECT_FLOAT_EQ(f2->scale, 0.0076f);
}

TEST_F(FighterTest, ReinitialisingKeepsTheSkeletonAndBuildsANewBody) {
    MakeFighters();
    CXAnimationController* skeleton = f2->skeletonController;
    // Release drops the body and the AI and empties the world's slot, but the skeleton stays with
    // the fighter for the next Init. The controller pointer therefore remains valid, while
    // pointers to the old body do not.
    f2->Release();
    EXPECT_EQ(f2->body, nullptr);
    EXPECT_EQ(f2->ai, nullptr);
    EXPECT_EQ(g_World.physics->fighterBodies[1], nullptr);
    f2->Release();  // nothing left to free
    ASSERT_TRUE(Succeeded(f2->Init(ControllerComputer, FighterPunk2, 0.4f, 0.3f, true)));
    EXPECT_EQ(f2->skeletonController, skeleton);
    EXPECT_EQ(g_World.physics->fighterBodies[1], f2->body);
    EXPECT_FLOAT_EQ(f2->moves[MovePunch1R].reach, 1.02f);
    EXPECT_FLOAT_EQ(f2->strength, 0.4f);
}

// What of a fighter's animation decides how the next moves blend.
struct AnimationState {
    double time;
    int32_t currentTrack, currentAnimation;
    struct Track {
        CXAnimationSet* set;
        XTrackDesc desc;
    } tracks[2];

    static AnimationState Of(const CFighter& f) {
        AnimationState a{f.skeletonController->GetTime(), f.currentTrack, f.currentAnimation, {}};
        for (uint32_t t = 0; t < 2; ++t) {
            a.tracks[t].set = f.skeletonController->GetTrackAnimationSet(t);
            f.skeletonController->GetTrackDesc(t, &a.tracks[t].desc);
        }
        return a;
    }
    void ExpectEqual(const AnimationState& o, const char* when) const {
        SCOPED_TRACE(when);
        EXPECT_DOUBLE_EQ(time, o.time);
        EXPECT_EQ(currentTrack, o.currentTrack);
        EXPECT_EQ(currentAnimation, o.currentAnimation);
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(tracks[t].set, o.tracks[t].set) << t;
            EXPECT_EQ(tracks[t].desc.enable, o.tracks[t].desc.enable) << t;
            EXPECT_DOUBLE_EQ(tracks[t].desc.position, o.tracks[t].desc.position) << t;
            EXPECT_FLOAT_EQ(tracks[t].desc.speed, o.tracks[t].desc.speed) << t;
            EXPECT_FLOAT_EQ(tracks[t].desc.weight, o.tracks[t].desc.weight) << t;
        }
    }
};

// Init on a used skeleton has to undo what the match left on it: the clock, the current track and
// both tracks' settings. The state is compared twice, since a transition still queued from the old
// moves would show up as time passes, not at once.
TEST_F(FighterTest, ReinitialisingLeavesTheAnimationAsTheFirstLoadDid) {
    MakeFighters();
    // The state a new fighter starts a match in, and the same half a second on.
    const AnimationState fresh = AnimationState::Of(*f2);
    Advance(*f2, 0.5);
    const AnimationState freshLater = AnimationState::Of(*f2);
    // A match's worth of moves: an odd number of switches leaves the other track current.
    for (int32_t set : {3, 5, 7}) {
        f2->SetAnimation(set, 0.1, 0.2, 1.5f, 0.4f, true);
        Advance(*f2, 0.3);
    }
    // Without this, a set-up that forgot to reset currentTrack could still pass.
    ASSERT_NE(f2->currentTrack, fresh.currentTrack);
    f2->Release();
    ASSERT_TRUE(Succeeded(f2->Init(ControllerPlayer2, 1, 0.5f, 0.5f, true)));
    AnimationState::Of(*f2).ExpectEqual(fresh, "after the set-up");
    Advance(*f2, 0.5);
    AnimationState::Of(*f2).ExpectEqual(freshLater, "half a second on");
}

TEST_F(FighterTest, SetTypeOutsideTheTypesKeepsTheModel) {
    MakeFighters();
    AnimFrame* model = f2->visibleRoot;
    EXPECT_EQ(f2->SetType(14), kFail);
    // The refused value is stored all the same, so after a failure type no longer tells which
    // model is shown.
    EXPECT_EQ(f2->type, 14);
    EXPECT_EQ(f2->visibleRoot, model);
    EXPECT_EQ(f2->LoadType(-1, true), kFail);
    EXPECT_TRUE(Succeeded(f2->SetType(FighterKmiot)));
}

struct BrokenModelCase {
    const char* name;
    SkeletonOptions skeleton;
    bool damageModel;
    const char* message;
};

class FighterBrokenModelTest : public FighterArenaTest,
                               public ::testing::WithParamInterface<BrokenModelCase> {};

// A failed load leaves an object that can still be called. It must refuse a second Init in the
// same way and ignore moves, control and steps. Its body still exists, since ragdoll is read
// through it at the end.
TEST_P(FighterBrokenModelTest, LoadIsRefusedAndTheFighterTakesNoPart) {
    const BrokenModelCase& c = GetParam();
    ASSERT_TRUE(WriteFighterFixture(c.skeleton));
    if (c.damageModel) {
        // Type 1 loads dres.x, so cutting that file off inside a frame hits f2, while f1 of type 0
        // reads skin.x.
        ASSERT_TRUE(WriteText(dir + "/Meshes/Fighters/dres/dres.x", "xof 0303txt 0032\nFrame {"));
    }
    f1 = std::make_unique<CFighter>(ControllerPlayer1, 0, 0.5f, 0.5f);
    // Capturing starts after f1 is built, so the message found must come from f2's load.
    testing::internal::CaptureStderr();
    f2 = std::make_unique<CFighter>(ControllerPlayer2, 1, 0.5f, 0.5f);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(f2->IsLoaded(), false);
    f2->Release();
    EXPECT_EQ(f2->Init(ControllerPlayer2, 1, 0.5f, 0.5f, true), kFail);
    f1->SetOpponent(f2.get());
    f2->SetOpponent(f1.get());
    f2->health = 0;
    // Nothing of the match runs for it: no move, no step, no control, no hit.
    f2->SetMove(MovePunch1R);
    f2->Control();
    Steps(3);
    EXPECT_EQ(f2->currentMove, MoveNone);
    EXPECT_FALSE(f2->body->ragdoll);
}

// The two skeleton options name the animation set and the bone that the written fixture lacks.
INSTANTIATE_TEST_SUITE_P(
    Cases, FighterBrokenModelTest,
    ::testing::Values(BrokenModelCase{"damaged", {}, true, "does not load"},
                      BrokenModelCase{"missing_set", {"kick_2", ""}, false, "\"kick_2\""},
                      BrokenModelCase{"missing_bone", {"", "Bip01_L_Toe0"}, false, "bone"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FighterTest, MissingModelFileIsRefused) {
    f1 = std::make_unique<CFighter>(ControllerPlayer1, 0, 0.5f, 0.5f);
    // The fighter has loaded this model once, yet Init must need the file again and fail without
    // it.
    ASSERT_EQ(std::remove((dir + "/Meshes/Fighters/skin/skin.x").c_str()), 0);
    f1->Release();
    testing::internal::CaptureStderr();
    EXPECT_EQ(f1->Init(ControllerPlayer1, 0, 0.5f, 0.5f, true), kFail);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("skin.x"), std::string::npos);
    EXPECT_FALSE(f1->IsLoaded());
}

// The stored point loses its height: 0.4 is returned as 0. Passing true reads the translation row
// of the pelvis matrix instead, and a ragdoll gives the pelvis even when false is passed.
// SnapToPelvis then stores that point, again with height 0.
TEST_F(FighterTest, GroundPositionIsTheStoredPointOrThePelvis) {
    MakeFighters();
    f1->SetPosition(-1, 0.4f, 0.5f);
    Vec3 g = f1->GetGroundPosition(false);
    EXPECT_EQ(g.x, -1);
    EXPECT_EQ(g.y, 0);
    EXPECT_EQ(g.z, 0.5f);
    f1->bones[BonePelvis]->m[3][0] = 3;
    f1->bones[BonePelvis]->m[3][2] = 4;
    g = f1->GetGroundPosition(true);
    EXPECT_EQ(g.x, 3);
    EXPECT_EQ(g.z, 4);
    f1->body->ragdoll = 1;
    EXPECT_EQ(f1->GetGroundPosition(false).x, 3);
    f1->SnapToPelvis(false);
    EXPECT_EQ(f1->position[0], 3);
    EXPECT_EQ(f1->position[1], 0);
}

TEST_F(FighterTest, NearestFreeWeaponIsStrictlyWithinReach) {
    MakeFighters();
    f1->SetPosition(0, 0, 0);
    // A negative argument asks for the built-in reach, which leaves out a weapon at exactly 0.75
    // but takes one at 0.5.
    EXPECT_EQ(f1->FindNearestWeapon(-1), nullptr);
    CWeapon* atEdge = AddWeapon({0.75f, 0.2f, 0});
    EXPECT_EQ(f1->FindNearestWeapon(-1), nullptr);
    CWeapon* held = AddWeapon({0.1f, 0.2f, 0});
    f2->TakeWeapon(held);
    EXPECT_EQ(held->owner, ControllerPlayer2);
    EXPECT_EQ(held->physics->subId, ControllerPlayer2);
    EXPECT_EQ(f1->FindNearestWeapon(-1), nullptr);
    CWeapon* first = AddWeapon({0, 0.2f, 0.5f});
    // Equally far away, at 0.5 on the other side: the weapon added first wins the tie.
    AddWeapon({0, 0.2f, -0.5f});
    EXPECT_EQ(f1->FindNearestWeapon(-1), first);
    // A limit given by the caller excludes its own value too. At 0.8 the weapon at 0.75 also
    // qualifies, but the one at 0.5 is nearer.
    EXPECT_EQ(f1->FindNearestWeapon(0.5f), nullptr);
    EXPECT_EQ(f1->FindNearestWeapon(0.8f), first);
    (void)atEdge;
}

TEST_F(FighterTest, ThrowsLandOnTheOpponent) {
    MakeFighters();
    // The numbers follow the ballistic range formula. At distance 1, sin 2a = 9.81 * 1 / 13.333^2
    // = 0.0552, so a = 0.0276, which gives 13.328 along and 0.368 up. At 20 the quotient is 1.10,
    // beyond any sine, and the angle stops at 45 degrees: 9.428 both ways. The upward part is then
    // lowered by a tenth of the distance, or by 13.333 for the ducking opponent at distance 1.
    struct Case {
        float distance;
        bool ducking;
        Vec3 expected;  // along the line to the opponent, up
    };
    // 1.5 kg, impulse 20: v = 13.333.
    const Case cases[] = {
        {1, false, {13.328f, 0.368f - 0.1f, 0}},
        {1, true, {13.328f, 0.368f - 13.333f, 0}},
        {20, false, {9.428f, 9.428f - 2.0f, 0}},
    };
    for (const Case& c : cases) {
        CWeapon* w = AddWeapon({0, 1, 0});
        f1->TakeWeapon(w);
        f1->SetPosition(0, 0, 0);
        f2->bones[BonePelvis]->m[3][0] = 0;
        f2->bones[BonePelvis]->m[3][2] = c.distance;
        f1->distance = c.distance;
        f2->currentMove = c.ducking ? MoveDuck : MoveStand;
        f1->ThrowWeapon(nullptr);
        EXPECT_EQ(f1->weapon, nullptr);
        // While the weapon is held, subId carries the owner's controller; the throw puts it back
        // to 0.
        EXPECT_EQ(w->physics->subId, 0);
        Vec3 v = Velocity(w);
        EXPECT_NEAR(v.x, 0, 1e-3) << c.distance;
        EXPECT_NEAR(v.z, c.expected.x, 2e-3) << c.distance;
        EXPECT_NEAR(v.y, c.expected.y, 2e-3) << c.distance << " " << c.ducking;
    }
    // Pelvises in one place: along the facing, flat.
    CWeapon* w = AddWeapon({0, 1, 0});
    f1->TakeWeapon(w);
    // Headings sit 0.1745329 below the direction they stand for, so this one points straight along
    // x and the full speed of 13.333 appears in v.x.
    f1->heading = -0.1745329f;
    f1->distance = 0;
    f2->currentMove = MoveDuck;
    f1->ThrowWeapon(nullptr);
    Vec3 v = Velocity(w);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    EXPECT_NEAR(v.x, 13.333f, 2e-3);
    EXPECT_NEAR(v.y, 0, 1e-4);
    // A given velocity wins; a drop does not count as a throw.
    w = AddWeapon({0, 1, 0});
    f1->TakeWeapon(w);
    const float given[3] = {1, 2, 3};
    f1->ThrowWeapon(given);
    EXPECT_FLOAT_EQ(Velocity(w).z, 3);
    f1->TakeWeapon(w);
    w->throwTime = 7;
    f1->DropWeapon();
    EXPECT_EQ(w->throwTime, 0);
    EXPECT_EQ(f1->weapon, nullptr);
    f1->TakeWeapon(nullptr);
    EXPECT_EQ(f1->weapon, nullptr);
}

TEST_F(FighterTest, ReleaseAndDeletionLeaveNoPointersBehind) {
    MakeFighters();
    f1->TakeWeapon(AddWeapon({0, 1, 0}));
    f1->Release();
    EXPECT_EQ(f1->weapon, nullptr);
    EXPECT_EQ(f1->moveSound, nullptr);
    EXPECT_EQ(g_World.physics->fighterBodies[0], nullptr);
    // Deleting a fighter must also clear the pointer its opponent holds, even when that opponent
    // has been released already.
    f2.reset();
    EXPECT_EQ(f1->opponent, nullptr);
}

TEST_F(FighterTest, FacingFollowsThePelvisesDuringPairedCombos) {
    MakeFighters();
    f1->heading = 0.3f;
    EXPECT_EQ(f1->GetFacing(), 0.3f);
    f1->currentMove = MoveCombo5Attack;
    f1->bones[BonePelvis]->m[3][0] = 0;
    f1->bones[BonePelvis]->m[3][2] = 0;
    f2->bones[BonePelvis]->m[3][0] = 1;
    f2->bones[BonePelvis]->m[3][2] = 0;
    // The paired combo ignores the heading of 0.3 and takes the line between the pelvises. The
    // result, about 6.109, is a full turn more than -0.1745329, the heading that points along x
    // towards f2.
    EXPECT_NEAR(f1->GetFacing(), 3.1415927f + 3.1415927f - 0.1745329f, 1e-5);
}

TEST(FighterModels, EachTypeHasItsModelFile) {
    const char* const expected[kFighterTypeCount] = {
        "meshes\\Fighters\\skin\\skin.x",         "meshes\\Fighters\\dres\\dres.x",
        "meshes\\Fighters\\metal\\metalowiec.x",  "meshes\\Fighters\\kibol\\kibol.x",
        "meshes\\Fighters\\ziomal\\ziomal.x",     "meshes\\Fighters\\punk\\punk.x",
        "meshes\\Fighters\\skin2\\skin.x",        "meshes\\Fighters\\dres2\\dres.x",
        "meshes\\Fighters\\metal2\\metalowiec.x", "meshes\\Fighters\\kibol2\\kibol.x",
        "meshes\\Fighters\\ziomal2\\ziomal.x",    "meshes\\Fighters\\punk2\\punk.x",
        "meshes\\Fighters\\zul\\zul.x",           "meshes\\Fighters\\kmiot\\kmiot.x",
    };
    // The type number is the index into the table, so reordering it would give fighters other
    // models.
    for (int t = 0; t < kFighterTypeCount; ++t)
        EXPECT_STREQ(kFighterModelFiles[t], expected[t]) << t;
}
