#pragma once
// The skinned, animated character mesh: one shared skeleton with all animation sets drives
// whichever visible model is loaded beside it, bound bone by bone by frame name.
#include "engine/render/MoveDef.h"
#include "engine/render/ShadowVolume.h"
#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/xfile/XHierarchy.h"

#include <cstdint>
#include <vector>

struct CMaterial;

constexpr uint32_t kPaletteSize = 26;
constexpr const char* kSkeletonPath = "Meshes\\Fighters\\Shadow\\Shadow.x";

struct AnimFrame : XFrame {
    Mat4 combined;
};

struct AnimMeshContainer : XMeshContainer {
    CMaterial** materials = nullptr;
    CXMesh* skinSource = nullptr;
    Mat4* boneOffsets = nullptr;
    Mat4** boneFramePtrs = nullptr;
    uint32_t paletteSize = 0;
    uint32_t maxVertexInfluences = 0;
    uint32_t boneCombinationCount = 0;
    std::vector<XBoneCombination>* boneCombinations = nullptr;
};

class CAnimMeshAllocateHierarchy : public IXAllocateHierarchy {
public:
    HResult CreateFrame(const char* name, XFrame** newFrame) override;
    HResult CreateMeshContainer(const char* name, const XMeshDataRef* meshData,
                                const XContainerMaterial* materials, const void* effects,
                                uint32_t numMaterials, const uint32_t* adjacency,
                                CXSkinInfo* skinInfo, XMeshContainer** newContainer) override;
    HResult DestroyFrame(XFrame* frame) override;
    HResult DestroyMeshContainer(XMeshContainer* container) override;

    char directory[256] = {};

protected:
    HResult NewContainer(const char* name, const XMeshDataRef* meshData, AnimMeshContainer** out);
};

// For the skeleton file: containers keep only their names.
class CAnimMeshAllocateHierarchyFast : public CAnimMeshAllocateHierarchy {
public:
    HResult CreateMeshContainer(const char* name, const XMeshDataRef* meshData,
                                const XContainerMaterial* materials, const void* effects,
                                uint32_t numMaterials, const uint32_t* adjacency,
                                CXSkinInfo* skinInfo, XMeshContainer** newContainer) override;
};

class CAnimMesh {
public:
    CAnimMesh();
    ~CAnimMesh();
    CAnimMesh(const CAnimMesh&) = delete;
    CAnimMesh& operator=(const CAnimMesh&) = delete;

    HResult LoadModel(const char* path, bool skipSkeleton);
    void SetAnimation(int32_t set, double startOffset, double blendTime, float speed,
                      float holdTime, bool force);
    void Update(double dt);
    void SetPosition(float x, float y, float z);
    void Render();
    // Adds the shadow volume of the pose, skinned by the palettes the drawing uses.
    void AppendShadowVolume(const ShadowLight& light, ShadowVolume& out);
    MoveDef& FindAnimation(MoveDef& def, const char* name);
    // The animation as a fresh load leaves it: both tracks empty and off at their defaults, no
    // keyed events, the clock at 0, no current set, track 0 current, no root lock.
    void ResetAnimation();
    void Release();

    // Fills boneMatrices with the palette of one bone combination: each used slot's bone
    // offset times its skeleton frame's combined matrix. False when a bone is unbound.
    bool ComputePalette(const AnimMeshContainer* container, const XBoneCombination& combination);

    CXAnimationController* visibleController = nullptr;
    CXAnimationController* skeletonController = nullptr;
    Mat4* boneMatrices = nullptr;  // kPaletteSize matrices, 16-byte aligned
    AnimFrame* visibleRoot = nullptr;
    AnimFrame* skeletonRoot = nullptr;
    Mat4 world;
    float position[3] = {0, 0, 0};
    float heading = 0;
    float scale = 0.008f;
    int32_t currentAnimation = -1;
    int32_t currentTrack = 0;
    double rootLockXZ = 0;
    double rootLockY = 0;

private:
    // Each walks the frame, its siblings and all their children.
    void UpdateFrames(AnimFrame* frame, const Mat4* parent);
    HResult BindHierarchy(AnimFrame* frame);
    HResult BindContainer(AnimMeshContainer* container);
    void RenderContainer(AnimMeshContainer* container);
    void AppendContainerVolume(AnimMeshContainer* container, const ShadowLight& light,
                               ShadowVolume& out);
    void RenderUnskinned(AnimMeshContainer* container);
};

// Builds the indexed-blended mesh of a skinned container from its skinSource.
HResult GenerateSkinnedMesh(AnimMeshContainer* container);
