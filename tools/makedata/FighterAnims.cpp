// The fighters' moves. A move's duration is its set's period divided by its speed, and its
// hit window a fraction of that, so each attack holds its striking hand or foot out over
// the fractions of its window, at the distance its reach gives between the two pelvises
// (an opponent's body starts about 0.2 m in front of its pelvis). Root motion belongs to
// the move table: the pelvis never leaves x = z = 0 here, and steps slide the planted foot
// back at the speed the table carries the body.
#include "makedata/FighterAnims.h"

#include <algorithm>
#include <cmath>

namespace {

// Indices into the two-element arrays of a pose (hand, elbow, foot, knee and so on). Loops run
// over 0 and 1 and compare with L to choose the sign of the sideways offset, so the values must
// stay 0 and 1.
constexpr int L = 0, R = 1;

// One pose at a moment of a set. The time is a fraction of the set from 0 to 1, not seconds; the
// set's period gives it its real length.
struct Key {
    float at;
    BodyPose pose;
};
using PoseFn = std::function<BodyPose(float)>;

// Turns a list of keys into a function of time that blends between the two keys around t. The list
// must not be empty and must be in ascending order of time, since the search takes the first key
// at or after t. The closure owns its copy of the keys, so it can outlive the caller. Two
// neighbouring keys with the same pose make a hold.
PoseFn Keys(std::vector<Key> keys, bool linear = false) {
    return [keys, linear](float t) {
        // Times at or before the first key give its pose unchanged, which also guarantees that the
        // loop below has a key before t to blend from.
        if (t <= keys.front().at) return keys.front().pose;
        for (size_t i = 1; i < keys.size(); ++i) {
            if (t > keys[i].at) continue;
            // u is how far t lies between the two keys. The lower limit on the divisor keeps the
            // division finite when two keys lie extremely close together.
            float u = (t - keys[i - 1].at) / std::max(1e-6f, keys[i].at - keys[i - 1].at);
            // Smoothstep makes the motion start and stop gently at each key. A quarter of the way,
            // u = 0.25 becomes 0.0625 * 2.5 = 0.156; the middle stays at 0.5.
            if (!linear) u = u * u * (3 - 2 * u);
            return BlendPoses(keys[i - 1].pose, keys[i].pose, u);
        }
        // Reached when t lies beyond the last key, whose pose is then kept.
        return keys.back().pose;
    };
}

// A sine counted in whole turns instead of radians: Wave(0.25) is 1 and a phase of 0.5 flips the
// sign. In a looping set the number of cycles must be whole, or the end will not meet the start.
float Wave(float t, float cycles = 1, float phase = 0) {
    return std::sin(2 * kPi * (t * cycles + phase));
}

// The guard: left foot and fist forward, the rear fist at the chin.
BodyPose Stance() {
    // Most other poses start from this one and change a few fields, so an edit here reaches the
    // attacks, jumps, steps and reactions as well.
    BodyPose p;
    p.height = 0.93f;
    p.yaw = -20;
    p.lean = 6;
    p.twist = 6;
    p.headYaw = 12;
    p.headPitch = 6;
    p.hand[L] = Fwd(-0.1f, 0.0f, 0.3f);
    p.elbow[L] = Fwd(0.3f, -1, 0);
    p.hand[R] = Fwd(0.12f, -0.02f, 0.22f);
    p.elbow[R] = Fwd(-0.3f, -1, 0);
    // A foot flat on the floor sits at height 0.105 in these poses. A foot up on its toes gets a
    // little more together with a pitch, such as 0.13 and 25 for the rear foot in Duck.
    p.foot[L] = Fwd(0.1f, 0.105f, 0.22f);
    p.knee[L] = Fwd(0.3f, 0, 1);
    p.footYaw[L] = 10;
    p.foot[R] = Fwd(-0.16f, 0.105f, -0.2f);
    p.knee[R] = Fwd(-0.3f, 0, 1);
    p.footYaw[R] = 40;
    return p;
}

// The guard let down for idling and for the scripted scenes. The hands hang at -0.42 instead of
// near 0, while the knees keep what Stance gave them.
BodyPose Relaxed() {
    BodyPose p = Stance();
    p.height = 0.96f;
    p.yaw = -8;
    p.lean = 2;
    p.twist = 2;
    p.headYaw = 5;
    p.headPitch = 0;
    p.hand[L] = Fwd(-0.02f, -0.42f, 0.12f);
    p.hand[R] = Fwd(0.02f, -0.42f, 0.1f);
    p.elbow[L] = Fwd(0.3f, -0.5f, -1);
    p.elbow[R] = Fwd(-0.3f, -0.5f, -1);
    p.foot[L] = Fwd(0.14f, 0.105f, 0.08f);
    p.foot[R] = Fwd(-0.15f, 0.105f, -0.08f);
    p.footYaw[L] = 12;
    p.footYaw[R] = 18;
    return p;
}

// Height and lean are changed relative to the pose passed in, so one function serves both guards:
// Stance goes from 0.93 to 0.91 and Duck from 0.55 to 0.53. The hands are overwritten with
// relative offsets but handAbs is left alone, so the pose passed in must not have it set.
BodyPose Block(BodyPose p) {
    p.height -= 0.02f;
    p.lean += 6;
    p.headPitch = 18;
    p.hand[L] = Fwd(-0.13f, 0.14f, 0.2f);
    p.hand[R] = Fwd(0.15f, 0.14f, 0.19f);
    p.elbow[L] = Fwd(0.1f, -1, 0.4f);
    p.elbow[R] = Fwd(-0.1f, -1, 0.4f);
    return p;
}

// The crouch that the low moves start from. DuckAt borrows its height and legs, so a change here
// also moves the low attacks built that way.
BodyPose Duck() {
    BodyPose p = Stance();
    p.height = 0.55f;
    p.lean = 24;
    p.yaw = -15;
    p.headPitch = -14;
    p.foot[L] = Fwd(0.2f, 0.105f, 0.26f);
    p.foot[R] = Fwd(-0.22f, 0.13f, -0.18f);
    p.footPitch[R] = 25;
    p.knee[L] = Fwd(0.6f, 0.3f, 1);
    p.knee[R] = Fwd(-0.6f, 0, 1);
    return p;
}

// The right hand holds the weapon in front of the hip, its head up.
BodyPose Armed(BodyPose p) {
    // The offset on the next line is relative, so the flag must be cleared: read as an absolute
    // position, -0.24 would lie below the floor. This also discards a striking right hand, which
    // is why callers place the weapon hand with Abs after Armed, not before.
    p.handAbs[R] = false;
    p.hand[R] = Fwd(0.02f, -0.24f, 0.3f);
    p.elbow[R] = Fwd(-0.5f, -1, -0.2f);
    p.wristRoll[R] = -20;
    return p;
}

// Applies Armed at each moment of a whole move. The right hand, elbow and wrist roll that f
// produces are replaced throughout, while the rest of the body moves as before.
PoseFn ArmedFn(PoseFn f) {
    return [f](float t) { return Armed(f(t)); };
}

// Lifts a pose off the ground and hangs both feet below it, with tuck drawing them up. At height
// 1.58 and tuck 1 the feet are at 1.58 - 0.85 + 0.45 = 1.18; at 1.2 and tuck 0 they are at 0.35.
// Both feet are overwritten, so a kicking foot has to be set after this call.
BodyPose Airborne(BodyPose p, float height, float tuck) {
    p.height = height;
    for (int s = 0; s < 2; ++s) {
        p.foot[s] = Fwd(s == L ? 0.14f : -0.14f, height - 0.85f + tuck * 0.45f,
                        (s == L ? 0.12f : -0.05f) + tuck * 0.1f);
        p.knee[s] = Fwd(s == L ? 0.2f : -0.2f, 0.3f, 1);
        p.footPitch[s] = 35 - tuck * 15;
    }
    return p;
}

// Up, crouch, push off, fly, land; the strike poses come in between.
std::vector<Key> JumpKeys(float lean) {
    // The keys are returned as a list, not as a finished function, so that JumpStrike can take
    // some out and put its own in. lean tilts the body in flight: 22 for the forward jump and -14
    // for the backward one, halved on the way down. The travel itself does not appear here.
    BodyPose s = Stance(), crouch = Stance(), take = Stance(), land = Stance();
    crouch.height = 0.72f;
    crouch.lean = 20;
    take.lean = lean;
    take = Airborne(take, 1.2f, 0);
    land.height = 0.74f;
    land.lean = 18;
    BodyPose apex = Airborne(Stance(), 1.58f, 1), fall = Airborne(Stance(), 1.2f, 0.3f);
    apex.lean = lean;
    fall.lean = lean * 0.5f;
    for (BodyPose* p : {&take, &apex, &fall}) {
        p->hand[L] = Fwd(-0.05f, 0.12f, 0.3f);
        p->hand[R] = Fwd(0.08f, 0.1f, 0.26f);
    }
    return {{0, s},        {0.15f, crouch}, {0.3f, take}, {0.5f, apex},
            {0.75f, fall}, {0.88f, land},   {1, s}};
}

// A jump with a strike held over [a, b].
PoseFn JumpStrike(float lean, float a, float b, const BodyPose& strike) {
    // Keys too near the strike are dropped to make room for its three. With a = 0.4 and b = 0.6,
    // those between 0.28 and 0.68 go, which removes the take-off at 0.3 and the apex at 0.5; the
    // wind-up at 0.3 and the strike at 0.4 and 0.6 replace them.
    std::vector<Key> k = JumpKeys(lean);
    std::vector<Key> out;
    for (const Key& key : k)
        if (key.at < a - 0.12f || key.at > b + 0.08f) out.push_back(key);
    BodyPose wind = BlendPoses(Airborne(Stance(), 1.45f, 0.8f), strike, 0.2f);
    wind.height = 1.45f;
    out.push_back({a - 0.1f, wind});
    out.push_back({a, strike});
    BodyPose hold = strike;
    // The body sinks by 0.05 during the hold, from 1.5 to 1.45 for instance, while the feet and
    // any absolutely placed hand keep their height. The limb therefore stays on target as the fall
    // begins.
    hold.height = std::min(strike.height, 1.5f) - 0.05f;
    out.push_back({b, hold});
    // The new keys were appended at the end, and Keys relies on ascending times.
    std::sort(out.begin(), out.end(), [](const Key& x, const Key& y) { return x.at < y.at; });
    return Keys(out);
}

// A standing attack: wind up, the strike held over its window, recover.
PoseFn Strike(const BodyPose& from, const BodyPose& wind, float a, float b, const BodyPose& strike,
              const BodyPose* hold = nullptr) {
    // The wind-up is reached a little past half-way to the strike: 0.11 for a = 0.2 and 0.22 for a
    // = 0.4. For the keys to stay in order, a must be above 0.05 and b below 0.93. The recovery
    // key lies midway between b and the end, so b = 0.6 gives 0.8. The hold pose is copied during
    // the call, so the pointer need not outlive it.
    float w = std::max(0.05f, a * 0.55f);
    return Keys({{0, from},
                 {w, wind},
                 {a, strike},
                 {b, hold ? *hold : strike},
                 {std::min(0.93f, b + (1 - b) * 0.5f), BlendPoses(strike, from, 0.7f)},
                 {1, from}});
}

// Places one hand by an absolute position, with heights such as 1.45, instead of the small offsets
// of the guard. The position and the flag belong together; setting hand alone later would leave
// the new value to be read in the wrong frame.
BodyPose Abs(BodyPose p, int side, Vec3 hand, Vec3 elbow) {
    p.hand[side] = hand;
    p.elbow[side] = elbow;
    p.handAbs[side] = true;
    return p;
}

// The striking hand reaches 0.82 forward. With a body starting about 0.2 in front of its pelvis,
// that meets an opponent whose pelvis is roughly 1.02 m away. The head turns against the hips so
// that the face stays on the target.
BodyPose Cross() {
    BodyPose p = Stance();
    p.yaw = 28;
    p.lean = 14;
    p.twist = 8;
    p.headYaw = -18;
    p.height = 0.91f;
    p = Abs(p, R, Fwd(-0.02f, 1.45f, 0.82f), Fwd(-1, -0.4f, 0));
    p.hand[L] = Fwd(-0.12f, 0.06f, 0.2f);
    p.foot[L] = Fwd(0.1f, 0.105f, 0.34f);
    p.foot[R] = Fwd(-0.14f, 0.14f, -0.2f);
    p.footPitch[R] = 30;
    p.footYaw[R] = 60;
    return p;
}

// The left-hand counterpart of Cross: the body turns the other way, to -38, and the head turns
// back by 28. The reach of 0.84 is nearly the same.
BodyPose Jab() {
    BodyPose p = Stance();
    p.yaw = -38;
    p.lean = 10;
    p.headYaw = 28;
    p = Abs(p, L, Fwd(0.02f, 1.46f, 0.84f), Fwd(1, -0.4f, 0));
    p.foot[L] = Fwd(0.1f, 0.105f, 0.3f);
    return p;
}

// The fist ends higher but nearer than in Cross, 1.58 up and 0.55 forward, so this blow needs a
// shorter distance.
BodyPose Uppercut() {
    BodyPose p = Stance();
    p.yaw = 22;
    p.lean = 4;
    p.headYaw = -12;
    p.height = 0.9f;
    p = Abs(p, R, Fwd(-0.04f, 1.58f, 0.55f), Fwd(0, -1, 0.4f));
    p.hand[L] = Fwd(-0.12f, 0.06f, 0.2f);
    p.foot[R] = Fwd(-0.15f, 0.13f, -0.18f);
    p.footPitch[R] = 25;
    return p;
}

// Common base of the kicks: the left leg carries the body near its centre and the right foot goes
// to the given ankle position. The head undoes 70 percent of the hip turn, so a turn of 70 gives a
// head yaw of -49.
BodyPose Kick(float hipTurn, Vec3 ankle, Vec3 knee, float toePitch, float lean) {
    BodyPose p = Stance();
    p.yaw = hipTurn;
    p.lean = lean;
    p.headYaw = -hipTurn * 0.7f;
    p.height = 0.97f;
    p.foot[L] = Fwd(0.08f, 0.105f, 0.05f);
    p.footYaw[L] = 35;
    p.foot[R] = ankle;
    p.knee[R] = knee;
    p.footPitch[R] = toePitch;
    p.footYaw[R] = 0;
    p.hand[L] = Fwd(-0.08f, 0.02f, 0.28f);
    p.hand[R] = Fwd(0.02f, -0.1f, 0.1f);
    return p;
}

// The drawn-up leg before a kick. Because it is built by Kick, the arms and the standing leg
// already match the strike, and the blend into the kick moves mainly the right leg and the trunk.
BodyPose Chamber(float hipTurn, float lean) {
    return Kick(hipTurn, Fwd(-0.1f, 0.62f, 0.3f), Fwd(0, 1, 0.4f), 40, lean);
}

BodyPose FrontKick() {
    return Kick(25, Fwd(-0.06f, 0.98f, 0.98f), Fwd(0, 1, 0.2f), 70, -14);
}

BodyPose Roundhouse() {
    BodyPose p = Kick(70, Fwd(0.12f, 1.18f, 0.9f), Fwd(-1, 0.3f, 0.2f), 75, -6);
    p.roll = -18;
    return p;
}

// Puts the height and legs of the crouch under the upper body of another pose. Lean and arms stay
// as they were, so a hand placed absolutely for a standing blow keeps its standing height and has
// to be placed again. A kicking right leg is overwritten too and must be restored afterwards.
BodyPose DuckAt(BodyPose p) {
    BodyPose d = Duck();
    p.height = d.height;
    p.foot[L] = d.foot[L];
    p.foot[R] = d.foot[R];
    p.footPitch[R] = d.footPitch[R];
    p.knee[L] = d.knee[L];
    p.knee[R] = d.knee[R];
    return p;
}

// Reactions: struck, then back in guard quickly enough to answer.
enum class Hit { Head, Chin, Body, Side, Spin, Low };

// Some fields are shifted from the base and others are set outright, so the result depends on the
// pose passed in: a Chin hit takes Stance from lean 6 to -16, whereas Spin gives lean -8 from any
// base. The hands are relative offsets, so the base should not have handAbs set. A new kind of hit
// without a case would return the base unchanged.
BodyPose Struck(const BodyPose& base, Hit hit) {
    BodyPose p = base;
    switch (hit) {
        case Hit::Head:
            p.lean -= 12;
            p.headPitch = -30;
            p.headYaw += 15;
            p.hand[L] = Fwd(-0.05f, 0.05f, 0.16f);
            break;
        case Hit::Chin:
            p.lean -= 22;
            p.bend = -10;
            p.headPitch = -45;
            p.hand[L] = Fwd(0.05f, -0.2f, 0.2f);
            p.hand[R] = Fwd(-0.05f, -0.25f, 0.15f);
            p.elbow[L] = Fwd(1, -0.5f, 0);
            p.elbow[R] = Fwd(-1, -0.5f, 0);
            break;
        case Hit::Body:
            p.lean += 28;
            p.bend = 18;
            p.headPitch = 20;
            p.height -= 0.08f;
            p.hand[L] = Fwd(-0.15f, -0.32f, 0.2f);
            p.hand[R] = Fwd(0.15f, -0.3f, 0.22f);
            break;
        case Hit::Side:
            p.roll = 14;
            p.side = 14;
            p.yaw -= 25;
            p.headYaw = 30;
            p.headPitch = -10;
            p.hand[R] = Fwd(-0.25f, -0.2f, 0.1f);
            break;
        case Hit::Spin:
            p.yaw -= 70;
            p.twist = -25;
            p.lean = -8;
            p.headYaw = 40;
            p.hand[L] = Fwd(0.3f, -0.3f, -0.1f);
            p.hand[R] = Fwd(-0.2f, 0.1f, 0.25f);
            break;
        case Hit::Low:
            p.lean -= 15;
            p.headPitch = -35;
            p.height -= 0.04f;
            break;
    }
    return p;
}

// Goes to the struck pose by strikeAt, is 55 percent recovered at 0.55 and ends in the base.
// strikeAt must lie between 0 and 0.55 to keep the keys in order. In a set of 0.5 s the default
// 0.18 puts the full recoil at 0.09 s.
PoseFn Reaction(const BodyPose& base, Hit hit, float strikeAt = 0.18f) {
    BodyPose s = Struck(base, hit);
    BodyPose back = BlendPoses(s, base, 0.55f);
    back.foot[R] = back.foot[R] + Fwd(0, 0, -0.08f);
    return Keys({{0, base}, {strikeAt, s}, {0.55f, back}, {1, base}});
}

// Knocked off the feet: a fall onto the back and up again.
PoseFn KnockDown(float flyHeight) {
    BodyPose s = Stance(), hit = Struck(Stance(), Hit::Chin), air = hit, down, sit, kneel;
    // Airborne replaces height and feet, so it has to come before the loop that throws the feet
    // forward and up. flyHeight is added to 0.9: 0.3 lifts the body to 1.2, and 0 serves the
    // sweep, which barely leaves the ground.
    air = Airborne(air, 0.9f + flyHeight, 0.2f);
    air.lean = -40;
    for (int i = 0; i < 2; ++i) {
        air.foot[i] = air.foot[i] + Fwd(0, 0.1f, 0.45f);
        air.hand[i] = Fwd(i == L ? 0.35f : -0.35f, 0.15f, 0.1f);
    }
    down.height = 0.16f;
    down.lean = -80;
    down.headPitch = 20;
    down.foot[L] = Fwd(0.2f, 0.11f, 0.86f);
    down.foot[R] = Fwd(-0.22f, 0.2f, 0.78f);
    down.knee[L] = Fwd(0.3f, 1, 0);
    down.knee[R] = Fwd(-0.3f, 1, 0);
    down.hand[L] = Fwd(0.45f, 0.2f, -0.05f);
    down.hand[R] = Fwd(-0.45f, 0.2f, -0.05f);
    down.elbow[L] = Fwd(1, 0, 0);
    down.elbow[R] = Fwd(-1, 0, 0);
    sit = down;
    sit.height = 0.2f;
    sit.lean = -25;
    sit.headPitch = 5;
    sit.foot[L] = Fwd(0.2f, 0.105f, 0.5f);
    sit.foot[R] = Fwd(-0.15f, 0.105f, 0.35f);
    sit.hand[L] = Fwd(0.1f, -0.5f, -0.25f);
    sit.hand[R] = Fwd(-0.1f, -0.5f, -0.25f);
    kneel = Duck();
    kneel.height = 0.5f;
    kneel.lean = 35;
    // The two equal keys keep the body lying still from 0.4 to 0.58. The struck pose sits at 0.1,
    // and the combo defences rely on that: they enter this function there. Moving that key means
    // changing their time mapping as well.
    return Keys({{0, s},
                 {0.1f, hit},
                 {0.25f, air},
                 {0.4f, down},
                 {0.58f, down},
                 {0.72f, sit},
                 {0.86f, kneel},
                 {1, s}});
}

// At t = 0 and t = 1 both added terms vanish, so the loop closes and starts exactly in p. That is
// also the pose in which the matching "_on" transition ends.
PoseFn Hold(const BodyPose& p, float breathe = 0.012f) {
    return [p, breathe](float t) {
        BodyPose q = p;
        q.height += breathe * (0.5f - 0.5f * std::cos(2 * kPi * t));
        q.bend += 2 * Wave(t);
        return q;
    };
}

// Locomotion: the planted foot slides back through the body's frame at the table's
// speed; the other swings forward to land where it must be at the end of the set.
PoseFn Walk(Vec3 move, float lift) {
    BodyPose s = Stance();
    return [s, move, lift](float t) {
        BodyPose p = s;
        // The rest positions of the feet. After a full cycle each foot is back at its own, which
        // lets the step loop.
        Vec3 start[2] = {s.foot[L], s.foot[R]};
        // Left foot moves in the first half, right in the second (for backward and right
        // moves the trailing foot leads).
        bool leftFirst = move.z < -0.01f || move.x > 0.01f;
        // Each foot swings during one half of the cycle and is carried against move during the
        // other. The foot that goes first swings half a step ahead and slides back to its start;
        // the second slides half a step behind and swings back. For a step of 0.453 that is 0.2265
        // either way, and together they cover the whole distance.
        for (int side = 0; side < 2; ++side) {
            bool first = (side == L) == leftFirst;
            float a = first ? 0 : 0.5f;
            float u = std::clamp((t - a) / 0.5f, 0.0f, 1.0f);
            // Positions of the foot before and after its swing, in the body's frame.
            Vec3 before = start[side] - move * a, after = start[side] + move * (1 - (a + 0.5f));
            Vec3 pos;
            if (t < a)
                pos = start[side] - move * t;
            else if (t > a + 0.5f)
                pos = after - move * (t - a - 0.5f);
            else {
                float e = u * u * (3 - 2 * u);
                pos = Vec3Lerp(before, after, e);
                pos.y += lift * std::sin(kPi * u);
            }
            p.foot[side] = pos;
        }
        p.height = s.height - 0.02f * std::fabs(Wave(t, 1));
        return p;
    };
}

PoseFn Run() {
    BodyPose s = Stance();
    return [s](float t) {
        BodyPose p = s;
        p.yaw = -6 * Wave(t);
        p.lean = 16;
        p.twist = 10 * Wave(t);
        p.headYaw = 4;
        p.headPitch = -8;
        // The height runs from 0.93 at t = 0 and 0.5, when a foot touches down, to 0.98 at t =
        // 0.25 and 0.75, when it pushes off.
        p.height = 0.93f + 0.05f * std::fabs(std::sin(2 * kPi * t + kPi / 2)) * -1 + 0.05f;
        for (int side = 0; side < 2; ++side) {
            // The feet run half a cycle apart and each is planted for a quarter, which leaves two
            // stretches per cycle with both in the air: 0.25 to 0.5 and 0.75 to 1.
            float ph = std::fmod(t + (side == L ? 0 : 0.5f), 1.0f);
            float x = side == L ? 0.11f : -0.11f;
            // Contact at the front, pushed back while planted for a quarter cycle, then
            // pulled up and forward.
            Vec3 pos;
            // While planted, the foot slides from 0.45 to -0.55 in a quarter cycle, a rate of 4 m
            // per cycle. A period of 0.75 played at 0.75 makes the cycle one second, so this
            // matches the running speed; changing either requires a new slope. The swing below
            // starts at -0.55 and ends at 0.45, so both parts join.
            if (ph < 0.25f)
                pos = Fwd(x, 0.105f, 0.45f - 4.0f * ph);
            else {
                float u = (ph - 0.25f) / 0.75f;
                pos = Fwd(
                    x, 0.105f + 0.42f * std::sin(kPi * std::min(1.0f, u * 1.15f)) * (1 - u * 0.4f),
                    -0.55f + 1.0f * (u * u * (3 - 2 * u)));
            }
            p.foot[side] = pos;
            p.footPitch[side] = ph < 0.25f ? 5 + 60 * ph : 35;
            p.footYaw[side] = 5;
            p.knee[side] = Fwd(x, 0, 1);
            float swing = std::sin(2 * kPi * ph);
            p.hand[side] =
                Fwd(side == L ? -0.08f : 0.08f, -0.2f + 0.08f * swing, 0.1f - 0.22f * swing);
            p.elbow[side] = Fwd(side == L ? 0.2f : -0.2f, -1, -0.5f);
        }
        return p;
    };
}

// Collects the sets while its constructor runs. Names are not checked for duplicates; with two
// equal names FindFighterSet returns the one added first.
struct Library {
    std::vector<FighterSet> sets;
    void Add(const std::string& name, float period, bool loop, PoseFn f) {
        sets.push_back({name, period, loop, std::move(f)});
    }
    // The bare set and, under the given name, its weapon-holding twin.
    void AddPair(const std::string& name, const std::string& armed, float period, bool loop,
                 PoseFn f) {
        Add(name, period, loop, f);
        Add(armed, period, loop, ArmedFn(f));
    }
    Library();
};

Library::Library() {
    // These poses are locals of the constructor, yet the functions stored in the sets are called
    // long after it returns. The stored lambdas must therefore capture them by value.
    BodyPose st = Stance(), du = Duck(), bl = Block(Stance()), dbl = Block(Duck());
    dbl.lean = 30;

    // Standing, idling, calibration.
    AddPair("stand", "stand_weapon", 2.0f, true, [st](float t) {
        BodyPose p = st;
        p.height += 0.015f * (0.5f - 0.5f * std::cos(2 * kPi * t));
        p.bend = 2 * Wave(t);
        p.hand[L].y += 0.015f * Wave(t);
        p.hand[R].y += 0.015f * Wave(t, 1, 0.2f);
        return p;
    });
    BodyPose rl = Relaxed();
    Add("idle_01", 3.0f, true, [rl](float t) {
        BodyPose p = rl;
        p.headYaw = 35 * Wave(t);
        p.twist = 8 * Wave(t);
        p.height += 0.01f * Wave(t, 2);
        return p;
    });
    Add("idle_02", 2.4f, true, [st](float t) {
        // Loosening up: bounce on the toes, shake out the arms.
        BodyPose p = st;
        p.height += 0.04f * std::fabs(Wave(t, 3));
        for (int s = 0; s < 2; ++s) {
            p.foot[s].y += 0.03f * std::fabs(Wave(t, 3));
            p.footPitch[s] = 20 * std::fabs(Wave(t, 3));
            p.hand[s] = Fwd(s == L ? 0.05f : -0.05f, -0.35f + 0.06f * Wave(t, 6, s * 0.5f), 0.12f);
            p.elbow[s] = Fwd(s == L ? 0.5f : -0.5f, -1, 0);
        }
        return p;
    });
    Add("idle_04", 3.2f, true, [rl](float t) {
        // Neck rolled, knuckles cracked at the chest.
        BodyPose p = rl;
        // The envelope is 0 at both ends and 1 in the middle. Without it the cosine below would
        // start at its full 25 degrees instead of letting the head begin and end at rest.
        float e = std::sin(kPi * t);
        p.headPitch = 25 * Wave(t, 2) * e;
        p.headYaw = 25 * std::cos(4 * kPi * t) * e;
        p.hand[L] = Vec3Lerp(rl.hand[L], Fwd(-0.17f, -0.12f, 0.28f), e);
        p.hand[R] = Vec3Lerp(rl.hand[R], Fwd(0.19f, -0.12f, 0.28f), e);
        p.elbow[L] = Fwd(1, -0.3f, 0);
        p.elbow[R] = Fwd(-1, -0.3f, 0);
        return p;
    });
    Add("gwiazda", 1.0f, true, [](float) {
        BodyPose p;
        p.calibration = true;
        return p;
    });

    // Blocks.
    AddPair("block", "block_weapon", 1.2f, true, Hold(bl, 0.01f));
    // The transitions end and begin in exactly the poses the looping sets are held in, so stand,
    // block_on, block and block_off join without a jump. The ducking sets further down follow the
    // same pattern.
    AddPair("block_on", "block_on_weapon", 0.2f, false, Keys({{0, st}, {1, bl}}));
    AddPair("block_off", "block_off_weapon", 0.25f, false, Keys({{0, bl}, {1, st}}));
    const Hit blockHits[3] = {Hit::Head, Hit::Side, Hit::Body};
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        BodyPose pushed = bl;
        // The push grows with the number of the hit: the block's lean of 12 becomes 4, 0 and -4.
        pushed.lean -= 8 + 4 * i;
        pushed.headPitch = 5;
        pushed.foot[R] = pushed.foot[R] + Fwd(0, 0, -0.06f);
        if (blockHits[i] == Hit::Side) pushed.yaw -= 15;
        if (blockHits[i] == Hit::Body) pushed.height -= 0.05f;
        PoseFn f = Keys({{0, bl}, {0.25f, pushed}, {1, bl}});
        Add("block_" + n + "_reaction", 0.4f, false, f);
        Add("block_" + n + "_weapon_reaction", 0.4f, false, ArmedFn(f));
        // DuckAt replaces the height and both feet, so the lowered body and the shifted foot of
        // pushed do not carry over. The head pitch and the sideways yaw do, and the lean is set
        // anew.
        BodyPose dp = DuckAt(pushed);
        dp.lean = 22;
        PoseFn g = Keys({{0, dbl}, {0.25f, dp}, {1, dbl}});
        Add("duck_block_" + n + "_reaction", 0.4f, false, g);
        Add("duck_block_" + n + "_weapon_reaction", 0.4f, false, ArmedFn(g));
    }

