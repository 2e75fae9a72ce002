/*
 * Tests how CheckHit settles an attack, without stepping the world. Defend writes f2's move,
 * height and health, Attack writes f1's move, clock, distance and pending flag, and one call of
 * CheckHit then turns them into a reaction, lost health and profile counters. Neither helper
 * touches f1's streak counters, so these carry over from one attack to the next within a test.
 */
#include "Fighter/FighterFixture.h"

namespace {

constexpr float kN = 1.3f * 0.5f * 0.95f;  // strength 0.5 against defence 0.5
// A blocked hit costs 0.24375, an open one 0.6175. Blocking halves the base, and defence weighs
// more: 0.75 is 1 - 0.5 * 0.5, where the 0.95 of an open hit is 1 - 0.1 * 0.5.
constexpr float kB = 0.65f * 0.5f * 0.75f;

struct HitCase {
    MoveId attack;
    MoveId defender;  // the defender's move: its posture
    float pelvis;     // the defender's pelvis height
    double at;        // elapsed as a fraction of the attack's duration; below 0: the window's start
    MoveId reaction;  // MoveNone: a miss
    float damage;
    int counter;  // the attack counter raised, -1 for none
};

// Reading two rows: 36 on 0 starts reaction 38, costs 1.2 * 0.6175 = 0.741 and raises counter 1;
// on the block 6 it starts 10, costs 1.2 * 0.24375 = 0.2925 and raises none. Some attacks pass a
// block: 87, 135 and 149 hit through 6 with the kN damage. Others lose their factor to it, as 131
// drops from 4 * kN to plain kB. Height matters within one posture, so 29 misses a duck at 0.7 and
// hits at 0.75. One f1 plays the whole table, so moving rows can change a streak and with it a
// result.
const HitCase kHitCases[] = {
    {29, 0, 1.0f, -1, 32, kN, 0},
    {29, 50, 0.7f, -1, MoveNone, 0, -1},
    {29, 53, 0.75f, -1, 32, kN, 0},
    {29, 50, 0.75f, -1, 57, kN, 0},  // a bare duck rises through duck_off
    {29, 6, 1.0f, -1, 8, kB, -1},
    {29, 59, 0.6f, -1, MoveNone, 0, -1},
    {29, 91, 1.5f, -1, 85, kN, 0},
    {29, 91, 1.4f, -1, 32, kN, 0},
    {36, 50, 0.6f, -1, MoveNone, 0, -1},
    {36, 6, 1.0f, -1, 10, 1.2f * kB, -1},
    {36, 0, 1.0f, -1, 38, 1.2f * kN, 1},
    {36, 95, 1.45f, -1, 85, 1.2f * kN, 1},
    {42, 6, 1.0f, -1, 10, kB, -1},
    {42, 59, 0.6f, -1, 62, kB, -1},
    {42, 50, 0.5f, -1, 53, kN, 2},
    {42, 0, 1.0f, -1, 44, kN, 2},
    {46, 50, 0.5f, -1, 52, kN, 3},
    {46, 6, 1.0f, -1, 9, kB, -1},
    {46, 59, 0.6f, -1, 61, kB, -1},
    {46, 0, 1.0f, -1, 48, kN, 3},
    {71, 91, 1.3f, -1, MoveNone, 0, -1},
    {71, 59, 0.6f, -1, 60, kB, -1},
    {71, 50, 0.6f, -1, 51, kN, 8},
    {71, 0, 1.0f, -1, 73, kN, 8},
    {77, 50, 0.8f, -1, MoveNone, 0, -1},
    {77, 6, 1.0f, -1, 9, 1.2f * kB, -1},
    {77, 59, 0.9f, -1, 79, 1.2f * kN, 9},
    {83, 91, 1.29f, -1, 85, 1.3f * kN, 10},
    {83, 59, 0.6f, -1, 60, 1.3f * kB, -1},
    {83, 50, 0.6f, -1, 51, 1.3f * kN, 10},
    {87, 6, 1.0f, -1, 89, 1.5f * kN, 11},
    {87, 91, 1.0f, -1, MoveNone, 0, -1},
    {99, 91, 1.4f, -1, 93, 1.3f * kN, 4},
    {99, 6, 1.0f, -1, 8, 1.3f * kB, -1},
    {99, 0, 1.0f, -1, 101, 1.3f * kN, 4},
    {105, 6, 1.0f, -1, 8, 1.3f * kB, -1},
    {105, 0, 1.0f, -1, 107, 1.3f * kN, 5},
    {111, 0, 1.0f, -1, 113, 1.5f * kN, 6},
    {111, 50, 0.8f, -1, MoveNone, 0, -1},
    {115, 0, 1.0f, -1, 117, 1.6f * kN, 7},
    {115, 6, 1.0f, -1, 9, 1.6f * kB, -1},
    {119, 0, 1.0f, -1, 101, 1.3f * kN, 4},
    {123, 91, 1.35f, -1, 93, 1.5f * kN, 6},
    {131, 0, 1.0f, -1, 132, 4 * kN, 12},
    {131, 6, 1.0f, -1, 8, kB, -1},
    {133, 6, 1.0f, 0.3, MoveNone, 0, -1},  // a block early in the window waits
    {133, 6, 1.0f, 0.46, 8, 0.2f * kN, -1},
    {133, 0, 1.0f, -1, 134, 3 * kN, 13},
    {135, 6, 1.0f, -1, 136, 4.5f * kN, 14},
    {137, 0, 1.0f, -1, 138, 5.5f * kN, 15},
    {139, 0, 1.0f, -1, 140, 4.5f * kN, 16},
    {141, 6, 1.0f, 0.091, 8, kB, -1},
    {141, 0, 1.0f, -1, 142, 6 * kN, 17},
    {149, 91, 0.3f, -1, MoveNone, 0, -1},
    {149, 6, 1.0f, -1, 150, 4.5f * kN, 21},
    {151, 0, 1.3f, -1, MoveNone, 0, -1},
    {151, 59, 0.6f, 0.22, 60, kB, -1},
    {151, 0, 1.0f, -1, 152, 4 * kN, 22},
    {153, 6, 1.0f, 0.15, MoveNone, 0, -1},
    {153, 0, 1.0f, -1, 154, 5.5f * kN, 23},
};

class HitTest : public FighterArenaTest {
protected:
    void SetUp() override {
        FighterArenaTest::SetUp();
        MakeFighters();
    }
    // The attack, its reach exactly at the pelvis distance, at the given point of its window.
    void Attack(MoveId attack, double at = -1) {
        CFighter& a = *f1;
        const MoveDef& m = a.moves[attack];
        a.currentMove = attack;
        a.moveStart = 0;
        // moveStart is 0, so now is the elapsed time itself: at = 0.3 puts the clock 30 percent
        // into the move.
        a.now = at < 0 ? m.hitStart : at * m.duration;
        a.attackPending = 1;
        // A distance equal to the reach still hits; 0.001 more is a miss, as a later test shows.
        a.distance = a.GetReach(attack);
        // An arbitrary base from which the streak test measures how far a hit pushes the lock.
        a.lockUntil = 11;
    }
    void Defend(MoveId move, float pelvis) {
        f2->currentMove = move;
        // The position goes first, because the pelvis height is set relative to it.
        f2->SetPosition(0, 0, 0);
        SetPelvisHeight(*f2, pelvis);
        f2->health = 100;
    }
    ProfileRecord& Profile() { return *g_Profiles.GetProfile(-1); }
};

}  // namespace

