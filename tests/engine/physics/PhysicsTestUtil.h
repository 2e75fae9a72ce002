#pragma once
// Shared pieces of the physics tests and benchmarks: ODE started once, a stand-in for the
// drawable mesh the physics reads its triangles from, and record builders.
#include <cstring>
#include <vector>

#include "engine/physics/PhysWorld.h"
#include "game/ArenaFile.h"

// A mesh as the physics sees it: triangles in, world matrix out.
struct FakeMesh {
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    Mat4 world;
    int worldUpdates = 0;
    CPhysObject* phys = nullptr;

    CMeshObject* Get() { return reinterpret_cast<CMeshObject*>(this); }
    static FakeMesh* Of(CMeshObject* m) { return reinterpret_cast<FakeMesh*>(m); }

    static void Install() {
        g_PhysMeshHooks.getTriMeshData = [](CMeshObject* m, float** v, uint32_t* vc, uint32_t** idx,
                                            uint32_t* tc) {
            FakeMesh* f = Of(m);
            *vc = static_cast<uint32_t>(f->vertices.size() / 3);
            *tc = static_cast<uint32_t>(f->indices.size() / 3);
            *v = new float[f->vertices.size() + 1];
            *idx = new uint32_t[f->indices.size() + 1];
            std::copy(f->vertices.begin(), f->vertices.end(), *v);
            std::copy(f->indices.begin(), f->indices.end(), *idx);
            return true;
        };
        g_PhysMeshHooks.setWorldMatrix = [](CMeshObject* m, const Mat4& w) {
            Of(m)->world = w;
            Of(m)->worldUpdates++;
        };
        g_PhysMeshHooks.setPhysObject = [](CMeshObject* m, CPhysObject* o) { Of(m)->phys = o; };
    }

    // A square grid at height y, each quad two triangles in the data's winding: clockwise seen
    // from above in the left-handed frame.
    static FakeMesh Grid(float half, int cells, float y) {
        FakeMesh g;
        float step = 2 * half / cells;
        for (int j = 0; j <= cells; ++j)
            for (int i = 0; i <= cells; ++i) {
                g.vertices.push_back(-half + i * step);
                g.vertices.push_back(y);
                g.vertices.push_back(-half + j * step);
            }
        auto at = [cells](int i, int j) { return static_cast<uint32_t>(j * (cells + 1) + i); };
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                uint32_t a = at(i, j), b = at(i, j + 1), c = at(i + 1, j + 1), d = at(i + 1, j);
                g.indices.insert(g.indices.end(), {a, b, c, a, c, d});
            }
        return g;
    }

    // An axis-aligned box from lo to hi, outward faces in the data's winding.
    static FakeMesh Box(const Vec3& lo, const Vec3& hi) {
        FakeMesh g;
        for (int k = 0; k < 8; ++k) {
            g.vertices.push_back(k & 1 ? hi.x : lo.x);
            g.vertices.push_back(k & 2 ? hi.y : lo.y);
            g.vertices.push_back(k & 4 ? hi.z : lo.z);
        }
        // Each face's corners run so that (b - a) x (c - a) points out of the box.
        const uint32_t faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                      {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (const auto& f : faces)
            g.indices.insert(g.indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
        return g;
    }
};

inline ArenaObjectRecord MakeObjectRecord(uint32_t id, const Vec3& pos, bool isStatic,
                                          const char* path = "Meshes\\Test\\prop.x") {
    ArenaObjectRecord r;
    std::memset(&r, 0, sizeof(r));
    r.id = id;
    r.position[0] = pos.x;
    r.position[1] = pos.y;
    r.position[2] = pos.z;
    r.orientation[3] = 1;
    r.scale[0] = r.scale[1] = r.scale[2] = 1;
    std::strncpy(r.meshPath, path, sizeof(r.meshPath) - 1);
    r.isStatic = isStatic ? 1 : 0;
    return r;
}

inline ArenaShapeRecord MakeShape(uint32_t owner, uint32_t kind, const Vec3& pos, const Vec3& size,
                                  const Vec3& angles = {}) {
    return {owner,
            kind,
            {pos.x, pos.y, pos.z},
            {size.x, size.y, size.z},
            {angles.x, angles.y, angles.z}};
}

// Puts the stand-in meshes behind the physics for its lifetime, then gives back the real ones,
// so that later tests of the process draw and collide real meshes.
struct FakeMeshHooks {
    FakeMeshHooks() { FakeMesh::Install(); }
    ~FakeMeshHooks() { g_PhysMeshHooks = saved; }
    FakeMeshHooks(const FakeMeshHooks&) = delete;
    FakeMeshHooks& operator=(const FakeMeshHooks&) = delete;

    PhysMeshHooks saved = g_PhysMeshHooks;
};
