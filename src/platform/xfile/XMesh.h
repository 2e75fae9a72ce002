#pragma once
// A mesh in vertex layouts named by format bits: position (optionally with blend weights
// and palette indices), normal, one or two texture-coordinate sets. Faces are triangles
// with a material id each. Reference counted like the meshes it stands in for.
#include "platform/gfx/Device.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/xfile/XScene.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// kFvfXyz, kFvfNormal, kFvfTex1, kFvfTex2 and kOutOfMemory are the device's.
constexpr uint32_t kFvfXyzB1 = 0x006;
constexpr uint32_t kFvfXyzB2 = 0x008;
constexpr uint32_t kFvfXyzB3 = 0x00a;
constexpr uint32_t kFvfXyzB4 = 0x00c;
constexpr uint32_t kFvfPositionMask = 0x400e;
constexpr uint32_t kFvfTexCountMask = 0xf00;
constexpr uint32_t kFvfLastBetaUByte4 = 0x1000;

constexpr uint32_t kMeshSystemMem = 0x110;
constexpr uint32_t kMeshManaged = 0x220;
constexpr uint32_t kMeshOptVertexCache = 0x4000000;

constexpr uint32_t kNoEntry = 0xffffffffu;

class CXRefCounted {
public:
    uint32_t AddRef() { return ++refs; }
    uint32_t Release() {
        uint32_t r = --refs;
        if (r == 0) delete this;
        return r;
    }

protected:
    virtual ~CXRefCounted() = default;

private:
    uint32_t refs = 1;
};

struct XAttributeRange {
    uint32_t attribId = 0, faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
};

class CXMesh : public CXRefCounted {
public:
    // Builds a mesh in the file's layout: position, normal when the file has normals, and
    // as many texture sets as the file gives.
    static CXMesh* FromData(const XMeshData& data, uint32_t options);

    uint32_t GetFVF() const { return fvf; }
    uint32_t GetOptions() const { return options; }
    uint32_t GetNumVertices() const { return uint32_t(positions.size()); }
    uint32_t GetNumFaces() const { return uint32_t(indices.size() / 3); }
    uint32_t GetNumBytesPerVertex() const { return VertexSize(fvf); }
    static uint32_t VertexSize(uint32_t fvf);
    static int TexSets(uint32_t fvf) { return int((fvf & kFvfTexCountMask) >> 8); }
    // Blend weights stored per vertex (the last beta being the palette indices).
    static int BlendWeights(uint32_t fvf);

    // A copy in another layout: parts the new layout lacks are dropped, new parts start at 0.
    HResult CloneMeshFVF(uint32_t newOptions, uint32_t newFvf, CXMesh** out) const;
    // Vertex normals from the area-weighted normals of the faces around each vertex.
    HResult ComputeNormals();
    // Three entries per face: the face across each edge, kNoEntry where there is none.
    std::vector<uint32_t> GenerateAdjacency() const;
    // Six indices a face for shadow volumes: its corners at 0, 2, 4, and at 1, 3, 5 what lies
    // across each edge. Across an
    // edge whose two corners exactly one other face shares, wound the other way, the index is
    // that face's far corner (vertices at one place with the same bone weights are one corner);
    // across any other edge (open, shared by more faces, a face whose normals disagree with its
    // winding, another subset when `withinSubsets`, or a mesh without normals) it repeats the
    // edge's own corner, a degenerate neighbour.
    std::vector<uint32_t> VolumeAdjacency(bool withinSubsets) const;
    // The normals the volumes pull corners back along: the mean of the normals at each
    // corner, so that faces meeting at a crease share the corner's place in the volume.
    std::vector<Vec3> VolumeNormals() const;
    // The runs of faces of one material, in face order.
    std::vector<XAttributeRange> GetAttributeTable() const;
    // The vertices interleaved as the layout orders them: position, blend weights (the last
    // beta holding the four palette indices as bytes), normal, texture sets.
    std::vector<uint8_t> VertexBytes() const;
    // The device layout of VertexBytes(): blend weights as floats, palette indices as UByte4.
    VertexDecl Declaration() const;
    // Draws the faces of one attribute id on the current device. The vertex and index
    // buffers are built at the first draw on a device, from the vertices as they are then.
    HResult DrawSubset(uint32_t attribId) const;
    // What the shadow volumes are built from, made at the first call from the mesh as it is
    // then: VolumeAdjacency (within subsets for a skinned mesh), each vertex's VolumeNormals
    // (zero without normals) and the attribute table.
    struct VolumeData {
        std::vector<uint32_t> adjacency;
        std::vector<Vec3> normals;
        std::vector<XAttributeRange> table;
    };
    const VolumeData& Volume() const;

    uint32_t fvf = kFvfXyz;
    uint32_t options = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> tex[2];
    std::vector<std::array<float, 4>> blendWeights;
    std::vector<std::array<uint8_t, 4>> blendIndices;  // palette slots, an integer attribute
    std::vector<uint32_t> indices;                     // three per face
    std::vector<uint32_t> attributes;                  // per face

private:
    // Each vertex's first vertex at its place with its bone weights.
    std::vector<uint32_t> VolumeCorners() const;
    // What the device draws from; a copy of the mesh starts without.
    struct GpuBuffers {
        uint64_t deviceSerial = 0;
        GfxVertexBuffer* vb = nullptr;
        GfxIndexBuffer* ib = nullptr;
        VertexDecl decl;
        std::vector<XAttributeRange> table;
        GpuBuffers() = default;
        GpuBuffers(const GpuBuffers&) {}
        GpuBuffers& operator=(const GpuBuffers&) { return *this; }
        ~GpuBuffers();
        void Free();
    };
    HResult BuildBuffers(GfxDevice* device) const;
    void Resize(size_t vertexCount);
    mutable GpuBuffers gpu;
    struct VolumeCache {
        std::unique_ptr<VolumeData> data;
        VolumeCache() = default;
        VolumeCache(const VolumeCache&) {}
        VolumeCache& operator=(const VolumeCache&) { return *this; }
    };
    mutable VolumeCache volume;
};

// Loads every mesh of a file into one, each moved by its frames' matrices, with the
// materials of all meshes (face material ids renumbered). Vertices stay in file order. A file
// that does not open or read, or holds no vertex, is reported on stderr.
HResult XLoadMeshFromFile(const char* path, uint32_t options, CXMesh** mesh,
                          std::vector<XMaterial>* materials);
