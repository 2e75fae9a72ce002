/*
 * Picks the next move for a computer fighter. Decide refreshes distance, iq and reaction delay
 * from the world and game settings, then asks for an approach, a weapon, an attack and a defence
 * in turn, each later answer replacing the earlier one. The helpers read those refreshed members,
 * so they depend on Decide having run first. Movement is reconsidered on each call that gets past
 * the hold time, while attack and defence wait for the think clock. That clock and the approach
 * memory are globals shared by all instances.
 */
#include "Fighter/FighterAI.h"

#include "Fighter/Fighter.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "engine/physics/PhysObject.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "platform/sys/Sys.h"

#include <algorithm>
#include <cmath>

// Moves forward by one reaction delay per full decision, not to the current time. With the clock
// at 10, a delay of 0.5 and the time at 12, four calls in a row decide in full before it has
// caught up.
float g_AIThinkClock = 0;
// Remembers that the last approach was a run, which lets the run go on at distances too short to
// start one.
MoveId g_AIApproachMemory = MoveNone;

namespace {

constexpr int kComboCount = 12;
constexpr MoveId kCombosArmed[kComboCount] = {131, 133, 135, 137, 139, 141,
                                              143, 145, 147, 149, 151, 153};
// Without a weapon of reach the weapon combos fall back to the bare ones, one of them to none.
constexpr MoveId kCombosBare[kComboCount] = {131, 133, 135, 137,      139, 141,
                                             131, 133, 135, MoveNone, 139, 141};
// By rand() mod 13 (14 when a combo is allowed) with both fighters standing.
constexpr MoveId kStandingAttacks[13] = {29, 29,  29,  36,  36,       42,      46,
                                         99, 105, 111, 115, MoveNone, MoveNone};
constexpr MoveId kAgainstAirborne[6] = {29, 36, 99, 105, 111, 115};
constexpr MoveId kFromDuckOff[5] = {83, 87, 71, 77, MoveNone};
constexpr MoveId kJumpAttacks[4] = {99, 105, 111, 115};
// Paired by index with kJumpAttacks: 99 becomes 119, while 111 and 115 both become 123.
constexpr MoveId kForwardJumpAttacks[4] = {119, 121, 123, 123};

constexpr float kPickRadius = 0.65f;
constexpr float kHalfPi = 1.5707964f;

Vec3 StoredPosition(const CFighter* f) {
    return {f->position[0], f->position[1], f->position[2]};
}

Vec3 WeaponPosition(const CWeapon* w) {
    float p[3];
    w->GetPosition(p);
    return {p[0], p[1], p[2]};
}

// Prefers the world's current pair and falls back to the fighter's own link when it is not in that
// pair or has no partner there.
CFighter* OpponentOf(CFighter* own) {
    if (own == g_World.fighter1 && g_World.fighter2) return g_World.fighter2;
    if (own == g_World.fighter2 && g_World.fighter1) return g_World.fighter1;
    return own->opponent;
}

}  // namespace

CFighterAI::CFighterAI(CFighter* own_) : own(own_) {}

MoveId CFighterAI::Decide() {
    const double now = g_Timer.GetTime();
    // ChooseDefense sets nextDecision, so the block it chose is repeated until that time instead
    // of being dropped on the next call.
    if (now < nextDecision) return lastAction;
    if (!own) return MoveNone;
    opponent = OpponentOf(own);
    if (!opponent) return MoveNone;
    distance = Vec3Length(own->GetGroundPosition(false) - opponent->GetGroundPosition(false));
    iq = g_GameSettings.aiIq;
    reactionDelay = g_GameSettings.aiReactionDelay;
    // A body thrown out of the world leaves no distance to judge by.
    if (std::isnan(distance)) return MoveNone;

    MoveId R = MoveNone;
    if (iq > 9) {
        MoveId m = ChooseApproach(opponent->GetGroundPosition(false));
        if (m != MoveNone) R = m;
        m = SeekWeapon();
        if (m != MoveNone) R = m;
    }
    // Between full decisions a block or duck in progress is held; otherwise only the movement
    // chosen above goes out.
    if (now < g_AIThinkClock + reactionDelay) {
        if (own->MoveIsStandBlock(MoveNone)) return MoveBlockHold;
        if (own->MoveIsDuckBlock(MoveNone)) return MoveDuckBlock;
        if (own->MoveIsDucking(MoveNone)) return MoveDuck;
        return R;
    }
    g_AIThinkClock += reactionDelay;
    if (iq > 9) {
        MoveId m = ChooseAttack();
        if (m != MoveNone) R = m;
    }
    // An iq of 1 gives a fighter that only defends, since the tests for more than 9 skip
    // everything else. From 10 to 70 it moves and attacks but never defends.
    if (iq > 70 || iq == 1) {
        MoveId m = ChooseDefense();
        if (m != MoveNone) R = m;
    }
    lastAction = R;
    return R;
}

