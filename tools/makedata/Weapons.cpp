// The weapons lying in the arenas and handed out at the start: meshes built from the same
// boxes and capsules the physics collides with (so what the player sees is what hits),
// textured by material, and the sound each makes when it lands.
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
    kMaterials
};
const char* const kMaterialNames[kMaterials] = {"steel", "rust",  "wood", "darkwood", "rubber",
                                                "glass", "brass", "grip", "redpaint", "chrome"};

enum Kind { Box = 1, Capsule = 3 };

struct Shape {
    Kind kind;
    Vec3 offset, size, rotation;
    Material material;
    bool repeat = false;  // counted again by the physics; drawn once
};

struct Weapon {
    const char* name;
    Vec3 scale;
    std::vector<Shape> shapes;
};

const Vec3 kScale{0.008f, 0.008f, 0.008f};
const Vec3 kUp{1.57f, 0, 0};

std::vector<Weapon> Weapons() {
    const Shape przBox{
        Box, {0.072f, 0.354f, -0.02f}, {0.124f, 0.044f, 0.118f}, {-0.076f, 0.22f, 0}, Rubber};
    const Shape blade{Box, {0.074f, 0.528f, 0.002f}, {0.06f, 0.868f, 0.01f}, {}, Chrome};
    const Shape rondelPot{
        Box, {0.076f, 0.27f, -0.024f}, {0.16f, 0.184f, 0.088f}, {0.094f, 0, 0}, Steel};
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
        {"kastet", kScale, {{Box, {0.106f, 0.012f, 0.004f}, {0.048f, 0.12f, 0.02f}, {}, Brass}}},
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
          {Capsule, {0.072f, 0.144f, -0.004f}, {0.014f, 0.392f, 0}, {1.488f, 0, 0}, Wood, true}}},
        {"kij", kScale, {{Capsule, {0.072f, 0.17f, 0.008f}, {0.014f, 0.534f, 0}, kUp, Wood}}},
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
          with(rondelPot, {0.094f, 0, 0.5f})}},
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
          {Capsule, {0.06f, 0.4f, 0.014f}, {0.086f, 0.406f, 0}, kUp, DarkWood}}},
    };
}

struct MeshOut {
    XMeshData mesh;
    Mat4 shapeToWeapon;
    Vec3 scale;
    uint32_t attribute = 0;
    // A vertex given in the shape's frame (metres).
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        Vec3 w = Vec3TransformCoord(p, shapeToWeapon), wn = Vec3TransformNormal(n, shapeToWeapon);
        mesh.positions.push_back({w.x / scale.x, w.y / scale.y, w.z / scale.z});
        mesh.normals.push_back(Vec3Normalize({wn.x * scale.x, wn.y * scale.y, wn.z * scale.z}));
        mesh.tex[0].push_back(uv);
        return uint32_t(mesh.positions.size() - 1);
    }
    // Clockwise from outside.
    void Triangle(uint32_t a, uint32_t b, uint32_t c) {
        Vec3 pa = mesh.positions[a], pb = mesh.positions[b], pc = mesh.positions[c];
        Vec3 out = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        if (Vec3Dot(Vec3Cross(pb - pa, pc - pa), out) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
        mesh.faceAttributes.push_back(attribute);
    }
};

void AddBox(MeshOut& m, Vec3 size) {
    Vec3 h = size * 0.5f;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float sgn : {1.0f, -1.0f}) {
            Vec3 n = axes[a] * sgn, u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
            float hu = Vec3Dot(h, u), hv = Vec3Dot(h, v), hn = Vec3Dot(h, axes[a]);
            uint32_t first = 0;
            for (int k = 0; k < 4; ++k) {
                float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sv = k >= 2 ? 1.0f : -1.0f;
                Vec3 p = n * hn + u * (su * hu) + v * (sv * hv);
                uint32_t i = m.Add(p, n, {(su * hu + hu) * 4, (sv * hv + hv) * 4});
                if (k == 0) first = i;
            }
            m.Triangle(first, first + 1, first + 2);
            m.Triangle(first, first + 2, first + 3);
        }
}

