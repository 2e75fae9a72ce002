// The .x reader (text and binary) as a model loads: the frame hierarchy with its meshes,
// skins and animation sets, each skin converted for drawing, and the animation stepped.
#include "FuzzSupport.h"
#include "platform/xfile/XHierarchy.h"

namespace {

// Builds and frees the nodes of the hierarchy. Names are copied on creation, so each node owns its
// own and frees it with delete[].
class Allocator : public IXAllocateHierarchy {
public:
    HResult CreateFrame(const char* name, XFrame** out) override {
        XFrame* f = new XFrame;
        f->name = XStrDup(name);
        *out = f;
        return kOk;
    }
    HResult CreateMeshContainer(const char* name, const XMeshDataRef* data,
                                const XContainerMaterial*, const void*, uint32_t,
                                const uint32_t* adjacency, CXSkinInfo* skin,
                                XMeshContainer** out) override {
        auto* c = new XMeshContainer;
        c->name = XStrDup(name);
        c->meshData = *data;
        // The container keeps the mesh beyond this call, so it takes its own reference, which
        // DestroyMeshContainer gives back.
        data->mesh->AddRef();
        if (skin) {
            // As the game converts a skin, into combinations of at most 26 bones.
            uint32_t influences = 0, combinations = 0;
            std::vector<XBoneCombination> combos;
            CXMesh* blended = nullptr;
            // Only the conversion itself is exercised: its result is released at once, and a skin
            // that cannot be converted does not stop the load.
            if (Succeeded(skin->ConvertToIndexedBlendedMesh(
                    data->mesh, 0, 26, adjacency, &influences, &combinations, &combos, &blended)))
                blended->Release();
        }
        *out = c;
        return kOk;
    }
    HResult DestroyFrame(XFrame* f) override {
        delete[] f->name;
        delete f;
        return kOk;
    }
    HResult DestroyMeshContainer(XMeshContainer* c) override {
        delete[] c->name;
        c->meshData.mesh->Release();
        delete c;
        return kOk;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("model.x", data, size);
    Allocator alloc;
    XFrame* root = nullptr;
    CXAnimationController* controller = nullptr;
    if (Failed(XLoadMeshHierarchyFromFile("model.x", kMeshManaged, &alloc, &root, &controller)))
        return 0;
    if (controller) {
        for (uint32_t i = 0; i < controller->GetNumAnimationSets(); ++i) {
            CXAnimationSet* set = nullptr;
            // Every index below the reported count must yield a set, so a failure here counts as a
            // bug and not as bad input.
            if (Failed(controller->GetAnimationSet(i, &set))) abort();
            // Each set takes its turn on track 0 and moves on by a quarter of a second. The
            // reference from GetAnimationSet is dropped afterwards.
            controller->SetTrackAnimationSet(0, set);
            controller->AdvanceTime(0.25);
            set->Release();
        }
        controller->Release();
    }
    // Must be given the allocator that built the tree, as it frees the nodes through its Destroy
    // methods.
    XFrameDestroy(root, &alloc);
    return 0;
}