    // Ducking.
    AddPair("duck", "duck_weapon", 1.6f, true, Hold(du, 0.008f));
    AddPair("duck_on", "duck_on_weapon", 0.25f, false, Keys({{0, st}, {1, du}}));
    AddPair("duck_off", "duck_off_weapon", 0.3f, false, Keys({{0, du}, {1, st}}));
    AddPair("duck_block", "duck_block_weapon", 1.2f, true, Hold(dbl, 0.006f));
    AddPair("duck_block_on", "duck_block_on_weapon", 0.2f, false, Keys({{0, du}, {1, dbl}}));
    AddPair("duck_block_off", "duck_block_off_weapon", 0.25f, false, Keys({{0, dbl}, {1, du}}));

    // Steps: forward 0.453 m, back 0.366 m, to the sides 0.52 m, about 1.2 m/s.
    AddPair("step_fw", "step_fw_weapon", 0.38f, true, Walk(Fwd(0, 0, 0.453f), 0.06f));
    AddPair("step_rw", "step_rw_weapon", 0.32f, true, Walk(Fwd(0, 0, -0.366f), 0.05f));
    AddPair("step_left", "step_left_weapon", 0.44f, true, Walk(Fwd(0.52f, 0, 0), 0.06f));
    AddPair("step_right", "step_right_weapon", 0.44f, true, Walk(Fwd(-0.52f, 0, 0), 0.06f));
    // Played at 0.75: 4 m a second.
    Add("run", 0.75f, true, Run());

