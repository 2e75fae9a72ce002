/*
 * Tests which requested move SetMove accepts, which one it plays instead, and how long the move
 * then locks out others. Time is moved by calling Update on a fighter, which advances its
 * skeleton's clock and leaves the world unstepped. MoveGateTest plays lists of timed requests from
 * a table, while MoveRequestTest looks at single rules such as rounding, shared timelines and lock
 * lengths.
 */
#include "Fighter/FighterFixture.h"

#include <cmath>

namespace {

// Fraction and LockEnd aim at a point in time, counted from the current move's start or its lock's
// end; Seconds is a step from where the clock stands.
enum class Clock { Stay, Fraction, LockEnd, Seconds };

struct Act {
    Clock clock;
    double value;  // fraction of the current move, seconds past the lock's end, or seconds
    MoveId request;
    MoveId expected;
};

struct GateCase {
    const char* name;
    float weaponReach;  // below 0: unarmed
    std::vector<Act> acts;
};

class MoveGateTest : public FighterArenaTest, public ::testing::WithParamInterface<GateCase> {
protected:
    void AdvanceTo(CFighter& f, double target) {
        double t = f.skeletonController->GetTime();
        if (target > t) f.Update(target - t);
    }
    void Run(CFighter& f, const Act& a) {
        switch (a.clock) {
            case Clock::Stay:
                break;
            case Clock::Fraction:
                // Start and length belong to the move now playing, so after a chain from 29 to 30
                // the fractions count from the start of 30.
                AdvanceTo(f, f.moveStart + a.value * f.moves[f.currentMove].duration);
                break;
            case Clock::LockEnd:
                AdvanceTo(f, double(f.lockUntil) + a.value);
                break;
            case Clock::Seconds:
                f.Update(a.value);
                break;
        }
        f.SetMove(a.request);
    }
};

}  // namespace

TEST_P(MoveGateTest, RequestsFollowPrioritiesLocksAndReleases) {
    const GateCase& c = GetParam();
    MakeFighters();
    BareWeapon w;
    w.reach = c.weaponReach;
    // A reach of 0 still arms the fighter, which is how the knuckles case differs from an unarmed
    // one.
    if (c.weaponReach >= 0) f1->weapon = &w;
    int step = 0;
    for (const Act& a : c.acts) {
        Run(*f1, a);
        EXPECT_EQ(f1->currentMove, a.expected) << "act " << step;
        ++step;
    }
    f1->weapon = nullptr;
}

