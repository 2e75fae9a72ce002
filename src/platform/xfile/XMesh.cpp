/*
 * Turns parsed .x scene data into an indexed triangle mesh, derives the data that drawing and
 * shadow-like volumes need from it, and draws it subset by subset. The geometry is held as
 * parallel per-vertex arrays in system memory, and fvf says which of them are in use. VertexBytes
 * interleaves those arrays and Declaration describes the same layout, so the two must agree with
 * VertexSize. Buffers are built at the first DrawSubset on a device, and again when the device
 * serial changes. Volume likewise computes its adjacency, normals and subset table once and keeps
 * them.
 */
#include "platform/xfile/XMesh.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

// The format is settled before Resize, which sizes the arrays by it. The normals and texture
// coordinates then replace those arrays whole, so data must bring one entry per position:
// VertexBytes indexes them by vertex number.
CXMesh* CXMesh::FromData(const XMeshData& data, uint32_t options) {
    CXMesh* m = new CXMesh;
    m->options = options;
    m->fvf = kFvfXyz;
    if (!data.normals.empty()) m->fvf |= kFvfNormal;
    m->fvf |= uint32_t(data.texSets) << 8;
    m->positions = data.positions;
    m->Resize(data.positions.size());
    if (!data.normals.empty()) m->normals = data.normals;
    for (int s = 0; s < data.texSets; ++s) m->tex[s] = data.tex[s];
    m->indices = data.indices;
    m->attributes = data.faceAttributes;
    return m;
}

// Counts the four-byte slots that follow the position. With kFvfLastBetaUByte4 the last slot holds
// bone indices instead of a weight, yet is still counted here, so callers that want real weights
// take one off.
int CXMesh::BlendWeights(uint32_t fvf) {
    switch (fvf & kFvfPositionMask) {
        case kFvfXyzB1:
            return 1;
        case kFvfXyzB2:
            return 2;
        case kFvfXyzB3:
            return 3;
        case kFvfXyzB4:
            return 4;
        default:
            return 0;
    }
}

// For example, kFvfXyzB4 with a normal and one texture set takes 12 + 16 + 12 + 8 = 48 bytes.
uint32_t CXMesh::VertexSize(uint32_t fvf) {
    uint32_t size = 12 + 4 * BlendWeights(fvf);
    if (fvf & kFvfNormal) size += 12;
    size += 8 * TexSets(fvf);
    return size;
}

// Keeps the positions that fit but resets the other arrays to defaults, so anything worth keeping
// must be copied in afterwards. Arrays the format lacks become empty.
void CXMesh::Resize(size_t n) {
    positions.resize(n);
    normals.assign(fvf & kFvfNormal ? n : 0, Vec3{0, 0, 0});
    for (int s = 0; s < 2; ++s) tex[s].assign(s < TexSets(fvf) ? n : 0, Vec2{});
    bool blended = BlendWeights(fvf) > 0;
    // The default puts the full weight on bone index 0, so a vertex without skin data still has
    // weights that sum to 1.
    blendWeights.assign(blended ? n : 0, {1, 0, 0, 0});
    blendIndices.assign(blended ? n : 0, {0, 0, 0, 0});
}

// The new mesh goes to the caller, who must release it. Components that only the new format has
// keep the defaults from Resize; those it lacks are dropped. A format without a position type, or
// with more than two texture sets, fails and leaves the output null.
HResult CXMesh::CloneMeshFVF(uint32_t newOptions, uint32_t newFvf, CXMesh** out) const {
    if (!out) return kFail;
    *out = nullptr;
    if ((newFvf & kFvfPositionMask) == 0 || TexSets(newFvf) > 2) return kFail;
    CXMesh* m = new CXMesh;
    m->options = newOptions;
    m->fvf = newFvf;
    m->Resize(positions.size());
    m->positions = positions;
    if ((newFvf & kFvfNormal) && !normals.empty()) m->normals = normals;
    for (int s = 0; s < TexSets(newFvf); ++s)
        if (!tex[s].empty()) m->tex[s] = tex[s];
    // Four weights are stored per vertex whatever the format, so the arrays can be copied whole
    // between formats; VertexBytes writes just as many as the format has room for.
    if (BlendWeights(newFvf) && !blendWeights.empty()) {
        m->blendWeights = blendWeights;
        m->blendIndices = blendIndices;
    }
    m->indices = indices;
    m->attributes = attributes;
    *out = m;
    return kOk;
}