TEST_F(HitTest, AttackPostureHeightAndBlockDecideTheOutcome) {
    for (const HitCase& c : kHitCases) {
        SCOPED_TRACE(testing::Message()
                     << "attack " << c.attack << " on " << c.defender << " at " << c.pelvis);
        Profile() = ProfileRecord{};
        Defend(c.defender, c.pelvis);
        Attack(c.attack, c.at);
        f1->CheckHit();
        if (c.reaction == MoveNone) {
            EXPECT_EQ(f2->currentMove, c.defender);
            EXPECT_EQ(f2->health, 100);
            EXPECT_EQ(f1->attackPending, 1);
        } else {
            EXPECT_EQ(f2->currentMove, c.reaction);
            EXPECT_NEAR(100 - f2->health, c.damage, 1e-4);
            EXPECT_EQ(f1->attackPending, 0);
        }
        // All counters are checked, so one raised by mistake fails too; a counter of -1 expects 0
        // throughout.
        for (int k = 0; k < kAttackStatCount; ++k)
            EXPECT_EQ(Profile().attackUses[k], k == c.counter ? 1 : 0) << k;
    }
}

TEST_F(HitTest, NothingLandsBeforeTheWindowOpens) {
    for (const HitCase& c : kHitCases) {
        if (c.reaction == MoveNone || c.at >= 0) continue;
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << " on " << c.defender);
        Defend(c.defender, c.pelvis);
        const MoveDef& m = f1->moves[c.attack];
        // Attack multiplies by the duration, so dividing by it here puts the clock at 0.9 of
        // hitStart in seconds.
        Attack(c.attack, 0.9 * m.hitStart / m.duration);
        f1->CheckHit();
        EXPECT_EQ(f1->attackPending, 1);
        EXPECT_EQ(f2->health, 100);
    }
}

