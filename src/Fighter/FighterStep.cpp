// One fixed step of a fighter: time, facing, spacing, root motion, contacts, gravity, thrown
// weapons, combos and hits, pick-up, knock-out, animation, body and capsules.
#include "Common.h"
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "engine/input/Timer.h"
#include "engine/physics/FighterCollider.h"
#include "game/GameSettings.h"
#include "game/Weapon.h"
#include "game/World.h"
#include "profile/Profile.h"

#include <algorithm>
#include <cmath>

namespace {

// Advances one fighter by a fixed step against its opponent. Move updates the clock, distance and
// heading, then either lets the root follow the ragdoll or applies spacing, root motion, contact
// corrections and gravity. Combos, hits, pick-up and knock-out follow, and only then are the
// skeleton, body, capsules and held weapon brought to the new state. SeparateFromOpponent also
// writes the opponent's position, so a step of one fighter moves both. health decides between
// animation and knock-out, and KnockOut switches the ragdoll on once enough of the current move
// has played.
constexpr float kFacingPi = 3.1415927410125732f;
constexpr float kFacingOffset = 0.1745329350233078f;
constexpr float kSpacing = 0.74f;
// Slightly more than kSpacing, so forward motion is already blocked just before the fighters are
// pushed apart.
constexpr float kCloseContact = 0.75f;

Vec3 Load3(const float v[3]) {
    return {v[0], v[1], v[2]};
}

void Store3(float v[3], const Vec3& p) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

Vec3 Ground(const Vec3& v) {
    return {v.x, 0, v.z};
}

// Knock-out push by the bare reaction being played.
float KnockOutImpulse(MoveId bare) {
    // The ids are bare moves, so the caller converts first; a weapon variant could otherwise fall
    // into the default push.
    switch (bare) {
        case 89:
        case 93:
        case 138:
        case 142:
        case 144:
        case 146:
        case 148:
            return 0;
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
        case 13:
        case 44:
        case 48:
        case 51:
        case 52:
        case 53:
        case 60:
        case 61:
        case 62:
        case 140:
        case 152:
            return 10000;
        case 32:
        case 38:
            return 15000;
        default:
            return 20000;
    }
}

// How much of a combo defence plays before a knocked-out defender falls; 0 for other moves.
double ComboFallFraction(MoveId m) {
    switch (m) {
        case 132:
            return 0.8;
        case 134:
            return 0.55;
        case 136:
            return 0.75;
        case 138:
        case 140:
        case 142:
            return 0.7;
        case 144:
        case 146:
        case 148:
            return 0.6;
        case 150:
        case 152:
            return 0.55;
        case 154:
            return 0.6;
        default:
            return 0;
    }
}

}  // namespace