// The cross products are summed unnormalized. Their length is twice the triangle's area, so a face
// of area 2 pulls a shared normal twice as hard as one of area 1. Vertices are joined by index
// alone, so duplicates at one place keep separate normals and a hard edge there.
HResult CXMesh::ComputeNormals() {
    if (!(fvf & kFvfNormal)) return kFail;
    std::vector<Vec3> sum(positions.size(), Vec3{0, 0, 0});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3& a = positions[indices[t]];
        const Vec3& b = positions[indices[t + 1]];
        const Vec3& c = positions[indices[t + 2]];
        // Front faces run clockwise seen from the front; this cross product points out of it.
        Vec3 n = Vec3Cross(b - a, c - a);
        for (int k = 0; k < 3; ++k) sum[indices[t + k]] += n;
    }
    for (size_t i = 0; i < sum.size(); ++i) normals[i] = Vec3Normalize(sum[i]);
    return kOk;
}

// Entry f * 3 + e is the face across the edge from corner e to the next corner, or kNoEntry.
// Neighbours with the same winding run along a shared edge in opposite directions, hence the
// search for {b, a}. With faces (0,1,2) and (2,1,3), face 0 leaves edge {1,2} open in slot 1; face
// 1 finds it from its slot 0, so adj[3] = 0 and adj[1] = 1.
std::vector<uint32_t> CXMesh::GenerateAdjacency() const {
    uint32_t faces = GetNumFaces();
    std::vector<uint32_t> adj(faces * 3, kNoEntry);
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint32_t, uint32_t>>
        open;  // edge -> face, slot
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t e = 0; e < 3; ++e) {
            uint32_t a = indices[f * 3 + e], b = indices[f * 3 + (e + 1) % 3];
            auto it = open.find({b, a});
            if (it != open.end()) {
                adj[f * 3 + e] = it->second.first;
                adj[it->second.first * 3 + it->second.second] = f;
                // A matched edge is closed, so a third face on it cannot overwrite the pair
                // already made.
                open.erase(it);
            } else {
                open[{a, b}] = {f, e};
            }
        }
    return adj;
}

// Maps each vertex to the first one with the same position and blend bytes, which closes the seams
// where vertices were split for normals or texture coordinates. The comparison is bytewise: places
// that differ by a rounding error stay apart.
std::vector<uint32_t> CXMesh::VolumeCorners() const {
    // The place and the bone weights: the bytes before the normal.
    const std::vector<uint8_t> bytes = VertexBytes();
    const size_t stride = VertexSize(fvf), key = 12 + 4 * size_t(BlendWeights(fvf));
    // The keys are views into bytes, which therefore must stay alive and unmoved as long as this
    // map.
    std::map<std::string_view, uint32_t> firstOf;
    std::vector<uint32_t> corner(positions.size());
    for (uint32_t v = 0; v < corner.size(); ++v) {
        std::string_view k(reinterpret_cast<const char*>(&bytes[v * stride]), key);
        corner[v] = firstOf.try_emplace(k, v).first->second;
    }
    return corner;
}

// Gives vertices that share a corner one common normal, so that moving them along it opens no gap
// between them. The input normals are normalized first and so count equally, whatever their
// length.
std::vector<Vec3> CXMesh::VolumeNormals() const {
    if (normals.size() != positions.size()) return normals;
    const std::vector<uint32_t> corner = VolumeCorners();
    std::vector<Vec3> sum(positions.size());
    for (size_t v = 0; v < corner.size(); ++v)
        if (Vec3LengthSq(normals[v]) > 0) sum[corner[v]] += Vec3Normalize(normals[v]);
    std::vector<Vec3> out(positions.size());
    for (size_t v = 0; v < corner.size(); ++v) {
        const Vec3& n = sum[corner[v]];
        // Normals that cancel out, as on two sheets back to back, leave no usable direction. The
        // zero vector marks this, and VolumeAdjacency tests for it.
        out[v] = Vec3LengthSq(n) > 1e-12f ? Vec3Normalize(n) : Vec3{0, 0, 0};
    }
    return out;
}

