#pragma once
// Conversions at the ODE boundary: the game keeps row-vector matrices and (x, y, z, w)
// quaternions in floats; ODE works in doubles with column-vector matrices and (w, x, y, z).
#include <ode/ode.h>

#include <cmath>

#include "platform/math/Math3D.h"

inline void ToOde(const Quat& q, dQuaternion out) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

inline Quat QuatFromOde(const dReal* q) {
    return {static_cast<float>(q[1]), static_cast<float>(q[2]), static_cast<float>(q[3]),
            static_cast<float>(q[0])};
}

inline Vec3 Vec3FromOde(const dReal* v) {
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

// ODE's rotation acts on column vectors: it is the transpose of the row-vector matrix.
inline void ToOde(const Mat4& m, dMatrix3 out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[r * 4 + c] = m.m[c][r];
        out[r * 4 + 3] = 0;
    }
}

inline bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A quaternion ODE can take: normalised, or identity when it has no usable length.
inline Quat SafeQuat(const Quat& q) {
    float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!std::isfinite(len2) || len2 < 1e-12f) return QuatIdentity();
    return QuatNormalize(q);
}
