// The move table of a loaded fighter, its queries, and the requests that change moves.
#include "Common.h"
#include "Fighter/Fighter.h"
#include "Fighter/FighterBody.h"
#include "engine/sound/GameAudio.h"
#include "engine/sound/Sfx.h"
#include "game/Weapon.h"
#include "platform/sys/Sys.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// A quarter turn, which brings the +x direction of heading 0 round to the -z that CreateJoints
// expects.
constexpr float kCalibrationHeading = 1.5707964f;

// The fighter sound slot of each move; -1 for none.
struct SoundSlots {
    std::array<int8_t, kMoveCount> slot{};
    constexpr void Set(std::initializer_list<int> ids, int s) {
        for (int id : ids) slot[size_t(id)] = int8_t(s);
    }
    constexpr SoundSlots() {
        for (auto& s : slot) s = -1;
        // Each combo move has a slot of its own, from 131 in slot 0 to 154 in slot 23; the moves
        // below share one slot per group.
        for (int id = 131; id <= 154; ++id) slot[size_t(id)] = int8_t(id - 131);
        Set({129, 130}, 24);
        Set({27, 28, 91, 92, 95, 96, 97, 98}, 25);
        Set({93, 94}, 26);
        Set({14, 15, 67, 68}, 27);
        Set({8, 9, 10, 60, 61, 62}, 28);
        Set({11, 12, 13, 63, 64, 65}, 29);
        Set({42, 43}, 30);
        Set({46, 47}, 31);
        Set({111, 112, 123, 124, 125, 126}, 32);
        Set({115, 116}, 33);
        Set({83, 84}, 34);
        Set({87, 88}, 35);
        Set({29, 30}, 36);
        Set({36}, 37);
        Set({99, 119}, 38);
        Set({105, 106, 121, 122}, 39);
        Set({71}, 40);
        Set({77}, 41);
        Set({31}, 42);
        Set({37}, 43);
        Set({100, 120}, 44);
        Set({72}, 45);
        Set({78}, 46);
        Set({44, 45, 75, 76}, 47);
        Set({48, 49, 81, 82}, 48);
        Set({113, 114}, 49);
        Set({117, 118}, 50);
        Set({85, 86}, 51);
        Set({89, 90}, 52);
        Set({32, 33, 51, 52, 53}, 53);
        Set({38, 39}, 54);
        Set({73, 74}, 55);
        Set({79, 80}, 56);
        Set({101, 102}, 57);
        Set({107, 108}, 58);
        Set({34, 35}, 59);
        Set({40, 41}, 60);
        Set({103, 104, 109, 110}, 61);
    }
};
constexpr SoundSlots kSoundSlots;

bool OneOf(MoveId id, std::initializer_list<MoveId> ids) {
    for (MoveId m : ids)
        if (m == id) return true;
    return false;
}

bool IsHitReaction(MoveId w) {
    return OneOf(w, {32,  33,  34,  35,  38,  39,  40,  41,  44,  45,  48,  49, 73,
                     74,  75,  76,  79,  80,  81,  82,  85,  86,  89,  90,  93, 94,
                     101, 102, 103, 104, 107, 108, 109, 110, 113, 114, 117, 118});
}

bool IsBlockOrDuckReaction(MoveId w) {
    return (w >= 8 && w <= 13) || (w >= 51 && w <= 53) || (w >= 60 && w <= 65);
}

// How far into a combo attack it is cut when it does not connect.
enum CutCondition { CutFull, CutReach, CutAlways };
struct ComboCut {
    double fraction;
    CutCondition condition;
};
// Indexed by (id - 131) / 2 for the odd attack ids 131 to 153: move 135 takes row 2 and is cut
// past 0.4 of its length if the opponent is out of reach.
constexpr ComboCut kComboCuts[12] = {
    {0.27, CutFull},   {0.6, CutFull},   {0.4, CutReach}, {0.2, CutFull},
    {0.25, CutAlways}, {0.2, CutFull},   {0.25, CutFull}, {0.45, CutFull},
    {0.2, CutFull},    {0.47, CutReach}, {0.5, CutFull},  {0.51, CutFull},
};

