#pragma once
// A drawable, non-skinned mesh of the arena or of a weapon, with its materials, optional
// lightmap coordinates, world matrix and bounding box.
#include "engine/render/ShadowVolume.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/xfile/XMesh.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CMaterial;
class CPhysObject;

// The arena object record as the mesh reads it: 344 bytes.
constexpr size_t kArenaObjectRecordSize = 344;

// Triangles for a physics triangle mesh; the caller frees both arrays with delete[].
struct TriMeshData {
    float* vertices = nullptr;  // three per vertex
    int vertexCount = 0;
    uint32_t* indices = nullptr;  // three per triangle, front faces wound as the physics expects
    int triCount = 0;
};

// An axis-aligned box: min x, y, z, then max x, y, z.
using Box6 = std::array<float, 6>;
using BoxVisibleFn = bool (*)(const float* boxMin, const float* boxMax);

// The resource cache's material for the five names (fighter quality while fighterMode).
CMaterial* RequestMaterial(const char* key, const char* lightmap, const char* specularLevel,
                           const char* cube, const char* effect, bool fighterMode);

// The physics boxes of an object's collision geometries (none without an object).
std::vector<Box6> PhysicsBoxes(const CPhysObject* object);

// The lightmap mesh beside a mesh file ("box.x" -> "box_l.x"); empty for names too short.
std::string LightmapMeshName(const std::string& path);
// The specular-level texture of a diffuse texture ("wood.jpg" -> "wood_SL.jpg").
std::string SpecularLevelName(const std::string& diffuse);

class CMeshObject {
public:
    CMeshObject() = default;
    // From an arena object record (kArenaObjectRecordSize bytes).
    explicit CMeshObject(const void* record);
    ~CMeshObject();
    CMeshObject(const CMeshObject&) = delete;
    CMeshObject& operator=(const CMeshObject&) = delete;

    HResult Load(const char* path);
    void ApplyScale(const float* scale);
    void SetTransform(float x, float y, float z, const Quat& q);
    void SetWorldMatrix(const Mat4* matrix);
    void SetPhysObject(CPhysObject* object) { physObject = object; }
    void Render();
    // Adds the shadow volume the mesh casts where it stands; kept from the last call while
    // neither the mesh nor the light has moved.
    void AppendShadowVolume(const ShadowLight& light, ShadowVolume& out);
    void GetTriMeshData(TriMeshData& out) const;
    // The height of the mesh's lowest vertex where it now stands.
    float LowestPoint() const;
    void Release();

    HResult CloneToFVF(CXMesh* source, uint32_t format);
    void CopyLightmapUV(const CXMesh* lightmapMesh);

    // Culling: a static mesh by its stored box; a mesh with a physics object by the boxes of
    // its geometries (none visible, or none at all: not drawn); any other mesh always.
    bool IsVisible(BoxVisibleFn boxVisible, const std::vector<Box6>& physicsBoxes) const;
    bool CastsShadow() const { return mesh && !isStatic && !noShadow; }

    CPhysObject* physObject = nullptr;
    Mat4 world;
    CXMesh* mesh = nullptr;
    CMaterial** materials = nullptr;
    uint32_t materialCount = 0;
    float boxMin[3] = {0, 0, 0};
    float boxMax[3] = {0, 0, 0};
    uint8_t isStatic = 0;
    uint8_t deferred = 0;
    uint8_t noShadow = 0;
    char path[256] = {};
    std::string lightmapTexture;  // the lightmap texture's name, empty when there is none

private:
    CachedShadowVolume shadow;
};
