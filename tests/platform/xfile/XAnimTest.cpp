/*
 * Drives an animation controller through small hand-made sets and checks its clock, its tracks and
 * the matrix it writes. TwoSets supplies the data, and Rig creates a controller from it and
 * registers one matrix as the output for frame F. Each table case gets a new Rig, changes it in a
 * setup function, advances time and then compares the track state or the decomposed matrix. The
 * last test builds a scene of its own, whose keys are whole matrices.
 */
#include "platform/xfile/XAnim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Set "slide" moves frame F along x, 10 units per second over a period of 1 s; set "lift"
// holds it at y = 5 and turns it a quarter about y.
XSceneData TwoSets() {
    XSceneData s;
    // At 10 ticks per second the last keys, at ticks 10 and 20, give periods of 1 s and 2 s.
    s.ticksPerSecond = 10;
    XAnimationSetData slide;
    slide.name = "slide";
    XAnimationData a;
    a.frameName = "F";
    a.position = {{0, {0, 0, 0}}, {10, {10, 0, 0}}};
    slide.animations.push_back(a);
    XAnimationSetData lift;
    lift.name = "lift";
    XAnimationData b;
    // Lower case on purpose: the output is registered as "F", and this set must still drive it.
    b.frameName = "f";
    b.position = {{0, {0, 5, 0}}, {20, {0, 5, 0}}};
    // A single key holds its value at every time.
    b.rotation = {{0, QuatRotationAxis({0, 1, 0}, kPi / 2)}};
    lift.animations.push_back(b);
    s.animationSets = {slide, lift};
    return s;
}

// Owns the controller and the matrix it writes to. The controller is given the address of frame,
// so a Rig has to stay where it was built.
struct Rig {
    Mat4 frame = MatrixScaling(1, 1, 1);
    CXAnimationController* c = nullptr;
    Rig() {
        c = XCreateController(TwoSets());
        c->RegisterAnimationOutput("F", &frame);
    }
    ~Rig() { c->Release(); }
    XTrackDesc Track(uint32_t t) {
        XTrackDesc d;
        c->GetTrackDesc(t, &d);
        return d;
    }
    // Returns a borrowed pointer, valid while the controller holds the set. The index must name an
    // existing set, since s is used without a check.
    CXAnimationSet* Set(uint32_t i) {
        CXAnimationSet* s = nullptr;
        c->GetAnimationSet(i, &s);
        s->Release();  // the controller keeps its own reference
        return s;
    }
    void Run(double seconds, double step) {
        // The small slack absorbs rounding: ten additions of 0.1 end just below 1, and without it
        // an eleventh step would run.
        for (double t = 0; t < seconds - 1e-9; t += step) c->AdvanceTime(step);
    }
};

TEST(XAnim, SetsHaveNamesAndPeriods) {
    Rig r;
    ASSERT_EQ(r.c->GetMaxNumAnimationSets(), 2u);
    EXPECT_STREQ(r.Set(0)->GetName(), "slide");
    EXPECT_DOUBLE_EQ(r.Set(0)->GetPeriod(), 1.0);
    EXPECT_DOUBLE_EQ(r.Set(1)->GetPeriod(), 2.0);
    CXAnimationSet* none = nullptr;
    // Two sets have the indices 0 and 1, so 2 is the first one that must fail.
    EXPECT_TRUE(Failed(r.c->GetAnimationSet(2, &none)));
    // A new controller plays set 0 on track 0.
    EXPECT_EQ(r.c->GetTrackAnimationSet(0), r.Set(0));
    EXPECT_TRUE(r.Track(0).enable);
    EXPECT_FALSE(r.Track(1).enable);
}

