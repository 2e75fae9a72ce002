#pragma once
#include "platform/math/Math3D.h"

// The match camera.
class CCamera {
public:
    // Moves the camera, writes g_matView, g_matProjection and g_matViewProj and sets the
    // device's view and projection.
    void Apply();
    void UpdateProjection();
    void SetAspect(float value) { aspect = value; }
    Vec3 GetEye() const { return {eye[0], eye[1], eye[2]}; }
    Vec3 GetLookAt() const { return {lookAt[0], lookAt[1], lookAt[2]}; }
    float GetFov() const { return fov; }

    float eye[3] = {0, 1.7f, -5};
    float lookAt[3] = {0, 1, 0};
    float up[3] = {0, 1, 0};
    float fov = kPi / 4;
    float aspect = 4.0f / 3.0f;
    float nearPlane = 0.1f;
    float farPlane = 500.0f;
};

extern CCamera g_Camera;
