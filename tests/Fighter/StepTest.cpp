/*
 * Places two fighters by hand, makes single calls to Move and checks the position, move, health or
 * physics state that follows. Calls with a time step and false stand for the half before a physics
 * step, calls with 0.0 and true for the half after it. No test here advances the physics world
 * itself, so hits, blocked sides and ragdoll flags are written straight into the fighter before
 * the call that should react to them. Many tests loop over a table of cases on the same two
 * fighters, so each case must first reset what the last one left behind.
 */
#include "Fighter/FighterBody.h"
#include "Fighter/FighterFixture.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "engine/physics/PhysObject.h"

#include <cmath>

namespace {

class StepTest : public FighterArenaTest {
protected:
    void SetUp() override {
        FighterArenaTest::SetUp();
        MakeFighters();
    }
    // Copying the new position over the previous one makes the fighter look at rest; otherwise the
    // next Move would take the jump as a fall or as distance covered. The zero-length Update then
    // runs the animation at the new place without advancing its clock.
    void Place(CFighter& f, float x, float z = 0) {
        f.SetPosition(x, 0, z);
        std::copy(f.position, f.position + 3, f.prevPosition);
        f.Update(0.0);
    }
    // The current move's clock at `elapsed`, then one call after a physics step.
    void At(CFighter& f, double elapsed) {
        double t = f.skeletonController->GetTime();
        // The target counts from the start of the move, so successive calls for one move must go
        // forwards; a target already passed leaves the clock alone and only Move runs.
        double target = f.moveStart + elapsed;
        if (target > t) f.Update(target - t);
        f.Move(0.0, true);
    }
    Vec3 Pos(const CFighter& f) { return {f.position[0], f.position[1], f.position[2]}; }
};

// Radians, about ten degrees, added to the heading when root motion is turned into world space.
constexpr float kFacing = 0.1745329350233078f;

}  // namespace

TEST_F(StepTest, CloseFightersArePushedToTheirSpacing) {
    Place(*f1, -0.25f);
    Place(*f2, 0.25f);
    f1->Move(0.01, false);
    // One call on the first fighter moves both, 0.12 m each, which widens the gap from 0.5 m to
    // 0.74 m.
    EXPECT_NEAR(f1->position[0], -0.37f, 1e-5);
    EXPECT_NEAR(f2->position[0], 0.37f, 1e-5);
    EXPECT_EQ(f1->collider->flags[ColliderFront], 1);
    // The stored distance is the one measured before the push, not the 0.74 m after it.
    EXPECT_NEAR(f1->distance, 0.5f, 1e-5);
}