// Returns six indices per face: corners at 0, 2 and 4, and after each the far corner of the
// neighbour across the edge that starts there.
std::vector<uint32_t> CXMesh::VolumeAdjacency(bool withinSubsets) const {
    uint32_t faces = GetNumFaces();
    std::vector<uint32_t> adj(size_t(faces) * 6);
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t e = 0; e < 3; ++e) {
            adj[f * 6 + e * 2] = indices[f * 3 + e];
            // Until a neighbour is found, the edge's own start corner stands in, which makes a
            // triangle without area.
            adj[f * 6 + e * 2 + 1] = indices[f * 3 + e];
        }
    // The volume pulls corners back along their normals: without them, no neighbours.
    if (normals.size() != positions.size()) return adj;
    const std::vector<uint32_t> corner = VolumeCorners();
    const std::vector<Vec3> volumeNormals = VolumeNormals();
    // No neighbours either for a face the volume pass turns round (its normals disagree with
    // its winding), or one with a corner without a normal.
    std::vector<bool> turned(faces);
    std::map<std::pair<uint32_t, uint32_t>, std::vector<std::pair<uint32_t, uint32_t>>> edges;
    for (uint32_t f = 0; f < faces; ++f) {
        const uint32_t* t = &indices[f * 3];
        Vec3 n = Vec3Cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]]);
        // The face normal is compared with the sum of its corners' shared normals; a negative
        // product means that they point to opposite sides.
        turned[f] = Vec3Dot(n, volumeNormals[t[0]] + volumeNormals[t[1]] + volumeNormals[t[2]]) < 0;
        for (uint32_t e = 0; e < 3; ++e)
            turned[f] = turned[f] || Vec3LengthSq(volumeNormals[t[e]]) == 0;
        for (uint32_t e = 0; e < 3; ++e)
            edges[{corner[t[e]], corner[t[(e + 1) % 3]]}].push_back({f, e});
    }
    // Edges are keyed by merged corners, so faces meet across seams. Both directions of an edge
    // have their own entry, and each pass fills just the side of its own face.
    for (const auto& [edge, sides] : edges) {
        auto back = edges.find({edge.second, edge.first});
        // An open edge, or one that more faces meet at, keeps its side.
        if (edge.first == edge.second || sides.size() != 1 || back == edges.end() ||
            back->second.size() != 1)
            continue;
        auto [f, e] = sides[0];
        auto [g, ge] = back->second[0];
        uint32_t fa = f < attributes.size() ? attributes[f] : 0;
        uint32_t ga = g < attributes.size() ? attributes[g] : 0;
        if (turned[f] || turned[g] || (withinSubsets && fa != ga)) continue;
        // Edge ge runs from corner ge to ge + 1, so ge + 2 is the corner off the edge. With faces
        // (0,1,2) and (2,1,3), edge 1 of face 0 meets edge 0 of face 1, and adj[3] becomes vertex
        // 3.
        adj[f * 6 + e * 2 + 1] = indices[g * 3 + (ge + 2) % 3];
    }
    return adj;
}

// The result is kept after the first call, so later changes to the arrays do not show in it while
// it is held.
const CXMesh::VolumeData& CXMesh::Volume() const {
    if (volume.data) return *volume.data;
    auto v = std::make_unique<VolumeData>();
    // Skinned subsets each have their own bone palette: a neighbour in another one would be
    // posed by the wrong bones.
    v->adjacency = VolumeAdjacency(BlendWeights(fvf) > 0);
    if (fvf & kFvfNormal) v->normals = VolumeNormals();
    // Without usable normals the array is filled with zeros, so it can still be indexed by vertex.
    if (v->normals.size() != positions.size()) v->normals.assign(positions.size(), Vec3{});
    v->table = GetAttributeTable();
    volume.data = std::move(v);
    return *volume.data;
}

// Makes one range per run of neighbouring faces with the same attribute; nothing is sorted.
// Attributes 0,0,1,0 give three ranges, two of them for attribute 0.
std::vector<XAttributeRange> CXMesh::GetAttributeTable() const {
    std::vector<XAttributeRange> table;
    uint32_t faces = GetNumFaces();
    for (uint32_t f = 0; f < faces; ++f) {
        uint32_t a = f < attributes.size() ? attributes[f] : 0;
        if (table.empty() || table.back().attribId != a ||
            table.back().faceStart + table.back().faceCount != f) {
            table.push_back({a, f, 0, 0, 0});
        }
        table.back().faceCount++;
    }
    for (XAttributeRange& r : table) {
        uint32_t lo = kNoEntry, hi = 0;
        for (uint32_t i = r.faceStart * 3; i < (r.faceStart + r.faceCount) * 3; ++i) {
            lo = std::min(lo, indices[i]);
            hi = std::max(hi, indices[i]);
        }
        r.vertexStart = lo;
        // The count spans from the lowest to the highest index, unused vertices between them
        // included: indices 4, 9 and 6 give start 4 and count 6.
        r.vertexCount = hi - lo + 1;
    }
    return table;
}