    // Jumps.
    AddPair("jump_up", "jump_up_weapon", 1.0f, false, Keys(JumpKeys(4)));
    // The directions differ here only in lean; the distance covered comes from the move table.
    AddPair("jump_fw", "jump_fw_weapon", 1.0f, false, Keys(JumpKeys(22)));
    AddPair("jump_rw", "jump_rw_weapon", 1.0f, false, Keys(JumpKeys(-14)));

    // Punches. Periods: the cross and the jab land about 0.27 s in.
    {
        BodyPose wind = BlendPoses(st, Cross(), 0.2f);
        wind.hand[R] = Fwd(0.1f, 0.0f, 0.12f);
        // The hand set above is a relative offset, while Cross, one of the two blended poses,
        // places its right hand absolutely. The flag has to be off for the offset to be read
        // correctly.
        wind.handAbs[R] = false;
        Add("punch_1_r", 0.9f, false, Strike(st, wind, 0.2f, 0.4f, Cross()));
        BodyPose jw = st;
        jw.yaw = -28;
        Add("punch_1_l", 0.8f, false, Strike(st, jw, 0.2f, 0.4f, Jab()));
        BodyPose dip = st;
        dip.height = 0.86f;
        dip.yaw = 5;
        dip.lean = 14;
        // The fist drops to 1.05 while the body dips to 0.86, so that it has about half a metre to
        // rise to the uppercut's 1.58.
        dip = Abs(dip, R, Fwd(-0.22f, 1.05f, 0.12f), Fwd(-1, -0.3f, 0));
        Add("punch_2", 1.0f, false, Strike(st, dip, 0.4f, 0.6f, Uppercut()));
    }
    // Kicks: the front kick holds out from 0.28 s to 0.83 s (played at 0.9), the roundhouse
    // lands between 0.23 s and 0.37 s (played at 1.3).
    {
        BodyPose ch = Chamber(15, -4), rch = Chamber(45, -4);
        // The chamber is changed so that the foot starts out to the side and the knee points the
        // way it does in Roundhouse. The leg then comes round instead of straight up the front.
        rch.foot[R] = Fwd(-0.2f, 0.75f, 0.2f);
        rch.knee[R] = Fwd(-1, 0.5f, 0.3f);
        AddPair("kick_1", "kick_1_weapon", 1.25f, false, Strike(st, ch, 0.2f, 0.6f, FrontKick()));
        AddPair("kick_2", "kick_2_weapon", 1.2f, false, Strike(st, rch, 0.25f, 0.4f, Roundhouse()));
    }
    // Weapon swings: overhead and from the side, the weapon in the right hand.
    {
        BodyPose up = Armed(st);
        // Abs comes after Armed, which would otherwise put the hand back at the hip. The hand
        // falls from 1.95 here to 1.3 in the strike.
        up = Abs(up, R, Fwd(-0.12f, 1.95f, -0.05f), Fwd(-1, 0.3f, 0.3f));
        up.wristRoll[R] = 40;
        up.yaw = 10;
        up.lean = -4;
        BodyPose down = Armed(Cross());
        down = Abs(down, R, Fwd(-0.02f, 1.3f, 0.7f), Fwd(-1, 0, 0));
        down.wristRoll[R] = 60;
        down.lean = 18;
        Add("punch_weapon_1", 1.2f, false, Strike(Armed(st), up, 0.4f, 0.6f, down));
        BodyPose back = Armed(st);
        back = Abs(back, R, Fwd(-0.5f, 1.35f, -0.15f), Fwd(-0.3f, -1, 0));
        back.yaw = -35;
        back.wristRoll[R] = -60;
        BodyPose swing = Armed(Cross());
        swing = Abs(swing, R, Fwd(0.0f, 1.35f, 0.74f), Fwd(-0.3f, -1, 0));
        swing.wristRoll[R] = -80;
        swing.yaw = 40;
        Add("punch_weapon_2", 1.2f, false, Strike(Armed(st), back, 0.4f, 0.6f, swing));
    }
    // Low attacks.
    {
        BodyPose lp = DuckAt(Cross());
        lp.lean = 30;
        // Cross's hand is still at its standing height of 1.45 after DuckAt, so it is brought down
        // to 0.92 for the crouch.
        lp = Abs(lp, R, Fwd(-0.02f, 0.92f, 0.8f), Fwd(-1, -0.3f, 0));
        // With the crouch as its own wind-up, the body stays still until 0.11 and then strikes by
        // 0.2.
        Add("duck_punch_1", 1.1f, false, Strike(du, du, 0.2f, 0.6f, lp));
        BodyPose lw = Armed(lp);
        lw = Abs(lw, R, Fwd(-0.02f, 0.95f, 0.62f), Fwd(-1, -0.3f, 0));
        lw.wristRoll[R] = 70;
        Add("duck_punch_1_weapon", 1.3f, false, Strike(Armed(du), Armed(du), 0.4f, 0.6f, lw));
        BodyPose rise = Uppercut();
        rise.height = 0.86f;
        rise.lean = 12;
        rise = Abs(rise, R, Fwd(-0.03f, 1.52f, 0.7f), Fwd(0, -1, 0.3f));
        BodyPose low = du;
        low = Abs(low, R, Fwd(-0.2f, 0.7f, 0.2f), Fwd(-1, -0.3f, 0));
        // Written out with Keys because the move rises from the crouch and finishes standing,
        // whereas Strike returns to the pose it began in.
        Add("duck_punch_2", 0.9f, false,
            Keys({{0, du},
                  {0.1f, low},
                  {0.2f, rise},
                  {0.4f, rise},
                  {0.7f, BlendPoses(rise, st, 0.6f)},
                  {1, st}}));
        BodyPose rw = Armed(rise);
        rw = Abs(rw, R, Fwd(-0.03f, 1.45f, 0.66f), Fwd(0, -1, 0.3f));
        rw.wristRoll[R] = 50;
        Add("duck_punch_2_weapon", 1.4f, false, Strike(Armed(du), Armed(low), 0.4f, 0.6f, rw));

        BodyPose lk = DuckAt(Kick(30, Fwd(-0.05f, 0.25f, 0.86f), Fwd(0, 1, 0.5f), 80, -8));
        lk.height = 0.6f;
        // DuckAt has just replaced the right leg with the crouching one, so the kick's foot, knee
        // and pitch are given a second time. Removing these lines would leave a crouch without a
        // kick.
        lk.foot[R] = Fwd(-0.05f, 0.25f, 0.86f);
        lk.knee[R] = Fwd(0, 1, 0.5f);
        lk.footPitch[R] = 80;
        lk.footPitch[L] = 20;
        lk.foot[L] = Fwd(0.12f, 0.12f, 0.0f);
        AddPair("duck_kick_1", "duck_kick_1_weapon", 1.0f, false, Strike(du, du, 0.3f, 0.6f, lk));
        // The sweep: low on the hands, the leg round at ground level.
        BodyPose sw = du;
        sw.height = 0.45f;
        sw.yaw = 75;
        sw.lean = 45;
        sw.foot[L] = Fwd(0.15f, 0.12f, 0.05f);
        sw.footPitch[L] = 35;
        sw.foot[R] = Fwd(0.1f, 0.12f, 0.97f);
        sw.knee[R] = Fwd(-0.3f, 1, 0);
        sw.footPitch[R] = 10;
        sw.footYaw[R] = 20;
        sw = Abs(sw, L, Fwd(0.3f, 0.1f, 0.35f), Fwd(1, 0, 0));
        sw = Abs(sw, R, Fwd(-0.3f, 0.1f, 0.15f), Fwd(-1, 0, 0));
        // The start of the sweep is the same low pose turned the other way. The yaw runs from -10
        // to 75, and the foot comes from the side round to 0.97 in front while both hands stay on
        // the floor.
        BodyPose sw0 = sw;
        sw0.yaw = -10;
        sw0.foot[R] = Fwd(-0.7f, 0.12f, 0.4f);
        AddPair("duck_kick_2", "duck_kick_2_weapon", 1.2f, false,
                Keys({{0, du},
                      {0.25f, sw0},
                      {0.4f, sw},
                      {0.6f, sw},
                      {0.8f, BlendPoses(sw, du, 0.6f)},
                      {1, du}}));
    }
    // Jumping attacks: the strike comes at the top and on the way down.
    {
        BodyPose jp = Airborne(Cross(), 1.5f, 0.8f);
        jp.lean = 20;
        // Airborne raises the body but not an absolutely placed hand, so the fist is moved up from
        // Cross's 1.45 to 1.72.
        jp = Abs(jp, R, Fwd(-0.02f, 1.72f, 0.84f), Fwd(-1, -0.3f, 0));
        BodyPose jpw = Armed(jp);
        jpw = Abs(jpw, R, Fwd(-0.02f, 1.7f, 0.74f), Fwd(-1, 0, 0));
        jpw.wristRoll[R] = 60;
        BodyPose jp2 = Airborne(Jab(), 1.5f, 0.9f);
        jp2.lean = 25;
        jp2 = Abs(jp2, L, Fwd(0.03f, 1.66f, 0.82f), Fwd(1, 0.2f, 0));
        BodyPose jk = Airborne(Stance(), 1.45f, 0.6f);
        jk.lean = -20;
        jk.yaw = 20;
        // Set after Airborne, which would overwrite the kicking foot with a hanging one.
        jk.foot[R] = Fwd(-0.05f, 1.3f, 1.0f);
        jk.knee[R] = Fwd(0, 1, 0.2f);
        jk.footPitch[R] = 70;
        BodyPose jk2 = Airborne(Stance(), 1.45f, 0.7f);
        jk2.yaw = 80;
        jk2.roll = -25;
        jk2.foot[R] = Fwd(0.0f, 1.3f, 1.0f);
        jk2.knee[R] = Fwd(-1, 0.3f, 0);
        jk2.footPitch[R] = 10;
        jk2.footYaw[R] = 80;
        Add("jump_punch_1", 1.0f, false, JumpStrike(6, 0.5f, 0.8f, jp));
        Add("jump_punch_1_weapon", 1.0f, false, ArmedFn(JumpStrike(6, 0.6f, 0.8f, jpw)));
        Add("jump_punch_2", 1.0f, false, JumpStrike(6, 0.6f, 0.8f, jp2));
        AddPair("jump_kick_1", "jump_kick_1_weapon", 1.0f, false, JumpStrike(0, 0.4f, 0.6f, jk));
        Add("jump_kick_2", 1.0f, false, JumpStrike(0, 0.4f, 0.667f, jk2));
        Add("jump_punch_1_fw", 1.0f, false, JumpStrike(22, 0.5f, 0.75f, jp));
        Add("jump_punch_1_fw_weapon", 1.0f, false, ArmedFn(JumpStrike(22, 0.6f, 0.8f, jpw)));
        Add("jump_punch_2_fw", 1.0f, false, JumpStrike(22, 0.6f, 0.8f, jp2));
        AddPair("jump_kick_1_fw", "jump_kick_1_fw_weapon", 1.0f, false,
                JumpStrike(12, 0.4f, 0.6f, jk));
    }