TEST(XAnim, TrackStateFollowsStepsAndEvents) {
    // The expected time and position include whatever the setup has already advanced. Position is
    // in seconds and is not wrapped: it reaches 1.5 on a set whose period is 1. KeyTrackWeight and
    // KeyTrackSpeed take the track, the target value, the start time, the duration and the
    // transition.
    struct Case {
        const char* what;
        std::function<void(CXAnimationController*)> setup;
        double seconds, step;
        double time, position;
        float speed, weight;
    };
    const Case cases[] = {
        {"time is the sum of the steps", [](CXAnimationController*) {}, 0.3, 0.1, 0.3, 0.3, 1, 1},
        {"speed scales the position", [](CXAnimationController* c) { c->SetTrackSpeed(0, 2); },
         0.25, 0.05, 0.25, 0.5, 2, 1},
        {"reset keeps positions",
         [](CXAnimationController* c) {
             // The clock returns to 0 but the track stays at 0.4, so one more step of 0.1 leaves
             // the time at 0.1 and the position at 0.5.
             c->AdvanceTime(0.4);
             c->ResetTime();
         },
         0.1, 0.1, 0.1, 0.5, 1, 1},
        {"weight fades linearly, halfway",
         [](CXAnimationController* c) { c->KeyTrackWeight(0, 0, 0.2, 0.4, kTransitionLinear); },
         0.4, 0.05, 0.4, 0.4, 1, 0.5f},
        {"weight keeps its target after the fade",
         [](CXAnimationController* c) { c->KeyTrackWeight(0, 0, 0.2, 0.4, kTransitionLinear); },
         1.0, 0.05, 1.0, 1.0, 1, 0},
        {"an event keyed in the past starts from the current value",
         [](CXAnimationController* c) {
             // The fade is dated 0.5 to 1.5 though the clock already shows 1.0, so it must be
             // finished when the run ends at 1.5.
             c->AdvanceTime(1.0);
             c->KeyTrackWeight(0, 0, 0.5, 1.0, kTransitionLinear);
         },
         0.5, 0.5, 1.5, 1.5, 1, 0},
        {"a zero duration applies at once",
         [](CXAnimationController* c) { c->KeyTrackWeight(0, 0.25f, 0.1, 0, kTransitionLinear); },
         0.1, 0.1, 0.1, 0.1, 1, 0.25f},
        {"the later of two overlapping events wins",
         [](CXAnimationController* c) {
             // The first fade alone would leave the weight at 0.4 at time 0.6; the second, which
             // ends at 0.4 with a target of 1, must decide.
             c->KeyTrackWeight(0, 0, 0.0, 1.0, kTransitionLinear);
             c->KeyTrackWeight(0, 1, 0.2, 0.2, kTransitionLinear);
         },
         0.6, 0.1, 0.6, 0.6, 1, 1},
        {"the position integrates a speed fade exactly",
         [](CXAnimationController* c) { c->KeyTrackSpeed(0, 0, 0.2, 0.4, kTransitionLinear); }, 1.0,
         0.25, 1.0, 0.4, 0, 1},
        {"a hold stops the track 1 ms early",
         [](CXAnimationController* c) {
             // Full speed until 0.499 s, then a fade lasting 0.0001 s at an average speed of one
             // half, adds up to 0.49905. The fade is far shorter than a step of 1/60 s, so it must
             // be integrated within the step.
             c->KeyTrackSpeed(0, 0, 0.5 - 0.001, 0.0001, kTransitionLinear);
         },
         2.0, 1.0 / 60, 2.0, 0.49905, 0, 1},
        {"unkeyed events never run",
         [](CXAnimationController* c) {
             c->KeyTrackSpeed(0, 0, 0.1, 0.1, kTransitionLinear);
             c->UnkeyAllTrackEvents(0);
         },
         0.5, 0.1, 0.5, 0.5, 1, 1},
    };
    for (const Case& k : cases) {
        Rig r;
        k.setup(r.c);
        r.Run(k.seconds, k.step);
        XTrackDesc d = r.Track(0);
        EXPECT_NEAR(r.c->GetTime(), k.time, 1e-9) << k.what;
        EXPECT_NEAR(d.position, k.position, 1e-6) << k.what;
        EXPECT_NEAR(d.speed, k.speed, 1e-6) << k.what;
        EXPECT_NEAR(d.weight, k.weight, 1e-6) << k.what;
    }
}

