/*
 * Drives the game camera with a fake clock and made-up fighters, and compares the numbers it
 * computes. A frame moves the clock, updates the timer and then applies the camera, which asks for
 * fighter positions, facings and visibilities through replaceable callbacks that read one shared
 * global. The first fixture installs these globals and puts the old ones back, so tests do not
 * affect each other through them. The frustum tests need no clock: they set a view matrix by hand,
 * then rebuild the projection and the frustum before testing boxes.
 */
#include "game/Camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"

namespace {

constexpr float kDeg = kPi / 180;

// The fighters as the camera sees them; each test sets what it needs.
struct Fighters {
    // Each array is indexed by the fighter number the camera passes, 0 or 1.
    Vec3 position[2];
    float facing[2];
    float visibility[2];
};
// A global, so that the callbacks can read it without capturing anything.
Fighters g_fighters;

// Reads three floats from got. A tolerance of 0 asks for exact equality.
void ExpectNear(const float* got, const Vec3& want, float tolerance, const char* what) {
    EXPECT_NEAR(got[0], want.x, tolerance) << what;
    EXPECT_NEAR(got[1], want.y, tolerance) << what;
    EXPECT_NEAR(got[2], want.z, tolerance) << what;
}

// A camera on a clock the test moves, at one game second per real second.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fake clock goes in before the timer is reset, so game time counts from 0 at the
        // clock's 1000 ms.
        FakeClock::Install(1000);
        g_Timer.Reset();
        g_Timer.SetScale(1.0);
        savedAccess = g_CameraFighters;
        savedLocation = g_GameSettings.location;
        g_CameraFighters = {[](int f) { return g_fighters.visibility[f]; },
                            [](int f) { return g_fighters.position[f]; },
                            [](int f) { return g_fighters.facing[f]; }};
        // The default scene: 3 m apart on the x axis around the origin, facing alike and fully
        // visible, which gives the minimum distance of 4.
        g_fighters = {{{-1.5f, 0, 0}, {1.5f, 0, 0}}, {0, 0}, {1, 1}};
        // This flag outlives a camera, so a value left by another test would hold back the first
        // fall of the pitch.
        g_CameraRaising = 0;
    }
    void TearDown() override {
        g_CameraFighters = savedAccess;
        g_GameSettings.location = savedLocation;
        g_CameraRaising = 0;
        // The reverse of SetUp: the fake clock goes first, so that the reset starts the timer on
        // the real one.
        FakeClock::Remove();
        g_Timer.Reset();
    }
    // One frame dtMs after the last.
    void Frame(uint32_t dtMs) {
        // The order matters: the timer has to see the new time before the camera reads it.
        // Frame(0) applies the camera without any time passing.
        FakeClock::now += dtMs;
        g_Timer.Update();
        camera.Apply();
    }

    CCamera camera;
    CameraFighterAccess savedAccess;
    int32_t savedLocation = 0;
};

TEST(CameraCurve, BernsteinWeightsOfTheIntroCurve) {
    EXPECT_EQ(Factorial(0), 1);
    EXPECT_EQ(Factorial(6), 720);
    // 20! is the largest factorial that fits a signed 64-bit integer.
    EXPECT_EQ(Factorial(20), 2432902008176640000);
    // 6 over 3 is 20, times 0.5 to the sixth power, 1/64.
    EXPECT_FLOAT_EQ(BernsteinWeight(6, 3, 0.5f), 20.0f / 64);
    // At the ends of the curve a factor becomes 0 to the power 0, which must count as 1; otherwise
    // the curve would miss its end points.
    EXPECT_FLOAT_EQ(BernsteinWeight(4, 0, 0.0f), 1);
    EXPECT_FLOAT_EQ(BernsteinWeight(4, 4, 1.0f), 1);
    EXPECT_FLOAT_EQ(BernsteinWeight(4, 1, 1.0f), 0);
}

