// The weapons lying in the arenas and handed out at the start: meshes shaped like the real
// object over the boxes and capsules the physics collides with (where those are crude, the
// mesh has shapes of its own within the same reach), textured by material, and the sound each
// makes when it lands.
#include "makedata/Audio.h"
#include "makedata/Image.h"
#include "makedata/MakeData.h"
#include "makedata/Raster.h"
#include "platform/xfile/XScene.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The values index kMaterialNames, the `used` flags and DrawWeapon's textures, and they seed the
// noise in MaterialImage. kMaterials has to stay last because it is the count, and moving an entry
// changes the grain of its picture.
enum Material {
    Steel,
    Rust,
    Wood,
    DarkWood,
    Rubber,
    Glass,
    Brass,
    Grip,
    RedPaint,
    Chrome,
    RedRubber,
    kMaterials
};
// In the order of the enum. The names become file names: "steel" gives steel.jpg for the colour
// and steel_SL.jpg for the shine.
const char* const kMaterialNames[kMaterials] = {"steel",    "rust",   "wood",     "darkwood",
                                                "rubber",   "glass",  "brass",    "grip",
                                                "redpaint", "chrome", "redrubber"};

// Box and Capsule are the physics' own kinds; a lathe is only drawn.
enum Kind { Box = 1, Capsule = 3, Lathe = 100 };

// What `size` means depends on the kind. A box holds its full extents, while a capsule holds its
// radius in x and the length of its straight part in y. A lathe leaves size and rotation empty and
// is described by `to` and `profile`. Rotations are in radians and the rest is in metres.
struct Shape {
    Kind kind;
    Vec3 offset, size, rotation;
    Material material;
    bool repeat = false;  // counted again by the physics; drawn once
    // A lathe: turned about the line from offset to `to`, radius by fraction along it.
    Vec3 to{};
    // Each point is a fraction along the line and a radius in metres. Fractions may repeat, for a
    // flat face, or run backward, for the inner wall of something hollow.
    std::vector<Vec2> profile{};
};

// `shapes` must not be empty, since ImpactSound starts from its first entry. It also decides the
// resting height, while `look` affects only what is drawn. The mesh is stored divided by `scale`,
// so it has to be drawn with that scale to come out in metres.
struct Weapon {
    const char* name;
    Vec3 scale;
    std::vector<Shape> shapes;  // as the physics collides with them
    std::vector<Shape> look{};  // what is drawn, where it differs from the shapes
};

// Lays out a lathe, whose points are given directly in the weapon's frame, so it has no rotation
// of its own.
Shape Turned(Vec3 from, Vec3 to, std::vector<Vec2> profile, Material m) {
    Shape s{Lathe, from, {}, {}, m};
    s.to = to;
    s.profile = std::move(profile);
    return s;
}

// A box turned about the vertical by `angle` and moved out from `centre` along that turn.
Shape Fin(Vec3 centre, float angle, float out, Vec3 size, Material m) {
    // The same angle turns the outward direction and the box itself, so the box's x side keeps
    // pointing away from the centre line.
    Vec3 dir = Vec3TransformNormal({1, 0, 0}, MatrixRotationY(angle));
    return {Box, centre + dir * out, size, {0, angle, 0}, m};
}

// The scale most weapons share. Those with another one, such as klucz, are why MeshOut::Add
// handles the three axes separately.
const Vec3 kScale{0.008f, 0.008f, 0.008f};
// About a quarter turn around X. AddCapsule builds along Z, and this stands the capsule up along
// Y.
const Vec3 kUp{1.57f, 0, 0};

// A wooden haft with a wrapped grip, and a steel head of seven flanges round a core that ends
// in a spike, as wide as the physics' head.
std::vector<Shape> Mace() {
    // The centre line shared by the haft, the grip, the head and the flanges.
    const float x = 0.07f, z = 0.016f;
    std::vector<Shape> m{
        Turned({x, -0.063f, z}, {x, 0.36f, z},
               {{0, 0}, {0.02f, 0.034f}, {0.07f, 0.034f}, {0.1f, 0.024f}, {1, 0.027f}}, Wood),
        Turned({x, -0.035f, z}, {x, 0.12f, z}, {{0, 0.027f}, {1, 0.027f}}, Grip),
        Turned({x, 0.33f, z}, {x, 0.703f, z},
               {{0, 0},
                {0.02f, 0.045f},
                {0.12f, 0.04f},
                {0.25f, 0.05f},
                {0.8f, 0.055f},
                {0.88f, 0.03f},
                {1, 0}},
               Steel)};
    for (int k = 0; k < 7; ++k) {
        const float a = 2 * kPi * float(k) / 7;
        // Each flange is two overlapping boxes. The inner one reaches from 0.035 to 0.125 out from
        // the centre line and the outer one from 0.115 to 0.155, just inside the 0.156 radius of
        // the capsule the physics uses for the head.
        m.push_back(Fin({x, 0.52f, z}, a, 0.08f, {0.09f, 0.22f, 0.014f}, Steel));
        m.push_back(Fin({x, 0.52f, z}, a, 0.135f, {0.04f, 0.12f, 0.012f}, Steel));
    }
    return m;
}

