#pragma once
// The contents of a .x file that the game uses: frames with their matrices, meshes with
// normals, texture coordinates, materials and skin weights, and animation sets. Vertices
// keep the order of the file.
#include "platform/math/Math3D.h"
#include "platform/xfile/XData.h"

#include <cstdint>
#include <string>
#include <vector>

struct XMaterial {
    float diffuse[4] = {1, 1, 1, 1};  // r, g, b, a
    float power = 0;
    float specular[3] = {0, 0, 0};
    float emissive[3] = {0, 0, 0};
    std::string textureFilename;  // empty: no texture
};

struct XSkinBone {
    std::string name;  // the frame the bone follows
    std::vector<uint32_t> vertices;
    std::vector<float> weights;
    Mat4 offset;
};

struct XMeshData {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;             // empty or one per vertex
    int texSets = 0;                       // 0..2
    std::vector<Vec2> tex[2];              // one per vertex for each set
    std::vector<uint32_t> indices;         // three per triangle; polygons are split into fans
    std::vector<uint32_t> faceAttributes;  // material of each triangle
    std::vector<XMaterial> materials;
    bool hasSkin = false;
    uint32_t maxWeightsPerVertex = 0, maxWeightsPerFace = 0;
    std::vector<XSkinBone> bones;
};

struct XFrameData {
    std::string name;
    Mat4 transform;
    std::vector<XMeshData> meshes;
    std::vector<XFrameData> children;
};

template <typename T>
struct XKey {
    uint32_t tick = 0;
    T value;
};

struct XAnimationData {
    std::string frameName;
    std::vector<XKey<Quat>> rotation;
    std::vector<XKey<Vec3>> scale;
    std::vector<XKey<Vec3>> position;
    std::vector<XKey<Mat4>> matrix;
};

struct XAnimationSetData {
    std::string name;
    std::vector<XAnimationData> animations;
};

struct XSceneData {
    std::vector<XFrameData>
        frames;  // top-level frames; a mesh outside any frame gets a nameless one
    uint32_t ticksPerSecond = 4800;
    std::vector<XAnimationSetData> animationSets;
};

// False, with a reason, for anything malformed: counts beyond the data, indices past the
// vertex count, references to materials that do not exist.
bool XSceneFromDocument(const XDocument& doc, XSceneData& out, std::string* error = nullptr);
XDocument XSceneToDocument(const XSceneData& scene);

bool XLoadScene(const std::string& gamePath, XSceneData& out, std::string* error = nullptr);
bool XSaveScene(const std::string& gamePath, const XSceneData& scene, bool binary);
