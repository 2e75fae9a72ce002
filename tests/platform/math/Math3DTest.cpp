/*
 * Checks the vector, matrix, quaternion, plane and ray functions against values worked out by hand
 * and against identities that tie the functions to one another. Points are mostly sent through
 * Vec3TransformCoord and compared by ExpectVec, while rotations reached by different routes are
 * compared as matrices by ExpectMat. The matrix tests share one convention: vectors are rows, so
 * in a product the left factor acts first. No state passes from one test to the next.
 */
#include "platform/math/Math3D.h"

#include <gtest/gtest.h>

namespace {

void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectMat(const Mat4& a, const Mat4& b, float eps = 1e-4f) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], eps) << r << "," << c;
}

}  // namespace

TEST(Math3D, RotationsAreLeftHandedRowVector) {
    // The scale-and-move row pins the order of products: (1,1,1) is scaled to (2,3,4) and then
    // moved to (3,4,5), whereas moving first would give (4,6,8). In the first yaw-pitch-roll row
    // the roll turns x to y and the yaw leaves y alone; with the yaw first, x would end at -z.
    struct Case {
        Mat4 m;
        Vec3 in, out;
    } cases[] = {
        {MatrixRotationY(kPi / 2), {1, 0, 0}, {0, 0, -1}},
        {MatrixRotationY(kPi / 2), {0, 0, 1}, {1, 0, 0}},
        {MatrixRotationX(kPi / 2), {0, 1, 0}, {0, 0, 1}},
        {MatrixRotationZ(kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationAxis({0, 1, 0}, kPi / 2), {1, 0, 0}, {0, 0, -1}},
        {MatrixScaling(2, 3, 4) * MatrixTranslation(1, 1, 1), {1, 1, 1}, {3, 4, 5}},
        // Roll, then pitch, then yaw.
        {MatrixRotationYawPitchRoll(kPi / 2, 0, kPi / 2), {1, 0, 0}, {0, 1, 0}},
        {MatrixRotationYawPitchRoll(kPi / 2, kPi / 2, 0), {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case& c : cases) ExpectVec(Vec3TransformCoord(c.in, c.m), c.out);
}

TEST(Math3D, QuaternionsAgreeWithMatrices) {
    const Vec3 axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Results are compared as matrices because q and -q stand for the same rotation, so comparing
    // components could fail on a mere sign.
    for (float a : {0.3f, -1.2f, 2.5f}) {
        ExpectMat(MatrixRotationQuaternion(QuatRotationAxis(axes[0], a)), MatrixRotationX(a));
        ExpectMat(MatrixRotationQuaternion(QuatRotationAxis(axes[1], a)), MatrixRotationY(a));
        ExpectMat(MatrixRotationQuaternion(QuatRotationAxis(axes[2], a)), MatrixRotationZ(a));
    }
    Mat4 ypr = MatrixRotationYawPitchRoll(0.4f, -0.7f, 1.1f);
    ExpectMat(MatrixRotationQuaternion(QuatRotationMatrix(ypr)), ypr);
    ExpectMat(MatrixRotationQuaternion(QuatRotationYawPitchRoll(0.4f, -0.7f, 1.1f)), ypr);
    // a then b, as matrices multiply.
    Quat qa = QuatRotationAxis({1, 0, 0}, 0.5f), qb = QuatRotationAxis({0, 1, 0}, 0.9f);
    ExpectMat(MatrixRotationQuaternion(QuatMultiply(qa, qb)),
              MatrixRotationX(0.5f) * MatrixRotationY(0.9f));
    // Halfway from no rotation to 1 radian about z must be 0.5 radian.
    Quat half = QuatSlerp(QuatIdentity(), QuatRotationAxis({0, 0, 1}, 1.0f), 0.5f);
    ExpectMat(MatrixRotationQuaternion(half), MatrixRotationZ(0.5f));
    Quat n = QuatNormalize({0, 0, 2, 0});
    EXPECT_NEAR(n.z, 1, 1e-6);
    Quat inv = QuatMultiply(qa, QuatInverse(qa));
    EXPECT_NEAR(inv.w, 1, 1e-5);
}

TEST(Math3D, LookAtAndPerspective) {
    Vec3 eye{3, 2, -5}, at{1, 1, 4};
    Mat4 view = MatrixLookAtLH(eye, at, {0, 1, 0});
    ExpectVec(Vec3TransformCoord(eye, view), {0, 0, 0});
    Vec3 target = Vec3TransformCoord(at, view);
    // The target must land on +z at its true distance: at - eye is (-2,-1,9), whose length is
    // about 9.27.
    ExpectVec(target, {0, 0, Vec3Length(at - eye)});
    // Points above the eye stay above in view space.
    EXPECT_GT(Vec3TransformCoord(eye + Vec3{0, 1, 0}, view).y, 0);

    float fov = kPi / 3, aspect = 1.5f, zn = 0.5f, zf = 100;
    Mat4 proj = MatrixPerspectiveFovLH(fov, aspect, zn, zf);
    // Depth runs from 0 at zn to 1 at zf, and not linearly: at z = 10 it is already (100 / 99.5) *
    // 0.95, about 0.955. The last two points lie on the upper and left edges of the view, and only
    // the horizontal one takes the aspect ratio into account.
    struct Case {
        Vec3 viewPoint, clip;
    } cases[] = {
        {{0, 0, zn}, {0, 0, 0}},
        {{0, 0, zf}, {0, 0, 1}},
        {{0, std::tan(fov / 2) * 10, 10}, {0, 1, (zf / (zf - zn)) * (1 - zn / 10)}},
        {{-std::tan(fov / 2) * aspect * 20, 0, 20}, {-1, 0, (zf / (zf - zn)) * (1 - zn / 20)}},
    };
    for (const Case& c : cases) ExpectVec(Vec3TransformCoord(c.viewPoint, proj), c.clip);
    // Top is 0 and bottom -768, so the origin maps to the upper left corner (-1, 1).
    Mat4 ortho = MatrixOrthoOffCenterLH(0, 1024, -768, 0, 0.01f, 10);
    ExpectVec(Vec3TransformCoord({0, 0, 0.01f}, ortho), {-1, 1, 0});
    ExpectVec(Vec3TransformCoord({1024, -768, 10}, ortho), {1, -1, 1});
}

TEST(Math3D, InverseAndTransforms) {
    const Mat4 cases[] = {
        MatrixTranslation(1, -2, 3),
        MatrixScaling(2, 0.5f, 4) * MatrixRotationYawPitchRoll(0.3f, 0.2f, 0.1f) *
            MatrixTranslation(5, 6, 7),
        MatrixLookAtLH({1, 2, 3}, {0, 0, 0}, {0, 1, 0}) * MatrixPerspectiveFovLH(1, 1.3f, 1, 50),
    };
    for (const Mat4& m : cases) {
        Mat4 inv;
        ASSERT_TRUE(MatrixInverse(m, inv));
        ExpectMat(m * inv, Mat4{}, 1e-4f);
    }
    // A zero scale flattens y, so no inverse exists. Starting det at 5 proves that it is written
    // on failure too.
    Mat4 singular = MatrixScaling(1, 0, 1), out;
    float det = 5;
    EXPECT_FALSE(MatrixInverse(singular, out, &det));
    EXPECT_EQ(det, 0);

    Mat4 m = MatrixTranslation(10, 0, 0);
    ExpectVec(Vec3TransformNormal({1, 2, 3}, m), {1, 2, 3});
    ExpectVec(Vec3TransformCoord({1, 2, 3}, m), {11, 2, 3});
    // Coordinates are divided by the resulting w: (2,4,6) with w = 2 gives (1,2,3).
    Mat4 w2;
    w2.m[3][3] = 2;
    ExpectVec(Vec3TransformCoord({2, 4, 6}, w2), {1, 2, 3});
    // The zero vector must come back as zero, not as NaN from a division by its length.
    ExpectVec(Vec3Normalize({0, 0, 0}), {0, 0, 0});
    ExpectVec(Vec3Normalize({0, 3, 4}), {0, 0.6f, 0.8f});

    Vec3 s, t;
    Quat q;
    Mat4 srt = MatrixTransformation({2, 3, 4}, QuatRotationAxis({0, 1, 0}, 0.7f), {1, 2, 3});
    ASSERT_TRUE(MatrixDecompose(srt, s, q, t));
    ExpectVec(s, {2, 3, 4});
    ExpectVec(t, {1, 2, 3});
    // Rebuilding the matrix checks q without depending on its sign.
    ExpectMat(MatrixTransformation(s, q, t), srt);
    EXPECT_FALSE(MatrixDecompose(MatrixScaling(0, 1, 1), s, q, t));
}

TEST(Math3D, PlanesAndProbes) {
    // The order of the points sets the side the normal faces: (0,0,1) cross (1,0,0) is (0,1,0), so
    // heights above the ground come out positive.
    Plane ground = PlaneFromPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_NEAR(ground.b, 1, 1e-6);
    EXPECT_NEAR(PlaneDotCoord(ground, {5, 2, -3}), 2, 1e-6);
    Plane p = PlaneFromPoints({1, 2, 3}, {4, 0, 1}, {-2, 5, 0});
    for (Vec3 v : {Vec3{1, 2, 3}, Vec3{4, 0, 1}, Vec3{-2, 5, 0}})
        EXPECT_NEAR(PlaneDotCoord(p, v), 0, 1e-5);
    // The whole equation is divided by the normal's length, 2, so d falls from 4 to 2 as well.
    Plane n = PlaneNormalize({0, 0, 2, 4});
    EXPECT_NEAR(n.c, 1, 1e-6);
    EXPECT_NEAR(n.d, 2, 1e-6);

    struct Line {
        Vec3 a, b;
        bool hits;
        Vec3 at;
    } lines[] = {
        {{0, 5, 0}, {0, 4, 0}, true, {0, 0, 0}},  // the line, not the segment
        {{1, 1, 1}, {3, -1, 1}, true, {2, 0, 1}},
        {{0, 1, 0}, {5, 1, 0}, false, {}},
    };
    for (const Line& l : lines) {
        Vec3 out;
        // For the parallel line just the return value counts; its point is not compared.
        EXPECT_EQ(PlaneIntersectLine(ground, l.a, l.b, out), l.hits);
        if (l.hits) ExpectVec(out, l.at);
    }

    // These are rays: a box behind the origin is missed, and an origin inside it hits. Along
    // (1,2,0) from (-5,-5), y is within the box for t from 2.5 to 3, but x gets there at t = 5, so
    // the ray misses.
    struct Probe {
        Vec3 origin, dir;
        bool hits;
    } probes[] = {
        {{-5, 0.5f, 0.5f}, {1, 0, 0}, true},   {{-5, 0.5f, 0.5f}, {-1, 0, 0}, false},
        {{0.5f, 0.5f, 0.5f}, {0, 1, 0}, true}, {{-5, 3, 0.5f}, {1, 0, 0}, false},
        {{-5, -5, 0.5f}, {1, 1, 0}, true},     {{-5, -5, 0.5f}, {1, 2, 0}, false},
    };
    for (const Probe& pr : probes)
        EXPECT_EQ(BoxBoundProbe({0, 0, 0}, {1, 1, 1}, pr.origin, pr.dir), pr.hits)
            << pr.origin.x << "," << pr.origin.y << " dir " << pr.dir.x << "," << pr.dir.y;
}
