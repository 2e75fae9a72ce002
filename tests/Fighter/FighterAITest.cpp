/*
 * Pins down the computer fighter's decisions: approach, attack, defence, weapon seeking and the
 * reaction delay, each by intelligence level, distance and posture. Most tests place both fighters
 * by hand, then either call Decide, which reads the settings and finds the opponent itself, or
 * call Refresh and then a single rule. Random choices are fixed by searching for a seed that
 * yields the wanted draws. The think clock and the last approach are globals, so the fixture
 * saves, clears and restores them around each test. The last test lets the fighters move and
 * strike on their own control and physics.
 */
#include "Fighter/FighterAI.h"
#include "Fighter/FighterFixture.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "game/World.h"
#include "platform/sys/Sys.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// Player 1 is the opponent; fighter 2 is the computer's, on a clock that moves only when told.
class FighterAITest : public FighterArenaTest {
protected:
    void SetUp() override {
        FighterArenaTest::SetUp();
        FakeClock::Install(1000);
        g_Timer.Reset();
        savedClock = g_AIThinkClock;
        savedMemory = g_AIApproachMemory;
        g_AIThinkClock = 0;
        g_AIApproachMemory = MoveNone;
        MakeFighters(ControllerComputer);
        ai = f2->ai;
        ASSERT_NE(ai, nullptr);
        ASSERT_NE(f2->collider, nullptr);
    }
    void TearDown() override {
        // The world holds plain pointers to the fighters, so they are cleared before the base
        // fixture takes its own state down.
        g_World.fighter1 = g_World.fighter2 = nullptr;
        g_AIThinkClock = savedClock;
        g_AIApproachMemory = savedMemory;
        FakeClock::Remove();
        g_Timer.Reset();
        FighterArenaTest::TearDown();
    }
    // The computer's fighter at x = d facing the opponent at the origin, both in the given moves.
    void Place(float d, MoveId ownMove = MoveStand, MoveId opponentMove = MoveStand) {
        f1->SetPosition(0, 0, 0);
        f2->SetPosition(d, 0, 0);
        f2->currentMove = ownMove;
        f1->currentMove = opponentMove;
    }
    // Advances time alone, with no physics and no control. Game time runs 1.05 times as fast as
    // this clock: 450 ms here is 0.4725 s there.
    void Tick(uint32_t ms) {
        FakeClock::now += ms;
        g_Timer.Update();
    }
    // Refreshes the opponent and distance as a decision does, for calling the rules directly.
    void Refresh(int32_t iq) {
        ai->opponent = f1.get();
        ai->distance = Vec3Length(f2->GetGroundPosition(false) - f1->GetGroundPosition(false));
        ai->iq = iq;
    }
    // The first seed after which the game's rand makes the draws `wanted` accepts.
    template <class Draws>
    static uint32_t SeedWhere(Draws wanted) {
        // The predicate must draw in the same order and with the same moduli as the rule under
        // test. It uses up the generator, so callers seed again with the result before they call
        // the rule. The bound leaves ample room: the rarest request, 1 in 43 * 14 * 12 = 7224,
        // turns up after a few thousand seeds on average.
        for (uint32_t s = 1; s < 4000000; ++s) {
            GameSeed(s);
            if (wanted()) return s;
        }
        ADD_FAILURE() << "no seed makes these draws";
        return 1;
    }

    CFighterAI* ai = nullptr;
    float savedClock = 0;
    MoveId savedMemory = MoveNone;
};

// These moves count as defences just in the tests that use this helper: ChooseApproach can also
// return a jump back, for a point far behind the computer.
bool IsDefence(MoveId m) {
    return m == MoveBlockHold || m == MoveDuckBlock || m == MoveJumpBack || m == MoveDuck ||
           m == MoveJumpUp;
}

bool IsApproach(MoveId m) {
    return m == MoveStepForward || m == MoveRun;
}

struct IqCase {
    const char* what;
    int32_t iq;
    float distance;
    MoveId opponentMove;
    bool anything;    // asks for any move at all
    bool approaches;  // asks for step_fw or run
    bool attacks;
    bool defends;
};