// Writes position, blend slots, normal and texture sets in that order. Declaration must list the
// same order, and VolumeCorners relies on position and blend slots coming first.
std::vector<uint8_t> CXMesh::VertexBytes() const {
    const uint32_t stride = VertexSize(fvf);
    const int betas = BlendWeights(fvf);
    const bool lastIsIndices = (fvf & kFvfLastBetaUByte4) != 0;
    std::vector<uint8_t> out(size_t(stride) * positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        uint8_t* p = out.data() + i * stride;
        auto put = [&p](const void* data, size_t n) {
            std::memcpy(p, data, n);
            p += n;
        };
        put(&positions[i], 12);
        for (int b = 0; b < betas; ++b) {
            if (b == betas - 1 && lastIsIndices)
                put(blendIndices[i].data(), 4);
            else
                put(&blendWeights[i][b], 4);
        }
        if (fvf & kFvfNormal) put(&normals[i], 12);
        for (int s = 0; s < TexSets(fvf); ++s) put(&tex[s][i], 8);
    }
    return out;
}

// For kFvfXyzB4 with kFvfLastBetaUByte4, a normal and one texture set, the offsets are 0, 12 for
// three weights, 24 for the indices, 28 and 40, and the stride is 48. The weight type is computed
// from Float1, so the float types must stay consecutive in their enum.
VertexDecl CXMesh::Declaration() const {
    VertexDecl d;
    uint16_t off = 0;
    auto add = [&](VertexType t, VertexUsage u, uint16_t bytes) {
        d.elements.push_back({off, t, u});
        off = uint16_t(off + bytes);
    };
    add(VertexType::Float3, VertexUsage::Position, 12);
    int weights = BlendWeights(fvf);
    const bool lastIsIndices = (fvf & kFvfLastBetaUByte4) != 0;
    if (lastIsIndices) --weights;
    if (weights > 0)
        add(VertexType(int(VertexType::Float1) + weights - 1), VertexUsage::BlendWeight,
            uint16_t(4 * weights));
    if (lastIsIndices && BlendWeights(fvf) > 0)
        add(VertexType::UByte4, VertexUsage::BlendIndices, 4);
    if (fvf & kFvfNormal) add(VertexType::Float3, VertexUsage::Normal, 12);
    for (int s = 0; s < TexSets(fvf); ++s)
        add(VertexType::Float2, VertexUsage(int(VertexUsage::Tex0) + s), 8);
    d.stride = off;
    return d;
}

void CXMesh::GpuBuffers::Free() {
    // Names made on a device that is gone mean nothing (or something else) to the current one.
    GfxDevice* current = GfxDevice::Current();
    if (!current || current->Serial() != deviceSerial) {
        if (vb) vb->gl = 0;
        if (ib) ib->gl = 0;
    }
    delete vb;
    delete ib;
    vb = nullptr;
    ib = nullptr;
    // Zero stands for no buffers. DrawSubset takes a differing serial as the sign to build, which
    // relies on no device having serial 0.
    deviceSerial = 0;
}

CXMesh::GpuBuffers::~GpuBuffers() {
    Free();
}

HResult CXMesh::BuildBuffers(GfxDevice* device) const {
    gpu.Free();
    std::vector<uint8_t> vertices = VertexBytes();
    if (vertices.empty() || indices.empty()) return kFail;
    HResult hr = device->CreateVertexBuffer(uint32_t(vertices.size()), Pool::Managed, &gpu.vb);
    if (Succeeded(hr)) hr = device->CreateIndexBuffer(uint32_t(indices.size() * 4), true, &gpu.ib);
    if (Failed(hr)) {
        gpu.Free();
        return hr;
    }
    std::memcpy(gpu.vb->Lock(), vertices.data(), vertices.size());
    gpu.vb->Unlock();
    std::memcpy(gpu.ib->Lock(), indices.data(), indices.size() * 4);
    gpu.ib->Unlock();
    gpu.decl = Declaration();
    gpu.table = GetAttributeTable();
    // Set last, so that a build that failed is tried again at the next draw.
    gpu.deviceSerial = device->Serial();
    return kOk;
}

// An attribute that no face has draws nothing and still returns kOk.
HResult CXMesh::DrawSubset(uint32_t attribId) const {
    GfxDevice* device = GfxDevice::Current();
    if (!device) return kFail;
    if (gpu.deviceSerial != device->Serial()) {
        HResult hr = BuildBuffers(device);
        if (Failed(hr)) return hr;
    }
    device->SetStreamSource(gpu.vb, gpu.decl.stride);
    device->SetVertexDecl(gpu.decl);
    device->SetIndices(gpu.ib);
    HResult result = kOk;
    // One attribute may own several ranges, so the loop runs through the whole table. A failed
    // draw does not stop the rest; the last failure is returned.
    for (const XAttributeRange& r : gpu.table) {
        if (r.attribId != attribId || r.faceCount == 0) continue;
        HResult hr = device->DrawIndexedPrimitive(Primitive::TriangleList, 0, r.faceStart * 3, r.faceCount);
        if (Failed(hr)) result = hr;
    }
    return result;
}