// In duck_in_and_out a standing fighter asking for 50 gets 55 first, and a repeat during its lock
// changes nothing; once the lock ends, 50 itself follows, and asking for 0 plays 57. With a reach
// of 0.3 the same request gives 56, then 54. In the jump cases 99 is taken at 0.2 of the jump's
// length, refused at 0.4, and taken once the lock is over.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoveGateTest,
    ::testing::Values(
        // A later press in the last third of punch_1_r becomes punch_1_l at once, and back.
        GateCase{"punch_chain",
                 -1,
                 {{Clock::Stay, 0, 29, 29},
                  {Clock::Fraction, 0.5, 29, 29},
                  {Clock::Fraction, 0.64, 29, 29},
                  {Clock::Fraction, 0.69, 29, 30},
                  {Clock::Fraction, 0.2, 29, 30},
                  {Clock::Fraction, 0.64, 29, 30},
                  {Clock::Fraction, 0.69, 29, 29}}},
        // Equal-priority attacks chain only in the last 0.1 s of the lock.
        GateCase{"attacks_chain_late",
                 -1,
                 {{Clock::Stay, 0, 42, 42},
                  {Clock::LockEnd, -0.2, 36, 42},
                  {Clock::LockEnd, -0.05, 36, 36}}},
        GateCase{"duck_in_and_out",
                 -1,
                 {{Clock::Stay, 0, 50, 55},
                  {Clock::Fraction, 0.5, 50, 55},
                  {Clock::LockEnd, 0.001, 50, 50},
                  {Clock::Seconds, 0.2, 0, 57},
                  {Clock::LockEnd, 0.001, 50, 50},
                  {Clock::Stay, 0, 0, 57},
                  {Clock::Stay, 0, 55, 55}}},
        GateCase{
            "duck_punch_2_rises_without_duck_off",
            -1,
            {{Clock::Stay, 0, 50, 55}, {Clock::LockEnd, 0.001, 50, 50}, {Clock::Stay, 0, 77, 77}}},
        // Armed: the weapon rows, and rising from them inserts no duck_off.
        GateCase{"armed_duck",
                 0.3f,
                 {{Clock::Stay, 0, 50, 56},
                  {Clock::LockEnd, 0.001, 50, 54},
                  {Clock::Seconds, 0.1, 0, 1}}},
        GateCase{"block_transitions",
                 -1,
                 {{Clock::Stay, 0, 14, 14},
                  {Clock::Fraction, 0.3, 6, 14},
                  {Clock::Stay, 0, 16, 16},
                  {Clock::Stay, 0, 14, 14},
                  {Clock::LockEnd, 0.001, 6, 6},
                  {Clock::Seconds, 0.05, 59, 59},
                  {Clock::Stay, 0, 6, 6}}},
        GateCase{"reactions_replace_anything",
                 -1,
                 {{Clock::Stay, 0, 46, 46},
                  {Clock::Fraction, 0.1, 32, 32},
                  {Clock::Fraction, 0.1, 38, 38},
                  {Clock::Fraction, 0.1, 29, 38}}},
        GateCase{
            "jump_attack_early", -1, {{Clock::Stay, 0, 91, 91}, {Clock::Fraction, 0.2, 99, 99}}},
        GateCase{"jump_attack_late",
                 -1,
                 {{Clock::Stay, 0, 91, 91},
                  {Clock::Fraction, 0.4, 99, 91},
                  {Clock::LockEnd, 0.001, 99, 99}}},
        GateCase{"run_from_a_step",
                 -1,
                 {{Clock::Stay, 0, 18, 18},
                  {Clock::Fraction, 0.1, 26, 26},
                  {Clock::Fraction, 0.1, 18, 26}}},
        GateCase{
            "weapon_variants", 0.3f, {{Clock::Stay, 0, 29, 31}, {Clock::LockEnd, 0.001, 42, 43}}},
        GateCase{"knuckles_have_no_variants",
                 0.0f,
                 {{Clock::Stay, 0, 29, 29}, {Clock::LockEnd, 0.001, 0, 0}}},
        GateCase{"poses_hold_their_priority",
                 -1,
                 {{Clock::Stay, 0, 155, 155},
                  {Clock::Fraction, 0.5, 29, 155},
                  {Clock::LockEnd, 0.001, 29, 29}}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
class MoveRequestTest : public FighterArenaTest {
protected:
    // Moves the clock until the lock of a move started now would end on a value that a
    // single-precision lock rounds upward.
    void ClockWhereLockRoundsUp(CFighter& f, double length) {
        for (int i = 0; i < 1000; ++i) {
            double end = f.skeletonController->GetTime() + length;
            // The lock is stored as a float. When that lies just above the exact end, a clock
            // standing at the end is still below the stored lock, which is the case the tests
            // need. A failed try moves the clock by 0.0001, so the search covers about 0.1 seconds
            // at most.
            if (double(float(end)) > end) return;
            f.Update(0.0001);
        }
        FAIL() << "no clock value found";
    }
};
}  // namespace

TEST_F(MoveRequestTest, ALockEndsExactlyAtItsTime) {
    MakeFighters();
    CFighter& f = *f1;
    const double punch = f.moves[MovePunch1R].duration;
    ClockWhereLockRoundsUp(f, punch);
    f.SetMove(MovePunch1R);
    f.Update(punch);  // now equals the start plus the duration
    // A plain comparison of the clock with the rounded lock would refuse this request.
    f.SetMove(MoveStand);
    EXPECT_EQ(f.currentMove, MoveStand);

    const double step = f.moves[MoveStepForward].duration - 0.05;
    ClockWhereLockRoundsUp(f, step);
    f.SetMove(MoveStepForward);
    f.Update(step);
    f.SetMove(MoveStepBack);
    EXPECT_EQ(f.currentMove, MoveStepBack);

    // The punch chain at the lock's very end.
    ClockWhereLockRoundsUp(f, punch);
    f.SetMove(MovePunch1R);
    f.Update(punch);
    f.SetMove(MovePunch1R);
    EXPECT_EQ(f.currentMove, MovePunch1L);
}

TEST_F(MoveRequestTest, RenewingAStepKeepsItsAnimationRunning) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetMove(MoveStepForward);
    int track = f.currentTrack;
    f.Update(f.moves[MoveStepForward].duration);
    // The step is renewed in time only: moveStart and the lock begin anew, but the track stays the
    // same, so the animation does not start over.
    f.SetMove(MoveStepForward);
    EXPECT_DOUBLE_EQ(f.moveStart, f.now);
    EXPECT_EQ(f.currentTrack, track);
    EXPECT_NEAR(f.lockUntil, f.now + f.moves[MoveStepForward].duration - 0.05, 1e-6);
}

TEST_F(MoveRequestTest, JumpAttacksContinueTheJumpsTimeline) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetMove(MoveJumpUp);
    double jumpStart = f.moveStart;
    f.Update(0.05);
    // The attack takes over the start of the jump, so the 0.05 seconds already spent count towards
    // its lock.
    f.SetMove(MoveJumpPunch1);
    ASSERT_EQ(f.currentMove, MoveJumpPunch1);
    EXPECT_NEAR(f.moveStart, jumpStart, 1e-9);
    EXPECT_NEAR(f.lockUntil, jumpStart + f.moves[MoveJumpPunch1].duration - 0.1, 1e-6);
    EXPECT_EQ(f.jumpFromRun, 0);

    f.Update(2.0);
    f.SetMove(MoveRun);
    ASSERT_EQ(f.currentMove, MoveRun);
    f.Update(0.5);
    f.SetMove(MoveJumpPunch1Forward);
    EXPECT_EQ(f.currentMove, MoveJumpPunch1Forward);
    EXPECT_EQ(f.jumpFromRun, 1);
}