TEST_F(StepTest, RootMotionCarriesTheFighterUnlessAWallBlocksIt) {
    struct Case {
        MoveId move;
        int flag;  // a blocked side, -1 none
        bool moves;
        uint8_t fromRun;
    };
    const Case cases[] = {
        {18, -1, true, 0},
        {18, ColliderFront, false, 0},
        {18, ColliderBack, true, 0},
        {20, ColliderBack, false, 0},
        {24, ColliderLeft, false, 0},
        {22, ColliderRight, false, 0},
        {22, ColliderLeft, true, 0},
        {119, -1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        Place(*f1, -2);
        Place(*f2, 3);
        f1->SetMove(MoveStand);
        f1->Update(5);
        f1->SetMove(c.move);
        ASSERT_EQ(f1->currentMove, c.move);
        f1->jumpFromRun = c.fromRun;
        // Flags from the previous case would block this one too, so just the side under test is
        // set.
        for (uint8_t& fl : f1->collider->flags) fl = 0;
        if (c.flag >= 0) f1->collider->flags[c.flag] = 1;
        Vec3 before = Pos(*f1);
        f1->Move(0.01, false);
        Vec3 moved = Pos(*f1) - before;
        // Height is left out because gravity, not root motion, decides it.
        moved.y = 0;
        if (!c.moves) {
            EXPECT_EQ(Vec3Length(moved), 0);
            continue;
        }
        const MoveDef& m = f1->moves[c.move];
        Vec3 R{m.rootMotion[0], m.rootMotion[1], m.rootMotion[2]};
        R = R * float(1 + c.fromRun);
        // A step covers its share of the whole move: with a duration of 1 s, 0.01 s gives a
        // hundredth of the root motion. A jump from a run doubles the motion first.
        Vec3 expected = Vec3TransformCoord(R, MatrixRotationY(f1->heading + kFacing)) *
                        float(0.01 / m.duration);
        EXPECT_NEAR(moved.x, expected.x, 1e-5);
        EXPECT_NEAR(moved.z, expected.z, 1e-5);
    }
}

TEST_F(StepTest, GravityFollowsTheFallOfThePreviousCall) {
    Place(*f1, -2);
    f1->position[1] = f1->prevPosition[1] = 0.2f;
    float y = 0.2f, prev = 0.2f;
    for (int i = 0; i < 40; ++i) {
        double dt = i % 2 ? 0.0 : 0.01;
        f1->Move(dt, i % 2 == 1);
        // Each call repeats the drop of the call before it and adds 9.81 * dt * dt / 2, even when
        // dt is 0. From 0.2 the first call drops 0.0004905, the second, with no time, the same
        // again, and the third 0.000981. The height before the call must be kept, as it becomes
        // the next previous height.
        float base = y;
        float fall = std::min(y - prev, 0.0f);
        y = std::max(y + fall - float(9.81 * dt * dt * 0.5), 0.0f);
        prev = base;
        ASSERT_NEAR(f1->position[1], y, 1e-6) << i;
    }
    EXPECT_NEAR(0.2f - 0.0004905f, 0.2f - float(9.81 * 0.0001 * 0.5), 1e-7);
    for (int i = 0; i < 400; ++i) f1->Move(0.01, false);
    EXPECT_EQ(f1->position[1], 0);
}

TEST_F(StepTest, KnockedOutFighterFallsPartWayThroughItsReaction) {
    struct Case {
        MoveId reaction;
        double before, after;  // fractions of the reaction
        float impulse;
    };
    // The two fractions bracket the moment of collapse: move 32 is still animated at 0.24 of its
    // duration and a ragdoll at 0.26.
    const Case cases[] = {
        {32, 0.24, 0.26, 15000}, {38, 0.24, 0.26, 15000},  {44, 0.2, 0.3, 10000},
        {73, 0.2, 0.3, 20000},   {136, 0.74, 0.76, 20000}, {134, 0.54, 0.56, 20000},
        {132, 0.79, 0.81, 20000}, {138, 0.69, 0.71, 0},    {140, 0.69, 0.71, 10000},
        {142, 0.69, 0.71, 0},     {144, 0.59, 0.61, 0},    {146, 0.59, 0.61, 0},
        {148, 0.59, 0.61, 0},     {150, 0.54, 0.56, 20000}, {152, 0.54, 0.56, 10000},
        {154, 0.59, 0.61, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reaction);
        f1->health = 100;
        f1->Move(0.0, true);  // alive: the body is animated again
        ASSERT_EQ(f1->body->parts[4]->type, PhysFighter1Part);
        // ODE adds up forces until the world steps, so the push from the previous case would
        // otherwise be counted again.
        dBodySetForce(f1->body->parts[2]->body, 0, 0, 0);
        Place(*f1, -2);
        Place(*f2, 2);
        f1->SetMove(c.reaction);
        ASSERT_EQ(f1->currentMove, c.reaction);
        f1->health = 0;
        const double T = f1->moves[c.reaction].duration;
        At(*f1, c.before * T);
        EXPECT_FALSE(f1->body->ragdoll);
        At(*f1, c.after * T);
        EXPECT_TRUE(f1->body->ragdoll);
        EXPECT_EQ(f1->body->parts[4]->type, PhysFighter1Ragdoll);
        EXPECT_EQ(f1->body->markers[0]->type, PhysMarker);
        const dReal* force = dBodyGetForce(f1->body->parts[2]->body);
        // The opponent stands on the positive x side, so the push away from it is negative; an
        // impulse of 0 means the body just drops.
        EXPECT_NEAR(force[0], -c.impulse, 1.0);
        EXPECT_NEAR(force[2], 0, 1.0);
    }
}

TEST_F(StepTest, ARagdollThrowsTheWeaponItStillHolds) {
    Place(*f1, -2);
    Place(*f2, 2);
    CWeapon* w = AddWeapon({-2, 1, 0});
    f1->TakeWeapon(w);
    f1->health = 0;
    f1->body->SetRagdoll(true);
    f1->Move(0.0, true);
    EXPECT_EQ(f1->weapon, nullptr);
    EXPECT_EQ(w->physics->subId, 0);
    // The throw goes towards the opponent, who stands at the larger x.
    EXPECT_GT(dBodyGetLinearVel(w->physics->body)[0], 0);
}

TEST_F(StepTest, ThrownWeaponsHitByPostureAndHeight) {
    struct Case {
        MoveId posture;
        float height;
        int32_t thrower;
        MoveId reaction;  // MoveNone: nothing happens
        float damage;     // in damage bonuses
    };
    // Height picks the reaction for a posture: at posture 0, 1.5 gives move 32, 0.5 gives 73 and
    // 0.2 misses. The last row is the fighter's own throw, which is ignored. A factor of 0.1 costs
    // 0.1 * 0.4 = 0.04 health.
    const Case cases[] = {
        {0, 1.5f, 2, 32, 1},       {0, 0.5f, 2, 73, 1},     {0, 0.2f, 2, MoveNone, 0},
        {50, 0.5f, 2, 51, 1},      {59, 0.5f, 2, 60, 0.1f}, {6, 1.5f, 2, 8, 0.1f},
        {0, 1.5f, 1, MoveNone, 0},
    };
    CWeapon* w = AddWeapon({-2, 1, 0}, 1.5f, 0.3f, 1, 0.4f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posture << " " << c.height);
        Place(*f1, -2);
        Place(*f2, 3);
        // Written directly rather than through SetMove, so the posture holds whatever the previous
        // case left running.
        f1->currentMove = c.posture;
        f1->lockUntil = 0;
        f1->health = 100;
        w->owner = c.thrower;
        w->throwTime = float(g_Timer.GetTime());
        f1->body->hitWeapon = w;
        f1->body->hitSpeed = 6;
        f1->body->hitPoint[1] = c.height;
        f1->Move(0.0, true);
        EXPECT_EQ(f1->currentMove, c.reaction == MoveNone ? c.posture : c.reaction);
        EXPECT_NEAR(100 - f1->health, c.damage * 0.4f, 1e-5);
    }
    // Slow or old throws do nothing.
    f1->currentMove = 0;
    f1->health = 100;
    w->owner = 2;
    // A speed of 5 is still too slow, while 6 counts.
    f1->body->hitSpeed = 5;
    f1->Move(0.0, true);
    EXPECT_EQ(f1->health, 100);
    f1->body->hitSpeed = 6;
    f1->body->hitPoint[1] = 1.5f;
    // The old throw comes first: it must leave the recorded hit in place, since the 4.5 s case
    // relies on the same weapon, speed and point.
    for (double age : {5.5, 4.5}) {
        SCOPED_TRACE(age);
        f1->currentMove = 0;
        f1->health = 100;
        w->throwTime = float(g_Timer.GetTime() - age);
        f1->Move(0.0, true);
        EXPECT_EQ(f1->currentMove, age < 5 ? MovePunch1Reaction : MoveStand);
    }
}