// Builds a fresh table on every call. The order matters: DrawWeapon counts types from 1 along it,
// so a weapon inserted in the middle renumbers those after it. Within a weapon, the first shape
// also gives ImpactSound its starting material.
std::vector<Weapon> Weapons() {
    // These boxes appear several times in one weapon. Naming them keeps the copies alike except
    // for what `with` changes.
    const Shape przBox{
        Box, {0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f}, {-0.076f, 0.22f, 0}, Rubber};
    const Shape blade{Box, {0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f}, {}, Chrome};
    const Shape rondelPot{
        Box, {0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f}, {0.094f, 0, 0}, Steel};
    // Works on its own copy, so the named box stays as it was. The rotation given replaces the old
    // one and is not added to it.
    auto with = [](Shape s, Vec3 rot, bool repeat = false) {
        s.rotation = rot;
        s.repeat = repeat;
        return s;
    };
    return {
        {"gaspipe",
         kScale,
         {{Capsule, {0.072f, 0.112f, 0}, {0.02f, 0.412f, 0}, kUp, Rust},
          {Capsule, {0.072f, 0.328f, 0.02f}, {0.026f, 0.052f, 0}, {-0.76f, 0, 0}, Steel}}},
        {"frenchtool",
         kScale,
         {{Box, {0.076f, 0.13f, 0}, {0.04f, 0.404f, 0.034f}, {}, RedPaint},
          {Box, {0.05f, 0.286f, 0}, {0.054f, 0.252f, 0.034f}, {}, Steel},
          {Box, {0.074f, 0.4f, 0}, {0.076f, 0.042f, 0.036f}, {}, Steel}}},
        {"klucz",
         {0.008f, 0.008f, 0.016f},
         {{Box, {0.076f, 0.13f, 0}, {0.044f, 0.414f, 0.018f}, {}, Chrome},
          {Box, {0.044f, 0.388f, 0}, {0.062f, 0.024f, 0.02f}, {0, 0, 1.026f}, Chrome},
          {Box, {0.1f, 0.336f, 0}, {0.082f, 0.026f, 0.018f}, {0, 0, 1.026f}, Chrome},
          {Box, {0.06f, 0.338f, 0}, {0.082f, 0.028f, 0.018f}, {0, 0, 2.6f}, Chrome}}},
        {"mlotek",
         kScale,
         {{Capsule, {0.072f, 0.134f, 0.002f}, {0.014f, 0.39f, 0}, kUp, Wood},
          {Box, {0.092f, 0.296f, 0.002f}, {0.119f, 0.044f, 0.03f}, {}, Steel},
          {Box, {0.08f, 0.292f, 0.002f}, {0.14f, 0.032f, 0.03f}, {}, Steel},
          {Box, {0.066f, 0.282f, 0.002f}, {0.166f, 0.014f, 0.03f}, {}, Steel}}},
        {"pret",
         {0.008f, 0.007f, 0.008f},
         {{Capsule, {0.072f, 0.172f, 0}, {0.01f, 0.678f, 0}, kUp, Rust}}},
        {"kastet",
         kScale,
         {{Box, {0.106f, 0.012f, 0.004f}, {0.048f, 0.12f, 0.02f}, {}, Brass}},
         // Four finger rings between the palm bar and the knuckle ridge.
         {{Box, {0.088f, 0.012f, 0.004f}, {0.012f, 0.12f, 0.02f}, {}, Brass},
          {Box, {0.126f, 0.012f, 0.004f}, {0.008f, 0.12f, 0.02f}, {}, Brass},
          Turned({0.108f, -0.033f, -0.006f}, {0.108f, -0.033f, 0.014f},
                 {{0, 0.009f}, {0, 0.016f}, {1, 0.016f}, {1, 0.009f}, {0, 0.009f}}, Brass),
          Turned({0.108f, -0.003f, -0.006f}, {0.108f, -0.003f, 0.014f},
                 {{0, 0.009f}, {0, 0.016f}, {1, 0.016f}, {1, 0.009f}, {0, 0.009f}}, Brass),
          Turned({0.108f, 0.027f, -0.006f}, {0.108f, 0.027f, 0.014f},
                 {{0, 0.009f}, {0, 0.016f}, {1, 0.016f}, {1, 0.009f}, {0, 0.009f}}, Brass),
          Turned({0.108f, 0.057f, -0.006f}, {0.108f, 0.057f, 0.014f},
                 {{0, 0.009f}, {0, 0.016f}, {1, 0.016f}, {1, 0.009f}, {0, 0.009f}}, Brass)}},
        {"bottle",
         kScale,
         {{Capsule, {0.07f, 0.152f, 0.008f}, {0.022f, 0.362f, 0}, kUp, Glass},
          {Capsule, {0.07f, 0.21f, 0.006f}, {0.054f, 0.186f, 0}, kUp, Glass},
          {Box, {0.07f, 0.226f, 0.004f}, {0.074f, 0.272f, 0.074f}, {}, Glass}}},
        {"crowbar",
         kScale,
         {{Capsule,
           {0.072f, 0.174f, 0.002f},
           {0.016f, 0.49f, 0},
           {1.558f, -0.91f, 0.022f},
           RedPaint},
          {Capsule,
           {0.034f, -0.12f, 0.002f},
           {0.016f, 0.116f, 0},
           {0.936f, -1.628f, 0.022f},
           RedPaint},
          {Capsule, {0.084f, 0.452f, 0.002f}, {0.016f, 0.076f, 0}, {1, 1.628f, 0.022f}, RedPaint},
          {Capsule,
           {0.138f, 0.484f, 0.002f},
           {0.016f, 0.05f, 0},
           {-0.046f, -1.522f, 0.022f},
           RedPaint},
          {Box, {0.19f, 0.47f, 0}, {0.078f, 0.026f, 0.042f}, {0, 0, -0.484f}, Steel}}},
        {"fra",
         kScale,
         {{Capsule, {0.072f, 0.104f, 0}, {0.016f, 0.282f, 0}, kUp, Grip},
          {Box, {0.077f, 0.224f, 0}, {0.016f, 0.046f, 0.026f}, {}, Steel}}},
        {"police_str",
         kScale,
         {{Capsule, {0.072f, 0.184f, 0}, {0.016f, 0.516f, 0}, kUp, Rubber},
          {Capsule, {0.126f, 0.086f, 0}, {0.014f, 0.108f, 0}, {0, 1.57f, 0}, Rubber}}},
        {"palka", kScale, {{Capsule, {0.072f, 0.178f, 0}, {0.032f, 0.452f, 0}, kUp, DarkWood}}},
        {"przepychaczka",
         kScale,
         {{Capsule, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f, 0}, {1.488f, 0, 0}, Wood},
          przBox,
          with(przBox, {-0.076f, -0.38f, 0}),
          with(przBox, {-0.076f, 0.624f, 0}),
          {Capsule, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f, 0}, {1.488f, 0, 0}, Wood, true}},
         // The handle, and a red rubber cup opening away from it.
         {{Capsule, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f, 0}, {1.488f, 0, 0}, Wood},
          Turned({0.072f, 0.326f, -0.019f}, {0.072f, 0.396f, -0.025f},
                 {{0, 0},
                  {0.02f, 0.02f},
                  {0.25f, 0.034f},
                  {0.6f, 0.052f},
                  {0.85f, 0.062f},
                  {0.95f, 0.064f},
                  {1, 0.05f},
                  {0.9f, 0.045f},
                  {0.7f, 0}},
                 RedRubber)}},
        {"kij",
         kScale,
         {{Capsule, {0.072f, 0.17f, 0.008f}, {0.014f, 0.534f, 0}, kUp, Wood}},
         // Knob, thin handle, the barrel swelling to a bat's thickness, a rounded end.
         {Turned({0.072f, -0.111f, 0.008f}, {0.072f, 0.451f, 0.008f},
                 {{0, 0},
                  {0.008f, 0.017f},
                  {0.03f, 0.02f},
                  {0.055f, 0.012f},
                  {0.3f, 0.013f},
                  {0.5f, 0.02f},
                  {0.7f, 0.03f},
                  {0.93f, 0.034f},
                  {0.98f, 0.028f},
                  {1, 0}},
                 Wood)}},
        {"rurka",
         kScale,
         {{Capsule, {0.082f, 0.172f, 0}, {0.014f, 0.462f, 0}, {1.572f, 0, 0}, Chrome}}},
        {"walek",
         kScale,
         {{Capsule, {0.082f, 0.218f, -0.004f}, {0.046f, 0.24f, 0}, kUp, Wood},
          {Capsule, {0.082f, 0.212f, -0.004f}, {0.018f, 0.4888f, 0}, kUp, DarkWood}}},
        {"tluczek",
         kScale,
         {{Capsule, {0.08f, 0.226f, 0.006f}, {0.038f, 0.06f, 0}, {0, 1.57f, 0}, Steel},
          {Capsule, {0.08f, 0.086f, 0.004f}, {0.012f, 0.292f, 0}, kUp, Wood}}},
        {"rondel",
         kScale,
         {{Box, {0.074f, 0.07f, 0}, {0.032f, 0.298f, 0.026f}, {-0.036f, 0, 0}, Grip},
          rondelPot,
          with(rondelPot, {0.094f, 0, -0.478f}),
          with(rondelPot, {0.094f, 0, 0.5f})},
         // A round pan, hollow over a thick floor that hides the handle's end.
         {{Box, {0.074f, 0.07f, 0}, {0.032f, 0.298f, 0.026f}, {-0.036f, 0, 0}, Grip},
          Turned({0.076f, 0.27f, 0.02f}, {0.076f, 0.27f, -0.066f},
                 {{0, 0},
                  {0, 0.082f},
                  {0.1f, 0.09f},
                  {1, 0.092f},
                  {1, 0.086f},
                  {0.52f, 0.084f},
                  {0.51f, 0}},
                 Steel)}},
        {"sword",
         kScale,
         {blade,
          {Box, {0.07f, 0.132f, 0}, {0.254f, 0.088f, 0.04f}, {}, Brass},
          {Capsule, {0.074f, 0.004f, 0.002f}, {0.03f, 0.212f, 0}, kUp, Grip},
          with(blade, {}, true),
          with(blade, {}, true)}},
        {"maczuga",
         kScale,
         {{Capsule, {0.07f, 0.32f, 0.016f}, {0.026f, 0.714f, 0}, kUp, Wood},
          {Capsule, {0.064f, 0.482f, -0.012f}, {0.156f, 0.142f, 0}, kUp, DarkWood},
          {Capsule, {0.06f, 0.4f, 0.014f}, {0.086f, 0.406f, 0}, kUp, DarkWood}},
         Mace()},
    };
}