MoveId CFighterAI::ChooseAttack() {
    if (!own || !opponent) return MoveNone;
    const float d = distance;
    const bool ownStanding = own->MoveIsStanding(MoveNone);
    const bool ownDucking = own->MoveIsDucking(MoveNone);
    MoveId C = MoveNone;
    if (ownStanding && opponent->MoveIsStanding(MoveNone)) {
        const int q = iq / 4;
        // Opens the combo roll more often as iq rises: 1 in 43 at iq 10, 1 in 20 at iq 100. An
        // open roll still hits the combo value just once in 14. The iq must stay below 180 or the
        // divisor reaches zero.
        const int b = GameRand() % (45 - q) == 0 ? 1 : 0;
        const int r = GameRand() % (13 + b);
        if (r < 13) {
            C = kStandingAttacks[r];
        } else {
            // Evaluated left to right, so iq limits how far into the list the pick can go: at iq
            // 50 the highest index is 11 * 50 / 100 = 5, at iq 100 it is 11.
            const int k = GameRand() % 12 * iq / 100;
            const bool armed = own->weapon && own->weapon->reach > 0;
            if (k >= 0 && k < kComboCount) C = armed ? kCombosArmed[k] : kCombosBare[k];
        }
    }
    if (ownStanding && opponent->MoveIsAirborne(MoveNone)) C = kAgainstAirborne[GameRand() % 6];
    if (ownStanding && opponent->MoveIsDucking(MoveNone)) {
        const int r = GameRand() % 3;
        if (r == 0) C = MoveKick1;
        if (r == 1) C = MoveKick2;
        if (r == 2 && d < 1.0f) C = MoveNone;
    }
    if (ownDucking) {
        C = MoveNone;
        // From a duck an attack starts only in MoveDuckOff; other ducking moves leave no attack.
        if (own->currentMove == MoveDuckOff) C = kFromDuckOff[GameRand() % 5];
    }
    // The reach must beat the distance by more than 0.05: a reach of 1.2 at distance 1.2 fails.
    // Reach is that of the weapon version of the move.
    if (C != MoveNone && OwnReach(C) > d + 0.05f) {
        ResetStuckTimers();
        return C;
    }
    // A standing jump attack that falls short is exchanged for its forward version, within 3 when
    // running and within 2 otherwise.
    for (int i = 0; i < 4; ++i) {
        if (C != kJumpAttacks[i]) continue;
        if ((d < 3.0f && own->currentMove == MoveRun) || d < 2.0f) {
            ResetStuckTimers();
            return kForwardJumpAttacks[i];
        }
    }
    return MoveNone;
}

MoveId CFighterAI::ChooseDefense() {
    if (!own || !opponent) return MoveNone;
    const double now = g_Timer.GetTime();
    const bool ownStanding = own->MoveIsStanding(MoveNone);
    const bool ownDucking = own->MoveIsDucking(MoveNone);
    const bool oppStanding = opponent->MoveIsStanding(MoveNone);
    const bool oppAirborne = opponent->MoveIsAirborne(MoveNone);
    const bool oppDucking = opponent->MoveIsDucking(MoveNone);
    MoveId C = MoveNone;
    if (ownStanding && oppStanding && Threat(0.2f)) {
        const int r = GameRand() % 4;
        // Half the rolls hold a standing block. A quarter duck-block, and the last quarter jumps
        // back from a kick if there is room, else duck-blocks too.
        if (r == 0)
            C = opponent->MoveIsKick(MoveNone) && !BackBlocked() ? MoveJumpBack : MoveDuckBlock;
        else if (r == 1)
            C = MoveDuckBlock;
        else
            C = MoveBlockHold;
        nextDecision = float(now + 0.5);
    }
    if (ownStanding && oppAirborne && Threat(0.2f)) C = MoveDuck;
    if (ownDucking && oppAirborne && Threat(0.2f)) C = MoveDuck;
    if (ownStanding && oppDucking && Threat(0.1f)) {
        if (opponent->currentMove == MoveDuckKick2) {
            C = MoveJumpUp;
        } else if (!BackBlocked() && GameRand() % 2 == 1) {
            C = MoveJumpBack;
        } else {
            C = MoveDuckBlock;
            nextDecision = float(now + 0.5);
        }
    }
    // With no margin, the opponent's reach must cover the full distance before a ducking fighter
    // blocks.
    if (ownDucking && oppDucking && Threat(0)) {
        ResetStuckTimers();
        return MoveDuckBlock;
    }
    if (C != MoveNone) ResetStuckTimers();
    return C;
}