TEST_F(CameraTest, IntroFliesEachLocationsPathAndEndsAtTheRestingView) {
    // The flight lasts 7 s, so the samples lie at 0, a quarter and a half of the curve.
    struct Case {
        int32_t location;
        Vec3 eye0, look0;              // at the start
        Vec3 eyeQuarter, lookQuarter;  // at 1.75 s
        Vec3 eyeHalf, lookHalf;        // at 3.5 s
    };
    const Vec3 centre{0, 1, 0};
    // Locations 6, 7, 12 and -1 are all expected to fly this one path, so an unknown number still
    // gets an intro.
    const Vec3 otherEyeQuarter{-7.5f, 5.0012f, -2.1282f}, otherEyeHalf{0, 4.0187f, 5.9488f};
    const Case cases[] = {
        {0,
         {-20, 3, -4},
         {0, -1, 0},
         {-7.5586f, 2.9998f, -1.7194f},
         {0, 0.2881f, 0},
         {0, 2.9891f, 3.0809f},
         {0, 0.875f, 0}},
        {1,
         {-17, 11.5f, 5.5f},
         {-6, 8, 9},
         {-3.0117f, 8.6164f, 7.3933f},
         {-1.8984f, 4.4805f, 2.8477f},
         {9.3125f, 6.8625f, 4.7925f},
         {-0.375f, 2.1875f, 0.5625f}},
        {2,
         {10.45f, 1.2f, -9.43f},
         centre,
         {-3.0717f, 1.5578f, -2.0618f},
         centre,
         {-3.543f, 2.7031f, 5.0586f},
         centre},
        {3,
         {-13, 3, -17},
         centre,
         {-9.1055f, 3.0416f, 5.336f},
         {-4.6274f, 2.3052f, 5.0427f},
         {1.9375f, 3.4109f, 8.6903f},
         {-1.2188f, 1.6562f, 2.1094f}},
        {4,
         {-49, 6.5f, -22},
         centre,
         {1.3975f, 4.7565f, -13.5935f},
         centre,
         {1.8125f, 3.7938f, 5.6434f},
         centre},
        {5,
         {0, 2.5f, 17.7f},
         centre,
         {3.0388f, 2.8155f, 3.6332f},
         centre,
         {10.2969f, 4.6969f, 0.5306f},
         centre},
        {6, {0, 6, -20}, centre, otherEyeQuarter, centre, otherEyeHalf, centre},
        {7, {0, 6, -20}, centre, otherEyeQuarter, centre, otherEyeHalf, centre},
        {12, {0, 6, -20}, centre, otherEyeQuarter, centre, otherEyeHalf, centre},
        {-1, {0, 6, -20}, centre, otherEyeQuarter, centre, otherEyeHalf, centre},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.location);
        // A fresh camera per case, since the previous one has already ended in follow mode with
        // its own eye and pitch.
        CCamera cam;
        camera = cam;
        g_Timer.Reset();
        g_Timer.SetScale(1.0);
        // Set before the first intro frame, because the path depends on the location.
        g_GameSettings.location = k.location;
        camera.SetMode(CameraIntro);
        Frame(0);
        ExpectNear(camera.eye, k.eye0, 1e-4f, "start eye");
        ExpectNear(camera.lookAt, k.look0, 1e-4f, "start look-at");
        Frame(1750);
        ExpectNear(camera.eye, k.eyeQuarter, 2e-3f, "quarter eye");
        ExpectNear(camera.lookAt, k.lookQuarter, 2e-3f, "quarter look-at");
        // The intro puts the eye straight on the curve, so the desired and the actual eye agree,
        // unlike in the follow.
        ExpectNear(camera.desiredEye, k.eyeQuarter, 2e-3f, "desired eye");
        Frame(1750);
        ExpectNear(camera.eye, k.eyeHalf, 2e-3f, "half eye");
        ExpectNear(camera.lookAt, k.lookHalf, 2e-3f, "half look-at");
        // 1750 + 1750 + 3500 is exactly 7000 ms: the path is at its end but the mode has not
        // changed yet.
        Frame(3500);
        // This is 1.3 m above and 4.82 m behind the look-at, an angle of about 15 degrees, which
        // matches the pitch checked below.
        ExpectNear(camera.eye, {0, 2.3f, -4.82f}, 1e-4f, "end eye");
        ExpectNear(camera.lookAt, centre, 1e-4f, "end look-at");
        EXPECT_EQ(camera.mode, CameraIntro);
        EXPECT_FLOAT_EQ(camera.pitch, 15 * kDeg);
        ExpectNear(camera.up, {0, 1, 0}, 0, "up");

        // The frame after the flight only hands over to the follow.
        Frame(1);
        EXPECT_EQ(camera.mode, CameraFollow);
        ExpectNear(camera.eye, {0, 2.3f, -4.82f}, 1e-4f, "handed-over eye");
        Frame(20);
        // The resting eye is about 5 m away while the fighters, 3 m apart, ask for 4, so the
        // follow has a distance to close.
        EXPECT_GT(std::fabs(camera.eye[2] + 4.82f) + std::fabs(camera.eye[1] - 2.3f), 1e-3f)
            << "the follow moves it";
    }
}

