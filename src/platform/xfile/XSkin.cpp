/*
 * Rebuilds a mesh so that each draw call needs only a limited set of bones. The per-bone vertex
 * lists are first turned into per-vertex influence lists, cut and rescaled. Then, material by
 * material, faces are packed greedily into palettes, and each packed group copies its vertices,
 * with weights and palette slots, into the new mesh. Results are handed out at the very end, so a
 * failure during packing leaves a null mesh and the other outputs untouched.
 */
#include "platform/xfile/XSkin.h"

#include <algorithm>
#include <map>

namespace {
struct Influence {
    uint32_t bone;
    float weight;
};
}  // namespace

HResult CXSkinInfo::ConvertToIndexedBlendedMesh(const CXMesh* source, uint32_t options,
                                                uint32_t paletteSize, const uint32_t* adjacencyIn,
                                                uint32_t* maxVertexInfluences,
                                                uint32_t* boneCombinationCount,
                                                std::vector<XBoneCombination>* boneCombinations,
                                                CXMesh** mesh,
                                                std::vector<uint32_t>* vertexRemap) const {
    if (!source || !mesh || paletteSize == 0) return kFail;
    *mesh = nullptr;
    const uint32_t nv = source->GetNumVertices();
    // The bones store vertex numbers of a mesh with vertexCount vertices, so a source of another
    // size cannot be matched to them.
    if (nv != vertexCount) return kFail;

    // The four strongest influences of each vertex, weights summing to 1.
    std::vector<std::vector<Influence>> infl(nv);
    for (uint32_t b = 0; b < bones.size(); ++b)
        for (size_t i = 0; i < bones[b].vertices.size(); ++i) {
            uint32_t v = bones[b].vertices[i];
            // Vertices past the end of the weight list count as weight 0 and are dropped by the
            // next test.
            float w = i < bones[b].weights.size() ? bones[b].weights[i] : 0.0f;
            if (v < nv && w > 0) infl[v].push_back({b, w});
        }
    uint32_t maxInfl = 1;
    for (auto& list : infl) {
        // Strongest first, so the cut below drops the weakest. Bones were visited in rising order
        // and the sort is stable, so equal weights favour the lower bone number.
        std::stable_sort(list.begin(), list.end(), [](const Influence& a, const Influence& b) {
            return a.weight > b.weight;
        });
        if (list.size() > 4) list.resize(4);
        float sum = 0;
        for (const Influence& i : list) sum += i.weight;
        // Weights 0.4, 0.2, 0.1, 0.1 and 0.05 lose the last one, sum to 0.8 and become 0.5, 0.25,
        // 0.125 and 0.125. An empty list never divides by its zero sum.
        for (Influence& i : list) i.weight /= sum;
        maxInfl = std::max(maxInfl, uint32_t(list.size()));
    }

    const uint32_t faces = source->GetNumFaces();
    std::vector<uint32_t> attribs;
    for (uint32_t f = 0; f < faces; ++f) {
        // A face without an attribute entry belongs to material 0; the scan that fills pending
        // must use the same rule.
        uint32_t a = f < source->attributes.size() ? source->attributes[f] : 0;
        if (std::find(attribs.begin(), attribs.end(), a) == attribs.end()) attribs.push_back(a);
    }
    std::sort(attribs.begin(), attribs.end());

    uint32_t weights = std::min<uint32_t>(maxInfl, 4);
    // Indexed by influence count minus one: maxInfl is 1 to 4, so three influences pick kFvfXyzB3.
    static const uint32_t kPositions[] = {kFvfXyzB1, kFvfXyzB2, kFvfXyzB3, kFvfXyzB4};
    uint32_t fvf =
        (source->GetFVF() & ~kFvfPositionMask) | kPositions[weights - 1] | kFvfLastBetaUByte4;

    CXMesh* out = new CXMesh;
    out->fvf = fvf;
    out->options = options;
    std::vector<XBoneCombination> combos;
    std::vector<uint32_t> remap;

    for (uint32_t attr : attribs) {
        std::vector<uint32_t> pending;
        for (uint32_t f = 0; f < faces; ++f)
            if ((f < source->attributes.size() ? source->attributes[f] : 0) == attr)
                pending.push_back(f);
        while (!pending.empty()) {
            // One greedy pass. With paletteSize 4 and faces needing bones {0,1,2}, {3,4} and
            // {2,3}, the first and third fill the palette with 0,1,2,3; the second would need five
            // slots and waits in rest for the next pass.
            std::vector<uint32_t> palette, taken, rest;
            for (uint32_t f : pending) {
                std::vector<uint32_t> need;
                for (int k = 0; k < 3; ++k)
                    for (const Influence& i : infl[source->indices[f * 3 + k]])
                        if (std::find(palette.begin(), palette.end(), i.bone) == palette.end() &&
                            std::find(need.begin(), need.end(), i.bone) == need.end())
                            need.push_back(i.bone);
                if (palette.size() + need.size() <= paletteSize) {
                    palette.insert(palette.end(), need.begin(), need.end());
                    taken.push_back(f);
                } else {
                    rest.push_back(f);
                }
            }
            // Every pass starts with an empty palette, so taking nothing means each remaining face
            // alone exceeds paletteSize. Without this exit the loop would never end.
            if (taken.empty()) {
                out->Release();
                return kFail;
            }
            XBoneCombination c;
            c.attribId = attr;
            c.faceStart = out->GetNumFaces();
            c.faceCount = uint32_t(taken.size());
            c.vertexStart = uint32_t(out->positions.size());
            c.boneIds.assign(paletteSize, kNoEntry);
            std::copy(palette.begin(), palette.end(), c.boneIds.begin());
            // Vertices are shared only inside one combination, because their slot indices are
            // valid for this palette alone.
            std::map<uint32_t, uint32_t> local;
            for (uint32_t f : taken) {
                for (int k = 0; k < 3; ++k) {
                    uint32_t src = source->indices[f * 3 + k];
                    auto it = local.find(src);
                    if (it == local.end()) {
                        uint32_t nvIndex = uint32_t(out->positions.size());
                        it = local.emplace(src, nvIndex).first;
                        remap.push_back(src);
                        out->positions.push_back(source->positions[src]);
                        // Missing source data is filled with zeros, which keeps the vertex arrays
                        // parallel to positions.
                        if (fvf & kFvfNormal)
                            out->normals.push_back(src < source->normals.size()
                                                       ? source->normals[src]
                                                       : Vec3{0, 0, 0});
                        for (int s = 0; s < CXMesh::TexSets(fvf); ++s)
                            out->tex[s].push_back(src < source->tex[s].size() ? source->tex[s][src]
                                                                              : Vec2{});
                        // A vertex without influences keeps this default and follows slot 0 with
                        // full weight.
                        std::array<float, 4> w{1, 0, 0, 0};
                        std::array<uint8_t, 4> idx{0, 0, 0, 0};
                        for (size_t j = 0; j < infl[src].size(); ++j) {
                            w[j] = infl[src][j].weight;
                            // The search succeeds because taking a face put all bones of its
                            // corners into the palette.
                            idx[j] = uint8_t(
                                std::find(palette.begin(), palette.end(), infl[src][j].bone) -
                                palette.begin());
                        }
                        out->blendWeights.push_back(w);
                        out->blendIndices.push_back(idx);
                    }
                    out->indices.push_back(it->second);
                }
                // The new face attribute is the combination number; the source material survives
                // in attribId.
                out->attributes.push_back(uint32_t(combos.size()));
            }
            c.vertexCount = uint32_t(out->positions.size()) - c.vertexStart;
            combos.push_back(std::move(c));
            pending = std::move(rest);
        }
    }

    if (maxVertexInfluences) *maxVertexInfluences = maxInfl;
    if (boneCombinationCount) *boneCombinationCount = uint32_t(combos.size());
    if (boneCombinations) *boneCombinations = std::move(combos);
    if (vertexRemap) *vertexRemap = std::move(remap);
    *mesh = out;
    return kOk;
}
