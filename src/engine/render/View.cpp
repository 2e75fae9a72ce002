/*
 * Turns a view-projection matrix into the corners and planes of its frustum and tests axis-aligned
 * boxes against them. The test tries box corners against the planes, then frustum edges against
 * the box, then box edges against the frustum faces. The index tables share one corner numbering,
 * by x, y and z bits, so a change to it has to reach all of them.
 */
#include "engine/render/View.h"

#include <cmath>

RenderView g_View;

namespace {

Vec3 ToVec(const float* v) {
    return {v[0], v[1], v[2]};
}

void Store(float* out, const Vec3& v) {
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}

// The 2D cross product of the plane-dropped coordinates u, v.
float Cross2(float au, float av, float bu, float bv) {
    return au * bv - av * bu;
}

// Whether the segment p-q passes through the quadrilateral face lying in the plane.
bool EdgeCrossesFace(const Vec3& p, const Vec3& q, const Vec3 (&face)[4], const Plane& plane) {
    float dp = PlaneDotCoord(plane, p), dq = PlaneDotCoord(plane, q);
    if ((dp > 0 && dq > 0) || (dp < 0 && dq < 0)) return false;
    Vec3 hit;
    if (!PlaneIntersectLine(plane, p, q, hit)) return false;
    float ax = std::fabs(plane.a), ay = std::fabs(plane.b), az = std::fabs(plane.c);
    // The two coordinates kept: the plane's dominant axis is dropped.
    auto uv = [&](const Vec3& v, float& u, float& w) {
        // Viewed along its dominant axis the face keeps the most area: a normal of (0.1, 0.9, 0.2)
        // drops y and keeps x and z.
        if (ax > ay && ax > az) {
            u = v.y, w = v.z;
        } else if (ay > ax && ay > az) {
            u = v.x, w = v.z;
        } else {
            u = v.x, w = v.y;
        }
    };
    float cu[4], cv[4], hu, hv;
    for (int i = 0; i < 4; ++i) uv(face[i], cu[i], cv[i]);
    uv(hit, hu, hv);
    // Dropping an axis can mirror the winding, so the face's first turn decides which sign of c
    // means inside.
    float orientation = Cross2(cu[1] - cu[0], cv[1] - cv[0], cu[2] - cu[1], cv[2] - cv[1]);
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        float c = Cross2(cu[j] - cu[i], cv[j] - cv[i], hu - cu[i], hv - cv[i]);
        if (orientation >= 0 ? !(c > 0) : c > 0) return false;
    }
    return true;
}

// Corner pairs of the frustum and of a box whose corners are numbered by their x, y and z bits.
constexpr int kBoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                  {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The frustum's faces, corners in order around each: near, far, left, right, top, bottom (the
// order of the planes).
constexpr int kFrustumFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 2, 6, 4},
                                     {1, 3, 7, 5}, {2, 3, 7, 6}, {0, 1, 5, 4}};
// The three corners each plane is made through.
constexpr int kPlaneCorners[6][3] = {{0, 1, 2}, {6, 7, 5}, {2, 6, 4},
                                     {7, 3, 5}, {2, 3, 6}, {1, 0, 4}};

}  // namespace

void FrustumFromViewProj(const Mat4& viewProj, float (&frustumCorners)[8][3],
                         Plane (&frustumPlanes)[6]) {
    Mat4 inverse;
    MatrixInverse(viewProj, inverse);
    for (int k = 0; k < 8; ++k) {
        // Clip depth runs from 0 to 1, x and y from -1 to 1. Corner 5, bits 101, becomes (1, -1,
        // 1): right, bottom, far.
        Vec3 clip{k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : 0.0f};
        Store(frustumCorners[k], Vec3TransformCoord(clip, inverse));
    }
    // The order within each triple sets the side a normal points to; FrustumMeetsBox counts a
    // negative distance as outside.
    for (int p = 0; p < 6; ++p)
        frustumPlanes[p] = PlaneFromPoints(ToVec(frustumCorners[kPlaneCorners[p][0]]),
                                           ToVec(frustumCorners[kPlaneCorners[p][1]]),
                                           ToVec(frustumCorners[kPlaneCorners[p][2]]));
}

bool FrustumMeetsBox(const float (&frustumCorners)[8][3], const Plane (&frustumPlanes)[6],
                     const float* boxMin, const float* boxMax) {
    Vec3 lo = ToVec(boxMin), hi = ToVec(boxMax);
    Vec3 corners[8];
    // One bit per plane; the AND keeps the planes that every box corner lies outside of. If all
    // eight corners are beyond the left plane, number 2, bit value 4 survives and the box is
    // rejected.
    unsigned shared = 0x3F;
    for (int k = 0; k < 8; ++k) {
        corners[k] = {k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
        unsigned code = 0;
        for (int p = 0; p < 6; ++p)
            if (PlaneDotCoord(frustumPlanes[p], corners[k]) < 0) code |= 1u << p;
        if (code == 0) return true;
        shared &= code;
    }
    if (shared) return false;

    Vec3 frustum[8];
    for (int k = 0; k < 8; ++k) frustum[k] = ToVec(frustumCorners[k]);
    for (const auto& e : kBoxEdges) {
        const Vec3 &a = frustum[e[0]], &b = frustum[e[1]];
        // Each end probes towards the other, and both have to hit: a box lying beyond b is ahead
        // of a but not of b looking back.
        if (BoxBoundProbe(lo, hi, a, b - a) && BoxBoundProbe(lo, hi, b, a - b)) return true;
    }
    // Catches a thin box that pierces the frustum through its faces, with no corner inside and no
    // frustum edge touching it.
    for (const auto& e : kBoxEdges)
        for (int p = 0; p < 6; ++p) {
            const int* f = kFrustumFaces[p];
            const Vec3 face[4] = {frustum[f[0]], frustum[f[1]], frustum[f[2]], frustum[f[3]]};
            if (EdgeCrossesFace(corners[e[0]], corners[e[1]], face, frustumPlanes[p])) return true;
        }
    for (int k = 0; k < 6; ++k) {
        const Vec3& c = frustum[k];
        if (c.x < lo.x || c.x > hi.x || c.y < lo.y || c.y > hi.y || c.z < lo.z || c.z > hi.z)
            return false;
    }
    return true;
}

bool RenderView::IsBoxVisible(const float* boxMin, const float* boxMax) const {
    return FrustumMeetsBox(frustumCorners, frustumPlanes, boxMin, boxMax);
}
