/*
 * Builds and applies 4x4 matrices, quaternions and planes for row vectors, so in a product the
 * left matrix acts first. The functions keep no state between calls. A default Mat4 is already the
 * identity, and the builders rely on this by writing just the cells that differ. Conversions run
 * both ways: axis and angle reach a matrix through a quaternion, while yaw, pitch and roll reach a
 * quaternion through a matrix.
 */
#include "platform/math/Math3D.h"

#include <algorithm>
#include <cfloat>

Mat4 MatrixIdentity() {
    return Mat4{};
}

Mat4 MatrixMultiply(const Mat4& a, const Mat4& b) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

Mat4 MatrixTranspose(const Mat4& a) {
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

bool MatrixInverse(const Mat4& a, Mat4& out, float* determinant) {
    // Gauss-Jordan elimination with partial pivoting, in double.
    double w[4][8];
    // The left half holds a copy of the input and the right half the identity. Working on the copy
    // lets out be the same object as a.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            w[i][j] = a.m[i][j];
            w[i][j + 4] = (i == j) ? 1.0 : 0.0;
        }
    double det = 1.0;
    for (int c = 0; c < 4; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(w[r][c]) > std::fabs(w[pivot][c])) pivot = r;
        // Even the largest candidate is practically zero, so the matrix counts as singular. The
        // limit is absolute, not relative to the size of the elements.
        if (std::fabs(w[pivot][c]) < 1e-30) {
            out = Mat4{};
            if (determinant) *determinant = 0;
            return false;
        }
        if (pivot != c) {
            for (int j = 0; j < 8; ++j) std::swap(w[c][j], w[pivot][j]);
            // Swapping two rows flips the sign of the determinant, while the product of the pivots
            // gives its magnitude.
            det = -det;
        }
        // Saved first, because the division below turns w[c][c] itself into 1 on the way along the
        // row.
        double p = w[c][c];
        det *= p;
        for (int j = 0; j < 8; ++j) w[c][j] /= p;
        // Clears column c in the rows above the pivot as well as below, so the left half ends as
        // the identity and no back substitution is needed.
        for (int r = 0; r < 4; ++r) {
            if (r == c) continue;
            double f = w[r][c];
            if (f == 0) continue;
            for (int j = 0; j < 8; ++j) w[r][j] -= f * w[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out.m[i][j] = static_cast<float>(w[i][j + 4]);
    if (determinant) *determinant = static_cast<float>(det);
    return true;
}

Mat4 MatrixTranslation(float x, float y, float z) {
    Mat4 r;
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

Mat4 MatrixScaling(float x, float y, float z) {
    Mat4 r;
    r.m[0][0] = x;
    r.m[1][1] = y;
    r.m[2][2] = z;
    return r;
}

// Angles are in radians. A positive quarter turn takes +Y to +Z, as row 1 becomes (0, 0, 1).
Mat4 MatrixRotationX(float angle) {
    Mat4 r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive quarter turn takes +Z to +X, which is why the minus sign sits in row 0 here.
Mat4 MatrixRotationY(float angle) {
    Mat4 r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

Mat4 MatrixRotationZ(float angle) {
    Mat4 r;
    float c = std::cos(angle), s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

Mat4 MatrixRotationAxis(const Vec3& axis, float angle) {
    return MatrixRotationQuaternion(QuatRotationAxis(axis, angle));
}

// Expects a unit quaternion; another length would mix scale and skew into the result. For a
// quarter turn about Z, zz and wz are both 0.5, so row 0 becomes (0, 1, 0), the same as
// MatrixRotationZ gives.
Mat4 MatrixRotationQuaternion(const Quat& q) {
    Mat4 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    r.m[0][0] = 1 - 2 * (yy + zz);
    r.m[0][1] = 2 * (xy + wz);
    r.m[0][2] = 2 * (xz - wy);
    r.m[1][0] = 2 * (xy - wz);
    r.m[1][1] = 1 - 2 * (xx + zz);
    r.m[1][2] = 2 * (yz + wx);
    r.m[2][0] = 2 * (xz + wy);
    r.m[2][1] = 2 * (yz - wx);
    r.m[2][2] = 1 - 2 * (xx + yy);
    return r;
}

Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return MatrixRotationZ(roll) * MatrixRotationX(pitch) * MatrixRotationY(yaw);
}

// The camera axes go into the columns, because the inverse of a pure rotation is its transpose.
// The view direction must not be parallel to up and eye must differ from at; otherwise the cross
// product is zero and the matrix is singular.
Mat4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up) {
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    Vec3 y = Vec3Cross(z, x);
    Mat4 r;
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    // Row 3 carries the eye position to the origin, measured along the camera's own axes.
    r.m[3][0] = -Vec3Dot(x, eye);
    r.m[3][1] = -Vec3Dot(y, eye);
    r.m[3][2] = -Vec3Dot(z, eye);
    return r;
}

Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zn, float zf) {
    Mat4 r;
    float yScale = 1.0f / std::tan(fovY / 2);
    float xScale = yScale / aspect;
    r.m[0][0] = xScale;
    r.m[1][1] = yScale;
    // After the divide by w, depth is 0 at zn and 1 at zf. With zn = 1 and zf = 101 the terms are
    // 1.01 and -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    r.m[2][2] = zf / (zf - zn);
    // Copies view-space z into w, which makes the later divide shrink distant points. The
    // identity's 1 in m[3][3] has to be cleared for that.
    r.m[2][3] = 1;
    r.m[3][2] = -zn * zf / (zf - zn);
    r.m[3][3] = 0;
    return r;
}

Mat4 MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf) {
    Mat4 m;
    m.m[0][0] = 2 / (r - l);
    m.m[1][1] = 2 / (t - b);
    m.m[2][2] = 1 / (zf - zn);
    // Moves the centre of the range to 0. With l = 0 and r = 800 the offset is -1 and the scale 2
    // / 800, so x = 800 lands on 1.
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    m.m[3][2] = zn / (zn - zf);
    return m;
}

Mat4 MatrixTransformation(const Vec3& scale, const Quat& rotation, const Vec3& translation) {
    Mat4 r = MatrixScaling(scale.x, scale.y, scale.z) * MatrixRotationQuaternion(rotation);
    // Scaling times rotation leaves row 3 as (0, 0, 0, 1), so writing the translation there equals
    // multiplying by a translation matrix on the right.
    r.m[3][0] = translation.x;
    r.m[3][1] = translation.y;
    r.m[3][2] = translation.z;
    return r;
}

Vec4 Vec4Transform(const Vec4& v, const Mat4& m) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vec4 Vec3Transform(const Vec3& v, const Mat4& m) {
    return Vec4Transform({v.x, v.y, v.z, 1}, m);
}

Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m) {
    Vec4 r = Vec3Transform(v, m);
    // A point with w = 0 has no finite position, so its coordinates are returned undivided.
    if (r.w == 0) return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m) {
    Vec4 r = Vec4Transform({v.x, v.y, v.z, 0}, m);
    return {r.x, r.y, r.z};
}

Quat QuatIdentity() {
    return Quat{};
}

Quat QuatMultiply(const Quat& a, const Quat& b) {
    // The rotation a followed by b, matching MatrixRotationQuaternion(a) * (b).
    return {b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y,
            b.w * a.y - b.x * a.z + b.y * a.w + b.z * a.x,
            b.w * a.z + b.x * a.y - b.y * a.x + b.z * a.w,
            b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

float QuatDot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat QuatNormalize(const Quat& q) {
    float len = std::sqrt(QuatDot(q, q));
    if (len <= 0) return Quat{0, 0, 0, 1};
    return {q.x / len, q.y / len, q.z / len, q.w / len};
}

Quat QuatConjugate(const Quat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// Divides the conjugate by the squared length, which also inverts quaternions that are not of unit
// length. A zero quaternion gives the identity.
Quat QuatInverse(const Quat& q) {
    float n = QuatDot(q, q);
    if (n <= 0) return Quat{0, 0, 0, 1};
    Quat c = QuatConjugate(q);
    return {c.x / n, c.y / n, c.z / n, c.w / n};
}

Quat QuatSlerp(const Quat& a, const Quat& b, float t) {
    float cosom = QuatDot(a, b);
    Quat e = b;
    // A quaternion and its negative are the same rotation. Negating b when the dot product is
    // negative takes the shorter arc: -0.8 becomes 0.8.
    if (cosom < 0) {
        cosom = -cosom;
        e = {-b.x, -b.y, -b.z, -b.w};
    }
    float s0, s1;
    // Nearly equal inputs would divide by a sine close to zero, so they are blended linearly
    // instead.
    if (1 - cosom > 1e-5f) {
        float omega = std::acos(std::min(cosom, 1.0f));
        float sinom = std::sin(omega);
        s0 = std::sin((1 - t) * omega) / sinom;
        s1 = std::sin(t * omega) / sinom;
    } else {
        s0 = 1 - t;
        s1 = t;
    }
    return {s0 * a.x + s1 * e.x, s0 * a.y + s1 * e.y, s0 * a.z + s1 * e.z, s0 * a.w + s1 * e.w};
}

// A zero axis leaves x, y and z at 0 with w = cos(angle / 2), which MatrixRotationQuaternion turns
// into the identity.
Quat QuatRotationAxis(const Vec3& axis, float angle) {
    Vec3 n = Vec3Normalize(axis);
    float s = std::sin(angle / 2);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle / 2)};
}

// Expects a pure rotation, without scale or mirroring. Each branch takes the root for a component
// that is well away from zero, then divides by s, four times that component, to get the others. A
// half turn about X has the diagonal (1, -1, -1): the trace is -1, the second branch gets s = 4,
// and the result is x = 1, w = 0.
Quat QuatRotationMatrix(const Mat4& m) {
    Quat q;
    float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q.w = 0.25f * s;
        q.x = (m.m[1][2] - m.m[2][1]) / s;
        q.y = (m.m[2][0] - m.m[0][2]) / s;
        q.z = (m.m[0][1] - m.m[1][0]) / s;
    } else if (m.m[0][0] > m.m[1][1] && m.m[0][0] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[0][0] - m.m[1][1] - m.m[2][2]) * 2;
        q.w = (m.m[1][2] - m.m[2][1]) / s;
        q.x = 0.25f * s;
        q.y = (m.m[1][0] + m.m[0][1]) / s;
        q.z = (m.m[2][0] + m.m[0][2]) / s;
    } else if (m.m[1][1] > m.m[2][2]) {
        float s = std::sqrt(1.0f + m.m[1][1] - m.m[0][0] - m.m[2][2]) * 2;
        q.w = (m.m[2][0] - m.m[0][2]) / s;
        q.x = (m.m[1][0] + m.m[0][1]) / s;
        q.y = 0.25f * s;
        q.z = (m.m[2][1] + m.m[1][2]) / s;
    } else {
        float s = std::sqrt(1.0f + m.m[2][2] - m.m[0][0] - m.m[1][1]) * 2;
        q.w = (m.m[0][1] - m.m[1][0]) / s;
        q.x = (m.m[2][0] + m.m[0][2]) / s;
        q.y = (m.m[2][1] + m.m[1][2]) / s;
        q.z = 0.25f * s;
    }
    return q;
}

Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll) {
    return QuatRotationMatrix(MatrixRotationYawPitchRoll(yaw, pitch, roll));
}

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal) {
    return {normal.x, normal.y, normal.z, -Vec3Dot(point, normal)};
}