    // Hit reactions, each with a twin for a fighter holding a weapon.
    auto react = [this](const std::string& name, const std::string& armed, float period, PoseFn f) {
        Add(name, period, false, f);
        Add(armed, period, false, ArmedFn(f));
    };
    react("punch_1_reaction", "punch_1_reaction_ww", 0.5f, Reaction(st, Hit::Head));
    react("punch_2_reaction", "punch_2_reaction_ww", 0.7f, Reaction(st, Hit::Chin));
    react("punch_2_weapon_reaction", "punch_2_weapon_reaction_ww", 0.8f, Reaction(st, Hit::Spin));
    react("kick_1_reaction", "kick_1_reaction_ww", 0.7f, Reaction(st, Hit::Body));
    react("kick_2_reaction", "kick_2_reaction_ww", 0.6f, Reaction(st, Hit::Side));
    react("duck_kick_1_reaction", "duck_kick_1_reaction_ww", 0.6f, Reaction(st, Hit::Low));
    Add("duck_punch_2_reaction", 0.7f, false, Reaction(st, Hit::Chin));
    // With a period of 1.6 s at normal speed, the body is in the air at 0.4 s and lies on its back
    // from 0.64 s to 0.93 s.
    react("jump_reaction", "jump_reaction_ww", 1.6f, KnockDown(0.3f));
    react("jump_punch_1_reaction", "jump_punch_1_reaction_ww", 0.8f,
          Reaction(st, Hit::Chin, 0.15f));
    react("jump_punch_2_reaction", "jump_punch_2_reaction_ww", 1.2f,
          Reaction(st, Hit::Spin, 0.15f));
    react("jump_kick_1_reaction", "jump_kick_1_reaction_ww", 1.5f, KnockDown(0.2f));
    react("jump_kick_2_reaction", "jump_kick_2_reaction_ww", 1.7f, KnockDown(0.4f));
    Add("duck_4_reaction", 0.6f, false, Reaction(du, Hit::Head));
    Add("duck_2_reaction", 0.6f, false, Reaction(du, Hit::Side));
    Add("duck_3_reaction", 0.6f, false, Reaction(du, Hit::Low));
    {
        // Swept off the feet: down on the back, then back into the crouch.
        PoseFn fall = KnockDown(0.0f);
        Add("duck_kick_2_reaction", 1.5f, false, [fall, du](float t) {
            BodyPose p = fall(t);
            // KnockDown finishes standing, but this victim was crouching, so the last tenth blends
            // over to the crouch: half-way at 0.95, fully there at 1.
            return t > 0.9f ? BlendPoses(p, du, (t - 0.9f) / 0.1f) : p;
        });
    }