// The levels sit on both sides of each threshold. Approach and attack appear at 10 but not at 9.
// Against the same punch in reach, level 1 defends, 9 and 70 do not, and 71 does so without ever
// attacking.
const IqCase kIqCases[] = {
    {"0 idles against an attack in reach", 0, 0.6f, MovePunch1R, false, false, false, false},
    {"0 idles far away", 0, 6, MoveStand, false, false, false, false},
    {"9 idles", 9, 0.6f, MovePunch1R, false, false, false, false},
    {"1 only defends", 1, 0.6f, MovePunch1R, true, false, false, true},
    {"1 has nothing to defend", 1, 0.6f, MoveStand, false, false, false, false},
    {"10 walks up", 10, 3, MoveStand, true, true, false, false},
    {"10 runs from afar", 10, 6, MoveStand, true, true, false, false},
    {"10 attacks in reach", 10, 0.6f, MoveStand, true, true, true, false},
    {"70 attacks but never defends", 70, 0.6f, MovePunch1R, true, true, true, false},
    {"71 answers every attack in reach", 71, 0.6f, MovePunch1R, true, false, false, true},
    {"100 answers every kick in reach", 100, 0.6f, MoveKick1, true, false, false, true},
    {"100 attacks while not threatened", 100, 0.6f, MoveStand, true, true, true, false},
};

TEST_F(FighterAITest, WhatEachIqAsksFor) {
    for (const IqCase& c : kIqCases) {
        SCOPED_TRACE(c.what);
        g_GameSettings.aiIq = c.iq;
        g_GameSettings.aiReactionDelay = 0;
        GameSeed(7);
        Place(c.distance, MoveStand, c.opponentMove);
        bool any = false, approached = false, attacked = false, defended = false;
        // A true column means seen at least once in 300 decisions, a false one never seen. Each
        // tick is 0.63 s of game time, longer than the 0.5 s a defence is held, so each decision
        // is a new one.
        for (int i = 0; i < 300; ++i) {
            Tick(600);  // past any held defence
            MoveId m = ai->Decide();
            any = any || m != MoveNone;
            approached = approached || IsApproach(m);
            attacked = attacked || (m != MoveNone && f2->MoveIsAttack(m));
            defended = defended || IsDefence(m);
        }
        EXPECT_EQ(any, c.anything);
        EXPECT_EQ(approached, c.approaches);
        EXPECT_EQ(attacked, c.attacks);
        EXPECT_EQ(defended, c.defends);
        EXPECT_EQ(ai->iq, c.iq) << "read from the settings at each decision";
    }
    EXPECT_EQ(g_AIThinkClock, 0) << "a reaction delay of 0 never holds a decision back";
}

TEST_F(FighterAITest, TheOpponentIsTheWorldsOtherFighter) {
    g_GameSettings.aiIq = 100;
    Place(6);
    // With no opponent set and none to be found in the world, Decide has to give up. The loop then
    // puts the computer in either world slot, and it must pick the fighter that is not itself.
    f2->SetOpponent(nullptr);
    EXPECT_EQ(ai->Decide(), MoveNone) << "nobody to fight";
    for (bool secondSlot : {true, false}) {
        SCOPED_TRACE(secondSlot);
        g_World.fighter1 = secondSlot ? f1.get() : f2.get();
        g_World.fighter2 = secondSlot ? f2.get() : f1.get();
        ai->opponent = nullptr;
        EXPECT_EQ(ai->Decide(), MoveRun);
        EXPECT_EQ(ai->opponent, f1.get());
        EXPECT_FLOAT_EQ(ai->distance, 6);
    }
}

TEST_F(FighterAITest, ApproachRunsOnlyFromFarAndKeepsRunning) {
    struct Case {
        int32_t iq;
        float distance;
        MoveId before;  // the shared last approach
        MoveId expected;
    } cases[] = {
        {10, 5.2f, MoveNone, MoveStepForward},  {10, 5.4f, MoveNone, MoveRun},
        {100, 3.4f, MoveNone, MoveStepForward}, {100, 3.6f, MoveNone, MoveRun},
        {100, 1.1f, MoveRun, MoveRun},          {100, 0.9f, MoveRun, MoveStepForward},
    };
    // The run starts between 5.2 and 5.4 m at level 10 and between 3.4 and 3.6 m at level 100.
    // Once running, the computer keeps on down to about 1 m: with a run remembered, 1.1 m still
    // runs and 0.9 m steps. Without that memory it would switch between the two moves around the
    // starting distance.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iq << " at " << c.distance);
        Place(c.distance);
        Refresh(c.iq);
        g_AIApproachMemory = c.before;
        EXPECT_EQ(ai->ChooseApproach(f1->GetGroundPosition(false)), c.expected);
        EXPECT_EQ(g_AIApproachMemory, c.expected);
    }
    Place(0.6f);
    // A blocked front stops the approach and also wipes the remembered one, so a later approach
    // does not carry on an old run.
    f2->collider->flags[ColliderFront] = 1;
    EXPECT_EQ(ai->ChooseApproach(f1->GetGroundPosition(false)), MoveNone);
    EXPECT_EQ(g_AIApproachMemory, MoveNone);
    f2->collider->flags[ColliderFront] = 0;
}