void CFighter::Move(double dt, bool phase) {
    const Vec3 start = Load3(position);
    // Health is refilled at every step in practice, so damage never adds up to a knock-out there.
    if (g_GameSettings.mode == GameModePracticeOnePlayer ||
        g_GameSettings.mode == GameModePracticeTwoPlayers)
        health = 100;
    if (controller == ControllerPlayer1) {
        if (g_GameSettings.phase == 3) {
            if (ProfileRecord* p = g_Profiles.GetProfile(-1)) {
                double ms = double(p->playTimeMs) + dt * 1000.0;
                p->playTimeMs = uint32_t(uint64_t(ms));
            }
        }
        double d = Row(MoveNone).duration;
        g_FighterProgress = d > 0 ? float((now - moveStart) / d) : 0.0f;
    }
    if (!modelLoaded || !skeletonController || !body || !opponent) return;

    // now is set ahead of Update(dt) below, so all checks in between use the time at the end of
    // this step.
    now = skeletonController->GetTime() + dt;
    const MoveDef& cur = Row(MoveNone);
    const Vec3 R = Load3(cur.rootMotion) * float(1 + jumpFromRun);
    {
        Vec3 own = Pelvis(), other = opponent->Pelvis();
        float dx = own.x - other.x, dz = own.z - other.z;
        distance = std::sqrt(dx * dx + dz * dz);
    }
    auto aim = [](const CFighter& f) {
        float a = -f.heading - kFacingOffset;
        Vec3 r = f.ReferencePoint();
        return Vec3{r.x - 10 * std::cos(a), 0, r.z - 10 * std::sin(a)};
    };
    {
        Vec3 ownAim = aim(*this), otherAim = aim(*opponent);
        float angle = AngleOfVector(ownAim.x - otherAim.x, ownAim.z - otherAim.z);
        // The heading comes from the line between two points, each 10 units from a fighter along
        // its facing. It is frozen only while both moves have keepFacing.
        if (!(cur.keepFacing && Row(opponent->currentMove).keepFacing))
            heading = kFacingPi - angle - kFacingOffset;
    }

    if (InRagdoll()) {
        Vec3 p = Pelvis();
        SetPosition(p.x, 0, p.z);
    } else {
        if (distance < kCloseContact && !(cur.flags & MoveCombo) && collider)
            collider->flags[ColliderFront] = 1;
        SeparateFromOpponent();
        // The flags are compared with root motion in the fighter's own axes, before rotation:
        // positive x is front, positive z is left. One blocked direction cancels the whole motion
        // of this step.
        bool blocked = collider && ((collider->flags[ColliderFront] && R.x > 0) ||
                                    (collider->flags[ColliderBack] && R.x < 0) ||
                                    (collider->flags[ColliderLeft] && R.z > 0) ||
                                    (collider->flags[ColliderRight] && R.z < 0));
        if (!blocked && cur.duration > 0) {
            Vec3 r = Vec3TransformCoord(R, MatrixRotationY(heading + kFacingOffset));
            // rootMotion is the travel of the whole move, spread evenly over its duration. With
            // 1.2 units in 0.6 s, a step of 0.01 s moves 0.02.
            Store3(position, Load3(position) + r * float(dt / cur.duration));
        }
        if (dt > 0 && collider) {
            collider->push[1] = 0;
            position[0] -= collider->push[0];
            position[2] -= collider->push[2];
        }
        float base[3] = {position[0], position[1], position[2]};
        CorrectContacts(base, dt);
        // The drop since prevPosition serves as the falling speed. From rest at height 1 with dt
        // 0.01, the first step falls about 0.0005 and the next about 0.001. Upward movement is not
        // carried on.
        float fall = std::min(position[1] - prevPosition[1], 0.0f);
        position[1] = position[1] + fall - float(9.81 * dt * dt * 0.5);
        if (position[1] < 0) position[1] = 0;
        // base is the position before the fall, so the next step finds this step's drop in the
        // difference. Storing the final position would restart the fall every time.
        Store3(prevPosition, Load3(base));
        ReactToThrownWeapon();
    }

    UpdateCombo();
    CheckHit();

    // Computed only now, because a thrown weapon may have changed the move and its start above.
    double elapsed = now - moveStart;
    if (currentMove == MovePick && !weapon && elapsed > moves[MovePick].duration / 2)
        TakeWeapon(FindNearestWeapon(-1));
    if (currentMove == MoveDuckPick && !weapon && elapsed > moves[MoveDuckPick].duration / 2)
        TakeWeapon(FindNearestWeapon(-1));

    if (health > 0)
        body->SetRagdoll(false);
    else
        KnockOut(elapsed);

    Update(dt);

    // While animated, the body follows the bones just posed by Update. In the ragdoll the body is
    // not set from them.
    if (!InRagdoll()) {
        body->SetFromBones(bones, phase ? 1 : 0);
    } else {
        body->GetBoneMatrices();
        ThrowWeapon(nullptr);
    }

    if (collider) {
        // Removes the model scale, so scale must not be zero; a scale of 2 gives a factor of 0.5.
        float inv = 1.0f / scale;
        Mat4 m = MatrixScaling(inv, inv, inv) * world;
        world = m;
        Vec3 pelvis = Pelvis(), neck = BonePoint(BoneNeck);
        m.m[3][0] = pelvis.x;
        m.m[3][1] = 0;
        m.m[3][2] = pelvis.z;
        collider->PlaceFirst(m);
        // The height stays 0, so both capsules are placed at ground level, one under the pelvis
        // and one under the neck.
        m.m[3][0] = neck.x;
        m.m[3][2] = neck.z;
        collider->PlaceSecond(m);
    }
    if (weapon && bones[BoneRightHand]) {
        float inv = 1.0f / scale;
        weapon->SetTransform(MatrixScaling(inv, inv, inv) * *bones[BoneRightHand]);
    }
    if (controller == ControllerPlayer1) {
        // A single step counts for at most 1 unit, however far the position jumped.
        if (ProfileRecord* p = g_Profiles.GetProfile(-1))
            p->distance += std::min(Vec3Length(Load3(position) - start), 1.0f);
    }
}

