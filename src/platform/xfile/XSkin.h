#pragma once
// Skin information of a mesh: its bones (by frame name) with offset matrices and vertex
// weights, and the conversion to an indexed-blended mesh drawn with a bone palette.
#include "platform/xfile/XMesh.h"

#include <string>
#include <vector>

struct XBoneCombination {
    uint32_t attribId = 0;  // the material
    uint32_t faceStart = 0, faceCount = 0;
    uint32_t vertexStart = 0, vertexCount = 0;
    std::vector<uint32_t> boneIds;  // one per palette slot; kNoEntry marks an empty slot
};

class CXSkinInfo : public CXRefCounted {
public:
    CXSkinInfo(uint32_t vertexCount, std::vector<XSkinBone> bones)
        : vertexCount(vertexCount), bones(std::move(bones)) {}

    uint32_t GetNumBones() const { return uint32_t(bones.size()); }
    const char* GetBoneName(uint32_t bone) const {
        return bone < bones.size() ? bones[bone].name.c_str() : nullptr;
    }
    const Mat4* GetBoneOffsetMatrix(uint32_t bone) const {
        return bone < bones.size() ? &bones[bone].offset : nullptr;
    }

    // Splits each material's faces into bone combinations of at most paletteSize bones.
    // Each vertex keeps its four strongest influences, scaled to sum to 1; vertices used by
    // several combinations are repeated, so each combination owns a run of vertices with
    // palette slot indices of its own. maxVertexInfluences is the most influences any
    // vertex keeps (at least 1). vertexRemap, when given, receives the source vertex of
    // every new vertex. Fails when a face needs more bones than the palette holds.
    HResult ConvertToIndexedBlendedMesh(const CXMesh* source, uint32_t options,
                                        uint32_t paletteSize, const uint32_t* adjacencyIn,
                                        uint32_t* maxVertexInfluences,
                                        uint32_t* boneCombinationCount,
                                        std::vector<XBoneCombination>* boneCombinations,
                                        CXMesh** mesh,
                                        std::vector<uint32_t>* vertexRemap = nullptr) const;

    uint32_t vertexCount;
    std::vector<XSkinBone> bones;
};
