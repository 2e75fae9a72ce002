/*
 * Moves the fight camera and publishes its matrices and frustum. SetMode picks the mode and loads
 * the intro curves; Apply then runs once per frame and takes the order update, view, projection,
 * frustum, each step using the result of the one before. The intro flies along two curves for
 * seven seconds and hands over to the follow mode, which frames both fighters and climbs when one
 * of them is hidden. Fighter data comes in through the callbacks in g_CameraFighters.
 */
#include "game/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Common.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "engine/render/View.h"
#include "game/GameSettings.h"
#include "game/World.h"
#include "platform/gfx/Device.h"

CCamera g_Camera;
// Set in a frame that raised the camera. The next frame reads it before it is renewed, so the
// camera does not sink right after rising.
uint8_t g_CameraRaising = 0;

namespace {

constexpr float kIntroSeconds = 7.0f;
constexpr float kMinPitch = 0.2617994f;     // 15 degrees
constexpr float kMaxPitch = 1.7453293f;     // 100 degrees
constexpr float kUpTurnPitch = 1.3962634f;  // 80 degrees
constexpr float kVerticalPitch = 1.5707964f;
constexpr float kFacingOffset = 0.1745329f;  // 10 degrees
constexpr float kEyeBehind = 3.0f;
constexpr float kLookHeight = 1.0f;
constexpr float kFollowShare = 0.1f;
constexpr float kClearlyVisible = 0.85f;
constexpr float kHidden = 0.7f;

struct P3 {
    float x, y, z;
};

// The intro curves of one location: eye points, then look-at points.
struct IntroPath {
    int count;
    P3 eye[7];
    P3 look[7];
};

constexpr P3 kCentre = {0, 1, 0};
// The last eye point of every path, so all flights end in the same place.
constexpr P3 kRestEye = {0, 2.3f, -4.82f};

// By location 0..5; the last row serves every other location.
constexpr IntroPath kIntroPaths[] = {
    {7,
     {{-20, 3, -4}, {-8, 3, -4}, {-4, 3, -4}, {-2, 3, 10}, {8, 3, 10}, {8, 3, -10}, kRestEye},
     {{0, -1, 0}, {0, 0, 0}, kCentre, kCentre, kCentre, kCentre, kCentre}},
    {5,
     {{-17, 11.5f, 5.5f}, {-6, 8, 9}, {19, 6, 10}, {19, 7, -5}, kRestEye},
     {{-6, 8, 9}, {0, 4, 0}, kCentre, kCentre, kCentre}},
    {7,
     {{10.45f, 1.2f, -9.43f},
      {3.8f, 1.5f, 0},
      {-16, 1.5f, -10},
      {-16, 1.5f, 16},
      {16, 4, 16},
      {10, 8, -12},
      kRestEye},
     {kCentre, kCentre, kCentre, kCentre, kCentre, kCentre, kCentre}},
    {7,
     {{-13, 3, -17}, {-13, 3, 0}, {-13, 3, 20}, {10, 3, 19}, {10, 4, 0}, {10, 5, -17}, kRestEye},
     {kCentre, {-13, 3, 10}, {0, 3, 5}, kCentre, kCentre, kCentre, kCentre}},
    {7,
     {{-49, 6.5f, -22}, {-10, 6, -40}, {50, 3, 0}, {0, 3, 35}, {-35, 5, 0}, {0, 3, -12}, kRestEye},
     {kCentre, kCentre, kCentre, kCentre, kCentre, kCentre, kCentre}},
    {7,
     {{0, 2.5f, 17.7f},
      {-1, 2, 0},
      {1, 2, -5},
      {19, 6, 19},
      {18, 8, -15},
      {0, 2.3f, -9.82f},
      kRestEye},
     {kCentre, kCentre, kCentre, kCentre, kCentre, kCentre, kCentre}},
    {5,
     {{0, 6, -20}, {-20, 5, 0}, {0, 4, 20}, {20, 3, 0}, kRestEye},
     {kCentre, kCentre, kCentre, kCentre, kCentre}},
};
// Index of the last row; it has to move along when a location is added.
constexpr int kDefaultIntroPath = 6;

Vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}
void Store(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vec3 CurvePoint(const float (*points)[3], int count, float t) {
    Vec3 sum;
    // A Bezier curve: it starts at the first point and ends at the last, while the points between
    // merely pull it towards them.
    for (int i = 0; i < count; ++i) sum += ToVec(points[i]) * BernsteinWeight(count - 1, i, t);
    return sum;
}

float FighterVisibility(int fighter) {
    // Without a callback a fighter counts as fully visible, which never raises the camera.
    return g_CameraFighters.getVisibility ? g_CameraFighters.getVisibility(fighter) : 1.0f;
}
Vec3 FighterPosition(int fighter) {
    Vec3 p = g_CameraFighters.getPosition ? g_CameraFighters.getPosition(fighter) : Vec3{};
    // Height is dropped, so a jump does not move the camera.
    return {p.x, 0, p.z};
}
float FighterFacing(int fighter) {
    return g_CameraFighters.getFacing ? g_CameraFighters.getFacing(fighter) : 0.0f;
}

// The point behind a fighter, against its facing turned by ten degrees.
Vec3 BehindFighter(int fighter, const Vec3& ground) {
    float a = -FighterFacing(fighter) - kFacingOffset;
    // For facing 0 the angle is -10 degrees and the point lies at x - 2.95, z + 0.52.
    return {ground.x - kEyeBehind * std::cos(a), 0, ground.z - kEyeBehind * std::sin(a)};
}

}  // namespace

