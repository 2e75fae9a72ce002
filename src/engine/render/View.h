#pragma once
// The view a frame is drawn from, as the camera last placed it; the matrices are the
// renderer's g_matView, g_matProjection and g_matViewProj.
#include "platform/math/Math3D.h"

struct RenderView {
    Vec3 eye{1, 1, 0};
    float fov = 1.0471976f;
    // Near corners 0..3, far 4..7, numbered by their x and y bits; planes face inward.
    float frustumCorners[8][3] = {};
    Plane frustumPlanes[6] = {};

    // Whether the axis-aligned box meets the view frustum.
    bool IsBoxVisible(const float* boxMin, const float* boxMax) const;
};

extern RenderView g_View;

// The frustum's corners and planes of a view-projection matrix.
void FrustumFromViewProj(const Mat4& viewProj, float (&frustumCorners)[8][3],
                         Plane (&frustumPlanes)[6]);
bool FrustumMeetsBox(const float (&frustumCorners)[8][3], const Plane (&frustumPlanes)[6],
                     const float* boxMin, const float* boxMax);
