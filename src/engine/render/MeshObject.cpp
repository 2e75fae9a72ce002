/*
 * Turns a mesh file into an object that can be drawn, cast a shadow and supply physics triangles.
 * The record constructor reads the static flag, loads the file, scales the vertices and then
 * places the object, in that order. The static flag steers what follows: lightmap or light cube,
 * the effect, how the mesh is culled and whether it casts a shadow. Scale is baked into the
 * vertices, and the world matrix then places them for drawing, shadows and the lowest point; the
 * physics triangles leave that matrix out.
 */
#include "engine/render/MeshObject.h"

#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/View.h"
#include "Common.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Effect.h"
#include "platform/text/Text.h"
#include "platform/xfile/XScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

// The mode is global state of the cache, so it is raised for this one request and then put back.
// Passing false keeps whatever mode is already on; it does not switch it off.
CMaterial* RequestMaterial(const char* key, const char* lightmap, const char* specularLevel,
                           const char* cube, const char* effect, bool fighterMode) {
    uint8_t saved = g_ResourceManager.fighterMode;
    if (fighterMode) g_ResourceManager.fighterMode = 1;
    CMaterial* m = g_ResourceManager.GetMaterial(key, lightmap, specularLevel, cube, effect);
    g_ResourceManager.fighterMode = saved;
    return m;
}

namespace {

bool CameraSeesBox(const float* boxMin, const float* boxMax) {
    return g_View.IsBoxVisible(boxMin, boxMax);
}

constexpr const char* kDefaultCube = "textures\\engine\\default_CM.dds";

}  // namespace

std::string LightmapMeshName(const std::string& path) {
    if (path.size() < 2) return {};
    return path.substr(0, path.size() - 2) + "_l.x";
}

// Whatever the last four characters are, they are cut and the result is a .jpg name, so "wood.dds"
// also gives "wood_SL.jpg". A shorter name keeps all its characters and gets the suffix.
std::string SpecularLevelName(const std::string& diffuse) {
    if (diffuse.size() < 4) return diffuse + "_SL.jpg";
    return diffuse.substr(0, diffuse.size() - 4) + "_SL.jpg";
}

CMeshObject::CMeshObject(const void* record) {
    const uint8_t* r = static_cast<const uint8_t*>(record);
    float pos[3], quat[4], scale[3];
    // Fields are copied out by byte offset, so the record may lie at any alignment.
    std::memcpy(pos, r + 4, sizeof pos);
    std::memcpy(quat, r + 16, sizeof quat);
    std::memcpy(scale, r + 32, sizeof scale);
    char meshPath[256];
    std::memcpy(meshPath, r + 44, 256);
    meshPath[255] = 0;
    // Must be set before Load, which looks for a lightmap and picks the effects by it.
    isStatic = r[341];
    if (Failed(Load(meshPath))) return;
    // Scaling rebuilds the box from the vertices, so it has to come before the box is shifted by
    // the position; the other way round the shift would be lost.
    ApplyScale(scale);
    for (int i = 0; i < 3; ++i) {
        boxMin[i] += pos[i];
        boxMax[i] += pos[i];
    }
    SetTransform(pos[0], pos[1], pos[2], Quat{quat[0], quat[1], quat[2], quat[3]});
    deferred = r[342];
}

CMeshObject::~CMeshObject() {
    Release();
}

// Frees the array of material pointers but not the materials, which came from the resource
// manager. Cleared pointers make a second call harmless, as when the destructor follows an
// explicit release.
void CMeshObject::Release() {
    delete[] materials;
    materials = nullptr;
    materialCount = 0;
    if (mesh) mesh->Release();
    mesh = nullptr;
}

// Takes over the caller's reference either way: on success the source is released and the clone
// kept, on failure the source itself becomes the mesh in its old format.
HResult CMeshObject::CloneToFVF(CXMesh* source, uint32_t format) {
    CXMesh* clone = nullptr;
    if (Failed(source->CloneMeshFVF(kMeshManaged, format, &clone))) {
        mesh = source;
        return kFail;
    }
    source->Release();
    mesh = clone;
    return kOk;
}

// Coordinates are paired by vertex index, so both files must list their vertices in the same
// order. With different counts only the common part is copied: 100 against 90 vertices fills the
// first 90.
void CMeshObject::CopyLightmapUV(const CXMesh* lightmapMesh) {
    if (!mesh || !lightmapMesh || CXMesh::TexSets(mesh->GetFVF()) < 2 ||
        CXMesh::TexSets(lightmapMesh->GetFVF()) < 1)
        return;
    uint32_t n = std::min(mesh->GetNumVertices(), lightmapMesh->GetNumVertices());
    for (uint32_t i = 0; i < n; ++i) mesh->tex[1][i] = lightmapMesh->tex[0][i];
}