    // Weapon handling.
    {
        BodyPose reach = st;
        reach.height = 0.6f;
        reach.lean = 50;
        reach = Abs(reach, R, Fwd(-0.2f, 0.12f, 0.35f), Fwd(-1, 0, 0));
        reach.foot[R] = Fwd(-0.2f, 0.14f, -0.15f);
        // The hand stays at the floor from 0.45 to 0.6, and the set ends in the armed stance, the
        // pose the weapon sets start from.
        Add("pick", 1.2f, false, Keys({{0, st}, {0.45f, reach}, {0.6f, reach}, {1, Armed(st)}}));
        BodyPose dreach = du;
        dreach.lean = 45;
        dreach = Abs(dreach, R, Fwd(-0.2f, 0.12f, 0.35f), Fwd(-1, 0, 0));
        Add("duck_pick", 1.0f, false,
            Keys({{0, du}, {0.4f, dreach}, {0.55f, dreach}, {1, Armed(du)}}));
        BodyPose cock = Armed(st);
        cock = Abs(cock, R, Fwd(-0.35f, 1.75f, -0.3f), Fwd(-1, 0, 0.5f));
        cock.yaw = -30;
        cock.lean = -6;
        BodyPose rel = Cross();
        rel = Abs(rel, R, Fwd(-0.05f, 1.3f, 0.7f), Fwd(-1, 0, 0));
        // The fighter lets go 0.3 s into the throw: the hand is out in front from then until
        // the follow-through, so the weapon leaves clear of the thrower's own body.
        const float period = 0.9f, cocked = 0.15f / period, released = 0.3f / period,
                    through = 0.42f / period;
        // The keys are seconds divided by the period, 0.167, 0.333 and 0.467 here, so another
        // period would leave the release at 0.3 s. The set starts armed and ends in the bare
        // guard, since the weapon is gone by then.
        Add("throw", period, false,
            Keys({{0, Armed(st)}, {cocked, cock}, {released, rel}, {through, rel}, {1, st}}));
        BodyPose dcock = DuckAt(cock), drel = DuckAt(rel);
        // DuckAt leaves absolute hands at standing height, so the release is lowered from 1.3 to
        // 1.0 and, below, the cocked hand from 1.75 to 1.2.
        drel = Abs(drel, R, Fwd(-0.05f, 1.0f, 0.7f), Fwd(-1, 0, 0));
        dcock = Abs(dcock, R, Fwd(-0.35f, 1.2f, -0.3f), Fwd(-1, 0, 0.5f));
        Add("duck_throw", period, false,
            Keys({{0, Armed(du)}, {cocked, dcock}, {released, drel}, {through, drel}, {1, du}}));
    }

