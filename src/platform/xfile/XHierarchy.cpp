/*
 * Turns a loaded scene into a linked tree of frames and mesh containers, with the caller's
 * allocator creating and destroying each record. The animation controller is made first, because
 * named frames register their matrices with it while they are built. The builder then walks the
 * scene depth first and links each frame as soon as it exists, so a failure part way leaves a tree
 * that the destroy walk can take down. Search and destruction follow the same child and sibling
 * links with a stack of their own.
 */
#include "platform/xfile/XHierarchy.h"

#include "platform/text/Text.h"

#include <cstring>
#include <new>

// The length counts the terminator, so "abc" takes 4 bytes. A failed allocation also gives null,
// which the caller cannot tell from a null name by the result alone.
char* XStrDup(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* d = new (std::nothrow) char[n];
    if (d) std::memcpy(d, s, n);
    return d;
}

namespace {

// Borrows both pointers; the load function keeps the duty to release the controller. With a null
// controller the frames are built but not registered.
class Builder {
public:
    Builder(IXAllocateHierarchy* alloc, uint32_t options, CXAnimationController* controller)
        : alloc(alloc), options(options), controller(controller) {}

    HResult BuildMesh(const XMeshData& data, XMeshContainer** out) {
        *out = nullptr;
        CXMesh* mesh = CXMesh::FromData(data, options);
        XMeshDataRef ref{kMeshTypeMesh, mesh};
        std::vector<XContainerMaterial> mats(data.materials.size());
        // The records hold plain char pointers, so these copies must live until the callback
        // returns. The vector has its full size from the start, since growing it could move the
        // strings and leave the pointers dangling.
        std::vector<std::string> names(data.materials.size());
        for (size_t i = 0; i < mats.size(); ++i) {
            const XMaterial& m = data.materials[i];
            for (int c = 0; c < 4; ++c) mats[i].diffuse[c] = m.diffuse[c];
            // Only three components are copied; the fourth keeps its 0, as does all of ambient.
            for (int c = 0; c < 3; ++c) {
                mats[i].specular[c] = m.specular[c];
                mats[i].emissive[c] = m.emissive[c];
            }
            mats[i].power = m.power;
            names[i] = m.textureFilename;
            mats[i].textureFilename = names[i].empty() ? nullptr : names[i].data();
        }
        std::vector<uint32_t> adjacency = mesh->GenerateAdjacency();
        CXSkinInfo* skin =
            data.hasSkin ? new CXSkinInfo(mesh->GetNumVertices(), data.bones) : nullptr;
        HResult hr = alloc->CreateMeshContainer(data.name.c_str(), &ref,
                                                mats.empty() ? nullptr : mats.data(), nullptr,
                                                uint32_t(mats.size()), adjacency.data(), skin, out);
        // The callback has run, so the loader drops its own references. Mesh and skin live on only
        // if the allocator added one.
        mesh->Release();
        if (skin) skin->Release();
        return hr;
    }

    // Sets *out once the frame exists and leaves it set when a later mesh or child fails. The
    // caller must therefore link a non-null frame even on failure, or the destroy walk would miss
    // it.
    HResult BuildFrame(const XFrameData& data, XFrame** out) {
        *out = nullptr;
        XFrame* frame = nullptr;
        HResult hr = alloc->CreateFrame(data.name.c_str(), &frame);
        if (Failed(hr)) return hr;
        if (!frame) return kFail;
        frame->transformationMatrix = data.transform;
        *out = frame;
        XMeshContainer** tail = &frame->meshContainer;
        for (const XMeshData& m : data.meshes) {
            XMeshContainer* c = nullptr;
            hr = BuildMesh(m, &c);
            if (Failed(hr)) return hr;
            // The allocator may hand back a container that already heads a chain, so the tail
            // moves to the last null next pointer before another is linked.
            if (c) {
                *tail = c;
                while (*tail) tail = &(*tail)->next;
            }
        }
        XFrame** childTail = &frame->firstChild;
        for (const XFrameData& c : data.children) {
            XFrame* child = nullptr;
            hr = BuildFrame(c, &child);
            // Linked before the result is checked, so that a half-built child can be reached from
            // the root and destroyed.
            if (child) {
                *childTail = child;
                childTail = &child->sibling;
            }
            if (Failed(hr)) return hr;
        }
        // The controller receives the address of the matrix inside the frame, so the frame must
        // stay in place for as long as the controller uses it.
        if (controller && frame->name)
            controller->RegisterAnimationOutput(frame->name, &frame->transformationMatrix);
        return kOk;
    }

private:
    IXAllocateHierarchy* alloc;
    uint32_t options;
    CXAnimationController* controller;
};

}  // namespace

HResult XLoadMeshHierarchyFromFile(const char* path, uint32_t options, IXAllocateHierarchy* alloc,
                                   XFrame** root, CXAnimationController** controller) {
    if (!root || !alloc || !path) return kFail;
    *root = nullptr;
    if (controller) *controller = nullptr;
    XSceneData scene;
    if (!XLoadScene(path, scene) || scene.frames.empty()) return kFail;

    CXAnimationController* ctrl = XCreateController(scene);
    Builder builder(alloc, options, ctrl);
    XFrame* first = nullptr;
    XFrame** tail = &first;
    HResult hr = kOk;
    for (const XFrameData& f : scene.frames) {
        XFrame* frame = nullptr;
        hr = builder.BuildFrame(f, &frame);
        if (frame) {
            *tail = frame;
            tail = &frame->sibling;
        }
        if (Failed(hr)) break;
    }
    if (Failed(hr)) {
        XFrameDestroy(first, alloc);
        if (ctrl) ctrl->Release();
        return hr;
    }
    *root = first;
    // The caller takes over the controller's reference, or it is released here when nobody asked
    // for it.
    if (controller)
        *controller = ctrl;
    else if (ctrl)
        ctrl->Release();
    return kOk;
}

XFrame* XFrameFind(XFrame* root, const char* name) {
    if (!root || !name) return nullptr;
    // Iterative, so that a deep or long chain cannot exhaust the stack.
    std::vector<XFrame*> stack{root};
    while (!stack.empty()) {
        XFrame* f = stack.back();
        stack.pop_back();
        if (f->name && EqualsNoCase(f->name, name)) return f;
        // The sibling is pushed first so that the child is popped first. If A has child B and
        // sibling C, the order is A, B, C.
        if (f->sibling) stack.push_back(f->sibling);
        if (f->firstChild) stack.push_back(f->firstChild);
    }
    return nullptr;
}

HResult XFrameDestroy(XFrame* root, IXAllocateHierarchy* alloc) {
    if (!alloc) return kFail;
    if (!root) return kOk;
    std::vector<XFrame*> stack{root};
    while (!stack.empty()) {
        XFrame* f = stack.back();
        stack.pop_back();
        // Links are read before the callbacks run, because DestroyFrame and DestroyMeshContainer
        // may free the record that holds them.
        if (f->sibling) stack.push_back(f->sibling);
        if (f->firstChild) stack.push_back(f->firstChild);
        XMeshContainer* c = f->meshContainer;
        while (c) {
            XMeshContainer* next = c->next;
            alloc->DestroyMeshContainer(c);
            c = next;
        }
        alloc->DestroyFrame(f);
    }
    return kOk;
}