TEST_F(CameraTest, SettingTheCurrentModeKeepsItsStart) {
    camera.SetMode(CameraIntro);
    Frame(3000);
    // Were the start moved to 3 s here, the next frame would be only 4.001 s into the flight and
    // still in the intro. With the start kept at 0 it is at 7.001 s, past the end.
    camera.SetMode(CameraIntro);
    EXPECT_FLOAT_EQ(camera.modeStart, 0);
    Frame(4001);
    EXPECT_EQ(camera.mode, CameraFollow) << "7 s from the first call";
}

TEST_F(CameraTest, FollowStandsBackSoBothFightersFitTheView) {
    struct Case {
        float apart;
        float distance;
    };
    // fov / aspect is 45 degrees at 4:3, whose tangent is 1.
    const Case cases[] = {{3, 4}, {6, 7}, {10, 11}, {1, 4}, {0, 4}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.apart);
        CCamera cam;
        camera = cam;
        camera.SetAspect(4.0f / 3.0f);
        // The fighters stand at different heights on purpose: the look-at stays at y = 1 whatever
        // their y, and only their x and z are averaged, to 2 and 5.
        g_fighters.position[0] = {2 - k.apart / 2, 0.7f, 5};
        g_fighters.position[1] = {2 + k.apart / 2, 0.3f, 5};
        camera.pitch = 15 * kDeg;
        Frame(0);
        EXPECT_NEAR(camera.distance, k.distance, 1e-4f);
        ExpectNear(camera.desiredLookAt, {2, 1, 5}, 1e-5f, "between them, a metre up");
        // Facing alike, the eye stands square to their line, on the side of -z (fighters on
        // one spot have no line: that case only checks the distance).
        if (k.apart == 0) continue;
        // For 3 m apart this is 1 + 4 * 0.2588 = 2.035 up and 5 - 4 * 0.9659 = 1.136 along z.
        ExpectNear(camera.desiredEye,
                   {2, 1 + k.distance * std::sin(15 * kDeg), 5 - k.distance * std::cos(15 * kDeg)},
                   1e-4f, "desired eye");
        // One tenth of the way from where it was.
        ExpectNear(camera.eye, Vec3{1, 1, 0} + (camera.GetDesiredEye() - Vec3{1, 1, 0}) * 0.1f,
                   1e-4f, "eye");
        // The new camera starts out looking at {0, 1, 0}, so one step gives {0.2, 1, 0.5}. No time
        // passed in this frame, so the step is a share per frame, not per second.
        ExpectNear(camera.lookAt, Vec3{0, 1, 0} + (Vec3{2, 1, 5} - Vec3{0, 1, 0}) * 0.1f, 1e-5f,
                   "look-at");
        EXPECT_FLOAT_EQ(camera.nearPlane, 0.1f);
    }
}

