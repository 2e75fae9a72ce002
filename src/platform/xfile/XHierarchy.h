#pragma once
// Frame hierarchies loaded from .x files through allocator callbacks, which build the
// frames and mesh containers (usually larger records of their own) in file order.
#include "platform/sys/Result.h"
#include "platform/xfile/XAnim.h"
#include "platform/xfile/XMesh.h"
#include "platform/xfile/XSkin.h"

struct XMeshContainer;

struct XFrame {
    char* name = nullptr;
    Mat4 transformationMatrix;
    XMeshContainer* meshContainer = nullptr;
    XFrame* sibling = nullptr;
    XFrame* firstChild = nullptr;
};

enum XMeshType : uint32_t { kMeshTypeMesh = 1, kMeshTypePMesh = 2, kMeshTypePatchMesh = 3 };

struct XMeshDataRef {
    XMeshType type = kMeshTypeMesh;
    CXMesh* mesh = nullptr;
};

// The texture name of a container's material, as the loader hands it over.
struct XContainerMaterial {
    float diffuse[4] = {0, 0, 0, 0};
    float specular[4] = {0, 0, 0, 0};
    float emissive[4] = {0, 0, 0, 0};
    float ambient[4] = {0, 0, 0, 0};
    float power = 0;
    char* textureFilename = nullptr;  // owned by whoever made the record
};

struct XMeshContainer {
    char* name = nullptr;
    XMeshDataRef meshData;
    XContainerMaterial* xMaterials = nullptr;  // the file's materials
    void* effects = nullptr;
    uint32_t numMaterials = 0;
    uint32_t* adjacency = nullptr;
    CXSkinInfo* skinInfo = nullptr;
    XMeshContainer* next = nullptr;
};

class IXAllocateHierarchy {
public:
    virtual HResult CreateFrame(const char* name, XFrame** newFrame) = 0;
    // The mesh, materials, adjacency and skin belong to the loader: keep a reference or copy.
    virtual HResult CreateMeshContainer(const char* name, const XMeshDataRef* meshData,
                                        const XContainerMaterial* materials, const void* effects,
                                        uint32_t numMaterials, const uint32_t* adjacency,
                                        CXSkinInfo* skinInfo, XMeshContainer** newContainer) = 0;
    virtual HResult DestroyFrame(XFrame* frame) = 0;
    virtual HResult DestroyMeshContainer(XMeshContainer* container) = 0;

protected:
    ~IXAllocateHierarchy() = default;
};

// Loads the frames, meshes and animation sets of a file. The allocator's callbacks run in
// file order; the first failing one ends the load, which then destroys what it built.
// controller, when given, receives the file's animation controller, or null when the file
// has no animation sets.
HResult XLoadMeshHierarchyFromFile(const char* path, uint32_t options, IXAllocateHierarchy* alloc,
                                   XFrame** root, CXAnimationController** controller);
// The first frame named so (without regard to case), searching the frame, its children and
// its siblings.
XFrame* XFrameFind(XFrame* root, const char* name);
// Destroys the frame, its siblings and children and their containers through alloc.
HResult XFrameDestroy(XFrame* root, IXAllocateHierarchy* alloc);

// A heap copy for names (new[]); null stays null.
char* XStrDup(const char* s);
