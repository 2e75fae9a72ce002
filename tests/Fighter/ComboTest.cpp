/*
 * Checks what UpdateCombo does at chosen moments of a move: cutting an attack that does not
 * connect, and letting go of a held weapon. The tests write the fighters' move, clock and distance
 * directly instead of playing the move up to that point. The last test covers the sound that
 * SetMove picks for each player.
 */
#include "Fighter/FighterFixture.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"

#include <cmath>
#include <cstring>

namespace {

class ComboTest : public FighterArenaTest {
protected:
    void SetUp() override {
        FighterArenaTest::SetUp();
        MakeFighters();
        f1->SetPosition(-2, 0, 0);
        f2->SetPosition(2, 0, 0);
        f1->Update(0.0);
        f2->Update(0.0);
    }
    // The attacker at a point of its move, its lock far away.
    void Play(MoveId m, double elapsed) {
        // With the start at 0 the clock itself is the elapsed time. The lock at 100 and the zero
        // root lock are markers: a cut overwrites both, so a test can tell whether one happened.
        f1->currentMove = m;
        f1->moveStart = 0;
        f1->now = elapsed;
        f1->lockUntil = 100;
        f1->rootLockXZ = 0;
    }
    Vec3 Velocity(const CWeapon* w) {
        const dReal* v = dBodyGetLinearVel(w->physics->body);
        return {float(v[0]), float(v[1]), float(v[2])};
    }
};

struct CutCase {
    MoveId attack;
    MoveId defender;
    float distance;
    double fraction;  // of the attack's duration
    bool cut;
};

// Neighbouring rows change one condition at a time. Attack 131 at 0.3 and 0.5 m goes on against
// move 0 but is cut against move 6; at 0.26 even move 6 does not cut it, and at 2 m move 0 does.
const CutCase kCuts[] = {
    {131, 0, 0.5f, 0.3, false},    {131, 6, 0.5f, 0.3, true},   {131, 132, 0.5f, 0.3, false},
    {131, 6, 0.5f, 0.26, false},   {131, 0, 2.0f, 0.3, true},   {131, 50, 0.5f, 0.3, true},
    {135, 6, 0.5f, 0.5, false},    {135, 0, 2.0f, 0.5, true},   {139, 0, 0.5f, 0.26, true},
    {139, 140, 0.5f, 0.26, false}, {149, 6, 0.5f, 0.5, false},  {149, 0, 2.0f, 0.48, true},
    {153, 59, 0.5f, 0.52, true},   {153, 59, 0.5f, 0.5, false},
};

}  // namespace

TEST_F(ComboTest, ComboAttacksThatDoNotConnectAreCut) {
    for (const CutCase& c : kCuts) {
        SCOPED_TRACE(testing::Message() << c.attack << " against " << c.defender);
        f1->SetPosition(-2, 0.3f, 0);
        // The pelvis stands half a metre from the fighter's position, so a cut shows as x going
        // from -2 to -1.5, and the height from 0.3 to 0.
        f1->bones[BonePelvis]->m[3][0] = -1.5f;
        Play(c.attack, c.fraction * f1->moves[c.attack].duration);
        f1->distance = c.distance;
        f2->currentMove = c.defender;
        f1->UpdateCombo();
        if (c.cut) {
            // The clock is narrowed to float, as the lock is, or the exact comparison could fail
            // on rounding.
            EXPECT_EQ(f1->lockUntil, float(f1->now));
            EXPECT_DOUBLE_EQ(f1->rootLockXZ, 0.1);
            EXPECT_EQ(f1->position[0], -1.5f);
            EXPECT_EQ(f1->position[1], 0);
        } else {
            EXPECT_EQ(f1->lockUntil, 100);
            EXPECT_EQ(f1->position[0], -2);
        }
    }
}