TEST_F(FighterAITest, DefenceAgainstAStandingAttackIsHeldForHalfASecond) {
    g_GameSettings.aiIq = 100;
    Place(0.6f, MoveStand, MovePunch1R);
    GameSeed(3);
    MoveId held = MoveNone;
    // Defence is one of several random outcomes, so decisions are repeated until one comes up.
    for (int i = 0; i < 50 && !IsDefence(held); ++i) {
        Tick(600);
        held = ai->Decide();
    }
    ASSERT_TRUE(IsDefence(held));
    f1->currentMove = MoveStand;  // the threat is gone, the block stays
    Tick(450);                    // 0.4725 s of game time
    EXPECT_EQ(ai->Decide(), held);
    // Together with the 450 ms above this makes 0.525 s of game time, just past the half second,
    // so the block must end.
    Tick(50);
    MoveId after = ai->Decide();
    EXPECT_FALSE(IsDefence(after)) << after;
}

struct HoldCase {
    MoveId own;
    MoveId expected;  // kRule: the approach of this frame
};
// A marker for the table below, not a move to be returned: the test replaces it with step_fw, the
// approach at 0.6 m.
constexpr MoveId kRule = -1;
// While the delay lasts, a block or duck is kept, and its on and off transitions lead to the held
// posture rather than out of it.
const HoldCase kHoldCases[] = {
    {MoveBlockHold, MoveBlockHold},
    {MoveBlockOn, MoveBlockHold},
    {MoveDuckBlock, MoveDuckBlock},
    {MoveDuckBlockOn, MoveDuckBlock},
    {MoveDuck, MoveDuck},
    {MoveDuckOff, MoveDuck},
    {MoveStand, kRule},
};

TEST_F(FighterAITest, ReactionDelayHoldsPosturesAndSkipsAttacks) {
    g_GameSettings.aiIq = 100;
    g_GameSettings.aiReactionDelay = 0.25f;
    GameSeed(5);
    Place(0.6f);
    // The think clock lags the game time: decisions come at once until it has caught up.
    g_AIThinkClock = float(g_Timer.GetTime()) - 1.0f;
    // Each full decision moves the think clock on by the 0.25 s delay: from 1 s behind, four of
    // them reach the present. Game time stands still here, so the fifth and sixth calls can only
    // hold and must leave the clock alone.
    for (int i = 0; i < 6; ++i) ai->Decide();
    EXPECT_NEAR(g_AIThinkClock, g_Timer.GetTime(), 1e-4) << "four full decisions, then holds";

    for (const HoldCase& c : kHoldCases) {
        SCOPED_TRACE(c.own);
        f2->currentMove = c.own;
        // A held answer is not a decision, so neither the last action nor the think clock may
        // change.
        const MoveId last = ai->lastAction;
        const float clock = g_AIThinkClock;
        for (int i = 0; i < 5; ++i) {
            MoveId m = ai->Decide();
            EXPECT_EQ(m, c.expected == kRule ? MoveStepForward : c.expected);
        }
        EXPECT_EQ(ai->lastAction, last);
        EXPECT_EQ(g_AIThinkClock, clock);
    }
    // Past the delay a full decision comes, and attacks come back.
    f2->currentMove = MoveStand;
    std::set<MoveId> seen;
    for (int i = 0; i < 400; ++i) {
        Tick(20);
        seen.insert(ai->Decide());
    }
    int attacks = 0;
    // The set holds each move once, so this counts different attacks, not how often they came.
    for (MoveId m : seen) attacks += m != MoveNone && f2->MoveIsAttack(m);
    EXPECT_GT(attacks, 2);
    // 8.4 s of game time at one full decision every 0.25 s.
    EXPECT_NEAR(g_AIThinkClock, g_Timer.GetTime(), 0.25);
}

// ChooseAttack's draws with both fighters standing: 1 in (45 - iq/4) allows a combo, then
// rand() mod 13 (14 with a combo) picks the row.
TEST_F(FighterAITest, StandingAttacksByDraw) {
    // Repeated entries are the weights: move 29 comes up in 3 draws of 13, and 2 of 13 give no
    // attack. At level 100 the combo chance is 1 in 45 - 25 = 20, so the seed's first draw must
    // not be a multiple of 20.
    const MoveId rows[13] = {29, 29, 29, 36, 36, 42, 46, 99, 105, 111, 115, MoveNone, MoveNone};
    Place(0.3f);
    Refresh(100);
    for (int r = 0; r < 13; ++r) {
        SCOPED_TRACE(r);
        uint32_t s = SeedWhere([&] { return GameRand() % 20 != 0 && GameRand() % 13 == r; });
        GameSeed(s);
        EXPECT_EQ(ai->ChooseAttack(), rows[r]);
    }
}