TEST_F(CameraTest, FollowSwingsTheEyeByTheFightersFacings) {
    struct Case {
        float facing1, facing2;
        float yaw;
    };
    // Only the difference between the facings counts, as the second row shows. The third yaw lies
    // 0.116 radians, about 6.7 degrees, past pi.
    const Case cases[] = {
        {0, 0, kPi},              // facing alike: square to their line
        {kPi / 2, kPi / 2, kPi},  // turned alike: still square
        {0, kPi, 3.2580137f},     // facing each other: swung by the ten-degree offset
    };
    for (const Case& k : cases) {
        g_fighters.facing[0] = k.facing1;
        g_fighters.facing[1] = k.facing2;
        camera.pitch = 15 * kDeg;
        Frame(0);
        EXPECT_NEAR(camera.yaw, k.yaw, 1e-4f) << k.facing1 << " " << k.facing2;
        // The desired eye is compared because the actual eye lags behind and would carry over from
        // the case before. The midpoint of the default fighters is the origin, so {0, 1, 0} is the
        // look-at.
        Vec3 offset = camera.GetDesiredEye() - Vec3{0, 1, 0};
        // A yaw of pi gives x = 0 and z = -3.86, behind the fighters on the side of -z.
        EXPECT_NEAR(offset.x, 4 * std::cos(15 * kDeg) * std::sin(k.yaw), 1e-4f);
        EXPECT_NEAR(offset.z, 4 * std::cos(15 * kDeg) * std::cos(k.yaw), 1e-4f);
    }
}

TEST_F(CameraTest, PitchRisesWhileAFighterIsHiddenAndFallsOnceBothAreClear) {
    struct Step {
        float vis1, vis2;
        float change;  // of the pitch in this 20 ms frame
        bool raising;
    };
    // The less visible fighter decides. Below 0.7 the pitch rises by dt * (0.7 - v) / 0.7, so 0.5
    // over 20 ms adds 0.0057; above 0.85 it falls by dt * (v - 0.85) / 0.15, so full visibility
    // takes off 0.02. The flag delays the first fall by one frame, which keeps the camera from
    // rocking up and down.
    const Step steps[] = {
        {0.5f, 0.95f, 0.02f * 0.2f / 0.7f, true},
        {1.0f, 1.0f, 0, false},  // still flagged from the frame before: no fall yet
        {1.0f, 1.0f, -0.02f, false},
        {0.8f, 0.75f, 0, false},  // between the two bounds: held
        {0.9f, 0.6f, 0.02f * 0.1f / 0.7f, true},
        {0.95f, 0.9f, 0, false},
        {0.95f, 0.9f, -0.02f * 0.05f / 0.15f, false},
    };
    camera.pitch = 0.5f;
    Frame(20);
    // Both fighters are clear and the flag is down, so the pitch falls at its full rate of 1
    // radian a second.
    ASSERT_FLOAT_EQ(camera.pitch, 0.5f - 0.02f);
    for (const Step& s : steps) {
        g_fighters.visibility[0] = s.vis1;
        g_fighters.visibility[1] = s.vis2;
        float before = camera.pitch;
        Frame(20);
        EXPECT_NEAR(camera.pitch - before, s.change, 1e-6f) << s.vis1 << " " << s.vis2;
        EXPECT_EQ(g_CameraRaising != 0, s.raising) << s.vis1 << " " << s.vis2;
        EXPECT_FLOAT_EQ(camera.visibility1, s.vis1);
        EXPECT_FLOAT_EQ(camera.visibility2, s.vis2);
    }
}

TEST_F(CameraTest, PitchStaysBetween15And100Degrees) {
    // 0.8 lies between the two bounds, where the pitch is held, so only the limits can change it.
    g_fighters.visibility[0] = g_fighters.visibility[1] = 0.8f;
    struct Case {
        float pitch, kept;
    } cases[] = {{2.0f, 100 * kDeg}, {0.1f, 15 * kDeg}, {-1, 15 * kDeg}, {1.0f, 1.0f}};
    for (const Case& k : cases) {
        camera.pitch = k.pitch;
        Frame(0);
        EXPECT_FLOAT_EQ(camera.pitch, k.kept) << k.pitch;
    }
    // Fully hidden fighters for many frames still stop at 100 degrees.
    g_fighters.visibility[0] = g_fighters.visibility[1] = 0;
    // 8 s in all, while the climb from 1 radian to 100 degrees takes about 0.75 s at full rate, so
    // the limit has to stop it.
    for (int i = 0; i < 200; ++i) Frame(40);
    EXPECT_FLOAT_EQ(camera.pitch, 100 * kDeg);
}