TEST_F(MoveRequestTest, ComboDefenceRunsInStepWithTheAttack) {
    MakeFighters();
    f1->SetMove(131);
    f1->Update(0.1);
    f2->Update(0.1);
    f1->SetMove(0);  // refreshes the attacker's clock; the combo's lock holds
    ASSERT_EQ(f1->currentMove, 131);
    // The defence takes its start from the attack, so it begins 0.1 seconds in, and its lock runs
    // from that start by its own duration less 0.05.
    f2->SetMove(132);
    ASSERT_EQ(f2->currentMove, 132);
    // Both clocks have run alike, so the defence starts where the attack started.
    EXPECT_NEAR(f2->moveStart, f1->moveStart, 1e-9);
    EXPECT_NEAR(f2->now - f2->moveStart, 0.1, 1e-9);
    EXPECT_NEAR(f2->lockUntil, f1->moveStart + f2->moves[132].duration - 0.05, 1e-5);
}

TEST_F(MoveRequestTest, HistoryKeepsTheLastAcceptedMoves) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetMove(MoveStepLeft);
    f.Update(1);
    f.SetMove(MoveStepLeft);
    f.Update(1);
    f.SetMove(MoveBlockOn);
    f.Update(1);
    f.SetMove(MoveStand);
    f.Update(1);
    // Five requests leave two new entries: the repeated step is kept once, and the block and the
    // stand are not recorded. Slot 2 still holds MoveCalibration from the set-up.
    f.SetMove(MovePunch2);
    EXPECT_EQ(f.moveHistory[0], MovePunch2);
    EXPECT_EQ(f.moveHistory[1], MoveStepLeft);
    EXPECT_EQ(f.moveHistory[2], MoveCalibration);
}

TEST_F(MoveRequestTest, AReactionInTheAirStartsWhereTheBodyIs) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetPosition(-2, 0, 0);
    // With the stored height at 0, a pelvis at 1.5 must lift it to 0.5 as the reaction starts, so
    // that the reaction begins in the air.
    SetPelvisHeight(f, 1.5f);
    f.SetMove(MovePunch1Reaction);
    EXPECT_NEAR(f.position[1], 0.5f, 1e-6);
    EXPECT_DOUBLE_EQ(f.rootLockY, 0.1);
    EXPECT_EQ(f.attackPending, 1);
}

TEST_F(MoveRequestTest, StartPosesWithoutARequest) {
    MakeFighters();
    CFighter& f = *f1;
    f.SetMove(MovePunch2);
    MoveId last = f.moveHistory[0];
    double started = f.moveStart;
    // Start sets the pose without going through the request rules. The lock drops to 0, while the
    // history and moveStart keep the values of the punch.
    f.Start();
    EXPECT_EQ(f.currentMove, MoveStand);
    EXPECT_EQ(f.lockUntil, 0);
    EXPECT_EQ(f.moveHistory[0], last);
    EXPECT_EQ(f.moveStart, started);
    EXPECT_GE(f.idleTimer, 20);
    EXPECT_LT(f.idleTimer, 30);
    BareWeapon w;
    w.reach = 0.4f;
    f.weapon = &w;
    f.Start();
    EXPECT_EQ(f.currentMove, MoveStandWeapon);
    f.weapon = nullptr;
}

TEST_F(MoveRequestTest, EachAcceptedMoveLocksForItsOwnTime) {
    MakeFighters();
    CFighter& f = *f1;
    struct Case {
        MoveId move;
        double extra;     // seconds the lock adds to the base
        double quarters;  // the base: this many quarters of the move's duration
    };
    // For a move of 1 second, 42 would lock for 1.3 seconds, 18 for 0.95, 29 for 1, and 26, with
    // one quarter, for 0.25.
    const Case cases[] = {
        {26, 0, 1},     {27, -0.3, 4}, {127, -0.05, 4}, {129, -0.05, 4}, {14, 0, 4},
        {55, 0, 4},     {67, 0, 4},    {71, 0.2, 4},    {77, 0, 4},      {83, 0, 4},
        {18, -0.05, 4}, {91, -0.1, 4}, {29, 0, 4},      {36, 0, 4},      {46, 0, 4},
        {42, 0.3, 4},   {32, -0.05, 4}, {44, -0.05, 4}, {113, -0.05, 4}, {8, -0.05, 4},
        {60, -0.05, 4}, {131, -0.05, 4}, {155, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        f.SetMove(MoveStand);
        // Five seconds let the lock of the case before run out, so that it cannot refuse the next
        // move.
        f.Update(5);
        f.SetMove(c.move);
        ASSERT_EQ(f.currentMove, c.move);
        const double expected = f.moves[c.move].duration * c.quarters / 4 + c.extra;
        // By the last case the clock has reached 115 seconds, where floats lie about 0.000008
        // apart; the tolerance leaves room for that.
        EXPECT_NEAR(f.lockUntil - f.now, expected, 1e-4);
    }
}