TEST_F(FighterAITest, CombosByIqAndWeapon) {
    const MoveId bare[12] = {131, 133, 135, 137, 139, 141, 131, 133, 135, MoveNone, 139, 141};
    // A weapon opens all twelve combos, but only if its reach is above 0. With a reach of 0, as
    // with the knuckles, the bare-handed row applies, which has no combo at index 9.
    const MoveId armed[12] = {131, 133, 135, 137, 139, 141, 143, 145, 147, 149, 151, 153};
    BareWeapon pipe;
    pipe.reach = 0.3f;
    BareWeapon knuckles;
    knuckles.reach = 0;
    Place(0.3f);
    struct Case {
        int32_t iq;
        CWeapon* weapon;
    } cases[] = {{100, nullptr}, {100, &pipe}, {100, &knuckles}, {10, nullptr}, {10, &pipe}};
    for (const Case& c : cases) {
        f2->weapon = c.weapon;
        Refresh(c.iq);
        const int span = 45 - c.iq / 4;
        for (int draw = 0; draw < 12; ++draw) {
            SCOPED_TRACE(testing::Message() << "iq " << c.iq << " draw " << draw << " weapon "
                                            << (c.weapon ? c.weapon->reach : -1));
            uint32_t s = SeedWhere([&] {
                // Three draws in a row: 0 allows a combo, 13 is the extra row that picks it, and
                // the last one chooses which.
                return GameRand() % span == 0 && GameRand() % 14 == 13 && GameRand() % 12 == draw;
            });
            GameSeed(s);
            // The level scales the draw, so a weak computer knows few combos. At level 10, draws 0
            // to 9 give index 0 and draws 10 and 11 give 100 / 100 and 110 / 100, both 1 in whole
            // numbers.
            const int k = draw * c.iq / 100;
            const bool withReach = c.weapon && c.weapon->reach > 0;
            EXPECT_EQ(ai->ChooseAttack(), withReach ? armed[k] : bare[k]);
            if (c.iq == 10) EXPECT_EQ(k, draw < 10 ? 0 : 1);
        }
    }
    // The weapons are locals of this test, and the fighter must not keep a pointer to one.
    f2->weapon = nullptr;
}

TEST_F(FighterAITest, AttacksByPostureAndReach) {
    struct Case {
        const char* what;
        MoveId own, opponent;
        float distance;
        int draws;  // rand() mod this
        std::vector<MoveId> byDraw;
    } cases[] = {
        {"against a jump", MoveStand, MoveJumpUp, 0.3f, 6, {29, 36, 99, 105, 111, 115}},
        {"against a duck", MoveStand, MoveDuck, 0.3f, 3, {42, 46, MoveNone}},
        {"against a duck from afar", MoveStand, MoveDuck, 1.05f, 3, {42, MoveNone, MoveNone}},
        {"rising from a duck", MoveDuckOff, MoveStand, 0.3f, 5, {83, 87, 71, 77, MoveNone}},
        {"in a duck", MoveDuck, MoveStand, 0.3f, 1, {MoveNone}},
    };
    // In these postures the first draw already picks the row, with no combo draw before it. Reach
    // is applied after the pick: against a duck at 1.05 m draw 0 still gives 42, while draw 1,
    // which gives 46 close up, gives nothing.
    for (const Case& c : cases) {
        for (int r = 0; r < c.draws; ++r) {
            SCOPED_TRACE(testing::Message() << c.what << " draw " << r);
            Place(c.distance, c.own, c.opponent);
            Refresh(100);
            uint32_t s = SeedWhere([&] { return GameRand() % c.draws == r; });
            GameSeed(s);
            EXPECT_EQ(ai->ChooseAttack(), c.byDraw[size_t(r)]);
        }
    }
}