void AddCapsule(MeshOut& m, float r, float length) {
    const int sides = 14, capRings = 4;
    struct RingAt {
        float z, radius, nz;
    };
    std::vector<RingAt> rings;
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
        float nr = std::sqrt(std::max(0.0f, 1 - ring.nz * ring.nz));
        for (int k = 0; k <= sides; ++k) {
            float th = 2 * kPi * float(k) / float(sides);
            Vec3 dir{std::cos(th), std::sin(th), 0};
            uint32_t i =
                m.Add(dir * ring.radius + Vec3{0, 0, ring.z}, dir * nr + Vec3{0, 0, ring.nz},
                      {float(k) / float(sides), (ring.z + total / 2) * 6});
            if (k == 0) first.push_back(i);
        }
    }
    uint32_t tipB = m.Add({0, 0, length / 2 + r}, {0, 0, 1}, {0.5f, total * 6});
    for (int k = 0; k < sides; ++k) {
        m.Triangle(tipA, first.front() + k, first.front() + k + 1);
        m.Triangle(tipB, first.back() + k + 1, first.back() + k);
    }
    for (size_t i = 0; i + 1 < first.size(); ++i)
        for (int k = 0; k < sides; ++k) {
            uint32_t a = first[i] + k, b = a + 1, c = first[i + 1] + k, d = c + 1;
            m.Triangle(a, c, b);
            m.Triangle(b, c, d);
        }
}

// The shape turned (about Z, then X, then Y) and moved into the weapon's frame.
void AddShape(MeshOut& m, const Shape& s) {
    m.shapeToWeapon = MatrixRotationZ(s.rotation.z) * MatrixRotationX(s.rotation.x) *
                      MatrixRotationY(s.rotation.y) *
                      MatrixTranslation(s.offset.x, s.offset.y, s.offset.z);
    if (s.kind == Box)
        AddBox(m, s.size);
    else
        AddCapsule(m, s.size.x, s.size.y);
}

Image MaterialImage(Material mat, bool specular) {
    const int n = 128;
    Image img(n, n);
    uint32_t seed = 900 + uint32_t(mat);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float fx = float(x), fy = float(y);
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
                    float rust = std::clamp(coarse * 1.6f - 0.4f + 0.3f * fine, 0.0f, 1.0f);
                    r = 0.42f + (0.55f - 0.42f) * rust;
                    g = 0.42f + (0.27f - 0.42f) * rust;
                    b = 0.44f + (0.14f - 0.44f) * rust;
                    s = 0.7f - 0.6f * rust;
                    break;
                }
                case Wood:
                case DarkWood: {
                    float grain = 0.5f + 0.5f * std::sin(fx * 0.9f + 6 * coarse + 2 * fine);
                    float k = mat == Wood ? 1.0f : 0.5f;
                    r = (0.55f + 0.12f * grain) * k;
                    g = (0.36f + 0.08f * grain) * k;
                    b = (0.2f + 0.05f * grain) * k;
                    s = 0.15f;
                    break;
                }
                case Rubber:
                    r = g = b = 0.1f + 0.05f * fine;
                    if (mat == Rubber && coarse > 0.7f) r += 0.02f;
                    s = 0.1f;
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
                    r = 0.16f;
                    g = 0.1f;
                    b = 0.07f;
                    if (int(fy / 6) % 2 == 0) r = g = b = 0.08f;  // wrapped
                    s = 0.2f;
                    break;
                case RedPaint: {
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
    Material main = w.shapes.front().material;
    for (const Shape& s : w.shapes)
        if (s.material == Steel || s.material == Chrome) main = s.material;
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
        default:
            v = {140, 40, 0.7f, 0.3f, {1, 2.1f}};
            break;
    }
    // The weapon's size sets the pitch: long things ring lower.
    float length = 0;
    for (const Shape& s : w.shapes) length = std::max(length, s.offset.y + s.size.y * 0.5f);
    float hz = v.hz * std::clamp(0.45f / std::max(0.1f, length), 0.6f, 1.6f);
    Pcm pcm;
    pcm.rate = 22050;
    size_t count = size_t(v.seconds * float(pcm.rate));
    uint32_t state = 77u + uint32_t(std::string(w.name).size()) * 13u + uint32_t(w.name[0]);
    float lp = 0;
    for (size_t i = 0; i < count; ++i) {
        float t = float(i) / float(pcm.rate);
        float s = 0;
        for (size_t k = 0; k < v.ratios.size(); ++k)
            s += std::sin(2 * kPi * hz * v.ratios[k] * t) *
                 std::exp(-t * v.decay * (1 + 0.7f * float(k))) / float(k + 1);
        state = state * 1664525u + 1013904223u;
        float noise = float(int32_t(state)) / 2147483648.0f;
        lp += 0.3f * (noise - lp);
        s += lp * v.noise * 3 * std::exp(-t * 70);
        float fade = std::min(1.0f, (v.seconds - t) / 0.02f);
        pcm.samples.push_back(int16_t(std::clamp(s * 0.55f * fade, -1.0f, 1.0f) * 32767));
    }
    return pcm;
}