namespace {
// Flattens a frame tree into one mesh, parents before children, with the vertices moved into the
// space of the root's parent.
void CollectMeshes(const XFrameData& frame, const Mat4& parent, CXMesh* out,
                   std::vector<XMaterial>& materials, bool& anyNormals, int& texSets) {
    Mat4 combined = frame.transform * parent;
    Mat4 normalMatrix = combined;
    // Directions must not shift with the frame's position, so the translation row is cleared.
    normalMatrix.m[3][0] = normalMatrix.m[3][1] = normalMatrix.m[3][2] = 0;
    for (const XMeshData& mesh : frame.meshes) {
        // Both bases are taken before anything is appended. After 24 earlier vertices, index 3 of
        // this mesh becomes 27.
        uint32_t base = uint32_t(out->positions.size());
        uint32_t attrBase = uint32_t(materials.size());
        for (const Vec3& p : mesh.positions)
            out->positions.push_back(Vec3TransformCoord(p, combined));
        // Normals and both texture sets are filled even where the mesh has none, to keep the
        // arrays in step with the positions. XLoadMeshFromFile clears those that no mesh used.
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            out->normals.push_back(i < mesh.normals.size() ? Vec3Normalize(Vec3TransformNormal(
                                                                 mesh.normals[i], normalMatrix))
                                                           : Vec3{0, 0, 0});
            for (int s = 0; s < 2; ++s)
                out->tex[s].push_back(s < mesh.texSets ? mesh.tex[s][i] : Vec2{});
        }
        if (!mesh.normals.empty()) anyNormals = true;
        texSets = std::max(texSets, mesh.texSets);
        for (uint32_t idx : mesh.indices) out->indices.push_back(base + idx);
        for (uint32_t a : mesh.faceAttributes)
            out->attributes.push_back(attrBase + (mesh.materials.empty() ? 0 : a));
        // A mesh without materials takes up one default material, so its faces have a number of
        // their own. If meshes with 2, 0 and 2 materials follow each other, their numbers start at
        // 0, 2 and 3.
        if (mesh.materials.empty()) materials.push_back(XMaterial{});
        materials.insert(materials.end(), mesh.materials.begin(), mesh.materials.end());
    }
    for (const XFrameData& c : frame.children)
        CollectMeshes(c, combined, out, materials, anyNormals, texSets);
}
}  // namespace

// On failure the mesh is null and materials is left as it was. materials may be null when the
// caller has no use for it.
HResult XLoadMeshFromFile(const char* path, uint32_t options, CXMesh** mesh,
                          std::vector<XMaterial>* materials) {
    if (!mesh || !path) return kFail;
    *mesh = nullptr;
    XSceneData scene;
    std::string error;
    if (!XLoadScene(path, scene, &error)) {
        std::fprintf(stderr, "mesh %s: %s\n", path,
                     error.empty() ? "not a mesh file" : error.c_str());
        return kFail;
    }
    CXMesh* m = new CXMesh;
    std::vector<XMaterial> mats;
    bool anyNormals = false;
    int texSets = 0;
    for (const XFrameData& f : scene.frames)
        CollectMeshes(f, MatrixIdentity(), m, mats, anyNormals, texSets);
    if (m->positions.empty()) {
        std::fprintf(stderr, "mesh %s: no vertices\n", path);
        m->Release();
        return kFail;
    }
    m->options = options;
    // The format is known only once the whole tree is collected. It is set directly, because
    // Resize would wipe the normals and texture coordinates just gathered.
    m->fvf = kFvfXyz | (anyNormals ? kFvfNormal : 0) | (uint32_t(texSets) << 8);
    if (!anyNormals) m->normals.clear();
    for (int s = texSets; s < 2; ++s) m->tex[s].clear();
    // A file whose meshes all lack materials has none.
    bool anyMaterial = false;
    for (const XFrameData& f : scene.frames) {
        std::vector<const XFrameData*> stack{&f};
        while (!stack.empty()) {
            const XFrameData* fr = stack.back();
            stack.pop_back();
            for (const XMeshData& md : fr->meshes) anyMaterial |= !md.materials.empty();
            for (const XFrameData& c : fr->children) stack.push_back(&c);
        }
    }
    if (!anyMaterial) {
        mats.clear();
        // The numbers of the default materials go with them, so the whole mesh becomes the single
        // subset 0.
        std::fill(m->attributes.begin(), m->attributes.end(), 0);
    }
    if (materials) *materials = std::move(mats);
    *mesh = m;
    return kOk;
}