TEST_F(CameraTest, UpTurnsWithTheViewPastTheVertical) {
    g_fighters.visibility[0] = g_fighters.visibility[1] = 0.8f;
    // Visibility 0.8 and a frame of 0 ms keep the pitch as set, so up belongs to exactly the angle
    // asked for.
    auto upAt = [&](float degrees) {
        camera.pitch = degrees * kDeg;
        Frame(0);
        return Vec3{camera.up[0], camera.up[1], camera.up[2]};
    };
    // Below about 80 degrees up is exactly the world's y axis; the switch lies somewhere between
    // 79.9 and 85.
    EXPECT_EQ(upAt(60), (Vec3{0, 1, 0}));
    EXPECT_EQ(upAt(79.9f), (Vec3{0, 1, 0}));
    Vec3 before, after;
    for (auto [degrees, up] : {std::pair{85.0f, &before}, {95.0f, &after}}) {
        *up = upAt(degrees);
        // The view runs between the desired points, as the smoothed eye would still be far from
        // this pitch.
        Vec3 view =
            Vec3{camera.desiredLookAt[0], camera.desiredLookAt[1], camera.desiredLookAt[2]} -
            camera.GetDesiredEye();
        EXPECT_NEAR(Vec3Dot(Vec3Normalize(*up), Vec3Normalize(view)), 0, 1e-4f)
            << "square to the view at " << degrees;
    }
    // The two up vectors should be about 10 degrees apart, a dot product near 0.98. Keeping the
    // world's y as the reference past the vertical would flip the second one and make it negative.
    EXPECT_GT(Vec3Dot(Vec3Normalize(before), Vec3Normalize(after)), 0.9f)
        << "the picture does not turn over";
}

TEST_F(CameraTest, FollowWithoutFightersLooksAtTheOrigin) {
    // With no callbacks the camera must fall back on full visibility, the origin and the smallest
    // distance; TearDown puts the saved callbacks back.
    g_CameraFighters = {nullptr, nullptr, nullptr};
    camera.pitch = 0.5f;
    Frame(20);
    EXPECT_FLOAT_EQ(camera.visibility1, 1);
    ExpectNear(camera.desiredLookAt, {0, 1, 0}, 0, "look-at");
    EXPECT_FLOAT_EQ(camera.distance, 4);
}

// A camera at the origin looking along +z with a square 90-degree view from 1 to 10 m: at
// depth z the frustum spans -z..z across and up.
class CameraFrustum : public ::testing::Test {
protected:
    void Look(const Vec3& at) {
        camera.fov = kPi / 2;
        camera.aspect = 1;
        camera.nearPlane = 1;
        camera.farPlane = 10;
        // View and projection are both set before UpdateFrustum, which derives the corners and
        // planes from them.
        g_matView = MatrixLookAtLH({0, 0, 0}, at, {0, 1, 0});
        camera.UpdateProjection();
        camera.UpdateFrustum();
    }
    CCamera camera;
};

TEST_F(CameraFrustum, CornersAndPlanesBoundTheView) {
    Look({0, 0, 1});
    // Corners 0 to 3 lie on the near plane and 4 to 7 on the far one, each four running from
    // bottom left to top right.
    ExpectNear(camera.frustumCorners[0], {-1, -1, 1}, 1e-4f, "near bottom left");
    ExpectNear(camera.frustumCorners[3], {1, 1, 1}, 1e-4f, "near top right");
    ExpectNear(camera.frustumCorners[4], {-10, -10, 10}, 1e-3f, "far bottom left");
    ExpectNear(camera.frustumCorners[7], {10, 10, 10}, 1e-3f, "far top right");
    // Every plane has the inside of the view on its positive side.
    for (const Plane& p : camera.frustumPlanes) EXPECT_GT(PlaneDotCoord(p, {0.3f, -0.2f, 5}), 0);
}