int64_t Factorial(int n) {
    // 0 and 1 give 1. The result fits 64 bits up to n = 20; the paths here need 6 at most.
    int64_t f = 1;
    for (int i = 2; i <= n; ++i) f *= i;
    return f;
}

float BernsteinWeight(int m, int i, float t) {
    float binomial = static_cast<float>(Factorial(m) / (Factorial(i) * Factorial(m - i)));
    // The weights for i = 0..m add up to 1. For m = 2, i = 1 and t = 0.5 the weight is 2 * 0.5 *
    // 0.5 = 0.5.
    return binomial * std::pow(t, float(i)) * std::pow(1 - t, float(m - i));
}

void CCamera::Apply() {
    Update();
    g_matView = MatrixLookAtLH(GetEye(), GetLookAt(), ToVec(up));
    if (g_pDevice) g_pDevice->SetTransform(TS::View, g_matView);
    UpdateProjection();
    UpdateFrustum();
}

void CCamera::SetMode(int32_t newMode) {
    // Setting the current mode again does not restart a running intro.
    if (newMode == mode) return;
    mode = newMode;
    modeStart = static_cast<float>(g_Timer.GetTime());
    if (mode == CameraIntro) LoadIntroPath(g_GameSettings.location);
}

void CCamera::LoadIntroPath(int32_t location) {
    const IntroPath& path =
        kIntroPaths[location >= 0 && location < kDefaultIntroPath ? location : kDefaultIntroPath];
    pathCount = path.count;
    for (int i = 0; i < path.count; ++i) {
        Store(eyePath[i], {path.eye[i].x, path.eye[i].y, path.eye[i].z});
        Store(lookPath[i], {path.look[i].x, path.look[i].y, path.look[i].z});
    }
}

void CCamera::Update() {
    visibility1 = FighterVisibility(0);
    visibility2 = FighterVisibility(1);
    if (mode == CameraIntro)
        FlyIntro();
    else if (mode == CameraFollow)
        Follow();
}

void CCamera::FlyIntro() {
    double elapsed = g_Timer.GetTime() - modeStart;
    if (elapsed > kIntroSeconds) {
        mode = CameraFollow;
        // Eye and look-at keep their last intro values for this frame, and the follow mode eases
        // on from them.
        return;
    }
    float t = static_cast<float>(elapsed / kIntroSeconds);
    // Keeps the curve inside the path arrays whatever pathCount holds.
    int n = std::clamp(pathCount, 1, kCameraPathPoints);
    Store(desiredEye, CurvePoint(eyePath, n, t));
    Store(desiredLookAt, CurvePoint(lookPath, n, t));
    Store(up, {0, 1, 0});
    pitch = kMinPitch;
    // The intro sets the eye directly, without the easing that Follow applies.
    std::copy(desiredEye, desiredEye + 3, eye);
    std::copy(desiredLookAt, desiredLookAt + 3, lookAt);
}