// Collects the shapes of one weapon into a single mesh. `scale` must be set, with no zero in it,
// before the first vertex. shapeToWeapon is set anew for each shape, and `attribute` is the
// material index given to the triangles that follow.
struct MeshOut {
    XMeshData mesh;
    Mat4 shapeToWeapon;
    Vec3 scale;
    uint32_t attribute = 0;
    // A vertex given in the shape's frame (metres).
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        // Places the point in the weapon's frame and then divides by the scale, which drawing
        // multiplies back: 0.4 m at a scale of 0.008 is stored as 50.
        Vec3 w = Vec3TransformCoord(p, shapeToWeapon), wn = Vec3TransformNormal(n, shapeToWeapon);
        mesh.positions.push_back({w.x / scale.x, w.y / scale.y, w.z / scale.z});
        // Positions are divided by the scale, so normals are multiplied by it to stay
        // perpendicular to the surface. With an uneven scale such as klucz has, dividing both
        // would tilt the lighting.
        mesh.normals.push_back(Vec3Normalize({wn.x * scale.x, wn.y * scale.y, wn.z * scale.z}));
        mesh.tex[0].push_back(uv);
        return uint32_t(mesh.positions.size() - 1);
    }
    // Clockwise from outside.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        // Compares the winding with the corners' own normals and swaps two corners if they
        // disagree. Callers can therefore pass corners in either order, as long as their normals
        // point outward.
        Vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
        Vec3 out = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (Vec3Dot(Vec3Cross(pb - pa, pc - pa), out) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        // Exactly one entry for each triangle, in step with the three indices added above.
        mesh.faceAttributes.push_back(attribute);
    }
};