TEST_F(FighterAITest, JumpAttacksOutOfReachJumpForward) {
    struct Case {
        int row;  // of the standing attacks
        MoveId own;
        float distance;
        MoveId expected;
    } cases[] = {
        {7, MoveStand, 1.9f, 119},    {8, MoveStand, 1.9f, 121},      {9, MoveStand, 1.9f, 123},
        {10, MoveStand, 1.9f, 123},   {7, MoveStand, 2.1f, MoveNone}, {7, MoveRun, 2.9f, 119},
        {7, MoveRun, 3.1f, MoveNone}, {0, MoveStand, 1.9f, MoveNone},
    };
    // Rows 7 to 10 are the standing jump attacks 99, 105, 111 and 115. Out of reach they turn into
    // forward jumps, the last two into the same one. The limit lies between 1.9 and 2.1 m from a
    // stand and between 2.9 and 3.1 m from a run. Row 0, a ground attack, has no such substitute.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " at " << c.distance);
        Place(c.distance, c.own);
        Refresh(100);
        // Set to a value other than 0, so that a reset by a successful choice can be told from a
        // timer left alone.
        ai->stuckTimeNear = 1;
        uint32_t s = SeedWhere([&] { return GameRand() % 20 != 0 && GameRand() % 13 == c.row; });
        GameSeed(s);
        EXPECT_EQ(ai->ChooseAttack(), c.expected);
        EXPECT_EQ(ai->stuckTimeNear, c.expected == MoveNone ? 1 : 0) << "a choice resets them";
    }
}

TEST_F(FighterAITest, DefencesByPostureDrawAndReach) {
    const float punchReach = f1->GetReach(MovePunch1R);
    struct Case {
        const char* what;
        MoveId own, opponent;
        float distance;  // beyond the opponent's reach of punch_1_r
        bool backBlocked;
        int oddDraw;  // -1: no draw; else the first rand() mod 4 (standing) or mod 2 (ducking)
        MoveId expected;
        bool held;
    } cases[] = {
        {"punch, draw 0", MoveStand, MovePunch1R, 0.1f, false, 0, MoveDuckBlock, true},
        {"kick, draw 0", MoveStand, MoveKick1, 0.1f, false, 0, MoveJumpBack, true},
        {"kick against a wall, draw 0", MoveStand, MoveKick1, 0.1f, true, 0, MoveDuckBlock, true},
        {"punch, draw 1", MoveStand, MovePunch1R, 0.1f, false, 1, MoveDuckBlock, true},
        {"punch, draw 2", MoveStand, MovePunch1R, 0.1f, false, 2, MoveBlockHold, true},
        {"punch, draw 3", MoveStand, MovePunch1R, 0.15f, false, 3, MoveBlockHold, true},
        {"punch just out of reach", MoveStand, MovePunch1R, 0.25f, false, -1, MoveNone, false},
        {"no attack", MoveStand, MoveStand, 0, false, -1, MoveNone, false},
        {"jump punch", MoveStand, MoveJumpPunch1, 0.1f, false, -1, MoveDuck, false},
        {"jump punch while ducking", MoveDuck, MoveJumpPunch1, 0.1f, false, -1, MoveDuck, false},
        {"duck kick 2", MoveStand, MoveDuckKick2, 0.05f, false, -1, MoveJumpUp, false},
        {"duck punch, odd draw", MoveStand, MoveDuckPunch1, 0.05f, false, 1, MoveJumpBack, false},
        {"duck punch, even draw", MoveStand, MoveDuckPunch1, 0.05f, false, 0, MoveDuckBlock, true},
        {"duck punch against a wall", MoveStand, MoveDuckPunch1, 0.05f, true, -1, MoveDuckBlock,
         true},
        {"duck punch out of reach", MoveStand, MoveDuckPunch1, 0.15f, false, -1, MoveNone, false},
        {"both ducking", MoveDuck, MoveDuckPunch1, 0, false, -1, MoveDuckBlock, false},
        {"both ducking out of reach", MoveDuck, MoveDuckPunch1, 0.05f, false, -1, MoveNone, false},
    };
    // Threats count a little beyond the attack's reach. A standing punch is still answered 0.15 m
    // past it but not at 0.25, a duck punch against a standing computer at 0.05 but not at 0.15,
    // and between two ducking fighters 0.05 is already too far.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The offset is added to the reach of the opponent's own attack. A standing opponent has
        // none, so punch_1_r supplies a distance at which a punch would have been answered.
        const float reach = c.opponent == MoveStand ? punchReach : f1->GetReach(c.opponent);
        Place(reach + c.distance, c.own, c.opponent);
        Refresh(100);
        f2->collider->flags[ColliderBack] = c.backBlocked;
        ai->nextDecision = 0;
        ai->stuckTimeMid = 1;
        const bool ducking = f1->MoveIsDucking(MoveNone);
        // The draw is taken modulo 2 against a ducking opponent and modulo 4 otherwise. Rows with
        // -1 keep whatever generator state is left, since their result must not depend on a draw.
        if (c.oddDraw >= 0)
            GameSeed(SeedWhere([&] { return GameRand() % (ducking ? 2 : 4) == c.oddDraw; }));
        EXPECT_EQ(ai->ChooseDefense(), c.expected);
        // Only some defences are held for half a second; the others leave nextDecision at the 0
        // set above.
        if (c.held)
            EXPECT_NEAR(ai->nextDecision, g_Timer.GetTime() + 0.5, 1e-4);
        else
            EXPECT_EQ(ai->nextDecision, 0);
        EXPECT_EQ(ai->stuckTimeMid, c.expected == MoveNone ? 1 : 0);
    }
    f2->collider->flags[ColliderBack] = 0;
}