void Refuse(const char* path, const char* why) {
    std::fprintf(stderr, "The fighter model %s cannot be used: %s\n", path ? path : "(none)", why);
}

}  // namespace

HResult CFighter::Load(const char* path, bool skipSkeleton) {
    Trace(path, "Fighter\\Fighter", "CFighter::Load", __LINE__);
    // Stays 0 on every refusal below, and SetMove and UpdateCombo then do nothing.
    modelLoaded = 0;
    if (Failed(CAnimMesh::LoadModel(path, skipSkeleton)) || !skeletonController || !skeletonRoot) {
        Refuse(path, "the model or the skeleton does not load");
        return kFail;
    }
    for (MoveDef& m : moves) m = MoveDef{};
    FindAnimation(moves[MoveNone], kMoveRows[MoveNone].animation);
    for (MoveId id = 0; id < MoveNone; ++id) {
        const MoveRow& r = kMoveRows[id];
        MoveDef& m = moves[id];
        FindAnimation(m, r.animation);
        // Written as a negation so that a NaN length is refused too.
        if (!(m.duration > 0)) {
            // A move without length would stall the fight and divide by zero.
            std::fprintf(stderr, "The skeleton has no animation \"%s\".\n", r.animation);
            Refuse(path, "an animation set of the moves is missing or empty");
            return kFail;
        }
        m.priority = r.priority;
        m.flags = r.flags;
        m.speed = r.speed;
        for (int k = 0; k < 3; ++k) m.rootMotion[k] = r.rootMotion[k];
        m.reach = r.reach;
        // A negative hitStart keeps the default hit window of MoveDef.
        if (r.hitStart >= 0) {
            m.hitStart = r.hitStart;
            m.hitEnd = r.hitEnd;
        }
        m.keepFacing = r.keepFacing;
        if (r.pairContactEnd > 0) m.pairContactEnd = r.pairContactEnd;
    }
    FindBones(skeletonRoot);
    for (Mat4* b : bones) {
        if (b) continue;
        Refuse(path, "the skeleton lacks a bone of the fighter");
        return kFail;
    }
    // Turns the rows into played seconds and the fighter's size. The duration is divided first
    // because the fractions are multiplied by the result: 3 s at speed 1.5 become 2 s, and a
    // hitStart of 0.25 becomes 0.5 s. Each load fills the rows afresh, so the scaling does not
    // accumulate.
    for (MoveDef& m : moves) {
        m.duration = m.duration / m.speed;
        m.hitStart *= m.duration;
        m.hitEnd *= m.duration;
        m.pairContactEnd = float(m.pairContactEnd * m.duration);
        for (float& c : m.rootMotion) c *= sizeFactor;
        m.reach *= sizeFactor;
    }
    modelLoaded = 1;

    // SetMove returns at once unless modelLoaded is set, hence the flag above. The joints are
    // built from how the parts stand, so the fighter is moved to the origin, posed there and then
    // put back.
    SetMove(MoveCalibration);
    float keptPosition[3] = {position[0], position[1], position[2]};
    float keptHeading = heading;
    SetPosition(0, 0, 0);
    heading = kCalibrationHeading;
    Update(0.01);
    Update(0.01);
    if (body) {
        body->SetFromBones(bones, 2);
        body->CreateJoints();
    }
    SetPosition(keptPosition[0], keptPosition[1], keptPosition[2]);
    heading = keptHeading;
    // Accepted because the calibration move locks only until its own start. The parts must then be
    // set again, as they still stand at the origin.
    SetMove(MoveStand);
    Update(0.0001);
    if (body) body->SetFromBones(bones, 2);
    return kOk;
}

// MoveNone means the current move, and an id outside the table falls back to the MoveNone row, so
// the reference is valid for any id.
const MoveDef& CFighter::Row(MoveId id) const {
    if (id == MoveNone) id = currentMove;
    if (id < 0 || id >= kMoveCount) id = MoveNone;
    return moves[id];
}

