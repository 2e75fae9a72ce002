#include "engine/render/ShadowVolume.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr float kExtrude = 40.0f;
constexpr float kBias = 0.02f;

bool Before(const Vec3& a, const Vec3& b) {
    return a.x < b.x || (!(b.x < a.x) && (a.y < b.y || (!(b.y < a.y) && a.z < b.z)));
}

// How squarely the light meets the face a, b, c as wound. Taken from the face's least corner,
// so the same face seen from its own corners and from a neighbour's gets the same sign.
float Facing(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& light) {
    const bool ab = Before(a, b), ac = Before(a, c), bc = Before(b, c);
    if (ab && ac) return Vec3Dot(Vec3Cross(b - a, c - a), light);
    if (!ab && bc) return Vec3Dot(Vec3Cross(c - b, a - b), light);
    return Vec3Dot(Vec3Cross(a - c, b - c), light);
}

float Reach(const ShadowLight& l, const Vec3& p) {
    if (!l.floorKnown || l.dir.y <= 0) return kExtrude;
    return std::clamp((p.y - l.floor) / l.dir.y, 0.0f, kExtrude);
}

void Face(std::vector<Vec3>& out, const Vec3& a, const Vec3& b, const Vec3& c) {
    out.push_back(a);
    out.push_back(b);
    out.push_back(c);
}

}  // namespace

ShadowLight MakeShadowLight(const Vec4& light, const Vec4& shadowFloor) {
    ShadowLight l;
    Vec3 d{light.x, light.y, light.z};
    if (Vec3Length(d) > 0) l.dir = Vec3Normalize(d);
    l.floor = shadowFloor.x;
    l.floorKnown = shadowFloor.y != 0;
    return l;
}

void ShadowVolume::Build(const ShadowLight& light, const Vec3* positions, const Vec3* normals,
                         const uint32_t* adjacency, size_t faces) {
    const Vec3 L = light.dir;
    const size_t start = triangles.size();
    for (size_t f = 0; f < faces; ++f) {
        const uint32_t* a = adjacency + f * 6;
        uint32_t corner[3] = {a[0], a[2], a[4]};
        Vec3 p[3] = {positions[a[0]], positions[a[2]], positions[a[4]]};
        Vec3 n[3] = {normals[a[0]], normals[a[2]], normals[a[4]]};
        // A face with neighbours is lit as wound, as its neighbours see it; one without stands
        // alone and may be turned round by its normals.
        const bool alone = a[1] == a[0] && a[3] == a[2] && a[5] == a[4];
        const float facing = Facing(p[0], p[1], p[2], L);
        Vec3 nf = Vec3Cross(p[1] - p[0], p[2] - p[0]);
        const bool turned = alone && Vec3Dot(nf, n[0] + n[1] + n[2]) < 0;
        if (turned ? facing >= 0 : facing <= 0) continue;
        if (turned) {
            nf = -nf;
            std::swap(p[1], p[2]);
            std::swap(n[1], n[2]);
            std::swap(corner[1], corner[2]);
        }
        Vec3 near[3], far[3];
        for (int i = 0; i < 3; ++i) {
            Vec3 toward = Vec3Length(n[i]) > 0 ? Vec3Normalize(n[i]) : Vec3Normalize(nf);
            near[i] = p[i] - (L + toward) * kBias;
            far[i] = near[i] - L * Reach(light, near[i]);
        }
        Face(triangles, near[0], near[1], near[2]);
        Face(triangles, far[0], far[2], far[1]);
        for (int e = 0; e < 3; ++e) {
            const int j = (e + 1) % 3;
            // A lit neighbour across the edge shares this side; a missing one (the edge's own
            // corner given) counts as unlit.
            if (!turned && a[e * 2 + 1] != a[e * 2] &&
                Facing(positions[corner[j]], positions[corner[e]], positions[a[e * 2 + 1]], L) > 0)
                continue;
            Face(triangles, near[e], far[j], near[j]);
            Face(triangles, near[e], far[e], far[j]);
        }
    }
    if (start == triangles.size()) return;
    Box b{triangles[start], triangles[start]};
    for (size_t i = start; i < triangles.size(); ++i) {
        const Vec3& v = triangles[i];
        b.lo = {std::min(b.lo.x, v.x), std::min(b.lo.y, v.y), std::min(b.lo.z, v.z)};
        b.hi = {std::max(b.hi.x, v.x), std::max(b.hi.y, v.y), std::max(b.hi.z, v.z)};
    }
    boxes.push_back(b);
}

void ShadowVolume::Append(const ShadowVolume& other) {
    boxes.insert(boxes.end(), other.boxes.begin(), other.boxes.end());
    triangles.insert(triangles.end(), other.triangles.begin(), other.triangles.end());
}

bool CachedShadowVolume::Matches(const Mat4& w, const ShadowLight& l) const {
    return valid && light == l && std::memcmp(&world, &w, sizeof w) == 0;
}

void CachedShadowVolume::Store(const Mat4& w, const ShadowLight& l) {
    world = w;
    light = l;
    valid = true;
}
