#pragma once
// 3D math in the game's conventions: row vectors (v' = v * M), left-handed coordinates,
// quaternions stored (x, y, z, w), projection depth 0..1. Conversion to GL's clip space
// happens only at the graphics device boundary.
#include <cmath>

constexpr float kPi = 3.14159274f;

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
    Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }
};
inline Vec3 operator*(float s, const Vec3& v) {
    return v * s;
}

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

struct Plane {
    float a = 0, b = 0, c = 0, d = 0;
};

// Row-major 4x4; m[row][col]; translation in row 3.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float& operator()(int r, int c) { return m[r][c]; }
    float operator()(int r, int c) const { return m[r][c]; }
};

inline float Vec3Dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Vec3Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3Length(const Vec3& v) {
    return std::sqrt(Vec3Dot(v, v));
}
inline float Vec3LengthSq(const Vec3& v) {
    return Vec3Dot(v, v);
}
// A zero vector stays zero.
inline Vec3 Vec3Normalize(const Vec3& v) {
    float len = Vec3Length(v);
    return len > 0 ? v / len : Vec3{0, 0, 0};
}
inline Vec3 Vec3Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

Mat4 MatrixIdentity();
Mat4 MatrixMultiply(const Mat4& a, const Mat4& b);  // a then b
inline Mat4 operator*(const Mat4& a, const Mat4& b) {
    return MatrixMultiply(a, b);
}
Mat4 MatrixTranspose(const Mat4& a);
// Returns false (and identity) for a singular matrix.
bool MatrixInverse(const Mat4& a, Mat4& out, float* determinant = nullptr);
Mat4 MatrixTranslation(float x, float y, float z);
Mat4 MatrixScaling(float x, float y, float z);
Mat4 MatrixRotationX(float angle);
Mat4 MatrixRotationY(float angle);
Mat4 MatrixRotationZ(float angle);
Mat4 MatrixRotationAxis(const Vec3& axis, float angle);
Mat4 MatrixRotationQuaternion(const Quat& q);
// Rotation about Z, then X, then Y (roll, pitch, yaw).
Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll);
Mat4 MatrixLookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Mat4 MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Mat4 MatrixOrthoOffCenterLH(float l, float r, float b, float t, float zn, float zf);
// Scaling, then rotation, then translation.
Mat4 MatrixTransformation(const Vec3& scale, const Quat& rotation, const Vec3& translation);

Vec3 Vec3TransformCoord(const Vec3& v, const Mat4& m);   // w = 1, divided by w'
Vec3 Vec3TransformNormal(const Vec3& v, const Mat4& m);  // w = 0
Vec4 Vec3Transform(const Vec3& v, const Mat4& m);        // w = 1, no divide
Vec4 Vec4Transform(const Vec4& v, const Mat4& m);

Quat QuatIdentity();
Quat QuatMultiply(const Quat& a, const Quat& b);  // rotation a then b
Quat QuatNormalize(const Quat& q);
Quat QuatConjugate(const Quat& q);
Quat QuatInverse(const Quat& q);
float QuatDot(const Quat& a, const Quat& b);
Quat QuatSlerp(const Quat& a, const Quat& b, float t);
Quat QuatRotationAxis(const Vec3& axis, float angle);
Quat QuatRotationMatrix(const Mat4& m);
Quat QuatRotationYawPitchRoll(float yaw, float pitch, float roll);

Plane PlaneFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);
Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
Plane PlaneNormalize(const Plane& p);
float PlaneDotCoord(const Plane& p, const Vec3& v);
// False when the line is parallel to the plane.
bool PlaneIntersectLine(const Plane& p, const Vec3& a, const Vec3& b, Vec3& out);
// Whether the ray from origin along direction meets the axis-aligned box.
bool BoxBoundProbe(const Vec3& boxMin, const Vec3& boxMax, const Vec3& origin,
                   const Vec3& direction);
// Decomposes an affine matrix; false when a scale is zero.
bool MatrixDecompose(const Mat4& m, Vec3& scale, Quat& rotation, Vec3& translation);