    // Combos: each attack holds its strike over its window; the paired defence takes the blow
    // at the same moment and is carried back by the move table.
    struct Combo {
        const char* atc;
        const char* def;
        // a and b bound the strike window as fractions of the period. For the first row, 0.16 and
        // 0.23 of 1.8 s are about 0.29 s and 0.41 s.
        float period, a, b;
        int strike;  // 0 cross, 1 jab, 2 uppercut, 3 kick, 4 knee-grab, 5 swing, 6 overhead
        bool falls;
    };
    const Combo combos[] = {
        {"kombo_1_atc", "combos01_reaction", 1.8f, 0.16f, 0.23f, 0, true},
        {"kombo_2_atc", "kombo_2_def", 1.6f, 0.2f, 0.5f, 4, false},
        {"kombo_3_atc", "kombo_3_def", 2.0f, 0.23f, 0.3f, 3, true},
        {"kombo_4_atc", "kombo_4_def", 1.8f, 0.14f, 0.2f, 2, true},
        {"kombo_5_atc", "kombo_5_def", 1.6f, 0.16f, 0.2f, 0, false},
        {"kombo_6_atc", "kombo_6_def", 1.7f, 0.09f, 0.18f, 1, true},
        {"kombo_1_weapon_atc", "kombo_weapon_1_def", 1.4f, 0.06f, 0.2f, 5, false},
        {"kombo_2_weapon_atc", "kombo_2_weapon_def", 1.8f, 0.25f, 0.45f, 6, true},
        {"kombo_3_weapon_atc", "kombo_3_weapon_def", 1.6f, 0.12f, 0.2f, 5, false},
        {"kombo_4_weapon_atc", "kombo_4_weapon_def", 1.8f, 0.27f, 0.37f, 6, true},
        {"kombo_5_weapon_atc", "kombo_5_weapon_def", 1.8f, 0.22f, 0.35f, 5, true},
        {"kombo_6_weapon_atc", "kombo_6_weapon_def", 1.8f, 0.26f, 0.31f, 6, true},
    };
    BodyPose knee = Cross();
    knee = Abs(knee, L, Fwd(0.12f, 1.45f, 0.72f), Fwd(1, 0, 0));
    knee = Abs(knee, R, Fwd(-0.14f, 1.45f, 0.72f), Fwd(-1, 0, 0));
    knee.foot[R] = Fwd(-0.1f, 0.78f, 0.45f);
    knee.knee[R] = Fwd(0, 0.3f, 1);
    knee.footPitch[R] = 60;
    knee.yaw = 0;
    BodyPose swing = Armed(Cross());
    swing = Abs(swing, R, Fwd(0.0f, 1.38f, 0.76f), Fwd(-0.3f, -1, 0));
    swing.wristRoll[R] = -80;
    swing.yaw = 40;
    BodyPose over = Armed(Cross());
    over = Abs(over, R, Fwd(-0.02f, 1.4f, 0.74f), Fwd(-1, 0, 0));
    over.wristRoll[R] = 60;
    // The order must match the numbers in Combo::strike, which index this array directly.
    const BodyPose strikes[] = {Cross(), Jab(), Uppercut(), FrontKick(), knee, swing, over};
    for (const Combo& c : combos) {
        // Numbers from 5 upward count as weapon strikes. Another bare-handed one therefore has to
        // go in before the swing, with the later numbers moved up.
        bool armed = c.strike >= 5;
        BodyPose from = armed ? Armed(st) : st, s = strikes[c.strike];
        BodyPose wind = BlendPoses(from, s, 0.25f);
        // After the blow a second one, then the guard again.
        BodyPose follow = c.strike == 1   ? Cross()
                          : c.strike == 0 ? Jab()
                                          : BlendPoses(s, from, 0.4f);
        if (armed) follow = Armed(follow);
        // The follow-up comes 35 percent of the way from the end of the window to the end of the
        // set: b = 0.23 gives about 0.5, and the guard returns at about 0.75. For b = 0.5 the
        // guard would be back at 0.925, so the cap of 0.9 applies.
        float m = c.b + (1 - c.b) * 0.35f;
        Add(c.atc, c.period, false,
            Keys({{0, from},
                  {c.a * 0.6f, wind},
                  {c.a, s},
                  {c.b, s},
                  {m, follow},
                  {std::min(0.9f, m + 0.25f), from},
                  {1, from}}));
        // The defender takes the blow in the middle of the attacker's window, at 0.195 in the
        // first row. Both sets share one period, so the moments coincide as long as they play at
        // the same speed.
        float hitAt = (c.a + c.b) / 2;
        if (c.falls) {
            PoseFn fall = KnockDown(0.25f);
            float tail = 1 - hitAt;
            Add(c.def, c.period, false, [fall, hitAt, tail, st](float t) {
                if (t < hitAt) return BlendPoses(st, Struck(st, Hit::Head), t / hitAt * 0.3f);
                // The rest of the set is stretched over the fall from its struck pose at 0.1 to
                // its end. With hitAt = 0.195, the body reaches the floor, the fall's 0.4, at
                // about 0.46.
                return fall(0.1f + 0.9f * (t - hitAt) / tail);
            });
        } else {
            // The second key must come before 0.8. The latest hit among the combos without a fall
            // is 0.35, which puts it at 0.6; a later window would need different times.
            Add(c.def, c.period, false,
                Keys({{0, st},
                      {hitAt, Struck(st, Hit::Body)},
                      {hitAt + 0.25f, Struck(st, Hit::Spin)},
                      {0.8f, Struck(st, Hit::Head)},
                      {1, st}}));
        }
    }