TEST_F(HitTest, AWeaponsDamageBonusAddsToItsOwnMovesOnly) {
    BareWeapon bar;
    bar.reach = 0.3f;
    bar.type = WeaponPret;
    struct Case {
        MoveId attack;  // as played armed
        bool bonus;
    };
    // Being armed does not earn the bonus by itself: 43, the move an armed fighter plays for 42,
    // keeps a ratio of 1.
    const Case cases[] = {
        {31, true},   {37, true},   {100, true},  {120, true},  {72, true},   {78, true},
        {143, true},  {145, true},  {147, true},  {149, true},  {151, true},  {153, true},
        {43, false},  {47, false},  {84, false},  {88, false},  {106, false}, {112, false},
        {116, false}, {131, false}, {135, false}, {139, false},
    };
    f1->weapon = &bar;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        float damage[2];
        // The same hit without and with the bonus; the ratio cancels the move's own factor and the
        // defence, leaving 0.7 / 0.5 = 1.4, or 1.
        for (int i = 0; i < 2; ++i) {
            bar.damageBonus = i ? 0.2f : 0.0f;
            Defend(MoveStand, 1.0f);
            Attack(c.attack);
            f1->CheckHit();
            ASSERT_EQ(f1->attackPending, 0);
            damage[i] = 100 - f2->health;
        }
        // Strength 0.5, and 0.7 with the bonus.
        EXPECT_NEAR(damage[1] / damage[0], c.bonus ? 0.7f / 0.5f : 1.0f, 1e-4);
    }
    // The weapon is a local, so f1 must let go of it before it is destroyed and the fixture tears
    // down.
    f1->weapon = nullptr;
}

TEST_F(HitTest, MissesOutsideReachOrWindowStayPendingAndLandLater) {
    Defend(MoveStand, 1.0f);
    Attack(MovePunch1R);
    f1->distance += 0.001f;
    f1->CheckHit();
    EXPECT_EQ(f1->attackPending, 1);
    Attack(MovePunch1R, 0.41);
    f1->CheckHit();
    EXPECT_EQ(f1->attackPending, 1);
    EXPECT_EQ(f2->health, 100);
    // Ducked first, then up inside the window.
    Defend(MoveDuck, 0.6f);
    Attack(MovePunch1R);
    f1->CheckHit();
    EXPECT_EQ(f1->attackPending, 1);
    Defend(MoveStand, 1.0f);
    f1->now += 0.01;
    f1->CheckHit();
    EXPECT_EQ(f2->currentMove, MovePunch1Reaction);
}

TEST_F(HitTest, FifthPunchInARowKnocksHarder) {
    const MoveId reactions[5] = {32, 32, 32, 32, 113};
    const float locks[5] = {0, 0.04f, 0.08f, 0.12f, 0.3f};
    const float damage[5] = {kN, kN, kN, kN, 2 * kN};
    for (int i = 0; i < 5; ++i) {
        Defend(MoveStand, 1.0f);
        // Left and right punches feed one streak. The lock grows by 0.04 for each punch already
        // landed, 0.12 at the fourth; the fifth adds 0.3, doubles the damage to 1.235 and starts
        // the count again.
        Attack(i % 2 ? MovePunch1L : MovePunch1R);
        f1->CheckHit();
        EXPECT_EQ(f2->currentMove, reactions[i]) << i;
        EXPECT_NEAR(f1->lockUntil - 11, locks[i], 1e-5) << i;
        EXPECT_NEAR(100 - f2->health, damage[i], 1e-5) << i;
    }
    EXPECT_EQ(f1->punch1Streak, 0);
    // Any other attack tested ends a streak.
    Defend(MoveStand, 1.0f);
    Attack(MovePunch1R);
    f1->CheckHit();
    EXPECT_EQ(f1->punch1Streak, 1);
    Attack(MoveKick2, 0.99);
    f1->CheckHit();
    EXPECT_EQ(f1->punch1Streak, 0);
}

TEST_F(HitTest, KickStreakSurvivesAStandingBlockOnly) {
    const MoveId reactions[4] = {44, 44, 44, 85};
    for (int i = 0; i < 4; ++i) {
        Defend(MoveStand, 1.0f);
        Attack(MoveKick1);
        f1->CheckHit();
        EXPECT_EQ(f2->currentMove, reactions[i]) << i;
        // A standing block neither adds to the streak nor ends it: it stays at 2, the next two
        // kicks make it 4, and the fourth brings reaction 85.
        if (i == 1) {
            Defend(MoveBlockHold, 1.0f);
            Attack(MoveKick1);
            f1->CheckHit();
            EXPECT_EQ(f1->kick1Streak, 2);
        }
    }
    Defend(MoveStand, 1.0f);
    Attack(MoveKick1);
    f1->CheckHit();
    Defend(MoveDuckBlock, 0.6f);
    Attack(MoveKick1);
    f1->CheckHit();
    EXPECT_EQ(f1->kick1Streak, 0);
}

