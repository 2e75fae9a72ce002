/*
 * Draws triangle meshes on the CPU into a colour and a depth buffer, and prepares the camera and
 * the finished image around that. FramePoints chooses a camera, CameraViewProjection turns it into
 * a matrix, and Draw projects and fills the triangles with it. Successive draws share the depth
 * buffer, so nearer surfaces win whatever the order of the meshes. Resolve then averages the large
 * picture down, which smooths its edges, and OutlineAlpha can work on any image that has alpha.
 */
#include "makedata/Raster.h"

#include <algorithm>
#include <cmath>

// Depth starts at 1, the far plane, so the depth test in Draw also rejects whatever lies beyond
// it.
Raster::Raster(int w, int h, Rgba background)
    : width(w),
      height(h),
      color(w, h, background),
      depth(size_t(w) * h, 1.0f),
      covered(size_t(w) * h, 0) {}

namespace {

struct ScreenVertex {
    float x, y, z, invW;
    Vec3 n;
    Vec2 uv;
};

// Takes the nearest texel and repeats the texture: at width 128, u = 1.25 and u = 0.25 both give
// column 32, and -0.25 gives 96. The clamp catches a tiny negative u whose fraction rounds up to
// 1.
Rgba Sample(const Image* tex, Vec2 uv) {
    if (!tex) return {255, 255, 255, 255};
    float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    int x = std::clamp(int(u * float(tex->width)), 0, tex->width - 1);
    int y = std::clamp(int(v * float(tex->height)), 0, tex->height - 1);
    return tex->at(x, y);
}

}  // namespace

void Raster::Draw(const RasterMesh& mesh, const Mat4& viewProjection, Vec3 lightDir) {
    const std::vector<Vec3>& pos = *mesh.positions;
    const std::vector<Vec3>& nrm = *mesh.normals;
    Mat4 wvp = mesh.world * viewProjection;
    Vec3 toLight = Vec3Normalize(-lightDir);
    std::vector<ScreenVertex> sv(pos.size());
    for (size_t i = 0; i < pos.size(); ++i) {
        Vec4 c = Vec3Transform(pos[i], wvp);
        // A w of zero becomes an inverse of zero, which the triangle loop rejects together with
        // points behind the eye.
        float iw = c.w != 0 ? 1.0f / c.w : 0;
        sv[i] = {(c.x * iw * 0.5f + 0.5f) * float(width),
                 (0.5f - c.y * iw * 0.5f) * float(height),
                 c.z * iw,
                 iw,
                 Vec3Normalize(Vec3TransformNormal(nrm[i], mesh.world)),
                 mesh.uvs ? (*mesh.uvs)[i] : Vec2{}};
    }
    const std::vector<uint32_t>& idx = *mesh.indices;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
        const ScreenVertex &a = sv[idx[t]], &b = sv[idx[t + 1]], &c = sv[idx[t + 2]];
        // A triangle with any corner at or behind the eye is dropped whole, not clipped, so the
        // mesh has to lie in front of the camera.
        if (a.invW <= 0 || b.invW <= 0 || c.invW <= 0) continue;
        // Twice the signed area, with y running down: (0,0), (10,0), (0,10) gives +100. Rejecting
        // zero as well keeps the divisions by area valid.
        float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (area <= 0) continue;  // clockwise on screen is the front
        int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
        int x1 = std::min(width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
        int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
        int y1 = std::min(height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                float px = float(x) + 0.5f, py = float(y) + 0.5f;
                float w0 = ((c.x - b.x) * (py - b.y) - (c.y - b.y) * (px - b.x)) / area;
                float w1 = ((a.x - c.x) * (py - c.y) - (a.y - c.y) * (px - c.x)) / area;
                float w2 = 1 - w0 - w1;
                if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                float z = a.z * w0 + b.z * w1 + c.z * w2;
                size_t k = size_t(y) * width + x;
                // Depth after the divide is linear across the screen, so the plain weights serve.
                // At equal depth the pixel drawn first stays.
                if (z < 0 || z >= depth[k]) continue;
                depth[k] = z;
                // Normals and texture coordinates need weights corrected by 1/w. Halfway on screen
                // between corners with w of 1 and 3, the weights become 0.75 and 0.25.
                float p0 = w0 * a.invW, p1 = w1 * b.invW, p2 = w2 * c.invW, ps = p0 + p1 + p2;
                p0 /= ps;
                p1 /= ps;
                p2 /= ps;
                Vec3 n = Vec3Normalize(a.n * p0 + b.n * p1 + c.n * p2);
                Vec2 uv{a.uv.x * p0 + b.uv.x * p1 + c.uv.x * p2,
                        a.uv.y * p0 + b.uv.y * p1 + c.uv.y * p2};
                float diffuse = std::max(0.0f, Vec3Dot(n, toLight));
                // Measured from the world's z axis, not from the camera, so the rim and the dark
                // edge suit views that look roughly along z.
                float edge = std::max(0.0f, 1 - std::fabs(n.z));
                float rim = edge * edge * edge * 0.25f;
                float light = 0.38f + 0.75f * diffuse + rim;
                if (tones > 0) {
                    // With three tones, full light is capped to 0.999 and lands in band 2, giving
                    // 1.15. Without the cap it would reach a fourth band.
                    float band = std::floor(std::min(diffuse, 0.999f) * float(tones));
                    light = 0.55f + 0.6f * band / float(std::max(1, tones - 1));
                    if (edge > 0.93f) light *= 0.45f;
                    // The shadow band screened with dots, as printed.
                    const int cx = x % 8 - 4, cy = (y + (x / 8 % 2) * 4) % 8 - 4;
                    // One dot in each 8 by 8 cell, with every other column of cells shifted down
                    // by 4. The cells are counted in pixels before Resolve shrinks them.
                    if (band == 0 && cx * cx + cy * cy < 6) light *= 0.7f;
                }
                Rgba s = Sample(mesh.texture, uv);
                auto q = [light](uint8_t v) { return uint8_t(std::min(255.0f, float(v) * light)); };
                color.at(x, y) = {q(s.r), q(s.g), q(s.b), 255};
                covered[k] = 1;
            }
    }
}

