/*
 * Builds flat-shaded meshes out of quads, computes the light that falls on them and saves both as
 * .x scenes. Box, Cylinder and Wheel end in Quad, which appends four vertices of its own for a
 * face, so vertex q * 4 is the first corner of quad q. SaveLightmapped depends on that layout: it
 * packs the quads into an atlas, calls LightAt for the texels and writes the mesh, a copy with
 * atlas coordinates and the picture. LightAt in turn tests its rays against the occluder boxes of
 * the lighting, not against the mesh's triangles.
 */
#include "makedata/ArenaMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/fs/Path.h"

namespace {

Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// A zero vector gives straight up instead of a division by zero, so a quad whose first three
// corners lie on one line still gets a unit normal.
Vec3 Norm(Vec3 v) {
    float l = std::sqrt(Dot(v, v));
    return l > 0 ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 1, 0};
}

// Drops the axis in which the normal is longest, so the texture is stretched least. A tie goes to
// y, then to x. On walls v is -y, so it grows downwards: with tile 2 a point 3 up has v = -1.5.
Vec2 Project(Vec3 p, Vec3 n, float tile) {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ay >= ax && ay >= az) return {p.x / tile, p.z / tile};
    if (ax >= az) return {p.z / tile, -p.y / tile};
    return {p.x / tile, -p.y / tile};
}

// Slab test: t0..t1 is the part of the ray inside the slabs seen so far, and an empty range is a
// miss. t counts in lengths of d, so maxT is a distance only when d is a unit vector. A ray that
// starts inside the box hits it, as t0 stays 0.
bool RayHitsBox(Vec3 o, Vec3 d, float maxT, const Aabb& b) {
    float t0 = 0, t1 = maxT;
    const float os[3] = {o.x, o.y, o.z}, ds[3] = {d.x, d.y, d.z};
    const float lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to this slab would divide by almost zero; it is either between the two
        // planes for its whole length or misses.
        if (std::fabs(ds[i]) < 1e-8f) {
            if (os[i] < lo[i] || os[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - os[i]) / ds[i], c = (hi[i] - os[i]) / ds[i];
        if (a > c) std::swap(a, c);
        t0 = std::max(t0, a);
        t1 = std::min(t1, c);
        if (t0 > t1) return false;
    }
    return true;
}

bool Blocked(const ArenaLighting& l, Vec3 o, Vec3 d, float maxT) {
    for (const Aabb& b : l.occluders)
        if (RayHitsBox(o, d, maxT, b)) return true;
    return false;
}

// Clamps first, as light sums can pass 1, then rounds to nearest: 0.5 becomes 128.
uint8_t Byte(float v) {
    return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

MeshBuilder::MeshBuilder(const char* name) {
    mesh.name = name;
    mesh.texSets = 1;
}

// Reuses the index of a texture that was added before. Materials are only appended here, so
// indices handed out earlier stay valid.
int MeshBuilder::Material(const std::string& texture) {
    for (size_t i = 0; i < mesh.materials.size(); ++i)
        if (mesh.materials[i].textureFilename == texture) return int(i);
    XMaterial m;
    m.textureFilename = texture;
    mesh.materials.push_back(m);
    return int(mesh.materials.size() - 1);
}

// The normal comes from a, b and c alone, so the four corners must lie in one plane. Vertices are
// not shared with neighbouring quads; this keeps edges hard and lets a lightmap give a face its
// own coordinates.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, float tile) {
    Vec3 n = Norm(Cross(b - a, c - a));
    uint32_t first = uint32_t(mesh.positions.size());
    for (Vec3 p : {a, b, c, d}) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.tex[0].push_back(Project(p, n, tile));
        // The first corner starts both ends of the bounds; starting from zero would pull the
        // origin into them.
        if (bounds.empty()) bounds = {p, p};
        bounds[0] = {std::min(bounds[0].x, p.x), std::min(bounds[0].y, p.y),
                     std::min(bounds[0].z, p.z)};
        bounds[1] = {std::max(bounds[1].x, p.x), std::max(bounds[1].y, p.y),
                     std::max(bounds[1].z, p.z)};
    }
    // Two triangles, abc and acd, share the diagonal a to c. Where d equals a, as in the caps
    // below, the second has no area and the quad shows as one triangle.
    mesh.indices.insert(mesh.indices.end(),
                        {first, first + 1, first + 2, first, first + 2, first + 3});
    mesh.faceAttributes.insert(mesh.faceAttributes.end(), {uint32_t(material), uint32_t(material)});
}