HResult CMeshObject::Load(const char* name) {
    if (!name || !*name) return kFail;
    if (EqualsNoCase(name, "Meshes\\Parking\\Dynamic\\wozek_siatka.X")) noShadow = 1;
    std::snprintf(path, sizeof path, "%s", name);

    CXMesh* loaded = nullptr;
    std::vector<XMaterial> xMaterials;
    if (Succeeded(XLoadMeshFromFile(path, kMeshManaged, &loaded, &xMaterials))) {
        // The second texture set makes room for the lightmap coordinates. The result can be
        // ignored because the mesh is set even on failure, and CopyLightmapUV checks for the
        // second set itself.
        CloneToFVF(loaded, kFvfXyz | kFvfNormal | kFvfTex2);
        std::string p = path;
        size_t slash = p.find_last_of("\\/");
        // The trailing slash stays, so a texture name can be appended directly; a path without a
        // slash gives an empty prefix.
        std::string dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);

        if (isStatic) {
            std::string lmName = LightmapMeshName(p);
            CXMesh* lm = nullptr;
            std::vector<XMaterial> lmMaterials;
            if (!lmName.empty() && FileExists(lmName.c_str()) &&
                Succeeded(XLoadMeshFromFile(lmName.c_str(), kMeshManaged, &lm, &lmMaterials))) {
                MsgSend(g_hWnd, WM_LOADING_TICK);
                if (!lmMaterials.empty()) {
                    if (!lmMaterials[0].textureFilename.empty())
                        lightmapTexture = dir + lmMaterials[0].textureFilename;
                    CXMesh* lm1 = nullptr;
                    if (Succeeded(lm->CloneMeshFVF(kMeshManaged, kFvfXyz | kFvfNormal | kFvfTex1,
                                                   &lm1))) {
                        CopyLightmapUV(lm1);
                        lm1->Release();
                    }
                } else {
                    // A lightmap mesh without materials names no texture, so the object is handled
                    // as a dynamic one from here on. A missing lightmap file, by contrast, leaves
                    // it static with no lightmap.
                    isStatic = 0;
                }
                lm->Release();
            }
        }

        MsgSend(g_hWnd, WM_LOADING_TICK);
        materialCount = uint32_t(xMaterials.size());
        // The entries start as null, and Render skips null entries. If the allocation fails the
        // loop below does not run and Render draws nothing.
        materials = new (std::nothrow) CMaterial*[materialCount ? materialCount : 1]();
        for (uint32_t i = 0; materials && i < materialCount; ++i) {
            const std::string& tex = xMaterials[i].textureFilename;
            if (!tex.empty()) {
                MsgSend(g_hWnd, WM_LOADING_TICK);
                std::string diffuse = dir + tex;
                std::string specular = SpecularLevelName(diffuse);
                // Read only after the lightmap step, which may have cleared the flag.
                if (isStatic) {
                    materials[i] = RequestMaterial(
                        diffuse.c_str(),
                        lightmapTexture.empty() ? nullptr : lightmapTexture.c_str(),
                        specular.c_str(), kDefaultCube, "effects\\default.fx", false);
                } else {
                    materials[i] = RequestMaterial(diffuse.c_str(), nullptr, specular.c_str(),
                                                   kDefaultCube, "effects\\dynamic.fx", false);
                }
            } else {
                materials[i] = RequestMaterial("ble", nullptr, nullptr, kDefaultCube,
                                               "effects\\default.fx", false);
            }
        }
    }
    SetTransform(0, 0, 0, QuatIdentity());
    return kOk;
}

// Changes the vertices themselves, so calls multiply: scaling by 2 twice gives 4. The box is left
// in the mesh's own space.
void CMeshObject::ApplyScale(const float* scale) {
    if (!mesh) return;
    for (int i = 0; i < 3; ++i) {
        // Starts inside out so that the first vertex replaces both ends. This holds for scaled
        // coordinates between -1000 and 1000.
        boxMin[i] = 1000;
        boxMax[i] = -1000;
    }
    for (Vec3& p : mesh->positions) {
        p.x *= scale[0];
        p.y *= scale[1];
        p.z *= scale[2];
        const float v[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i) {
            boxMin[i] = std::min(boxMin[i], v[i]);
            boxMax[i] = std::max(boxMax[i], v[i]);
        }
    }
}

// The leftmost factor acts first, so the mesh turns about its own origin before it is moved.
void CMeshObject::SetTransform(float x, float y, float z, const Quat& q) {
    world = MatrixScaling(1, 1, 1) * MatrixRotationQuaternion(q) * MatrixTranslation(x, y, z);
}

void CMeshObject::SetWorldMatrix(const Mat4* matrix) {
    if (matrix) world = *matrix;
}