bool CFighter::HasFlags(MoveId id, uint32_t flags) const {
    return (Row(id).flags & flags) == flags;
}

bool CFighter::MoveIsStandBlock(MoveId id) const {
    return HasFlags(id, MoveStanding | MoveBlock);
}
bool CFighter::MoveIsDuckBlock(MoveId id) const {
    return HasFlags(id, MoveDucking | MoveBlock);
}
bool CFighter::MoveIsDucking(MoveId id) const {
    return HasFlags(id, MoveDucking);
}
bool CFighter::MoveIsStanding(MoveId id) const {
    return HasFlags(id, MoveStanding);
}
bool CFighter::MoveIsAirborne(MoveId id) const {
    return HasFlags(id, MoveAirborne);
}
bool CFighter::MoveIsAttack(MoveId id) const {
    return HasFlags(id, MoveAttack);
}
bool CFighter::MoveIsKick(MoveId id) const {
    return HasFlags(id, MoveAttack | MoveKickFlag);
}
bool CFighter::MoveIsReaction(MoveId id) const {
    return HasFlags(id, MoveReaction);
}
bool CFighter::MoveIsCombo(MoveId id) const {
    return HasFlags(id, MoveCombo);
}

// A held weapon with reach 0 keeps the bare-handed moves.
MoveId CFighter::ToWeaponMove(MoveId id) const {
    if (weapon && weapon->reach != 0 && id >= 0 && id <= 125) return WeaponVariantOf(id);
    return id;
}

MoveId CFighter::ToBareMove(MoveId id) const {
    if (weapon && id >= 1 && id <= 126) return BareMoveOf(id);
    return id;
}

// Takes the row of the variant that the held weapon plays, already scaled by size. The weapon's
// own reach is added for six moves only, matched by the id before conversion.
float CFighter::GetReach(MoveId id) const {
    if (id == MoveNone) id = currentMove;
    float reach = Row(ToWeaponMove(id)).reach;
    if (weapon && OneOf(id, {29, 36, 99, 105, 71, 77})) reach += weapon->reach;
    return reach;
}

float CFighter::LockLeft(double t) const {
    return lockUntil - float(t);
}

// The lock is a float, so times are rounded alike before comparing. Near 100 s floats lie about
// 0.0000076 apart, and an unrounded double could still seem locked right after a release.
void CFighter::ReleaseLock(double t) {
    lockUntil = float(t);
}