TEST(XAnim, SamplesAndBlendsTheFrames) {
    // Each case makes one AdvanceTime call. For the looping set, 1.0 + 0.25 wraps to 0.25 and
    // gives x = 2.5. The negative position ends at -0.5 and must hold the first pose; wrapped to
    // 0.5 it would give x = 5.
    struct Case {
        const char* what;
        std::function<void(Rig&)> setup;
        double step;
        Vec3 translation;
        float yaw;  // about y
    };
    const Case cases[] = {
        {"lerp between keys", [](Rig&) {}, 0.25, {2.5f, 0, 0}, 0},
        {"a set loops", [](Rig& r) { r.c->SetTrackPosition(0, 1.0); }, 0.25, {2.5f, 0, 0}, 0},
        {"a negative position holds the first pose",
         [](Rig& r) { r.c->SetTrackPosition(0, -1.0); },
         0.5,
         {0, 0, 0},
         0},
        {"a frame without position keys keeps its own",
         [](Rig& r) {
             r.frame = MatrixTranslation(0, 0, 7);
             r.c->RegisterAnimationOutput("F", &r.frame);
             r.c->SetTrackAnimationSet(0, nullptr);
             r.c->SetTrackAnimationSet(1, r.Set(1));
             r.c->SetTrackEnable(1, true);
         },
         0.1,
         {0, 5, 0},
         kPi / 2},
        {"two tracks of equal weight give the mean",
         [](Rig& r) {
             // At 0.5 s one set gives (5,0,0) and no turn, the other (0,5,0) and a quarter turn;
             // the mean is (2.5,2.5,0) and an eighth turn.
             r.c->SetTrackAnimationSet(1, r.Set(1));
             r.c->SetTrackEnable(1, true);
             r.c->SetTrackWeight(0, 0.5f);
             r.c->SetTrackWeight(1, 0.5f);
         },
         0.5,
         {2.5f, 2.5f, 0},
         kPi / 4},
        {"midway through a cross-fade",
         [](Rig& r) {
             // After 0.25 s of a fade lasting 1 s the weights are 0.75 and 0.25, so x is 0.75 *
             // 2.5 and y is 0.25 * 5.
             r.c->SetTrackAnimationSet(1, r.Set(1));
             r.c->SetTrackEnable(1, true);
             r.c->SetTrackWeight(1, 0);
             r.c->KeyTrackWeight(0, 0, 0, 1, kTransitionLinear);
             r.c->KeyTrackWeight(1, 1, 0, 1, kTransitionLinear);
         },
         0.25,
         {0.75f * 2.5f, 0.25f * 5, 0},
         0.25f * kPi / 2},
        {"a disabled track does not count",
         [](Rig& r) {
             r.c->SetTrackAnimationSet(1, r.Set(1));
             r.c->SetTrackEnable(1, false);
         },
         0.5,
         {5, 0, 0},
         0},
    };
    for (const Case& k : cases) {
        Rig r;
        k.setup(r);
        r.c->AdvanceTime(k.step);
        Vec3 s, t;
        Quat q;
        ASSERT_TRUE(MatrixDecompose(r.frame, s, q, t)) << k.what;
        EXPECT_NEAR(t.x, k.translation.x, 1e-5) << k.what;
        EXPECT_NEAR(t.y, k.translation.y, 1e-5) << k.what;
        EXPECT_NEAR(t.z, k.translation.z, 1e-5) << k.what;
        // A yaw of a sends the x axis to (cos a, 0, -sin a), so the angle comes back from atan2
        // with z negated.
        Vec3 x = Vec3TransformNormal({1, 0, 0}, r.frame);
        EXPECT_NEAR(std::atan2(-x.z, x.x), k.yaw, 1e-5) << k.what;
    }
}

TEST(XAnim, MatrixKeysPlayAsTheirParts) {
    XSceneData s;
    s.ticksPerSecond = 1;
    XAnimationSetData set;
    set.name = "m";
    XAnimationData a;
    a.frameName = "F";
    a.matrix = {{0, MatrixTranslation(0, 0, 0)},
                {2, MatrixScaling(3, 3, 3) * MatrixTranslation(4, 0, 0)}};
    set.animations.push_back(a);
    s.animationSets.push_back(set);
    CXAnimationController* c = XCreateController(s);
    Mat4 frame;
    c->RegisterAnimationOutput("F", &frame);
    // One second is tick 1, halfway between the keys: the scale between 1 and 3 is 2, and the
    // offset between 0 and 4 is 2.
    c->AdvanceTime(1);
    EXPECT_NEAR(frame.m[0][0], 2, 1e-5);
    EXPECT_NEAR(frame.m[3][0], 2, 1e-5);
    c->Release();
}

}  // namespace