TEST_F(StepTest, PairedCombosCloseTheirDistanceSlowly) {
    Place(*f1, -2);
    Place(*f2, 2);
    f1->SetMove(133);
    f2->SetMove(134);
    for (int i = 0; i < 5; ++i) {
        Vec3 a = Pos(*f1), b = Pos(*f2);
        f1->Move(0.0, true);
        // One call shifts each fighter by at most 1 cm, and the first fighter's call moves its
        // partner as well.
        EXPECT_LE(Vec3Length(Pos(*f1) - a), 0.0100001f);
        EXPECT_LE(Vec3Length(Pos(*f2) - b), 0.0100001f);
        EXPECT_GT(Vec3Length(Pos(*f2) - b), 0.0f);
    }
}

TEST_F(StepTest, PairedCombosStartAtTheirOwnSpacing) {
    struct Case {
        MoveId attack;
        float spacing;  // the pair's distance at the combo's start
    };
    for (const Case& c : {Case{131, 1.0f}, Case{137, 0.9f}, Case{139, 0.9f}, Case{145, 1.0f},
                          Case{153, 0.8f}}) {
        SCOPED_TRACE(c.attack);
        // An error of 1 cm either way is shared as 5 mm per fighter, so a single call can correct
        // it fully.
        for (float off : {-0.01f, 0.01f}) {
            Place(*f1, -(c.spacing + off) / 2);
            Place(*f2, (c.spacing + off) / 2);
            f1->currentMove = c.attack;
            f2->currentMove = c.attack + 1;
            // Starting the move at the current clock time puts the combo at its very beginning,
            // where the spacing applies.
            f1->moveStart = f1->skeletonController->GetTime();
            f1->attackPending = 0;
            f1->Move(0.0, true);
            EXPECT_NEAR(f2->position[0] - f1->position[0], c.spacing, 1e-5) << off;
        }
    }
}