TEST_F(CameraFrustum, BoxesInsideOutsideAndAcrossEachPlane) {
    struct Case {
        const char* what;
        Vec3 lo, hi;
        bool visible;
    };
    // The side planes are x = -z, x = z, y = -z and y = z. A box from x = -9 to -7 at depth 4 to 6
    // is out, since the view reaches only to -6 there, while one from -6 to -4 is cut. The rods,
    // the pole and the enclosing box have no corner inside the view, so testing corners alone
    // would lose them.
    const Case cases[] = {
        {"inside", {-0.5f, -0.5f, 4}, {0.5f, 0.5f, 5}, true},
        {"wholly behind the near plane", {-0.2f, -0.2f, 0.2f}, {0.2f, 0.2f, 0.8f}, false},
        {"behind the eye", {-3, -3, -8}, {3, 3, -2}, false},
        {"beyond the far plane", {-1, -1, 11}, {1, 1, 12}, false},
        {"left", {-9, -1, 4}, {-7, 1, 6}, false},
        {"right", {7, -1, 4}, {9, 1, 6}, false},
        {"above", {-1, 7, 4}, {1, 9, 6}, false},
        {"below", {-1, -9, 4}, {1, -7, 6}, false},
        {"across the near plane", {-0.2f, -0.2f, 0.5f}, {0.2f, 0.2f, 1.5f}, true},
        {"across the far plane", {-1, -1, 9}, {1, 1, 11}, true},
        {"across the left plane", {-6, -1, 4}, {-4, 1, 6}, true},
        {"across the right plane", {4, -1, 4}, {6, 1, 6}, true},
        {"across the top plane", {-1, 4, 4}, {1, 6, 6}, true},
        {"across the bottom plane", {-1, -6, 4}, {1, -4, 6}, true},
        {"a rod through the view from left to right", {-50, -0.1f, 5}, {50, 0.1f, 5.2f}, true},
        {"a rod through the view from top to bottom", {-0.1f, -50, 5}, {0.1f, 50, 5.2f}, true},
        {"a pole from behind the eye past the far plane",
         {-0.1f, -0.1f, -5},
         {0.1f, 0.1f, 20},
         true},
        {"enclosing the whole view", {-20, -20, -1}, {20, 20, 20}, true},
    };
    Look({0, 0, 1});
    for (const Case& k : cases) {
        const float lo[3] = {k.lo.x, k.lo.y, k.lo.z}, hi[3] = {k.hi.x, k.hi.y, k.hi.z};
        EXPECT_EQ(camera.IsBoxVisible(lo, hi), k.visible) << k.what;
    }
}

TEST_F(CameraFrustum, BoxOutsideTwoPlanesAtACornerIsNotSeen) {
    // Looking diagonally, a box beside the far left corner of the view has corners outside
    // the left plane and others outside the far plane, none inside; it does not meet the view.
    Look({1, 0, 1});
    // In this view the left plane is x = 0 and the far plane x + z = 14.14. The corner at {-0.4,
    // 14.2} is within the far plane but left of the view; {0.4, 14.2} is right of the left plane
    // but too far. No single plane has the whole box outside, so testing plane by plane would
    // wrongly call it visible.
    const float lo[3] = {-0.4f, -0.4f, 14.2f}, hi[3] = {0.4f, 0.4f, 15.0f};
    EXPECT_FALSE(camera.IsBoxVisible(lo, hi));
    // Moved in toward the corner it is seen.
    const float lo2[3] = {-0.4f, -0.4f, 13.2f}, hi2[3] = {0.4f, 0.4f, 14.0f};
    // The corner at {0.4, 13.2} now adds up to 13.6, within the far plane, and has x above 0, so
    // it lies inside.
    EXPECT_TRUE(camera.IsBoxVisible(lo2, hi2));
}

}  // namespace