// Every face has its own four vertices, 24 in all, because corners shared between faces would
// blend their normals and round off the edges.
void AddBox(MeshOut& m, Vec3 size) {
    Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sgn : {1.0f, -1.0f}) {
            // The other two axes follow in turn: for the X faces, u is Y and v is Z.
            Vec3 n = axes[a] * sgn, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            float hu = Vec3Dot(h, u), hv = Vec3Dot(h, v), hn = Vec3Dot(h, axes[a]);
            uint32_t first = 0;
            for (int k = 0; k < 4; ++k) {
                // Steps round the face through (-,-), (+,-), (+,+), (-,+), so the two triangles
                // below split it along one diagonal.
                float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
                Vec3 p = n * hn + u * (su * hu) + v * (sv * hv);
                // The texture repeats four times per metre, starting at one corner: a side 0.4 m
                // long runs from 0 to 1.6.
                uint32_t i = m.Add(p, n, {(su * hu + hu) * 4, (sv * hv + hv) * 4});
                if (k == 0) first = i;
            }
            m.Triangle(first, first + 1, first + 2);
            m.Triangle(first, first + 2, first + 3);
        }
}

// Lies along Z about the origin. `length` is the straight part between the two caps, so the whole
// is length + 2 * r long.
void AddCapsule(MeshOut& m, float r, float length) {
    const int sides = 14, capRings = 4;
    struct RingAt {
        float z, radius, nz;
    };
    std::vector<RingAt> rings;
    // The rings are listed from the -Z end to the +Z end, 4 + 2 + 4 = 10 of them, and the strips
    // below join neighbours in this order. At i = 1 the angle is 22.5 degrees, which puts the ring
    // 0.38 r beyond the straight part with a radius of 0.92 r.
    for (int i = capRings; i >= 1; --i) {
        float a = kPi / 2 * float(i) / float(capRings);
        rings.push_back({-length / 2 - r * std::sin(a), r * std::cos(a), -std::sin(a)});
    }
    rings.push_back({-length / 2, r, 0});
    rings.push_back({length / 2, r, 0});
    for (int i = 1; i <= capRings; ++i) {
        float a = kPi / 2 * float(i) / float(capRings);
        rings.push_back({length / 2 + r * std::sin(a), r * std::cos(a), std::sin(a)});
    }
    uint32_t tipA = m.Add({0, 0, -length / 2 - r}, {0, 0, -1}, {0.5f, 0});
    std::vector<uint32_t> first;
    float total = length + 2 * r;
    for (const RingAt& ring : rings) {
        // The radial part of a unit normal whose z part is known. The max guards the root against
        // a value rounded just below zero.
        float nr = std::sqrt(std::max(0.0f, 1 - ring.nz * ring.nz));
        // Runs to `sides` inclusive, so each ring holds 15 vertices for 14 sides. The last repeats
        // the first position with u = 1, and the texture can close without running backward across
        // the final side.
        for (int k = 0; k <= sides; ++k) {
            float th = 2 * kPi * float(k) / float(sides);
            Vec3 dir{std::cos(th), std::sin(th), 0};
            uint32_t i =
                m.Add(dir * ring.radius + Vec3{0, 0, ring.z}, dir * nr + Vec3{0, 0, ring.nz},
                      {float(k) / float(sides), (ring.z + total / 2) * 6});
            // Remembers where each ring starts. Its other vertices follow directly, which is what
            // lets the loops below reach them by adding k.
            if (k == 0) first.push_back(i);
        }
    }
    uint32_t tipB = m.Add({0, 0, length / 2 + r}, {0, 0, 1}, {0.5f, total * 6});
    // Fans that close the two ends around their tips.
    for (int k = 0; k < sides; ++k) {
        m.Triangle(tipA, first.front() + k, first.front() + k + 1);
        m.Triangle(tipB, first.back() + k + 1, first.back() + k);
    }
    for (size_t i = 0; i + 1 < first.size(); ++i)
        for (int k = 0; k < sides; ++k) {
            // The four corners between two neighbouring rings: a and b on one, c and d in the same
            // places on the next.
            uint32_t a = first[i] + k, b = a + 1, c = first[i + 1] + k, d = c + 1;
            m.Triangle(a, c, b);
            m.Triangle(b, c, d);
        }
}