void CFighter::SeparateFromOpponent() {
    CFighter& o = *opponent;
    const MoveDef& own = Row(MoveNone);
    const MoveDef& other = Row(o.currentMove);
    const double elapsed = now - moveStart;
    // While both play a combo, the distance follows their root motions instead of kSpacing, until
    // pairContactEnd.
    if ((own.flags & MoveCombo) && (other.flags & MoveCombo) && elapsed <= own.pairContactEnd) {
        if (health <= 0 || o.InRagdoll()) return;
        float f = 1.0f;
        if (currentMove >= 137 && currentMove <= 140) f = 0.9f;
        if (currentMove == 153 || currentMove == 154) f = 0.8f;
        float t = own.duration > 0 ? float(elapsed / own.duration) : 0.0f;
        // With f = 1 and a summed x motion of 0.5, the wanted distance is 1 at the start and 0.75
        // halfway through.
        Vec3 D = (Load3(other.rootMotion) + Load3(own.rootMotion)) * t - Vec3{f, 0, 0};
        float wanted = Vec3Length(D);
        float dx = position[0] - o.position[0], dz = position[2] - o.position[2];
        float actual = std::sqrt(dx * dx + dz * dz);
        if (wanted != actual) {
            Vec3 n = Vec3Normalize({dx, 0, dz});
            Vec3 c = n * ((wanted - actual) * 0.5f);
            // Each fighter moves at most about 0.01 per call, which spreads a large error over
            // several steps.
            if (Vec3Length(c) > 0.01f) c = Vec3Normalize(c) * 0.009999999776482582f;
            Store3(position, Load3(position) + c);
            Store3(o.position, Load3(o.position) - c);
        }
    } else if (distance < kSpacing) {
        // Each fighter takes half of the missing distance: at 0.70 both move 0.02 apart.
        Vec3 n = Vec3Normalize(Ground(Pelvis() - o.Pelvis()));
        Vec3 c = n * ((kSpacing - distance) * 0.5f);
        Store3(position, Load3(position) + c);
        Store3(o.position, Load3(o.position) - c);
    }
}