// Steers toward X by comparing its place around the opponent with the fighter's own: L1 is the
// target's distance from the opponent, L2 the way still to go, A the angle between the two as seen
// from the opponent.
MoveId CFighterAI::ChooseApproach(const Vec3& X) {
    if (!own || !opponent) return MoveNone;
    const Vec3 P = StoredPosition(own), Q = StoredPosition(opponent);
    const float L1 = Vec3Length(X - Q), L2 = Vec3Length(P - X);
    const float d = distance;
    if (std::isnan(d) || std::isnan(L1) || std::isnan(L2)) return MoveNone;
    const bool front = FrontBlocked();
    // The target is the opponent itself, so there is no angle to work out. A run starts beyond 3.5
    // at iq 100 or 4.5 at iq 50, and once started lasts until the distance is 1 or less; a blocked
    // front ends it.
    if (L1 < 0.01f) {
        MoveId m = MoveStepForward;
        if (front)
            m = MoveNone;
        else if ((g_AIApproachMemory == MoveRun && d > 1) || d > 3.5f + 0.02f * float(100 - iq))
            m = MoveRun;
        g_AIApproachMemory = m;
        return m;
    }

    // The target's angle seen from the opponent. Standing on the opponent's ground point
    // leaves no angle to measure; the distances are taken in different ways, so the sine is
    // clamped.
    float sinA = 0, A = 0;
    const Vec3 u = P - Q, v = X - Q;
    if (L1 * d > 0) {
        sinA = std::clamp(Vec3Cross(u, v).y / (L1 * d), -1.0f, 1.0f);
        A = std::asin(sinA);
        // The arcsine covers only a quarter turn each way, so a negative dot product unfolds it: a
        // sine of 0.5 becomes about 2.62 instead of 0.52.
        if (Vec3Dot(u, v) < 0) A = sinA > 0 ? 3.14f - A : -3.14f - A;
    }
    const float side = std::fabs(own->moves[MoveStepLeft].rootMotion[2]);
    // Angle one sidestep covers around the opponent. A step of 0.5 at distance 2 gives about 0.25,
    // and below two thirds of that no sidestep is taken, since it would overshoot. The min keeps
    // the arcsine defined when the step exceeds the distance.
    const float B = d > 0 ? std::asin(std::min(side / d, 1.0f)) : kHalfPi;

    // Closes in when the target is nearer the opponent or lies more than about 120 degrees round;
    // circling would be the longer way.
    if ((L1 < d - 0.2f || std::fabs(A) > 2.0933333f) && d > 2 && !front)
        return d > 4 && L1 > 4 ? MoveRun : MoveStepForward;
    if (std::fabs(A) > 2 * B / 3) {
        if (sinA > 0) return MoveStepLeft;
        if (sinA < 0) return MoveStepRight;
    }
    if (L1 > d + 0.2f) return L2 > 2 ? MoveJumpBack : MoveStepBack;
    if (L1 < d - 0.2f && d > 1 && !front) return MoveStepForward;
    return MoveNone;
}

MoveId CFighterAI::SeekWeapon() {
    // Searches no farther than the opponent's distance less 1, so at distance 3 a weapon must be
    // within 2. The radius never drops below 0.5.
    return GoForWeapon(FindNearestWeapon(std::max(distance - 1, 0.5f)));
}