// What is drawn of a weapon: its own shapes, or those the physics collides with (once each).
std::vector<Shape> Look(const Weapon& w) {
    // A weapon with its own look is drawn from that list alone, so its physics shapes have no
    // influence on the picture.
    if (!w.look.empty()) return w.look;
    std::vector<Shape> out;
    for (const Shape& s : w.shapes)
        if (!s.repeat) out.push_back(s);
    return out;
}

// Bands between the profile's points, each lit by its own slope, round the circle.
void AddLathe(MeshOut& m, const Shape& s) {
    // Lathe points are already in the weapon's frame. Without this reset they would be moved by
    // the matrix left from the shape before.
    m.shapeToWeapon = MatrixIdentity();
    const int sides = 16;
    const Vec3 axis = s.to - s.offset;
    const float len = Vec3Length(axis);
    // Needs `offset` and `to` to differ, since it divides by the distance between them.
    const Vec3 w = axis * (1 / len);
    // Any direction across the axis will do. Y is the helper until the axis comes close to it,
    // where the cross product would shrink toward zero, and X takes over there.
    const Vec3 u =
        Vec3Normalize(Vec3Cross(std::fabs(w.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}, w));
    const Vec3 v = Vec3Cross(w, u);
    for (size_t i = 0; i + 1 < s.profile.size(); ++i) {
        const Vec2 a = s.profile[i], b = s.profile[i + 1];
        // A stretch lying wholly on the axis has no surface.
        if (a.y < 1e-5f && b.y < 1e-5f) continue;
        const float dz = (b.x - a.x) * len, dr = b.y - a.y, dl = std::hypot(dz, dr);
        // Repeated points have no slope and would divide by zero below.
        if (dl < 1e-6f) continue;
        // The normal is the profile's slope turned a quarter, so the direction of the profile
        // decides which side is the outside. A run forward at constant radius faces outward. A run
        // back faces the axis, as in the holes of kastet's rings, where the last stretch goes from
        // 1 to 0 at radius 0.009.
        const float nz = -dr / dl, nr = dz / dl;
        uint32_t first = 0;
        for (int k = 0; k <= sides; ++k) {
            const float th = 2 * kPi * float(k) / float(sides);
            const Vec3 radial = u * std::cos(th) + v * std::sin(th);
            const Vec3 n = radial * nr + w * nz;
            // The vertices alternate between the band's two ends, which the index arithmetic below
            // depends on. Each band adds its own, so the edge between two bands stays sharp.
            const uint32_t ia = m.Add(s.offset + w * (a.x * len) + radial * a.y, n,
                                      {float(k) / float(sides), a.x * len * 6});
            m.Add(s.offset + w * (b.x * len) + radial * b.y, n,
                  {float(k) / float(sides), b.x * len * 6});
            if (k == 0) first = ia;
        }
        for (int k = 0; k < sides; ++k) {
            // With k = 2 the corners are first + 4 and first + 5, and the next pair round the
            // circle is first + 6 and first + 7.
            const uint32_t a0 = first + 2 * k, b0 = a0 + 1, a1 = a0 + 2, b1 = a0 + 3;
            // When one end of the band sits on the axis, the triangle with its edge there would
            // have no area, so a cone or a disc gets one triangle per side.
            if (a.y > 1e-5f) m.Triangle(a0, a1, b0);
            if (b.y > 1e-5f) m.Triangle(a1, b1, b0);
        }
    }
}

// The shape turned (about Z, then X, then Y) and moved into the weapon's frame.
void AddShape(MeshOut& m, const Shape& s) {
    if (s.kind == Lathe) return AddLathe(m, s);
    // The translation comes last, so the shape turns about its own centre. Put first, it would
    // swing the shape around the weapon's origin.
    m.shapeToWeapon = MatrixRotationZ(s.rotation.z) * MatrixRotationX(s.rotation.x) *
                      MatrixRotationY(s.rotation.y) *
                      MatrixTranslation(s.offset.x, s.offset.y, s.offset.z);
    if (s.kind == Box)
        AddBox(m, s.size);
    else
        AddCapsule(m, s.size.x, s.size.y);
}