TEST_F(StepTest, PairedFacingHoldsOnlyWhenBothMovesKeepIt) {
    Place(*f1, -2);
    // The sideways offset of 1 keeps the opponent off the x axis.
    Place(*f2, 2, 1);
    f1->heading = 0.5f;
    f1->currentMove = 139;
    f2->currentMove = 140;
    f1->Move(0.0, true);
    EXPECT_EQ(f1->heading, 0.5f);
    // With the partner out of move 140, the first fighter turns again although its own move has
    // not changed.
    f2->currentMove = 0;
    f1->Move(0.0, true);
    EXPECT_NE(f1->heading, 0.5f);
}

TEST_F(StepTest, PickUpTakesTheNearestWeaponHalfwayThrough) {
    Place(*f1, -2);
    Place(*f2, 2);
    // The weapon lies 0.4 m away along x, near enough to be taken; the checks at 0.4 and 0.6 of
    // the move bracket the moment of the grab.
    CWeapon* w = AddWeapon({-1.6f, 0.1f, 0});
    f1->SetMove(MovePick);
    At(*f1, 0.4 * f1->moves[MovePick].duration);
    EXPECT_EQ(f1->weapon, nullptr);
    At(*f1, 0.6 * f1->moves[MovePick].duration);
    EXPECT_EQ(f1->weapon, w);
    EXPECT_EQ(w->owner, ControllerPlayer1);
}

TEST_F(StepTest, PlayerOneStatisticsAndPractice) {
    Place(*f1, -2);
    Place(*f2, 2);
    ProfileRecord& p = *g_Profiles.GetProfile(-1);
    p.playTimeMs = 4294967290u;
    f1->Move(0.01, false);
    // 4294967290 + 10 ms passes the 32-bit limit of 4294967296 and leaves 4.
    EXPECT_EQ(p.playTimeMs, 4u);  // wraps
    double d = p.distance;
    // A ragdoll's position jumps to its pelvis, far away.
    f1->body->ragdoll = 1;
    f1->bones[BonePelvis]->m[3][0] = 3;
    f1->Move(0.0, true);
    EXPECT_NEAR(f1->position[0], 3, 1e-6);
    // The jump from about -2 to 3 is some 5 m, yet a single call adds no more than 1 to the
    // statistics.
    EXPECT_NEAR(p.distance - d, 1.0, 1e-6);
    g_GameSettings.phase = 2;
    f1->Move(0.01, false);
    // In phase 2 the play time stands still.
    EXPECT_EQ(p.playTimeMs, 4u);
    g_GameSettings.mode = GameModePracticeTwoPlayers;
    f2->health = -5;
    f2->Move(0.0, true);
    // In two-player practice a knocked-out fighter gets full health back in the same call, before
    // it can turn into a ragdoll.
    EXPECT_EQ(f2->health, 100);
    EXPECT_FALSE(f2->body->ragdoll);
}