// Treats the id as a request: it may be swapped for a transition, and it is dropped without notice
// while the lock holds. Once accepted, it sets the lock, then starts sound and animation and
// extends the history. Whatever is read about the old move has to be read before currentMove is
// replaced.
void CFighter::SetMove(MoveId id) {
    if (!modelLoaded || !skeletonController) return;
    const double T = skeletonController->GetTime();
    now = T;
    if (id < 0 || id >= MoveNone) return;

    // Ducking is entered through MoveDuckOn and left through MoveDuckOff. The replaced request is
    // not remembered, so the caller has to ask again after the transition.
    if (id == MoveDuck && !MoveIsDucking(MoveNone)) id = MoveDuckOn;
    if (!(moves[id].flags & (MoveDucking | MoveCombo)) && id != MoveDuckPunch2 &&
        (currentMove == MoveDuck || currentMove == MoveDuckOn))
        id = MoveDuckOff;

    const MoveId B = ToBareMove(currentMove);
    const double E = T - moveStart;
    bool release = false;
    // Lists which requests may break off which current move, compared by bare id. Releasing only
    // sets the lock to now; the priority test further down then lets the request through.
    switch (id) {
        case 57:
            release = B != 87;
            break;
        case 55:
            release = B == 57;
            break;
        case 6:
            release = OneOf(B, {67, 69, 59});
            break;
        case 16:
            release = B != 6;
            break;
        case 14:
            release = B == 16;
            break;
        case 69:
            release = B != 87;
            break;
        case 67:
            release = B == 69;
            break;
        case 59:
            release = OneOf(B, {14, 16, 6});
            break;
        case 99:
        case 105:
        case 111:
        case 115:
            // The jump gives up its lock only in its first third: for a jump of 0.9 s, during the
            // first 0.3 s.
            release = B == 91 && E < moves[91].duration / 3;
            break;
        case 119:
        case 121:
        case 123:
        case 125:
            release = (B == 95 || B == 27) && E < moves[95].duration / 3;
            break;
        case 26:
            release = currentMove == MoveStepForward;
            break;
        case 29:
            // Repeated requests alternate the punches: in the last third of 29 the lock opens and
            // MovePunch1L follows, and in the last third of 30 comes 29 again. For a punch of 0.6
            // s that is the final 0.2 s.
            if (B == 29 && LockLeft(T) < float(moves[29].duration / 3)) {
                release = true;
                id = MovePunch1L;
            } else if (B == 30 && LockLeft(T) < float(moves[30].duration / 3)) {
                release = true;
            }
            break;
        default:
            break;
    }
    if (release) ReleaseLock(T);

    const MoveId W = ToWeaponMove(id);
    const MoveDef& N = moves[W];
    // A reaction gets through whatever lock is running.
    if (N.priority == PriorityReaction) ReleaseLock(T);
    lastMoveDef = Row(MoveNone);
    const MoveDef& C = lastMoveDef;
    // The last 0.1 s of an attack's lock already gives way to equal priority; before that only a
    // higher priority breaks it.
    if (LockLeft(T) < 0.1f && N.priority == C.priority && (C.flags & MoveAttack)) ReleaseLock(T);
    if (lockUntil > float(T) && N.priority <= C.priority) return;

    attackPending = 1;
    jumpFromRun = 0;
    const double d = N.duration;
    double blend = 0.1, hold = 10000, O = 0;
    bool force = false;
    auto lock = [&](double t) { lockUntil = float(t); };
    const bool fromJump = OneOf(currentMove, {91, 92, 95, 96, 27, 28});
    bool lift = false;
    if (W == 26) {
        lock(T + d / 4);
    } else if (W == 27 || W == 28) {
        lock(T + d - 0.3);
        hold = d;
        blend = 0.2;
        force = true;
        // Puts moveStart 0.2 s into the past, so the move begins as if already 0.2 s old. With d =
        // 1 the lock ends at T + 0.7, when the move's age is 0.9 s.
        O = -0.2;
    } else if (W >= 127 && W <= 130) {
        lock(T + d - 0.05);
        hold = d - 0.05;
    } else if (W >= 0 && W <= 5) {
        lock(T + d);
        if (W == 3 || W == 4) blend = 0.00001;
        // Replaces the lock just set: out of a duck block only the 0.15 s of blending stay locked.
        if (MoveIsDuckBlock(MoveNone)) {
            lock(T + 0.15);
            blend = 0.15;
        }
    } else if ((W >= 14 && W <= 17) || W == 6 || W == 7) {
        if (W >= 14) {
            lock(T + d);
            hold = d - 0.01;
        }
        blend = 0.05;
        if (MoveIsDucking(MoveNone)) {
            lock(T + 0.15);
            blend = 0.15;
        }
    } else if (W >= 55 && W <= 58) {
        lock(T + d);
        hold = d - 0.01;
        blend = 0.05;
    } else if (W == 50 || W == 54) {
        blend = 0.05;
    } else if ((W >= 67 && W <= 70) || W == 59 || W == 66) {
        if (W >= 67) {
            lock(T + d);
            hold = d - 0.02;
        }
        blend = MoveIsStandBlock(MoveNone) ? 0.15 : 0.05;
    } else if (W == 71) {
        lock(T + d + 0.2);
        hold = d;
        blend = 0.05;
        force = true;
    } else if (OneOf(W, {72, 78, 83, 84, 87, 88})) {
        lock(T + d);
        hold = d;
        blend = 0.05;
        force = true;
    } else if (W == 77) {
        lock(T + d);
        hold = d - 0.05;
        blend = 0.05;
        force = true;
    } else if (W >= 18 && W <= 25) {
        lock(T + d - 0.05);
    } else if (OneOf(W, {91, 92, 95, 96, 97, 98})) {
        lock(T + d - 0.1);
        hold = d;
        force = true;
    } else if (OneOf(W, {99, 100, 105, 106, 111, 112, 115, 116}) || (W >= 119 && W <= 126)) {
        // An attack out of a jump goes on with the jump's clock. If the jump began 0.25 s ago and
        // d is 1, O is -0.25, the lock lasts 0.65 s and the hold 0.75 s.
        if (fromJump) O = moveStart - T;
        lock(T + d - 0.1 + O);
        hold = d + O;
        force = true;
        if (W >= 119 && OneOf(currentMove, {26, 27, 28})) jumpFromRun = 1;
    } else if (OneOf(W, {29, 30, 31, 36, 37, 46, 47})) {
        lock(T + d);
        hold = d;
        blend = 0.05;
        force = true;
    } else if (W == 42 || W == 43) {
        lock(T + d + 0.3);
        hold = d;
        blend = 0.05;
        force = true;
    } else if (IsHitReaction(W) || IsBlockOrDuckReaction(W)) {
        lock(T + d - 0.05);
        hold = d - 0.05;
        blend = C.priority == PriorityReaction ? 0.2 : 0.1;
        force = true;
        lift = IsHitReaction(W);
    } else if (W == MoveCalibration) {
        lock(T);
        blend = 0.000001;
        force = true;
    } else if (W >= 131 && W <= 154 && (W % 2) == 1) {
        lock(T + d - 0.05);
        hold = d - 0.05;
        force = true;
    } else if (W >= 131 && W <= 154) {
        // The victim of a combo joins the attacker's clock: if the attack is 0.1 s old, O is -0.1
        // and lock and hold end 0.1 s sooner. The age uses the opponent's own now, since each
        // fighter reads time from its own skeleton.
        if (opponent) O = opponent->moveStart - opponent->now;
        lock(T + d - 0.05 + O);
        hold = d - 0.05 + O;
        force = true;
    } else if (W >= MoveFirstPose && W <= MoveLastPose) {
        lock(T + d);
        hold = d - 0.05;
        blend = 0.3;
    }
    if (lift && bones[BonePelvis]) {
        // A fighter hit in the air starts the reaction up there: with position[1] at 0 and the
        // pelvis at 1.6, the position rises to 0.6.
        float h = bones[BonePelvis]->m[3][1] - position[1];
        if (h > 1.1f) {
            position[1] = std::fmax(h - 1, 0.0f);
            rootLockY = 0.1;
        }
    }

    // Has to run before currentMove changes, because PlayMoveSound asks whether the move being
    // left is a combo. An attack passes the age of the old move, a reaction the age of the
    // opponent's move, so that the sound can join in step.
    if (N.flags & MoveAttack)
        PlayMoveSound(W, float(E));
    else if (opponent && (N.flags & MoveReaction))
        PlayMoveSound(W, float(opponent->now - opponent->moveStart));
    else
        PlayMoveSound(W, 0);

    // Restarting the same move, or leaving one that keeps its facing, switches almost without
    // blending.
    if (W == currentMove || Row(MoveNone).keepFacing) blend = 0.0001;

    currentMove = W;
    // The move's own clock starts O before now, in step with what it continues.
    moveStart = T + O;
    // O counts played seconds while the animation runs at its own speed, so -0.2 at speed 1.5
    // becomes -0.3.
    SetAnimation(N.animSet, N.speed * O, blend, float(N.speed), float(hold), force);

    // Newest first. Repeats of the newest entry, MoveStand and MoveBlockOn are left out, and the
    // oldest of the 20 falls off.
    if (W != moveHistory[0] && W != MoveStand && W != MoveBlockOn) {
        for (int i = kMoveHistory - 1; i > 0; --i) moveHistory[i] = moveHistory[i - 1];
        moveHistory[0] = W;
    }
}