// The computer at P, the opponent at the origin, a target point X; distance as the ground
// points give it (a ragdoll's pelvis may stand away from its stored position).
struct ApproachCase {
    const char* what;
    Vec3 own;
    Vec3 target;
    float distance;  // below 0: from the positions
    MoveId expected;
};

// A target in line behind the opponent is approached straight on from 3 m, but from 1.5 m the
// computer steps aside to go round. A target behind the computer gives a step back at 1.5 m and a
// jump back at 2.5 m, and one 0.1 m away needs no move. The last rows force distances that do not
// match the positions, including 0, and still expect a real step.
const ApproachCase kApproachCases[] = {
    {"behind the opponent", {3, 0, 0}, {-1.5f, 0, 0}, -1, MoveStepForward},
    {"far behind the opponent", {5, 0, 0}, {-4.5f, 0, 0}, -1, MoveRun},
    {"across behind the opponent", {3, 0, 0}, {-3, 0, 0.5f}, -1, MoveStepForward},
    {"beside the opponent", {3, 0, 0}, {0, 0, 3}, -1, MoveStepRight},
    {"on the opponent's other side", {3, 0, 0}, {0, 0, -3}, -1, MoveStepLeft},
    {"behind the opponent, close", {1.5f, 0, 0}, {-1, 0, 0.01f}, -1, MoveStepRight},
    {"just behind the computer", {1.5f, 0, 0}, {3, 0, 0}, -1, MoveStepBack},
    {"far behind the computer", {1.5f, 0, 0}, {4, 0, 0}, -1, MoveJumpBack},
    {"between them", {1.5f, 0, 0}, {0.8f, 0, 0}, -1, MoveStepForward},
    {"at the computer's feet", {1.5f, 0, 0}, {1.6f, 0, 0}, -1, MoveNone},
    // The opponent's pelvis fell close to the computer: the sine comes out beyond 1.
    {"beside a fallen opponent", {3, 0, 0}, {0, 0, 3}, 0.5f, MoveStepRight},
    {"on the opponent's ground point", {0, 0, 0}, {0, 0, 1}, 0, MoveStepBack},
    {"beside a fallen opponent under the computer", {1, 0, 0}, {0, 0, 1}, 0, MoveStepBack},
};

TEST_F(FighterAITest, ApproachToAPointByAngleAndDistance) {
    for (const ApproachCase& c : kApproachCases) {
        SCOPED_TRACE(c.what);
        Place(0);
        f2->SetPosition(c.own.x, c.own.y, c.own.z);
        Refresh(100);
        // This has to follow Refresh, which would replace the forced distance with the one between
        // the ground points.
        if (c.distance >= 0) ai->distance = c.distance;
        EXPECT_EQ(ai->ChooseApproach(c.target), c.expected);
    }
    Place(3);
    Refresh(100);
    f2->collider->flags[ColliderFront] = 1;
    EXPECT_EQ(ai->ChooseApproach({-1.5f, 0, 0}), MoveNone) << "a wall ahead";
    f2->collider->flags[ColliderFront] = 0;
}

TEST_F(FighterAITest, NoChoiceOnAnUnknownPosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (int32_t iq : {1, 50, 100}) {
        SCOPED_TRACE(iq);
        g_GameSettings.aiIq = iq;
        Place(0.6f, MoveStand, MovePunch1R);
        // The distance becomes NaN, and comparisons with NaN are false, so a rule that tests only
        // for "too far" would take the opponent to be in reach. The three levels take this through
        // defending, middling and full play.
        f1->SetPosition(nan, 0, 0);
        // An old action is planted so that Decide cannot pass by repeating the last move.
        ai->lastAction = MoveKick1;
        for (int i = 0; i < 20; ++i) EXPECT_EQ(ai->Decide(), MoveNone);
        EXPECT_EQ(ai->nextDecision, 0);
    }
    Place(3);
    Refresh(100);
    EXPECT_EQ(ai->ChooseApproach({nan, 0, 0}), MoveNone);
    ai->distance = nan;
    EXPECT_EQ(ai->ChooseApproach({0, 0, 1}), MoveNone);
    EXPECT_EQ(ai->ChooseApproach(f1->GetGroundPosition(false)), MoveNone);
    f1->currentMove = MovePunch1R;
    EXPECT_EQ(ai->ChooseDefense(), MoveNone) << "no threat from an unknown distance";
}