// Paints the colour or the shine of a material on a 128 pixel square. Both pictures work through
// the same noise, so the dull patches in the shine lie exactly on the rust or the chipped paint in
// the colour.
Image MaterialImage(Material mat, bool specular) {
    const int n = 128;
    Image img(n, n);
    // Depends only on the material, so a texture comes out the same on each run and two materials
    // do not share one pattern.
    uint32_t seed = 900 + uint32_t(mat);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float fx = float(x), fy = float(y);
            // The period passed in matches the cells across the image, 128 * 0.25 = 32 here and
            // 128 / 16 = 8 below, so the pattern meets itself at the edges.
            float fine = TileNoise(fx * 0.25f, fy * 0.25f, 32, seed);
            float coarse = TileNoise(fx / 16, fy / 16, 8, seed + 1);
            float r = 0, g = 0, b = 0, s = 0.5f;
            switch (mat) {
                case Steel:
                    r = g = b = 0.55f + 0.15f * fine;
                    b += 0.03f;
                    s = 0.8f;
                    break;
                case Chrome:
                    r = g = b = 0.78f + 0.12f * std::sin(fy * 0.3f) * 0.5f + 0.05f * fine;
                    s = 1.0f;
                    break;
                case Rust: {
                    // How far the metal has turned, from 0 for bare grey to 1 for full rust. With
                    // both noises at 0.5 it is 0.8 - 0.4 + 0.15 = 0.55, which gives a red of about
                    // 0.49 and cuts the shine to 0.37.
                    float rust = std::clamp(coarse * 1.6f - 0.4f + 0.3f * fine, 0.0f, 1.0f);
                    r = 0.42f + (0.55f - 0.42f) * rust;
                    g = 0.42f + (0.27f - 0.42f) * rust;
                    b = 0.44f + (0.14f - 0.44f) * rust;
                    s = 0.7f - 0.6f * rust;
                    break;
                }
                case Wood:
                case DarkWood: {
                    // Stripes across x, bent by the coarse noise and roughened by the fine one, so
                    // that they wander as grain does.
                    float grain = 0.5f + 0.5f * std::sin(fx * 0.9f + 6 * coarse + 2 * fine);
                    float k = mat == Wood ? 1.0f : 0.68f;
                    r = (0.55f + 0.12f * grain) * k;
                    g = (0.36f + 0.08f * grain) * k;
                    b = (0.2f + 0.05f * grain) * k;
                    s = 0.15f;
                    break;
                }
                case Rubber:
                    // Dark, but not so dark that it is lost on an asphalt floor.
                    r = g = b = 0.2f + 0.06f * fine;
                    if (mat == Rubber && coarse > 0.7f) r += 0.02f;
                    s = 0.1f;
                    break;
                case RedRubber:
                    r = 0.66f + 0.06f * fine;
                    g = 0.1f + 0.03f * fine;
                    b = 0.08f;
                    s = 0.35f;
                    break;
                case Glass:
                    r = 0.12f + 0.05f * fine;
                    g = 0.42f + 0.1f * fine;
                    b = 0.18f + 0.05f * fine;
                    s = 0.9f;
                    break;
                case Brass:
                    r = 0.72f + 0.1f * fine;
                    g = 0.56f + 0.08f * fine;
                    b = 0.22f;
                    s = 0.85f;
                    break;
                case Grip:
                    r = 0.3f;
                    g = 0.2f;
                    b = 0.14f;
                    // Bands six pixels high: rows 0 to 5 are dark, 6 to 11 keep the brown set
                    // above, and so on down.
                    if (int(fy / 6) % 2 == 0) r = g = b = 0.14f;  // wrapped
                    s = 0.2f;
                    break;
                case RedPaint: {
                    // A hard threshold, because a chip has a sharp edge. Where it applies, the red
                    // drops to 0.42 and green and blue rise to 0.35, close to bare grey.
                    float chip = coarse > 0.72f ? 1.0f : 0.0f;
                    r = 0.62f - 0.2f * chip + 0.05f * fine;
                    g = 0.1f + 0.25f * chip;
                    b = 0.08f + 0.27f * chip;
                    s = 0.5f;
                    break;
                }
                default:
                    break;
            }
            // Clamps before converting, as the noise can push a channel out of range, and rounds
            // to the nearest step: 0.55 becomes 140.
            auto q = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
            if (specular)
                img.at(x, y) = {q(s), q(s), q(s), 255};
            else
                img.at(x, y) = {q(r), q(g), q(b), 255};
        }
    return img;
}