    // Scripted poses at the start and the end of rounds and games.
    auto Beckon = [st](float t) {
        BodyPose p = Relaxed();
        p.hand[R] = Fwd(0.0f, 0.05f, 0.45f);
        p.elbow[R] = Fwd(-0.3f, -1, 0);
        p.wristRoll[R] = 40 * Wave(t, 4);
        p.hand[R].y += 0.05f * Wave(t, 4);
        p.headPitch = -8;
        // Fades the gesture in over the first sixth and out over the last, so the scene begins and
        // ends in the guard.
        float e = std::min(1.0f, std::min(t, 1 - t) * 6);
        return BlendPoses(st, p, e);
    };
    auto Knuckles = [st](float t) {
        BodyPose p = Relaxed();
        p.hand[L] = Fwd(-0.16f, -0.1f, 0.3f);
        p.hand[R] = Fwd(0.18f, -0.1f, 0.3f);
        p.elbow[L] = Fwd(1, -0.5f, 0);
        p.elbow[R] = Fwd(-1, -0.5f, 0);
        p.headPitch = 15 * Wave(t, 2);
        p.hand[R].y += 0.04f * Wave(t, 3);
        float e = std::min(1.0f, std::min(t, 1 - t) * 5);
        return BlendPoses(st, p, e);
    };
    auto ShadowBox = [st](float t) {
        // Splits the set into four punches, alternating jab and cross, with u running from 0 to 1
        // in each. The sine takes the pose out and back: t = 0.625 is the middle of the third
        // punch, a jab at full reach. The last factor weakens the final sixth.
        float u = std::fmod(t * 4, 1.0f);
        BodyPose p = (int(t * 4) % 2 == 0) ? Jab() : Cross();
        return BlendPoses(st, p, std::sin(kPi * u) * std::min(1.0f, (1 - t) * 6));
    };
    auto Stretch = [st, rl](float t) {
        BodyPose p = rl;
        p.side = 25 * Wave(t, 1);
        p.roll = 6 * Wave(t, 1);
        p.hand[L] = Fwd(-0.05f, 0.55f, 0.0f);
        p.hand[R] = Fwd(0.05f, 0.55f, 0.0f);
        p.elbow[L] = Fwd(1, 0, 0);
        p.elbow[R] = Fwd(-1, 0, 0);
        float e = std::min(1.0f, std::min(t, 1 - t) * 5);
        return BlendPoses(st, p, e);
    };
    Add("start_game_1", 2.5f, false, Beckon);
    Add("start_game_2", 2.5f, false, Knuckles);
    Add("start_game_3", 2.0f, false, ShadowBox);
    Add("start_game_4", 2.5f, false, Stretch);
    // Builds a cheer from its parameters: arms 1 raises the right one and 2 both, pump shakes the
    // raised hands and jumps scales the hops. The inner function copies the parameters because it
    // outlives this call. It eases in but not out, so the arms are still up at the end.
    auto Cheer = [rl](int arms, float pump, float jumps) {
        return [rl, arms, pump, jumps](float t) {
            BodyPose p = rl;
            float e = std::min(1.0f, t * 5);
            for (int s = 0; s < 2; ++s) {
                bool up = arms == 2 || s == R;
                if (!up) continue;
                Vec3 high = Fwd(s == L ? 0.1f : -0.1f, 0.55f + pump * 0.06f * Wave(t, 3), 0.05f);
                p.hand[s] = Vec3Lerp(rl.hand[s], high, e);
                p.elbow[s] = Fwd(s == L ? 1.0f : -1.0f, 0.2f, 0);
            }
            p.headPitch = -15 * e;
            p.height += jumps * 0.1f * std::fabs(Wave(t, 2));
            // The feet rise by the same amount as the body, so the figure leaves the ground
            // instead of merely stretching its legs.
            for (int s = 0; s < 2; ++s) p.foot[s].y += jumps * 0.1f * std::fabs(Wave(t, 2));
            return p;
        };
    };
    Add("end_round_1", 2.5f, false, Cheer(1, 1, 0));
    Add("end_round_2", 2.5f, false, Knuckles);
    Add("end_game_1", 3.0f, false, Cheer(2, 1, 0));
    Add("end_game_2", 3.0f, false, Cheer(2, 0, 1));
    Add("end_game_3", 3.0f, false, [rl](float t) {
        // Arms crossed, a nod.
        BodyPose p = rl;
        float e = std::min(1.0f, t * 4);
        p.hand[L] = Vec3Lerp(rl.hand[L], Fwd(-0.3f, -0.18f, 0.22f), e);
        p.hand[R] = Vec3Lerp(rl.hand[R], Fwd(0.3f, -0.14f, 0.26f), e);
        p.elbow[L] = Fwd(1, -0.5f, 0.3f);
        p.elbow[R] = Fwd(-1, -0.5f, 0.3f);
        // One and a half waves with the negative half cut off give two nods, in the first and the
        // last third, each moving the pitch from -10 to 2 and back.
        p.headPitch = -10 + 12 * std::max(0.0f, Wave(t, 1.5f));
        return p;
    });
}

}  // namespace

const std::vector<FighterSet>& FighterSets() {
    // Built on the first call and kept until the program ends, so later calls cost nothing and
    // references to the sets stay valid. The initialisation of a local static is also safe when
    // threads make the first call together.
    static const Library library;
    return library.sets;
}

// Searches the sets in order for an exact, case-sensitive name. The pointer refers to the shared
// library, which does not change after it is built, so it may be kept but not freed. An unknown
// name gives null.
const FighterSet* FindFighterSet(const std::string& name) {
    for (const FighterSet& s : FighterSets())
        if (s.name == name) return &s;
    return nullptr;
}