MoveId CFighterAI::GoForWeapon(CWeapon* w) {
    if (!w || !own) return MoveNone;
    // An armed fighter throws what it holds, which frees the hand for a later pick. This test
    // comes before the ignore list, so a weapon given up on can still be picked when it is close.
    if (IsWithinReach(w, kPickRadius)) return own->weapon ? MoveThrow : MovePick;
    if (!IsNotIgnored(w)) return MoveNone;
    const MoveId R = ChooseApproach(WeaponPosition(w));
    const float opponentReach = opponent ? opponent->GetReach(MoveNone) : 0;
    // Gives up on the weapon after too long without progress, during a reaction, or when the
    // opponent could reach. The current step is still returned; the ignore list takes effect from
    // the next call.
    if (stuckTimeFar > 10 || stuckTimeMid > 6 || stuckTimeNear > 2 ||
        own->MoveIsReaction(MoveNone) || distance < opponentReach) {
        ResetStuckTimers();
        ignoredWeapons.push_back(w);
        return R;
    }
    TrackProgress(g_Timer.GetDelta());
    return R;
}

CWeapon* CFighterAI::FindNearestWeapon(float radius) const {
    if (!own) return nullptr;
    const Vec3 g = own->GetGroundPosition(false);
    CWeapon* best = nullptr;
    float bestDistance = radius;
    for (CWeapon* w : g_World.weapons) {
        if (!w || !w->physics || w->physics->subId != 0) continue;
        // An armed fighter considers only strictly better weapons, so two of equal bonus do not
        // make it swap back and forth.
        if (own->weapon && !(w->damageBonus > own->weapon->damageBonus)) continue;
        const Vec3 p = WeaponPosition(w);
        const float dist = std::hypot(p.x - g.x, p.z - g.z);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = w;
        }
    }
    return best;
}

bool CFighterAI::IsWithinReach(const CWeapon* w, float radius) const {
    // Unlike the search, this distance includes height, so a weapon overhead may be found but not
    // within reach.
    return w && own && Vec3Length(WeaponPosition(w) - own->GetGroundPosition(false)) < radius;
}

bool CFighterAI::IsNotIgnored(const CWeapon* w) const {
    return std::find(ignoredWeapons.begin(), ignoredWeapons.end(), w) == ignoredWeapons.end();
}

float CFighterAI::OwnReach(MoveId id) const {
    return own->GetReach(own->ToWeaponMove(id));
}

// The margin makes the warning early: at distance 1.3 a reach of 1.2 threatens with margin 0.2 but
// not with 0. Callers must have checked that opponent is set.
bool CFighterAI::Threat(float margin) const {
    return opponent->MoveIsAttack(MoveNone) && distance - margin <= opponent->GetReach(MoveNone);
}

bool CFighterAI::FrontBlocked() const {
    return own->collider && own->collider->flags[ColliderFront];
}

bool CFighterAI::BackBlocked() const {
    return own->collider && own->collider->flags[ColliderBack];
}

void CFighterAI::ResetStuckTimers() {
    // The anchors stay where they are, so the next TrackProgress still measures from the old
    // spots.
    stuckTimeNear = stuckTimeMid = stuckTimeFar = 0;
}

// Each timer grows while the fighter stays within its range of an anchor, and leaving that range
// zeroes the timer and moves the anchor. Three ranges tell standing still from pacing: steps of
// 0.5 back and forth keep resetting the near timer while the middle one runs on. Time adds up only
// while GoForWeapon pursues a weapon.
void CFighterAI::TrackProgress(double dt) {
    const Vec3 p = StoredPosition(own);
    struct Track {
        // A reference, so adding to it and zeroing it below change the member timers themselves.
        double& time;
        float* anchor;
        float range;
    } tracks[] = {{stuckTimeNear, anchorNear, 0.1f},
                  {stuckTimeMid, anchorMid, 1.0f},
                  {stuckTimeFar, anchorFar, 2.5f}};
    for (Track& t : tracks) {
        t.time += dt;
        if (Vec3Length(p - Vec3{t.anchor[0], t.anchor[1], t.anchor[2]}) > t.range) {
            t.time = 0;
            t.anchor[0] = p.x;
            t.anchor[1] = p.y;
            t.anchor[2] = p.z;
        }
    }
}