TEST_F(HitTest, WeaponsAddDamageAndAreCounted) {
    BareWeapon bar;
    bar.reach = 0.3f;
    bar.type = WeaponPret;
    bar.damageBonus = 0.2f;
    bar.defenceBonus = 0.1f;
    f1->weapon = &bar;
    Defend(MoveStand, 1.0f);
    Attack(31);
    f1->CheckHit();
    const float strong = 1.3f * 0.7f * 0.95f;
    EXPECT_EQ(f2->currentMove, 101);
    // 2 * 0.8645 = 1.729: the bonus lifts strength to 0.7, and move 31 hits twice as hard as its
    // unarmed form 29.
    EXPECT_NEAR(100 - f2->health, 2 * strong, 1e-5);
    EXPECT_EQ(Profile().weaponUses[5], 1);
    EXPECT_EQ(Profile().attackUses[1], 1);
    f1->weapon = nullptr;

    // Player 1 blocks the other side's jump punches while armed.
    f1->weapon = &bar;
    struct Case {
        MoveId attack;
        int counted;
    };
    for (const Case& c : {Case{99, 1}, Case{105, 0}}) {
        Profile() = ProfileRecord{};
        f1->currentMove = MoveBlockHold;
        f1->health = 100;
        // Attack sets up f1 alone, so the same fields are written here by hand for f2.
        f2->currentMove = c.attack;
        f2->moveStart = 0;
        f2->now = f2->moves[c.attack].hitStart;
        f2->attackPending = 1;
        f2->distance = f2->GetReach(c.attack);
        f2->CheckHit();
        EXPECT_EQ(f1->currentMove, 11) << c.attack;  // the armed block reaction
        // The defence bonus of 0.1 turns 1 - 0.5 * 0.5 into 1 - 0.5 * 0.6 = 0.7, so the blocked
        // base falls from 0.24375 to 0.2275.
        const float blocked = 0.65f * 0.5f * (1 - 0.5f * 0.6f);
        EXPECT_NEAR(100 - f1->health, 1.3f * blocked, 1e-5);
        EXPECT_EQ(Profile().weaponUses[5], c.counted) << c.attack;
    }
    f1->weapon = nullptr;
}

TEST_F(HitTest, StrongDefenceTakesNoDamageButStillReacts) {
    Defend(MoveStand, 1.0f);
    // At 10 the factor 1 - 0.1 * defence reaches 0 and no damage is left; the reaction and the
    // counter do not depend on it.
    f2->defence = 10;
    Attack(MovePunch1R);
    f1->CheckHit();
    EXPECT_EQ(f2->currentMove, 32);
    EXPECT_EQ(f2->health, 100);
    EXPECT_EQ(Profile().attackUses[0], 1);
}

TEST_F(HitTest, HardestComputerJumpKickKnocksPlayerOneOut) {
    g_GameSettings.mode = GameModeQuickOnePlayer;
    g_GameSettings.aiIq = 100;
    g_GameSettings.p1Health = 80;
    f2->controller = ControllerComputer;
    struct Case {
        MoveId defender;
        float expectedHealth;
    };
    // Standing, the kick leaves health at -1. Blocked, it costs its own 1.6 * kB = 0.39 and 20
    // more, leaving 79.61.
    for (const Case& c : {Case{MoveStand, -1}, Case{MoveBlockHold, 100 - 1.6f * kB - 20}}) {
        // The second half of the pass lowers this to 99, so it is set again.
        g_GameSettings.aiIq = 100;
        f1->currentMove = c.defender;
        f1->health = 100;
        f2->currentMove = MoveJumpKick2;
        f2->moveStart = 0;
        f2->now = f2->moves[MoveJumpKick2].hitStart;
        f2->attackPending = 1;
        f2->distance = 1;
        f2->CheckHit();
        EXPECT_NEAR(f1->health, c.expectedHealth, 1e-4);
        // One row below the hardest, only the kick's own damage.
        g_GameSettings.aiIq = 99;
        f1->currentMove = c.defender;
        f1->health = 100;
        f2->attackPending = 1;
        f2->CheckHit();
        EXPECT_NEAR(100 - f1->health, c.defender == MoveStand ? 1.6f * kN : 1.6f * kB, 1e-4);
    }
    // Player 1's own jump kick only does its damage.
    Defend(MoveStand, 1.0f);
    Attack(MoveJumpKick2);
    f1->CheckHit();
    EXPECT_NEAR(100 - f2->health, 1.6f * kN, 1e-5);
}