// An impact: struck modes of the material ringing down, over a short burst of noise.
Pcm ImpactSound(const Weapon& w) {
    // The first shape's material speaks for the weapon unless some part is steel or chrome, which
    // then takes over. A mlotek therefore rings as steel although its handle is listed first.
    Material main = w.shapes.front().material;
    for (const Shape& s : w.shapes)
        if (s.material == Steel || s.material == Chrome) main = s.material;
    // The recipe for a sound: base pitch, how fast it dies away per second, the share of noise,
    // the duration, and the overtones as multiples of the base pitch.
    struct Voice {
        float hz, decay, noise, seconds;
        std::vector<float> ratios;
    };
    Voice v;
    switch (main) {
        case Steel:
        case Chrome:
        case Rust:
        case RedPaint:
        case Brass:
            // Metals ring longest, with the slowest decay and overtones that are not whole
            // multiples. Brass differs from the others only in its lower pitch.
            v = {main == Brass ? 620.0f : 880.0f, 7, 0.35f, 0.9f, {1, 2.76f, 5.4f, 8.93f}};
            break;
        case Glass:
            v = {1750, 14, 0.25f, 0.5f, {1, 2.32f, 4.25f}};
            break;
        case Wood:
        case DarkWood:
        case Grip:
            v = {310, 30, 0.6f, 0.35f, {1, 2.9f, 6.1f}};
            break;
        // Takes in the two rubbers: low, noisy and gone quickly.
        default:
            v = {140, 40, 0.7f, 0.3f, {1, 2.1f}};
            break;
    }
    // The weapon's size sets the pitch: long things ring lower.
    float length = 0;
    // Measures how far the weapon reaches up from its origin, not its full length, and ignores
    // rotation.
    for (const Shape& s : w.shapes) length = std::max(length, s.offset.y + s.size.y * 0.5f);
    // A reach of 0.45 leaves the pitch alone. The maczuga reaches 0.677, so its pitch is
    // multiplied by 0.66. The kastet reaches only 0.072, hits the upper limit of 1.6, and brass at
    // 620 Hz becomes 992 Hz.
    float hz = v.hz * std::clamp(0.45f / std::max(0.1f, length), 0.6f, 1.6f);
    Pcm pcm;
    pcm.rate = 22050;
    size_t count = size_t(v.seconds * float(pcm.rate));
    // Seeded from the name, so each run writes the same noise for a weapon. The name must not be
    // empty.
    uint32_t state = 77u + uint32_t(std::string(w.name).size()) * 13u + uint32_t(w.name[0]);
    float lp = 0;
    for (size_t i = 0; i < count; ++i) {
        float t = float(i) / float(pcm.rate);
        float s = 0;
        // Each further overtone starts quieter, by 1 / (k + 1), and dies away faster, so the sound
        // grows duller as it rings.
        for (size_t k = 0; k < v.ratios.size(); ++k)
            s += std::sin(2 * kPi * hz * v.ratios[k] * t) *
                 std::exp(-t * v.decay * (1 + 0.7f * float(k))) / float(k + 1);
        // The unsigned product is meant to wrap. Read as a signed number and divided by 2^31, the
        // state becomes noise between -1 and 1.
        state = state * 1664525u + 1013904223u;
        float noise = float(int32_t(state)) / 2147483648.0f;
        // Moves only 30% of the way to each new noise value, which takes the hiss off the burst.
        lp += 0.3f * (noise - lp);
        // The strike itself: at a decay of 70 per second, only about 3% of it is left after 50 ms.
        s += lp * v.noise * 3 * std::exp(-t * 70);
        // Brings the last 20 ms down to zero, because a ring cut off in the middle of a wave would
        // click.
        float fade = std::min(1.0f, (v.seconds - t) / 0.02f);
        pcm.samples.push_back(int16_t(std::clamp(s * 0.55f * fade, -1.0f, 1.0f) * 32767));
    }
    return pcm;
}

// The weapon's drawn mesh, one material index for each of its materials in `mats`.
MeshOut WeaponMesh(const Weapon& w, const std::vector<Shape>& shapes, std::vector<Material>& mats) {
    // `mats` is filled in the order the materials first appear, and that position is the attribute
    // stored on the triangles. The caller must add the mesh's materials in the same order.
    MeshOut m;
    m.scale = w.scale;
    m.mesh.name = w.name;
    m.mesh.texSets = 1;
    for (const Shape& s : shapes) {
        auto it = std::find(mats.begin(), mats.end(), s.material);
        // Works for a new material too: not found means the end of the list, and that distance is
        // the index the push below gives it. It has to be taken first, since the push invalidates
        // the iterator.
        m.attribute = uint32_t(it - mats.begin());
        if (it == mats.end()) mats.push_back(s.material);
        AddShape(m, s);
    }
    return m;
}

}  // namespace

// Gives the height above a floor at which to place the weapon's origin so that, turned this way,
// its lowest point just touches: a lowest point at -0.03 gives 0.03. File names match without
// regard to case, and an unknown one gives 0.
float WeaponRestHeight(const std::string& file, const Quat& orientation) {
    for (const Weapon& w : Weapons()) {
        if (strcasecmp((std::string(w.name) + ".x").c_str(), file.c_str()) != 0) continue;
        std::vector<Material> mats;
        // The body rests on what the physics collides with, which the drawn mesh may overhang.
        std::vector<Shape> solid;
        for (const Shape& s : w.shapes)
            if (!s.repeat) solid.push_back(s);
        MeshOut m = WeaponMesh(w, solid, mats);
        const Mat4 turn = MatrixRotationQuaternion(orientation);
        float lowest = 0;
        bool first = true;
        for (const Vec3& p : m.mesh.positions) {
            // Undoes the division in MeshOut::Add, so that the turn and the result are in metres.
            Vec3 metres{p.x * w.scale.x, p.y * w.scale.y, p.z * w.scale.z};
            float y = Vec3TransformNormal(metres, turn).y;
            // The first vertex sets the value outright. Starting from 0 would be wrong for a mesh
            // that lies wholly above its origin.
            lowest = first ? y : std::min(lowest, y);
            first = false;
        }
        return -lowest;
    }
    return 0;
}