void CFighter::PlayMoveSound(MoveId id, float playPosition) {
    int player = controller == ControllerPlayer1 ? 0 : 1;
    int s = id >= 0 && id < kMoveCount ? kSoundSlots.slot[size_t(id)] : -1;
    CSfx* sfx = s >= 0 ? g_FighterSounds[player][s] : nullptr;
    const bool leavingCombo = MoveIsCombo(MoveNone);
    // Only a combo's sound is cut short; after any other move the old sound is not stopped here.
    if (moveSound && leavingCombo) moveSound->Stop();
    if (sfx) {
        const MoveDef& r = moves[id];
        bool comboReaction = (r.flags & MoveReaction) && (r.flags & MoveCombo);
        bool airAttack = (r.flags & MoveAirborne) && (r.flags & MoveAttack);
        if (comboReaction || airAttack) sfx->SetPlayPosition(playPosition);
        sfx->SetPosition({position[0], position[1], position[2]});
        sfx->Play(true);
        if (!leavingCombo) {
            // Varies repeated sounds: a draw of 500 gives volume 1.05. A sound that follows a
            // combo move skips this.
            sfx->SetVolume(0.8f + float(EffectRand() % 1000) / 2000.0f);
            sfx->SetFrequency(42000 + EffectRand() % 4000);
        }
    }
    moveSound = sfx;
}