void CCamera::Follow() {
    Vec3 a = FighterPosition(0), b = FighterPosition(1);
    Vec3 e1 = BehindFighter(0, a), e2 = BehindFighter(1, b);
    Vec3 look{(a.x + b.x) / 2, kLookHeight, (a.z + b.z) / 2};
    pitch = std::max(pitch, kMinPitch);
    // The further apart the fighters, the further back the camera; the extra 1 leaves a margin
    // even when they stand together.
    distance = (Vec3Length(a - b) + 1) / std::tan(fov / aspect);
    nearPlane = 0.1f;

    float dt = static_cast<float>(g_Timer.GetDelta());
    float least = std::min(visibility1, visibility2);
    if (visibility1 > kClearlyVisible && visibility2 > kClearlyVisible && !g_CameraRaising)
        pitch -= dt * (least - kClearlyVisible) / (1 - kClearlyVisible);
    if (visibility1 < kHidden || visibility2 < kHidden) {
        // The more hidden the worse-seen fighter, the faster the climb: at visibility 0.35 and dt
        // 0.02 the pitch grows by 0.01. Between 0.7 and 0.85 it stays put.
        pitch += dt * (kHidden - least) / kHidden;
        g_CameraRaising = 1;
    } else {
        g_CameraRaising = 0;
    }
    // Pitch and distance must be in range before the eye is computed from them.
    pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    ClampDistance();

    // Uses the points behind the fighters rather than the fighters themselves, so their facing
    // turns the camera too.
    yaw = AngleOfVector(e1.x - e2.x, e2.z - e1.z);
    Vec3 wantEye = look + Vec3{std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                               std::cos(yaw) * std::cos(pitch)} *
                              distance;
    Store(desiredLookAt, look);
    Store(desiredEye, wantEye);
    // A fixed share per frame, whatever the frame's length.
    Store(eye, ToVec(eye) + (wantEye - ToVec(eye)) * kFollowShare);
    // The remaining gap shrinks to nine tenths per frame: 1, 0.9, 0.81.
    Store(lookAt, ToVec(lookAt) + (look - ToVec(lookAt)) * kFollowShare);

    // Past the vertical the up vector turns with the view so the picture does not flip.
    Vec3 f = look - wantEye;
    // Horizontal and at right angles to f.
    Vec3 r{f.z, 0, -f.x};
    // f x r has the height f.x² + f.z², so it points upwards; for f = (0, -1, 1) it is (0, 1, 1).
    // Swapping the operands turns it over once the eye has passed overhead.
    if (pitch < kUpTurnPitch)
        Store(up, {0, 1, 0});
    else if (pitch < kVerticalPitch)
        Store(up, Vec3Cross(f, r));
    else
        Store(up, Vec3Cross(r, f));
}

void CCamera::ClampDistance() {
    if (distance < minDistance) distance = minDistance;
    if (distance > maxDistance) distance = maxDistance;
}

void CCamera::UpdateProjection() {
    g_matProjection = MatrixPerspectiveFovLH(fov, aspect, nearPlane, farPlane);
    if (g_pDevice) g_pDevice->SetTransform(TS::Projection, g_matProjection);
    // View first, then projection; g_matView must already belong to this frame.
    g_matViewProj = g_matView * g_matProjection;
}

void CCamera::UpdateFrustum() {
    FrustumFromViewProj(g_matViewProj, frustumCorners, frustumPlanes);
    // g_View holds copies, which stay as they are until the next Apply.
    g_View.eye = GetEye();
    g_View.fov = fov;
    std::memcpy(g_View.frustumCorners, frustumCorners, sizeof frustumCorners);
    std::memcpy(g_View.frustumPlanes, frustumPlanes, sizeof frustumPlanes);
}

bool CCamera::IsBoxVisible(const float* boxMin, const float* boxMax) const {
    // Tests against the frustum of the last Apply, so a later camera change does not show yet.
    return FrustumMeetsBox(frustumCorners, frustumPlanes, boxMin, boxMax);
}