// The order of the points sets the side the normal faces; swapping b and c reverses it. Points on
// one line give a zero normal.
Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 n = Vec3Normalize(Vec3Cross(b - a, c - a));
    return PlaneFromPointNormal(a, n);
}

Plane PlaneNormalize(const Plane& p) {
    float len = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (len <= 0) return p;
    // d is scaled along with the normal, so the plane stays in place and PlaneDotCoord then
    // returns a signed distance.
    return {p.a / len, p.b / len, p.c / len, p.d / len};
}

float PlaneDotCoord(const Plane& p, const Vec3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

bool PlaneIntersectLine(const Plane& p, const Vec3& a, const Vec3& b, Vec3& out) {
    Vec3 n{p.a, p.b, p.c};
    Vec3 dir = b - a;
    float denom = Vec3Dot(n, dir);
    if (denom == 0) return false;
    // t is not limited to 0..1, so the hit may lie beyond a or b. For the plane z = 5 (d = -5) and
    // a line from z = 0 to z = 10, t = 5 / 10 = 0.5.
    float t = -(Vec3Dot(n, a) + p.d) / denom;
    out = a + dir * t;
    return true;
}

bool BoxBoundProbe(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin,
                   const Vec3& direction) {
    // Keeps the range of t in which the ray is inside all slabs handled so far. If x allows 2..4
    // and y allows 5..6, tmin = 5 exceeds tmax = 4 and the box is missed.
    float tmin = -FLT_MAX, tmax = FLT_MAX;
    const float o[3] = {origin.x, origin.y, origin.z};
    const float d[3] = {direction.x, direction.y, direction.z};
    const float lo[3] = {boxMin.x, boxMin.y, boxMin.z};
    const float hi[3] = {boxMax.x, boxMax.y, boxMax.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab never crosses its faces, so it either starts between them or
        // misses; dividing by zero is avoided.
        if (d[i] == 0) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    // Rejects a box wholly behind the origin, while an origin inside the box still counts as a
    // hit.
    return tmax >= 0;
}

bool MatrixDecompose(const Mat4& m, Vec3& scale, Quat& rotation, Vec3& translation) {
    translation = {m.m[3][0], m.m[3][1], m.m[3][2]};
    Vec3 r0{m.m[0][0], m.m[0][1], m.m[0][2]};
    Vec3 r1{m.m[1][0], m.m[1][1], m.m[1][2]};
    Vec3 r2{m.m[2][0], m.m[2][1], m.m[2][2]};
    // Scaling is applied before rotation, so each scale factor is the length of a row. Translation
    // and scale are already written when a zero scale makes the call fail.
    scale = {Vec3Length(r0), Vec3Length(r1), Vec3Length(r2)};
    if (scale.x == 0 || scale.y == 0 || scale.z == 0) {
        rotation = Quat{};
        return false;
    }
    // A mirrored matrix keeps its reflection in the x scale.
    if (Vec3Dot(Vec3Cross(r0, r1), r2) < 0) scale.x = -scale.x;
    Mat4 rot;
    // Dividing by the negated x scale also flips row 0, leaving the proper rotation that
    // QuatRotationMatrix needs. MatrixScaling(2, -3, 1) thus comes back as scale (-2, 3, 1) with a
    // half turn about Z.
    Vec3 n0 = r0 / scale.x, n1 = r1 / scale.y, n2 = r2 / scale.z;
    rot.m[0][0] = n0.x, rot.m[0][1] = n0.y, rot.m[0][2] = n0.z;
    rot.m[1][0] = n1.x, rot.m[1][1] = n1.y, rot.m[1][2] = n1.z;
    rot.m[2][0] = n2.x, rot.m[2][1] = n2.y, rot.m[2][2] = n2.z;
    rotation = QuatNormalize(QuatRotationMatrix(rot));
    return true;
}