void MeshBuilder::Box(Vec3 lo, Vec3 hi, int material, float tile, unsigned faces, bool inward) {
    // The bits of k choose the corner: 1 takes hi.x, 2 hi.y and 4 hi.z, so 5 is (hi.x, lo.y,
    // hi.z).
    auto v = [&](int k) {
        return Vec3{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
    };
    // Corners of each face in the order whose cross product points out of the box.
    const int quads[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (int f = 0; f < 6; ++f) {
        if (!(faces & (1u << f))) continue;
        const int* q = quads[f];
        // Reversing the corners turns the cross product round, and with it the normal and the
        // winding.
        if (inward)
            Quad(v(q[3]), v(q[2]), v(q[1]), v(q[0]), material, tile);
        else
            Quad(v(q[0]), v(q[1]), v(q[2]), v(q[3]), material, tile);
    }
}

void MeshBuilder::Cylinder(Vec3 base, float radius, float height, int segments, int material,
                           float tile) {
    for (int i = 0; i < segments; ++i) {
        // The end angle uses the same formula as the next segment's start, so neighbouring sides
        // meet without a gap. With 8 segments a side spans 45 degrees.
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        Vec3 p0{base.x + radius * std::cos(a0), base.y, base.z + radius * std::sin(a0)};
        Vec3 p1{base.x + radius * std::cos(a1), base.y, base.z + radius * std::sin(a1)};
        Vec3 up{0, height, 0};
        Quad(p0, p0 + up, p1 + up, p1, material, tile);
        Vec3 top{base.x, base.y + height, base.z};
        // Going from p1 to p0 makes the cross product point up; the other order would turn the top
        // downwards.
        Quad(top, p1 + up, p0 + up, top, material, tile);
    }
}

void MeshBuilder::Wheel(Vec3 c, float radius, float width, int segments, int material, float tile,
                        bool alongX) {
    float hz = width / 2;
    // A quarter turn about y keeps the faces' winding.
    auto Quad = [&](Vec3 a, Vec3 b, Vec3 d, Vec3 e, int m, float t) {
        auto turn = [&](Vec3 p) {
            Vec3 r = p - c;
            // The offset (x, y, z) becomes (z, y, -x), so the cap centre at z = +hz moves to x =
            // +hz.
            return alongX ? c + Vec3{r.z, r.y, -r.x} : p;
        };
        // The lambda hides the member's name, so this-> is needed to reach it.
        this->Quad(turn(a), turn(b), turn(d), turn(e), m, t);
    };
    for (int i = 0; i < segments; ++i) {
        float a0 = 2 * kPi * i / segments, a1 = 2 * kPi * (i + 1) / segments;
        Vec3 r0{radius * std::cos(a0), radius * std::sin(a0), 0};
        Vec3 r1{radius * std::cos(a1), radius * std::sin(a1), 0};
        Vec3 f{0, 0, -hz}, b{0, 0, hz};
        Quad(c + r0 + f, c + r1 + f, c + r1 + b, c + r0 + b, material, tile);
        // The two caps run round in opposite directions so that both face away from the wheel.
        Quad(c + f, c + r1 + f, c + r0 + f, c + f, material, tile);
        Quad(c + b, c + r0 + b, c + r1 + b, c + b, material, tile);
    }
}

bool SaveMesh(const std::string& dir, const std::string& rel, const XMeshData& mesh) {
    XSceneData s;
    XFrameData f;
    f.name = mesh.name;
    f.meshes.push_back(mesh);
    s.frames.push_back(std::move(f));
    if (!MakeParentDirs(dir, rel)) return false;
    return XSaveScene(JoinDataPath(dir, rel), s, true);
}

Rgb LightAt(const ArenaLighting& l, Vec3 p, Vec3 n) {
    // Lifts the ray's start off the surface, so the box that the point lies on does not block it.
    Vec3 o = p + n * 0.03f;
    // Corners and contact: short rays around the normal find nearby geometry.
    Vec3 t = std::fabs(n.y) < 0.9f ? Norm(Cross(n, {0, 1, 0})) : Vec3{1, 0, 0};
    Vec3 bt = Cross(n, t);
    int open = 0;
    const Vec3 dirs[6] = {
        n, Norm(n + t), Norm(n - t), Norm(n + bt), Norm(n - bt), Norm(n * 0.5f + t + bt)};
    // Counts the unblocked rays, which scale the ambient light between 0.45 and 1. With 3 of 6
    // open the factor is 0.725, and an ambient of 0.35 becomes about 0.254.
    for (const Vec3& d : dirs) open += !Blocked(l, o, d, 0.9f);
    float ao = 0.45f + 0.55f * float(open) / 6.0f;
    Rgb c{l.ambient.r * ao, l.ambient.g * ao, l.ambient.b * ao};
    if (l.sun) {
        // toSun must be a unit vector pointing towards the sun; its length would otherwise scale
        // the light. Surfaces turned away get k = 0 and skip the shadow test.
        float k = std::max(0.0f, Dot(n, l.toSun));
        if (k > 0 && !Blocked(l, o, l.toSun, 200)) {
            c.r += l.sunColour.r * k;
            c.g += l.sunColour.g * k;
            c.b += l.sunColour.b * k;
        }
    }
    for (const PointLight& pl : l.lights) {
        Vec3 d = pl.position - p;
        float dist = std::sqrt(Dot(d, d));
        // Leaves out lights beyond their reach and, before the division below, a light exactly at
        // the point.
        if (dist >= pl.radius || dist <= 0) continue;
        Vec3 dn = d * (1 / dist);
        float k = std::max(0.0f, Dot(n, dn));
        if (k <= 0) continue;
        // Falls smoothly to nothing at the radius: half way there, a quarter of the light is left.
        float fall = 1 - dist / pl.radius;
        k *= fall * fall;
        // The ray stops 0.1 short, so a box right at the lamp does not shade it. A shadow keeps a
        // quarter of the light.
        if (Blocked(l, o, dn, dist - 0.1f)) k *= 0.25f;
        c.r += pl.colour.r * k;
        c.g += pl.colour.g * k;
        c.b += pl.colour.b * k;
    }
    return c;
}

bool SaveLightmapped(const std::string& dir, const std::string& rel, const XMeshData& mesh,
                     const std::string& lightmapTexture, const ArenaLighting& lighting, int size) {
    size_t quads = mesh.positions.size() / 4;
    // Texel cells per quad, packed in shelves; the density drops until everything fits.
    std::vector<int> cw(quads), ch(quads), cx(quads), cy(quads);
    for (float density = 8; density > 0.1f; density *= 0.8f) {
        int x = 0, y = 0, shelf = 0;
        bool fits = true;
        for (size_t q = 0; q < quads && fits; ++q) {
            const Vec3* p = &mesh.positions[q * 4];
            float w = std::sqrt(Dot(p[1] - p[0], p[1] - p[0]));
            float h = std::sqrt(Dot(p[3] - p[0], p[3] - p[0]));
            // Two of the texels are the border, one on either side. An edge of length 4 at density
            // 8 takes 34 texels. The upper limit needs size to be at least 16, or it would fall
            // below the lower one.
            cw[q] = std::clamp(int(w * density) + 2, 4, size / 4);
            ch[q] = std::clamp(int(h * density) + 2, 4, size / 4);
            // The row is full: the next shelf starts below the tallest cell of this one.
            if (x + cw[q] > size) {
                x = 0;
                y += shelf;
                shelf = 0;
            }
            if (y + ch[q] > size) fits = false;
            cx[q] = x;
            cy[q] = y;
            x += cw[q];
            shelf = std::max(shelf, ch[q]);
        }
        if (fits) break;
    }
    Image img(size, size, {128, 128, 128, 255});
    // The copy keeps positions, normals and indices, so both meshes have the same triangles; only
    // coordinates and materials are replaced.
    XMeshData lm = mesh;
    lm.tex[0].assign(mesh.positions.size(), {});
    lm.faceAttributes.assign(mesh.faceAttributes.size(), 0);
    XMaterial m;
    size_t slash = lightmapTexture.find_last_of("/\\");
    m.textureFilename =
        slash == std::string::npos ? lightmapTexture : lightmapTexture.substr(slash + 1);
    lm.materials = {m};
    for (size_t q = 0; q < quads; ++q) {
        const Vec3* p = &mesh.positions[q * 4];
        Vec3 n = mesh.normals[q * 4];
        // Corners a, b, c, d: s runs a to b, t runs a to d.
        float u0 = (cx[q] + 1.0f) / size, u1 = (cx[q] + cw[q] - 1.0f) / size;
        float v0 = (cy[q] + 1.0f) / size, v1 = (cy[q] + ch[q] - 1.0f) / size;
        lm.tex[0][q * 4 + 0] = {u0, v0};
        lm.tex[0][q * 4 + 1] = {u1, v0};
        lm.tex[0][q * 4 + 2] = {u1, v1};
        lm.tex[0][q * 4 + 3] = {u0, v1};
        for (int ty = 0; ty < ch[q]; ++ty)
            for (int tx = 0; tx < cw[q]; ++tx) {
                // Maps texel centres to the inset coordinates: the centre of texel tx is at tx +
                // 0.5, less 1 for the border. In a cell 34 wide, texel 1 gives s = 0.5 / 32. The
                // border texels clamp to 0 and 1 and repeat the light of the edge.
                float s = std::clamp((tx - 0.5f) / (cw[q] - 2.0f), 0.0f, 1.0f);
                float t = std::clamp((ty - 0.5f) / (ch[q] - 2.0f), 0.0f, 1.0f);
                Vec3 top = p[0] + (p[1] - p[0]) * s, bottom = p[3] + (p[2] - p[3]) * s;
                Vec3 w = top + (bottom - top) * t;
                Rgb c = LightAt(lighting, w, n);
                img.at(cx[q] + tx, cy[q] + ty) = {Byte(c.r), Byte(c.g), Byte(c.b), 255};
            }
    }
    // rel must end in ".x", as its last two characters are cut: "a/room.x" gives "a/room_l.x".
    std::string lmRel = rel.substr(0, rel.size() - 2) + "_l.x";
    size_t relSlash = rel.find_last_of('/');
    std::string folder = relSlash == std::string::npos ? "" : rel.substr(0, relSlash + 1);
    return SaveMesh(dir, rel, mesh) && SaveMesh(dir, lmRel, lm) &&
           WriteJpg(dir, folder + m.textureFilename, img, 92);
}