void CFighter::UpdateCombo() {
    if (!modelLoaded) return;
    const MoveId m = currentMove;
    const double E = now - moveStart;
    const double d = Row(MoveNone).duration;
    // ThrowWeapon clears weapon, so the throw happens once although the condition stays true.
    if ((m == MoveThrow || m == MoveDuckThrow) && weapon && E > 0.3) ThrowWeapon(nullptr);
    if (m >= 131 && m <= 153 && (m % 2) == 1) {
        const ComboCut& cut = kComboCuts[(m - 131) / 2];
        if (E > cut.fraction * d) {
            // True while the opponent plays the paired reaction, the even id after the attack's:
            // the combo has connected and is not cut.
            bool defended = opponent && opponent->currentMove == m + 1;
            bool outOfReach = distance > moves[m].reach;
            bool holds = true;
            if (cut.condition == CutFull)
                holds = (opponent && (opponent->MoveIsDucking(MoveNone) ||
                                      (opponent->Row(MoveNone).flags & MoveBlock))) ||
                        outOfReach;
            else if (cut.condition == CutReach)
                holds = outOfReach;
            if (!defended && holds) {
                // The cut starts no move itself; it opens the lock for the next request and moves
                // the position under the pelvis, where the combo has carried the body.
                ReleaseLock(now);
                rootLockXZ = 0.1;
                SnapToPelvis(true);
            }
        }
    }
    if (m == MoveWeaponCombo5Attack && E > 0.74 * d && weapon && opponent) {
        Vec3 own = ReferencePoint(), other = opponent->ReferencePoint();
        Vec3 dir{other.x - own.x, 0, other.z - own.z};
        // With both fighters on one spot the direction stays zero, and the weapon gets only the
        // downward speed of 1.5.
        if (Vec3Length(dir) > 0) dir = Vec3Normalize(dir);
        dir = Vec3TransformCoord(dir * 20.0f, MatrixRotationY(-0.1f));
        float v[3] = {dir.x, -1.5f, dir.z};
        ThrowWeapon(v);
    }
    if (m >= 132 && m <= 154 && (m % 2) == 0 && E > 0.2) DropWeapon();
}

void CFighter::Start() {
    Trace("CFighter::Start", "Fighter\\Fighter", "CFighter::Start", __LINE__);
    // Set directly instead of through SetMove, so no lock, priority, sound or history entry is
    // involved.
    currentMove = weapon && weapon->reach != 0 ? MoveStandWeapon : MoveStand;
    idleTimer = float(20 + GameRand() % 10);
    SetAnimation(moves[currentMove].animSet, 0, 0.5, 1, 100, true);
    lockUntil = 0;
}
