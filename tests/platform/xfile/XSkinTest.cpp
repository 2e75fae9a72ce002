/*
 * Builds a synthetic skinned strip, converts it with CXSkinInfo into an indexed blended mesh and
 * checks the result against the source. The main test walks back from the output: a vertex goes
 * through the remap table to its source vertex, and a blend index goes through its combination's
 * boneIds to a bone, whose weight is compared with the table kept in the strip. The second test
 * sets the palette size below and then above what a face needs. The tests release the meshes
 * themselves, after the last use.
 */
#include "platform/xfile/XSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

// A strip of 30 segments, bone i driving segment i, its end ring shared with bone i + 1;
// a few vertices carry six influences.
struct Strip {
    XMeshData data;
    std::vector<XSkinBone> bones;
    // Kept beside the per-bone lists as the reference the converted weights are compared with.
    std::vector<std::map<uint32_t, float>> weights;  // per vertex: bone -> weight
};

// Gives 2 * (boneCount + 1) vertices and 2 * boneCount triangles. At least six bones are needed,
// since vertices 10 and 11 get weights for bones 0 to 5.
Strip MakeStrip(int boneCount) {
    Strip s;
    s.bones.resize(boneCount);
    for (int b = 0; b < boneCount; ++b) s.bones[b].name = "bone" + std::to_string(b);
    for (int i = 0; i <= boneCount; ++i) {
        s.data.positions.push_back({0, float(i), 0});
        s.data.positions.push_back({1, float(i), 0});
    }
    s.weights.resize(s.data.positions.size());
    for (int i = 0; i <= boneCount; ++i)
        for (int k = 0; k < 2; ++k) {
            uint32_t v = uint32_t(i * 2 + k);
            // An inner ring gets 0.6 from its own bone and 0.4 from the one before. The first ring
            // has just 0.6 and the last just 0.4, so their weights reach 1 only after the
            // conversion normalises them.
            if (i < boneCount) s.weights[v][i] += 0.6f;
            if (i > 0) s.weights[v][i - 1] += 0.4f;
        }
    // Six influences on two vertices: the two weakest go.
    for (uint32_t v : {10u, 11u})
        for (int b = 0; b < 6; ++b) s.weights[v][b] = 0.1f * float(b + 1);
    // Turns the per-vertex maps into one vertex list per bone, the form the skin takes.
    for (uint32_t v = 0; v < s.weights.size(); ++v)
        for (auto [b, w] : s.weights[v]) {
            s.bones[b].vertices.push_back(v);
            s.bones[b].weights.push_back(w);
        }
    for (int i = 0; i < boneCount; ++i) {
        uint32_t a = i * 2, b = a + 1, c = a + 2, d = a + 3;
        // a and b lie on the lower ring, c and d on the upper one; both triangles share the
        // diagonal a-d.
        s.data.indices.insert(s.data.indices.end(), {a, c, d, a, d, b});
        // Two materials, interleaved.
        s.data.faceAttributes.insert(s.data.faceAttributes.end(),
                                     {uint32_t(i % 2), uint32_t(i % 2)});
    }
    s.data.normals.assign(s.data.positions.size(), Vec3{0, 0, -1});
    s.data.texSets = 1;
    s.data.tex[0].assign(s.data.positions.size(), Vec2{});
    return s;
}