// Colours are weighted by alpha, so transparent pixels do not darken an edge: one opaque red pixel
// in a 2 by 2 block gives full red at alpha 63. Rows and columns beyond a multiple of f are
// dropped.
Image Raster::Resolve(int f) const {
    Image out(width / f, height / f);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int r = 0, g = 0, b = 0, a = 0, n = f * f;
            for (int j = 0; j < f; ++j)
                for (int i = 0; i < f; ++i) {
                    const Rgba& p = color.at(x * f + i, y * f + j);
                    r += p.r * p.a;
                    g += p.g * p.a;
                    b += p.b * p.a;
                    a += p.a;
                }
            Rgba o;
            o.a = uint8_t(a / n);
            if (a > 0) {
                o.r = uint8_t(r / a);
                o.g = uint8_t(g / a);
                o.b = uint8_t(b / a);
            }
            out.at(x, y) = o;
        }
    return out;
}

RasterCamera FramePoints(const std::vector<Vec3>& pts, Vec3 dir, float fovDeg, float aspect,
                         float margin) {
    dir = Vec3Normalize(dir);
    // The view direction must not be vertical, or this cross product has no length to normalise.
    const Vec3 right = Vec3Normalize(Vec3Cross({0, 1, 0}, dir)), up = Vec3Cross(dir, right);
    const float ty = std::tan(fovDeg * kPi / 360) * (1 - margin), tx = ty * aspect;
    Vec3 centre{};
    for (const Vec3& v : pts) centre += v;
    centre = centre * (1 / float(std::max<size_t>(1, pts.size())));
    float dist = 0;
    // The distance that fits the points around the centre, then the centre of what that shows;
    // a few rounds settle both.
    for (int pass = 0; pass < 3; ++pass) {
        // A point z further along the view fits when its sideways distance is at most tx * (dist +
        // z), hence distance / tx - z. The largest such value over both axes fits them all.
        dist = 0;
        for (const Vec3& v : pts) {
            Vec3 d = v - centre;
            float z = Vec3Dot(d, dir);
            dist = std::max(
                {dist, std::fabs(Vec3Dot(d, right)) / tx - z, std::fabs(Vec3Dot(d, up)) / ty - z});
        }
        float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
        for (const Vec3& v : pts) {
            Vec3 d = v - centre;
            float z = dist + Vec3Dot(d, dir);
            float sx = Vec3Dot(d, right) / z, sy = Vec3Dot(d, up) / z;
            x0 = std::min(x0, sx), x1 = std::max(x1, sx);
            y0 = std::min(y0, sy), y1 = std::max(y1, sy);
        }
        centre += right * ((x0 + x1) * 0.5f * dist) + up * ((y0 + y1) * 0.5f * dist);
    }
    // What the re-centring moved is taken up by the margin's last bit.
    return {centre - dir * (dist * 1.02f), centre, fovDeg};
}

Mat4 CameraViewProjection(const RasterCamera& c, float aspect, float zNear, float zFar) {
    return MatrixLookAtLH(c.eye, c.target, {0, 1, 0}) *
           MatrixPerspectiveFovLH(c.fovDeg * kPi / 180, aspect, zNear, zFar);
}

// Changes the image in place. The alpha maxima are gathered beforehand, so pixels already outlined
// do not spread the outline further.
void OutlineAlpha(Image& image, int w, Rgba colour) {
    // The largest alpha within w pixels, rows then columns.
    const int iw = image.width, ih = image.height;
    std::vector<uint8_t> rows(size_t(iw) * ih), near(size_t(iw) * ih);
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            uint8_t m = 0;
            for (int i = std::max(0, x - w); i <= std::min(iw - 1, x + w); ++i)
                m = std::max(m, image.at(i, y).a);
            rows[size_t(y) * iw + x] = m;
        }
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            uint8_t m = 0;
            for (int j = std::max(0, y - w); j <= std::min(ih - 1, y + w); ++j)
                m = std::max(m, rows[size_t(j) * iw + x]);
            near[size_t(y) * iw + x] = m;
        }
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < iw; ++x) {
            Rgba s = image.at(x, y);
            // A clear pixel near an opaque one gets alpha 255 * 3 / 4 = 191. Opaque pixels, and
            // those already stronger than that, are left alone.
            int a = std::max(int(s.a), near[size_t(y) * iw + x] * 3 / 4);
            if (s.a == 255 || a == s.a) continue;
            // The outline under what was there.
            float t = float(s.a) / 255.0f;
            image.at(x, y) = {uint8_t(colour.r * (1 - t) + s.r * t),
                              uint8_t(colour.g * (1 - t) + s.g * t),
                              uint8_t(colour.b * (1 - t) + s.b * t), uint8_t(a)};
        }
}