void CFighter::CorrectContacts(float base[3], double dt) {
    Vec3 sum = Load3(body->contactForce), strongest = Load3(body->strongestContact);
    Vec3 F = Vec3Length(sum) >= Vec3Length(strongest) ? sum : strongest;
    Vec3 W = F * float(dt * dt);
    // Weak contacts are ignored: with dt 0.01 the force must reach 10000 to count.
    if (Vec3Length(W) < 1) W = {0, 0, 0};
    if (!body->propBodies[0] || !body->propBodies[1]) return;
    Vec3 N = Load3(body->propNormal);
    Vec3 P = N * body->propDepth;
    const float* at = body->propPoint;
    dVector3 va, vb;
    dBodyGetPointVel(body->propBodies[0], at[0], at[1], at[2], va);
    dBodyGetPointVel(body->propBodies[1], at[0], at[1], at[2], vb);
    Vec3 rel{float(vb[0] - va[0]), float(vb[1] - va[1]), float(vb[2] - va[2])};
    P = P + N * (Vec3Dot(N, rel) * float(g_PhysicsStep));
    float lw = Vec3Length(W), lp = Vec3Length(P);
    // The force gives the direction and P the length. base is left alone here, unlike in the
    // correction below.
    if (lw < lp && lw > 0) Store3(position, Load3(position) + W * (lp / lw));
    if (Vec3Dot(N, P) > 0) {
        float L = std::sqrt(P.x * P.x + P.z * P.z);
        // Depth up to 0.03 is tolerated and one call corrects at most 0.05: a horizontal depth of
        // 0.06 moves the fighter 0.03, and 0.2 moves it 0.05.
        float c = std::min(std::max(L - 0.03f, 0.0f), 0.05f);
        float e = std::clamp(P.y + 0.03f, -0.05f, 0.0f);
        Vec3 delta = L != 0 ? Vec3{c * P.x / L, e, c * P.z / L} : Vec3{0, e, 0};
        Store3(position, Load3(position) - delta);
        // Shifting base as well keeps this correction out of the next step's falling speed.
        Store3(base, Load3(base) - delta);
    }
}

void CFighter::ReactToThrownWeapon() {
    if (!(body->hitSpeed > 5.0f) || MoveIsReaction(MoveNone)) return;
    CWeapon* w = body->hitWeapon;
    if (!w || !(g_Timer.GetTime() - w->throwTime < 5.0) || w->owner == controller) return;
    MoveId reaction = MoveNone;
    float damage = 0;
    float height = body->hitPoint[1];
    // Duck block is tested before ducking, since a duck block also counts as ducking and would
    // take full damage. Blocking lets a tenth through: 2 of 20.
    if (MoveIsDuckBlock(MoveNone)) {
        reaction = MoveDuckBlock1Reaction;
        damage = 0.1f * w->damageBonus;
    } else if (MoveIsDucking(MoveNone)) {
        reaction = MoveDuck4Reaction;
        damage = w->damageBonus;
    } else if (Row(MoveNone).flags & MoveBlock) {
        reaction = MoveBlock1Reaction;
        damage = 0.1f * w->damageBonus;
    } else if (height > 1.3f) {
        reaction = MovePunch1Reaction;
        damage = w->damageBonus;
    } else if (height > 0.3f) {
        reaction = MoveDuckKick1Reaction;
        damage = w->damageBonus;
    }
    if (reaction == MoveNone) return;
    SetMove(reaction);
    health -= damage;
}

void CFighter::KnockOut(double elapsed) {
    Trace(controller == ControllerPlayer1 ? "zawodnik 1 wykitował" : "zawodnik 2 wykitował",
          "Fighter\\Fighter", "CFighter::Move", __LINE__);
    const MoveDef& cur = Row(MoveNone);
    const double T = cur.duration;
    const bool comboReaction = (cur.flags & MoveReaction) && (cur.flags & MoveCombo);
    const double fraction = ComboFallFraction(currentMove);
    // Ordinary moves fall after a quarter of their duration, combo reactions only past their own
    // fraction: move 132 lasting 2 s falls after 1.6 s.
    bool falls = (elapsed > T / 4 && !comboReaction) || (fraction > 0 && elapsed > fraction * T);
    if (!falls) return;
    // The push is given only on the way into the ragdoll, not again at each later step.
    if (!InRagdoll()) {
        Vec3 away = Vec3Normalize(Ground(ReferencePoint() - opponent->ReferencePoint()));
        Vec3 impulse = away * KnockOutImpulse(ToBareMove(currentMove));
        float f[3] = {impulse.x, impulse.y, impulse.z};
        body->AddForce(f);
    }
    body->SetRagdoll(true);
    DropWeapon();
}