TEST(XSkin, SplitsALargeSkinIntoPaletteSizedCombinations) {
    Strip s = MakeStrip(30);
    CXMesh* source = CXMesh::FromData(s.data, kMeshManaged);
    CXSkinInfo skin(source->GetNumVertices(), s.bones);
    uint32_t maxInfl = 0, count = 0;
    std::vector<XBoneCombination> combos;
    CXMesh* out = nullptr;
    std::vector<uint32_t> remap;
    std::vector<uint32_t> adjacency = source->GenerateAdjacency();
    ASSERT_TRUE(Succeeded(skin.ConvertToIndexedBlendedMesh(
        source, kMeshManaged, 26, adjacency.data(), &maxInfl, &count, &combos, &out, &remap)));
    // Four is the limit after trimming, although two source vertices carry six.
    EXPECT_EQ(maxInfl, 4u);
    EXPECT_EQ(count, combos.size());
    EXPECT_GT(combos.size(), 2u);  // two materials, and more bones than one palette holds
    // In Direct3D this pair of flags means three stored weights and a last value of four packed
    // palette indices.
    EXPECT_EQ(out->GetFVF() & kFvfPositionMask, kFvfXyzB4);
    EXPECT_TRUE(out->GetFVF() & kFvfLastBetaUByte4);
    EXPECT_TRUE(out->GetFVF() & kFvfNormal);
    ASSERT_EQ(remap.size(), out->GetNumVertices());

    // Splitting reorders faces and renumbers vertices, so faces are compared as source vertex
    // numbers plus material, whatever their order. A multiset also shows a face that was lost or
    // written twice.
    std::multiset<std::vector<uint32_t>> sourceFaces, outFaces;
    for (uint32_t f = 0; f < source->GetNumFaces(); ++f)
        sourceFaces.insert({source->indices[f * 3], source->indices[f * 3 + 1],
                            source->indices[f * 3 + 2], source->attributes[f]});
    uint32_t facesSeen = 0;
    for (size_t c = 0; c < combos.size(); ++c) {
        const XBoneCombination& bc = combos[c];
        ASSERT_EQ(bc.boneIds.size(), 26u);
        size_t used = 0;
        for (uint32_t id : bc.boneIds) {
            if (id != kNoEntry) {
                EXPECT_LT(id, 30u);
                ++used;
            }
        }
        EXPECT_LE(used, 26u);
        // Used slots come first; the rest are marked empty.
        for (size_t j = used; j < 26; ++j) EXPECT_EQ(bc.boneIds[j], kNoEntry);
        // The face ranges follow each other without gap or overlap.
        EXPECT_EQ(bc.faceStart, facesSeen);
        facesSeen += bc.faceCount;
        for (uint32_t f = bc.faceStart; f < bc.faceStart + bc.faceCount; ++f) {
            // In the output an attribute is the index of the combination; the material is found in
            // attribId, which is why that goes into the compared face.
            EXPECT_EQ(out->attributes[f], c);
            std::vector<uint32_t> face;
            for (int k = 0; k < 3; ++k) {
                uint32_t v = out->indices[f * 3 + k];
                // The corners stay inside the combination's own vertex range, so it can be drawn
                // with that range alone.
                EXPECT_GE(v, bc.vertexStart);
                EXPECT_LT(v, bc.vertexStart + bc.vertexCount);
                face.push_back(remap[v]);
            }
            face.push_back(bc.attribId);
            outFaces.insert(face);
        }
        for (uint32_t v = bc.vertexStart; v < bc.vertexStart + bc.vertexCount; ++v) {
            uint32_t src = remap[v];
            EXPECT_EQ(out->positions[v], source->positions[src]);
            const auto& w = out->blendWeights[v];
            EXPECT_NEAR(w[0] + w[1] + w[2] + w[3], 1.0f, 1e-5f);
            // Each kept influence names the right bone through its palette slot.
            const auto& original = s.weights[src];
            // Expected weights are the originals over the sum of the four largest. For vertex 10
            // that is 0.6 + 0.5 + 0.4 + 0.3 = 1.8, so bone 5 ends at 0.6 / 1.8 = 0.333.
            float keptSum = 0;
            std::vector<float> sorted;
            for (auto [b, wt] : original) sorted.push_back(wt);
            std::sort(sorted.rbegin(), sorted.rend());
            for (size_t j = 0; j < std::min<size_t>(4, sorted.size()); ++j) keptSum += sorted[j];
            for (int j = 0; j < 4; ++j) {
                // A zero weight marks an unused influence, whose index is not checked.
                if (w[j] == 0) continue;
                uint32_t bone = bc.boneIds[out->blendIndices[v][j]];
                ASSERT_NE(bone, kNoEntry);
                ASSERT_TRUE(original.count(bone)) << "vertex " << src << " bone " << bone;
                EXPECT_NEAR(w[j], original.at(bone) / keptSum, 1e-5f);
            }
        }
    }
    EXPECT_EQ(facesSeen, source->GetNumFaces());
    EXPECT_EQ(outFaces, sourceFaces) << "every face kept once, with its material";
    out->Release();
    source->Release();
}

// The face between rings 5 and 6 needs bones 2 to 5 from the first and 5 and 6 from the second:
// five in all, more than a palette of 3. No adjacency or remap is passed here.
TEST(XSkin, FailsWhenAFaceNeedsMoreBonesThanThePalette) {
    Strip s = MakeStrip(8);
    CXMesh* source = CXMesh::FromData(s.data, 0);
    CXSkinInfo skin(source->GetNumVertices(), s.bones);
    CXMesh* out = nullptr;
    uint32_t maxInfl = 0, count = 0;
    std::vector<XBoneCombination> combos;
    // The six-influence vertices keep four bones, and their faces reach five.
    EXPECT_TRUE(Failed(
        skin.ConvertToIndexedBlendedMesh(source, 0, 3, nullptr, &maxInfl, &count, &combos, &out)));
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(Succeeded(
        skin.ConvertToIndexedBlendedMesh(source, 0, 8, nullptr, &maxInfl, &count, &combos, &out)));
    // All eight bones fit one palette, so material alone splits the mesh.
    EXPECT_EQ(count, 2u);  // one per material
    out->Release();
    source->Release();
}

}  // namespace