bool CMeshObject::IsVisible(BoxVisibleFn boxVisible, const std::vector<Box6>& physicsBoxes) const {
    // The stored box does not follow later changes of the world matrix, so it serves only meshes
    // that stay where they were placed.
    if (isStatic) return boxVisible(boxMin, boxMax);
    if (physObject) {
        for (const Box6& b : physicsBoxes)
            if (boxVisible(b.data(), b.data() + 3)) return true;
        return false;
    }
    return true;
}

void CMeshObject::Render() {
    if (!mesh || !materials || !IsVisible(CameraSeesBox, PhysicsBoxes(physObject))) return;
    g_matWorld = world;
    g_matWorldView = world * g_matView;
    for (uint32_t i = 0; i < materialCount; ++i) {
        CMaterial* m = materials[i];
        // Index i is both the material's slot and the mesh subset drawn with it, so an unusable
        // material leaves out its own faces and no others.
        if (!m || !m->effect) continue;
        GfxEffect* fx = m->effect;
        fx->SetTexture("texL0", m->diffuse);
        // For textured materials Load chose the effect by this same flag, so it must not change
        // after loading.
        fx->SetTexture("texL1", isStatic ? m->lightmap : g_ResourceManager.GetLightCubeMap());
        fx->SetTexture("texL2", m->specularLevel);
        fx->SetTexture("texL3", m->cube);
        if (!isStatic) fx->SetTexture("texL4", g_ResourceManager.GetShadowMap());
        fx->SetMatrix("WorldView", g_matWorldView);
        fx->SetMatrix("World", g_matWorld);
        uint32_t passes = 0;
        if (Failed(fx->Begin(&passes, 0))) continue;
        for (uint32_t p = 0; p < passes; ++p) {
            fx->BeginPass(p);
            mesh->DrawSubset(i);
            fx->EndPass();
        }
        fx->End();
    }
}

void CMeshObject::AppendShadowVolume(const ShadowLight& light, ShadowVolume& out) {
    if (!CastsShadow()) return;
    if (!shadow.Matches(world, light)) {
        const CXMesh::VolumeData& v = mesh->Volume();
        // Scratch space shared by all objects to avoid allocating on each rebuild; its contents
        // mean nothing after the call.
        static std::vector<Vec3> positions, normals;
        positions.resize(mesh->positions.size());
        normals.resize(positions.size());
        for (size_t i = 0; i < positions.size(); ++i) {
            positions[i] = Vec3TransformCoord(mesh->positions[i], world);
            normals[i] = Vec3TransformNormal(v.normals[i], world);
        }
        // Emptied once, since the loop gathers several ranges into one volume. Adjacency holds six
        // entries per face, so a range starting at face 10 reads from entry 60.
        shadow.volume.Clear();
        // The faces of the materials the mesh has (one at least), as it draws them.
        for (const XAttributeRange& r : v.table)
            if (r.attribId < std::max<uint32_t>(materialCount, 1))
                shadow.volume.Build(light, positions.data(), normals.data(),
                                    v.adjacency.data() + size_t(r.faceStart) * 6, r.faceCount);
        // The key is the matrix and the light, not the vertices, so any scaling must be done
        // before the first shadow is built.
        shadow.Store(world, light);
    }
    out.Append(shadow.volume);
}

float CMeshObject::LowestPoint() const {
    float lowest = std::numeric_limits<float>::max();
    if (!mesh) return lowest;
    const auto& m = world.m;
    for (const Vec3& p : mesh->positions)
        lowest = std::min(lowest, p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1]);
    return lowest;
}

void CMeshObject::GetTriMeshData(TriMeshData& out) const {
    // Resets the fields without freeing, so arrays from an earlier call must be freed by the
    // caller first.
    out = TriMeshData{};
    if (!mesh) return;
    uint32_t nv = mesh->GetNumVertices(), nf = mesh->GetNumFaces();
    out.vertices = new float[size_t(nv) * 3];
    out.indices = new uint32_t[size_t(nf) * 3];
    for (uint32_t i = 0; i < nv; ++i) {
        out.vertices[i * 3] = mesh->positions[i].x;
        out.vertices[i * 3 + 1] = mesh->positions[i].y;
        out.vertices[i * 3 + 2] = mesh->positions[i].z;
    }
    // Our front faces run clockwise in left-handed coordinates; read unchanged as right-handed
    // numbers, (v1 - v0) x (v2 - v0) points out of the front, which is the outside the physics
    // expects. So the order is kept.
    std::copy(mesh->indices.begin(), mesh->indices.begin() + size_t(nf) * 3, out.indices);
    out.vertexCount = int(nv);
    out.triCount = int(nf);
}