TEST_F(FighterAITest, NearestWeaponByDistanceHolderAndDamage) {
    Place(4);  // the computer at x = 4
    CWeapon* farther = AddWeapon({1.5f, 0.05f, 0}, 1.5f, 0.3f, 1, 0.2f);
    CWeapon* nearer = AddWeapon({5.5f, 1.0f, 0.5f}, 1.5f, 0.3f, 1, 0.1f);  // on a table
    CWeapon* tie = AddWeapon({2.5f, 0.05f, 0.5f}, 1.5f, 0.3f, 1, 0.3f);    // as far as `nearer`
    BareWeapon held;
    held.damageBonus = 0.2f;
    Refresh(100);
    struct Case {
        float radius;
        CWeapon* holding;
        CWeapon* inAHand;  // a weapon whose body names a holder
        CWeapon* expected;
    } cases[] = {
        {3, nullptr, nullptr, nearer}, {1.5f, nullptr, nullptr, nullptr}, {3, nullptr, nearer, tie},
        {3, nullptr, tie, nearer},     {3, &held, nullptr, tie},          {3, &held, tie, nullptr},
        {2.6f, nullptr, nearer, tie},
    };
    // Distance ignores height: `nearer` and `tie` both lie 1.58 m away (1.5 along x, 0.5 along z),
    // though one is 1 m up. On equal distance the first one added wins. Radius 1.5 therefore finds
    // nothing. With a weapon of bonus 0.2 in hand only `tie` at 0.3 qualifies; `farther`, with the
    // same 0.2, is no gain, so the search comes back empty once `tie` is held by someone.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << (c.holding ? " armed" : ""));
        f2->weapon = c.holding;
        for (CWeapon* w : {farther, nearer, tie}) w->physics->subId = w == c.inAHand ? 1 : 0;
        EXPECT_EQ(ai->FindNearestWeapon(c.radius), c.expected);
    }
    f2->weapon = nullptr;
}

TEST_F(FighterAITest, PicksUpAWeaponAtItsFeetOrThrowsAWorseOne) {
    g_GameSettings.aiIq = 100;
    // Picked up only from under 0.65 m, inside the step's reach of 0.75 m.
    CWeapon* lying = AddWeapon({5.6f, 0.05f, 0}, 1.5f, 0.3f, 1, 0.2f);
    for (float d : {0.6f, 0.7f}) {
        Place(5);
        dBodySetPosition(lying->physics->body, 5 + d, 0.05f, 0);
        Refresh(100);
        EXPECT_EQ(ai->GoForWeapon(lying) == MovePick, d < 0.65f) << d;
    }
    // The direct calls above may have put the weapon on the ignore list. It is also moved far off,
    // so that the next decision is about the new weapon, 0.42 m away.
    ai->ignoredWeapons.clear();
    dBodySetPosition(lying->physics->body, 20, 0.05f, 20);
    Place(5);
    AddWeapon({5.3f, 0.05f, 0.3f}, 1.5f, 0.3f, 1, 0.2f);
    EXPECT_EQ(ai->Decide(), MovePick);
    BareWeapon worse;
    worse.damageBonus = 0.1f;
    // A hand that holds a weaker weapon must be emptied first: 0.1 against the lying 0.2 means
    // throw, while 0.3 means leave it and turn back to the opponent.
    f2->weapon = &worse;
    EXPECT_EQ(ai->Decide(), MoveThrow);
    BareWeapon better;
    better.damageBonus = 0.3f;
    f2->weapon = &better;
    EXPECT_TRUE(IsApproach(ai->Decide())) << "a weaker weapon is left lying";
    f2->weapon = nullptr;
    Place(5, MoveStand, MoveStand);
    g_GameSettings.aiIq = 9;
    EXPECT_EQ(ai->Decide(), MoveNone) << "below 10 weapons are not sought";
}