// Writes the mesh and the sound of each weapon, then the textures those meshes use. It stops at
// the first failure and leaves the files written so far.
bool WriteWeapons(const std::string& dir) {
    bool used[kMaterials] = {};
    for (const Weapon& w : Weapons()) {
        std::vector<Material> mats;
        MeshOut m = WeaponMesh(w, Look(w), mats);
        // Follows the order of `mats`, so that material i of the mesh is the one its face
        // attributes call i.
        for (Material mat : mats) {
            XMaterial x;
            x.power = mat == Chrome || mat == Glass ? 40.0f : 12.0f;
            x.specular[0] = x.specular[1] = x.specular[2] = 0.4f;
            x.textureFilename = std::string(kMaterialNames[mat]) + ".jpg";
            m.mesh.materials.push_back(x);
            used[mat] = true;
        }
        XSceneData scene;
        XFrameData frame;
        frame.name = w.name;
        // Moves the mesh out of `m`, so the materials have to be complete by this point.
        frame.meshes.push_back(std::move(m.mesh));
        scene.frames.push_back(std::move(frame));
        std::string path = std::string("Meshes/Weapon/") + w.name + ".x";
        if (!MakeParentDirs(dir, path) || !XSaveScene(JoinDataPath(dir, path), scene, true))
            return false;
        if (!WriteOgg(dir, std::string("sounds/weapon/") + w.name + ".ogg", ImpactSound(w), 0.3f))
            return false;
    }
    for (int mat = 0; mat < kMaterials; ++mat) {
        // A material is marked only when a drawn mesh needs it, so one found just in physics
        // shapes gets no texture.
        if (!used[mat]) continue;
        std::string base = std::string("Meshes/Weapon/") + kMaterialNames[mat];
        if (!WriteJpg(dir, base + ".jpg", MaterialImage(Material(mat), false), 90) ||
            !WriteJpg(dir, base + "_SL.jpg", MaterialImage(Material(mat), true), 85))
            return false;
    }
    return true;
}

// Draws one weapon on a transparent ground, `ss` times larger in each direction, and shrinks it to
// smooth the edges. Types count from 1, and a type outside the table gives a fully transparent
// picture.
Image DrawWeapon(int type, int width, int height, int ss) {
    const std::vector<Weapon> weapons = Weapons();
    if (type < 1 || type > int(weapons.size())) return Image(width, height, {0, 0, 0, 0});
    const Weapon& w = weapons[size_t(type - 1)];
    Image textures[kMaterials];
    MeshOut m;
    m.scale = w.scale;
    // Holds one entry per shape here, not per distinct material as in WeaponMesh, so that mats[k]
    // goes with subsets[k].
    std::vector<Material> mats;
    std::vector<std::vector<uint32_t>> subsets;
    for (const Shape& s : Look(w)) {
        size_t before = m.mesh.indices.size();
        AddShape(m, s);
        mats.push_back(s.material);
        // The indices this shape has just added. All subsets point into the one vertex list, so
        // each shape can be drawn with its own texture.
        subsets.emplace_back(m.mesh.indices.begin() + long(before), m.mesh.indices.end());
        // Painted on first use, so several steel parts share one image.
        if (textures[s.material].pixels.empty())
            textures[s.material] = MaterialImage(s.material, false);
    }
    // Upright, leaning to the right and turned a little toward the light; in metres.
    const Mat4 world = MatrixScaling(w.scale.x, w.scale.y, w.scale.z) * MatrixRotationY(0.6f) *
                       MatrixRotationZ(-0.45f);
    std::vector<Vec3> points;
    // The points are framed after scaling and leaning, because the camera has to fit the weapon as
    // it will be drawn.
    for (const Vec3& p : m.mesh.positions) points.push_back(Vec3TransformCoord(p, world));
    const float aspect = float(width) / float(height);
    const RasterCamera cam = FramePoints(points, {-0.25f, -0.35f, 1}, 30, aspect, 0.08f);
    Raster r(width * ss, height * ss, {0, 0, 0, 0});
    for (size_t k = 0; k < subsets.size(); ++k) {
        // Holds only pointers, so the mesh, the subsets and the textures must stay unchanged until
        // the draw is done.
        RasterMesh rm{&m.mesh.positions, &m.mesh.normals,    &m.mesh.tex[0],
                      &subsets[k],       &textures[mats[k]], world};
        r.Draw(rm, CameraViewProjection(cam, aspect, 0.02f, 20),
               Vec3Normalize({0.4f, -0.7f, 0.6f}));
    }
    return r.Resolve(ss);
}

// Lays the weapons out in two rows of ten for viewing together. The 19 in the loop is the length
// of the table in Weapons(), and the last cell stays empty.
bool WriteWeaponSheet(const std::string& dir) {
    const int cell = 192, cols = 10, rows = 2;
    Image sheet(cell * cols, cell * rows, {70, 72, 78, 255});
    for (int type = 1; type <= 19; ++type) {
        Image img = DrawWeapon(type, cell, cell, 2);
        // Type 12 is index 11, which lands in the second column of the second row, at 192, 192.
        int ox = (type - 1) % cols * cell, oy = (type - 1) / cols * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                Rgba s = img.at(x, y);
                Rgba& d = sheet.at(ox + x, oy + y);
                // Lays the picture over the grey ground by its alpha, so soft edges blend and the
                // sheet stays opaque.
                float a = float(s.a) / 255;
                d = {uint8_t(d.r * (1 - a) + s.r * a), uint8_t(d.g * (1 - a) + s.g * a),
                     uint8_t(d.b * (1 - a) + s.b * a), 255};
            }
    }
    return WritePng(dir, "sheet_weapons.png", sheet);
}
