#pragma once
#include <cstdint>

#include "platform/math/Math3D.h"

enum CameraMode : int32_t {
    CameraFollow = 0,
    CameraIntro = 4,
};

// What the camera reads of the two fighters (0 fighter 1, 1 fighter 2), from the world's
// fighters; a missing one stands for a fully visible fighter at the origin, facing along x.
struct CameraFighterAccess {
    // The share of the fighter's body that the camera sees (CFighterBody::GetVisibility).
    float (*getVisibility)(int fighter);
    // Its ground position (x, 0, z), the pelvis while it lies as a ragdoll
    // (CWorld::GetFighter1Position / CWorld::GetFighter2Position without forcing the pelvis).
    Vec3 (*getPosition)(int fighter);
    // CFighter::GetFacing.
    float (*getFacing)(int fighter);
};
extern CameraFighterAccess g_CameraFighters;

// The most control points an intro curve can hold.
constexpr int kCameraPathPoints = 100;

// The match camera: the intro flight of the location, then a follow that keeps both fighters
// in view from the side.
class CCamera {
public:
    // Moves the camera, writes g_matView, g_matProjection and g_matViewProj, sets the device's
    // view and projection and rebuilds the view frustum.
    void Apply();
    void Update();
    void SetMode(int32_t newMode);
    void SetAspect(float value) { aspect = value; }
    Vec3 GetEye() const { return {eye[0], eye[1], eye[2]}; }
    Vec3 GetLookAt() const { return {lookAt[0], lookAt[1], lookAt[2]}; }
    Vec3 GetDesiredEye() const { return {desiredEye[0], desiredEye[1], desiredEye[2]}; }
    float GetFov() const { return fov; }
    void UpdateProjection();
    void UpdateFrustum();
    // Whether the axis-aligned box meets the view frustum.
    bool IsBoxVisible(const float* boxMin, const float* boxMax) const;
    void ClampDistance();

    float eye[3] = {1, 1, 0};
    float lookAt[3] = {0, 1, 0};
    float up[3] = {0, 1, 0};
    float desiredEye[3] = {0, 0, 0};
    float desiredLookAt[3] = {0, 0, 0};
    float fov = 1.0471976f;
    float aspect = 1;
    float nearPlane = 0.1f;
    float farPlane = 100;
    float yaw = 0;
    float pitch = 0;
    float distance = 2;
    float maxDistance = 1000;
    float minDistance = 4;
    int32_t mode = CameraFollow;
    float modeStart = 0;
    float lookPath[kCameraPathPoints][3] = {{0, 1, 0}};
    float eyePath[kCameraPathPoints][3] = {{0, 2.3f, -4.82f}};
    int32_t pathCount = 1;
    float frustumCorners[8][3] = {};
    Plane frustumPlanes[6] = {};
    float visibility1 = 0;
    float visibility2 = 0;

private:
    void FlyIntro();
    void Follow();
    void LoadIntroPath(int32_t location);
};

extern CCamera g_Camera;
// The last follow frame raised the camera.
extern uint8_t g_CameraRaising;

// n! as a 64-bit integer.
int64_t Factorial(int n);
// The Bernstein weight m! / (i! (m - i)!) t^i (1 - t)^(m - i).
float BernsteinWeight(int m, int i, float t);