TEST_F(ComboTest, EachComboAttackIsCutOnlyPastItsOwnShare) {
    struct Case {
        MoveId attack;
        double fraction;
    };
    const Case cases[] = {
        {131, 0.27}, {133, 0.6},  {135, 0.4}, {137, 0.2},  {139, 0.25}, {141, 0.2},
        {143, 0.25}, {145, 0.45}, {147, 0.2}, {149, 0.47}, {151, 0.5},  {153, 0.51},
    };
    for (const Case& c : cases) {
        // Brackets each share closely: attack 131 must go on at 0.265 of its duration and be cut
        // at 0.275.
        for (double at : {c.fraction - 0.005, c.fraction + 0.005}) {
            SCOPED_TRACE(testing::Message() << c.attack << " at " << at);
            // Far out of reach, so every attack's condition for the cut holds.
            Play(c.attack, at * f1->moves[c.attack].duration);
            f1->distance = 5;
            f2->currentMove = MoveStand;
            f1->UpdateCombo();
            EXPECT_EQ(f1->lockUntil == float(f1->now), at > c.fraction);
        }
    }
}

TEST_F(ComboTest, ThrowsAndDefencesLetGoOfTheWeapon) {
    struct Case {
        MoveId move;
        double elapsed;  // seconds; below 0: that fraction of the move
        bool released;
    };
    // The pairs bracket the moment of release: move 129 still holds the weapon at 0.29 s and has
    // let go at 0.31 s, while -0.73 and -0.75 stand for 73% and 75% of move 151. Move 29 keeps the
    // weapon throughout its case.
    const Case cases[] = {{129, 0.29, false},  {129, 0.31, true},  {130, 0.31, true},
                          {132, 0.19, false},  {132, 0.21, true},  {150, 0.21, true},
                          {151, -0.73, false}, {151, -0.75, true}, {29, 0.5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        CWeapon* w = AddWeapon({-2, 1, 0});
        f1->TakeWeapon(w);
        double e = c.elapsed < 0 ? -c.elapsed * f1->moves[c.move].duration : c.elapsed;
        Play(c.move, e);
        f1->distance = 4;
        f2->currentMove = c.move == 151 ? 152 : 0;
        f1->UpdateCombo();
        EXPECT_EQ(f1->weapon == nullptr, c.released);
        // Cases that keep the weapon would otherwise hand it on to the next one.
        f1->weapon = nullptr;
    }
}

TEST_F(ComboTest, TheWeaponComboThrowsAlongItsOwnLine) {
    CWeapon* w = AddWeapon({-2, 1, 0});
    f1->TakeWeapon(w);
    Play(MoveWeaponCombo5Attack, 0.8 * f1->moves[MoveWeaponCombo5Attack].duration);
    f2->currentMove = 152;
    f1->UpdateCombo();
    Vec3 v = Velocity(w);
    // The throw has a horizontal speed of 20 turned by 0.1 radians, about 19.90 along x and 2.00
    // along z, with 1.5 downwards.
    EXPECT_NEAR(v.x, 20 * std::cos(0.1f), 1e-4);
    EXPECT_NEAR(v.z, 20 * std::sin(0.1f), 1e-4);
    EXPECT_NEAR(v.y, -1.5f, 1e-5);
}

TEST_F(ComboTest, MoveSoundsComeFromEachPlayersSet) {
    // The sound table is global and is about to point at sounds local to this test, so it must be
    // put back before they go out of scope. The checks in between are EXPECTs, which let the test
    // run on to that point after a failure.
    CSfx* saved[2][kFighterSoundSlots];
    std::memcpy(saved, g_FighterSounds, sizeof saved);
    CSfx punch1(nullptr, "punch_1", nullptr), punch2(nullptr, "punch_1", nullptr);
    CSfx combo(nullptr, "kombo_1_atc", nullptr);
    // Both punches carry the same name, so only their addresses show which player's set was used.
    g_FighterSounds[0][36] = &punch1;
    g_FighterSounds[1][36] = &punch2;
    g_FighterSounds[0][0] = &combo;
    f1->SetMove(MovePunch1R);
    EXPECT_EQ(f1->moveSound, &punch1);
    f2->SetMove(MovePunch1R);
    EXPECT_EQ(f2->moveSound, &punch2);
    f1->Update(5);
    f1->SetMove(MoveStepLeft);
    EXPECT_EQ(f1->moveSound, nullptr);
    f1->Update(5);
    f1->SetMove(MoveCombo1Attack);
    EXPECT_EQ(f1->moveSound, &combo);
    std::memcpy(g_FighterSounds, saved, sizeof saved);
}