// The weapon's drawn mesh, one material index for each of its materials in `mats`.
MeshOut WeaponMesh(const Weapon& w, std::vector<Material>& mats) {
    MeshOut m;
    m.scale = w.scale;
    m.mesh.name = w.name;
    m.mesh.texSets = 1;
    for (const Shape& s : w.shapes) {
        if (s.repeat) continue;
        auto it = std::find(mats.begin(), mats.end(), s.material);
        m.attribute = uint32_t(it - mats.begin());
        if (it == mats.end()) mats.push_back(s.material);
        AddShape(m, s);
    }
    return m;
}

}  // namespace

float WeaponRestHeight(const std::string& file, const Quat& orientation) {
    for (const Weapon& w : Weapons()) {
        if (strcasecmp((std::string(w.name) + ".x").c_str(), file.c_str()) != 0) continue;
        std::vector<Material> mats;
        MeshOut m = WeaponMesh(w, mats);
        const Mat4 turn = MatrixRotationQuaternion(orientation);
        float lowest = 0;
        bool first = true;
        for (const Vec3& p : m.mesh.positions) {
            Vec3 metres{p.x * w.scale.x, p.y * w.scale.y, p.z * w.scale.z};
            float y = Vec3TransformNormal(metres, turn).y;
            lowest = first ? y : std::min(lowest, y);
            first = false;
        }
        return -lowest;
    }
    return 0;
}

bool WriteWeapons(const std::string& dir) {
    bool used[kMaterials] = {};
    for (const Weapon& w : Weapons()) {
        std::vector<Material> mats;
        MeshOut m = WeaponMesh(w, mats);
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
        frame.meshes.push_back(std::move(m.mesh));
        scene.frames.push_back(std::move(frame));
        std::string path = std::string("Meshes/Weapon/") + w.name + ".x";
        if (!MakeParentDirs(dir, path) || !XSaveScene(JoinDataPath(dir, path), scene, true))
            return false;
        if (!WriteOgg(dir, std::string("sounds/weapon/") + w.name + ".ogg", ImpactSound(w), 0.3f))
            return false;
    }
    for (int mat = 0; mat < kMaterials; ++mat) {
        if (!used[mat]) continue;
        std::string base = std::string("Meshes/Weapon/") + kMaterialNames[mat];
        if (!WriteJpg(dir, base + ".jpg", MaterialImage(Material(mat), false), 90) ||
            !WriteJpg(dir, base + "_SL.jpg", MaterialImage(Material(mat), true), 85))
            return false;
    }
    return true;
}

bool WriteWeaponSheet(const std::string& dir) {
    std::vector<Weapon> weapons = Weapons();
    const int cell = 192, cols = 10, ss = 2;
    int rows = int((weapons.size() + cols - 1) / cols);
    Image sheet(cell * cols, cell * rows, {70, 72, 78, 255});
    Image textures[kMaterials];
    for (int mat = 0; mat < kMaterials; ++mat) textures[mat] = MaterialImage(Material(mat), false);
    for (size_t i = 0; i < weapons.size(); ++i) {
        const Weapon& w = weapons[i];
        Raster r(cell * ss, cell * ss, {0, 0, 0, 0});
        // Lying across the view, the handle at the bottom left, seen in metres.
        Mat4 world = MatrixScaling(w.scale.x, w.scale.y, w.scale.z) * MatrixRotationY(0.5f);
        Mat4 view = MatrixLookAtLH({0.25f, 0.55f, -0.8f}, {0.08f, 0.25f, 0}, {0, 1, 0});
        Mat4 proj = MatrixPerspectiveFovLH(45 * kPi / 180, 1, 0.05f, 10);
        MeshOut m;
        m.scale = w.scale;
        std::vector<Material> mats;
        std::vector<std::vector<uint32_t>> subsets;
        for (const Shape& s : w.shapes) {
            if (s.repeat) continue;
            size_t before = m.mesh.indices.size();
            AddShape(m, s);
            mats.push_back(s.material);
            subsets.emplace_back(m.mesh.indices.begin() + long(before), m.mesh.indices.end());
        }
        for (size_t k = 0; k < subsets.size(); ++k) {
            RasterMesh rm{&m.mesh.positions, &m.mesh.normals,    &m.mesh.tex[0],
                          &subsets[k],       &textures[mats[k]], world};
            r.Draw(rm, view * proj, Vec3Normalize({0.4f, -0.7f, 0.6f}));
        }
        Image img = r.Resolve(ss);
        int ox = int(i % cols) * cell, oy = int(i / cols) * cell;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                Rgba s = img.at(x, y);
                Rgba& d = sheet.at(ox + x, oy + y);
                float a = float(s.a) / 255;
                d = {uint8_t(d.r * (1 - a) + s.r * a), uint8_t(d.g * (1 - a) + s.g * a),
                     uint8_t(d.b * (1 - a) + s.b * a), 255};
            }
    }
    return WritePng(dir, "sheet_weapons.png", sheet);
}