// Walking to a weapon 3 m to the side while the opponent stands 8 m away; the computer's
// fighter moves along z by the pattern and gives the weapon up when a stuck timer runs out.
TEST_F(FighterAITest, GivesUpAWeaponItCannotReach) {
    struct Case {
        const char* what;
        float swing;   // metres, back and forth every 0.5 s
        double after;  // seconds of game time before it gives up; 0: never within 12 s
    } cases[] = {
        {"standing still", 0, 2},
        {"shuffling on the spot", 0.3f, 6},
        {"pacing up and down", 2, 10},
    };
    Place(8);
    CWeapon* w = AddWeapon({8, 0.05f, 3}, 1.5f, 0.3f, 1, 0.2f);
    CWeapon* next = AddWeapon({8, 0.05f, -3.5f}, 1.5f, 0.3f, 1, 0.2f);
    g_GameSettings.aiIq = 100;
    // Each swing is wide enough to restart the quicker stuck timers but not the next one: no
    // movement runs out the 2 s timer, 0.3 m the 6 s one and 2 m the 10 s one. The second weapon
    // lies farther away than the first, so the first is the one sought.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ai->ignoredWeapons.clear();
        Place(8);
        Refresh(100);
        const double start = g_Timer.GetTime();
        double gaveUp = 0;
        // 300 ticks of 38 ms make 11.97 s of game time, enough for the slowest case; gaveUp stays
        // 0 if the weapon is never dropped.
        for (int frame = 0; frame < 300 && gaveUp == 0; ++frame) {
            Tick(38);  // under the longest frame step
            const double t = g_Timer.GetTime() - start;
            // True in every second half-second of game time, so the fighter jumps between z = 0
            // and z = swing.
            const bool out = int(t / 0.5) % 2 == 1;
            f2->SetPosition(8, 0, out ? c.swing : 0);
            ai->Decide();
            if (!ai->IsNotIgnored(w)) gaveUp = t;
        }
        EXPECT_NEAR(gaveUp, c.after, 0.15);
        EXPECT_TRUE(ai->IsNotIgnored(next));
        // Giving up one weapon also pauses the search, although `next` is not on the ignore list.
        EXPECT_EQ(ai->SeekWeapon(), MoveNone) << "the next weapon is not looked for";
        EXPECT_EQ(ai->stuckTimeNear, 0);
    }
}

TEST_F(FighterAITest, GivesUpAWeaponAtOnceWhenHitOrInReach) {
    struct Case {
        const char* what;
        MoveId own, opponent;
        float distance;
        bool givesUp;
    } cases[] = {
        {"free", MoveStand, MoveStand, 2.5f, false},
        {"hit", MovePunch1Reaction, MoveStand, 2.5f, true},
        {"in the opponent's reach", MoveStand, MoveKick1, 1.0f, true},
    };
    g_GameSettings.aiIq = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty list, an entry for `w` can only come from this one call, so no
        // stuck timer has had time to run out.
        ai->ignoredWeapons.clear();
        Place(c.distance, c.own, c.opponent);
        CWeapon* w = AddWeapon({c.distance, 0.05f, 1.5f}, 1.5f, 0.3f, 1, 0.2f);
        Refresh(100);
        ai->GoForWeapon(w);
        EXPECT_EQ(!ai->IsNotIgnored(w), c.givesUp);
        // Each case adds its own weapon; without this the ones from earlier cases would stay in
        // the world.
        FighterWorldWeapons().clear();
    }
}

}  // namespace

namespace {

// The computer against a player who does nothing, on the fighters' own step and control.
TEST_F(FighterAITest, AComputerClosesInAndHitsByIq) {
    struct Case {
        int32_t iq;
        bool fights;
    } cases[] = {{0, false}, {100, true}, {10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iq);
        g_GameSettings.aiIq = c.iq;
        GameSeed(11);
        Place(3);
        f1->health = f2->health = 100;
        float closest = 3;
        // The loop ends at the first damage to the player. A computer that does not fight runs
        // through all 400 frames, 8 s on the fake clock, and must still be more than 2.5 m away.
        for (int frame = 0; frame < 400 && f1->health == 100; ++frame) {
            Tick(20);
            f1->Control();
            f2->Control();
            // Two steps match the 20 ms tick at 10 ms a step, which keeps the physics level with
            // the clock.
            Steps(2);
            closest = std::min(closest, f2->distance);
        }
        EXPECT_EQ(f1->health < 100, c.fights);
        if (c.fights)
            EXPECT_LT(closest, 1.3f);
        else
            EXPECT_GT(closest, 2.5f);
        EXPECT_EQ(f2->health, 100) << "the player never hits back";
    }
}

}  // namespace
