#pragma once
// Arena geometry for the generated data: meshes built from quads, boxes and cylinders, their
// lightmaps baked from the arena's lights, and the .x files they are saved to.
#include <string>
#include <vector>

#include "makedata/Image.h"
#include "platform/xfile/XScene.h"

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct Aabb {
    Vec3 lo, hi;
};

struct PointLight {
    Vec3 position;
    Rgb colour;
    float radius;
};

// What lights the static geometry of one arena.
struct ArenaLighting {
    Rgb ambient{0.35f, 0.35f, 0.35f};
    bool sun = false;
    Vec3 toSun{0, 1, 0};
    Rgb sunColour{0, 0, 0};
    std::vector<PointLight> lights;
    std::vector<Aabb> occluders;  // cast shadows and darken corners
};

class MeshBuilder {
public:
    explicit MeshBuilder(const char* name = "mesh");
    // The material index of a texture (relative to the mesh's folder).
    int Material(const std::string& texture);
    // Corners in order around the face, seen from the front: clockwise on screen. Texture
    // coordinates are the corners projected on the face's main plane, tile metres per repeat.
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, int material, float tile);
    // Faces: bits 1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z; inward faces look into the box (a room).
    void Box(Vec3 lo, Vec3 hi, int material, float tile, unsigned faces = 63, bool inward = false);
    // An upright cylinder's side and top.
    void Cylinder(Vec3 base, float radius, float height, int segments, int material, float tile);
    // A cylinder lying along z (a wheel), both caps; along x when turned.
    void Wheel(Vec3 centre, float radius, float width, int segments, int material, float tile,
               bool alongX = false);

    XMeshData mesh;
    std::vector<Vec3> bounds;  // min, max once anything was added
};

bool SaveMesh(const std::string& dir, const std::string& rel, const XMeshData& mesh);
// Bakes the lightmap of a mesh of quads into an atlas of size x size texels and writes the
// mesh's lightmap companion (rel with "_l.x") naming lightmapTexture, and the texture itself
// (JPEG) beside it.
bool SaveLightmapped(const std::string& dir, const std::string& rel, const XMeshData& mesh,
                     const std::string& lightmapTexture, const ArenaLighting& lighting, int size);
// The light a point of the static geometry receives, 0..1 per channel.
Rgb LightAt(const ArenaLighting& lighting, Vec3 p, Vec3 n);
