/*
 * Animates and draws a model made of two frame trees: a skeleton, whose frames the controller
 * moves, and a visible tree, whose containers hold the skinned meshes. LoadModel loads the
 * skeleton first, then ties each skinned container to it by bone name, storing pointers to the
 * skeleton frames' combined matrices. SetAnimation keys a cross-fade between two tracks, and
 * Update advances the controller and rewrites those combined matrices in world space. Render and
 * AppendShadowVolume then read them through the stored pointers, building one bone palette at a
 * time in the shared boneMatrices, so Update has to run before either of them for the pose to be
 * current.
 */
#include "engine/render/AnimMesh.h"

#include "engine/render/MeshObject.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "Common.h"
#include "platform/gfx/Effect.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// The palette buffer: 16 bytes more than needed; the byte before the aligned address
// holds the distance back to the allocation's start.
Mat4* AllocPalette() {
    // The extra 16 bytes cover the largest shift: an allocation that is already aligned still
    // moves by 16, because a shift of 0 would leave no byte in front for the distance.
    uint8_t* raw = new (std::nothrow) uint8_t[sizeof(Mat4) * kPaletteSize + 16];
    if (!raw) return nullptr;
    // The result lies between 1 and 16: an address ending in 8 gives 16 - 8 = 8, one ending in 0
    // gives 16.
    uint8_t offset = uint8_t(16 - (reinterpret_cast<uintptr_t>(raw) & 15));
    uint8_t* aligned = raw + offset;
    aligned[-1] = offset;
    Mat4* m = reinterpret_cast<Mat4*>(aligned);
    for (uint32_t i = 0; i < kPaletteSize; ++i) new (&m[i]) Mat4();
    return m;
}

void FreePalette(Mat4* m) {
    if (!m) return;
    uint8_t* aligned = reinterpret_cast<uint8_t*>(m);
    // The array form of delete needs the address that new returned, not the aligned one, so the
    // stored distance is taken off first.
    delete[](aligned - aligned[-1]);
}

constexpr float kHalfPi = 1.5707963705062866f;

// Steps that add up to the lock's length end it, whatever the rounding of their sum
// (ten steps of 0.01 s leave 1e-17 of a 0.1 s lock).
double CountDown(double lock, double dt) {
    double left = lock - dt;
    // A step longer than what is left also ends the lock: 0.01 s minus 0.016 s is negative and
    // becomes 0. UpdateFrames can therefore test a lock with a plain comparison against zero.
    return left > 1e-9 ? left : 0.0;
}

// Visits a frame and its siblings in order, then the children of each from the last sibling
// back (the order of a walk that recurses into the sibling before the child), with the parent
// matrix of each level. Siblings are walked in a loop and children no deeper than the reader
// nests objects, so no file can exhaust the stack. Stops when visit returns false.
template <typename Visit>
bool WalkFrames(AnimFrame* first, const Mat4* parent, int depth, Visit&& visit) {
    // Holds this level's frames so that their children can be taken from the last sibling back.
    // For siblings A and B with one child each, the order is A, B, B's child, A's child.
    std::vector<AnimFrame*> chain;
    for (AnimFrame* f = first; f; f = static_cast<AnimFrame*>(f->sibling)) {
        if (!visit(f, parent)) return false;
        chain.push_back(f);
    }
    // Frames below the nesting limit are skipped without an error; the walk still counts as
    // complete.
    if (depth >= kXMaxNesting) return true;
    // The children get the address of their parent's combined matrix. UpdateFrames fills that
    // matrix when it visits the parent, which has happened by now, so the children multiply by
    // this update's value and not the last one's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->firstChild && !WalkFrames(static_cast<AnimFrame*>((*it)->firstChild),
                                             &(*it)->combined, depth + 1, visit))
            return false;
    return true;
}

}  // namespace

HResult CAnimMeshAllocateHierarchy::CreateFrame(const char* name, XFrame** newFrame) {
    *newFrame = nullptr;
    AnimFrame* f = new (std::nothrow) AnimFrame;
    if (!f) return kOutOfMemory;
    // A frame without a name gets an empty string, so a null name here can only mean that memory
    // ran out.
    f->name = XStrDup(name ? name : "");
    if (!f->name) {
        delete f;
        return kOutOfMemory;
    }
    *newFrame = f;
    return kOk;
}

HResult CAnimMeshAllocateHierarchy::DestroyFrame(XFrame* frame) {
    // Frees this one frame and its name; its children, siblings and mesh container are left to the
    // caller.
    if (!frame) return kOk;
    delete[] frame->name;
    delete static_cast<AnimFrame*>(frame);
    return kOk;
}

// Also serves as the cleanup for a container that was only partly built, which is why each member
// must be null until it is filled. The bone pointers and materials are not owned: the arrays go,
// but the skeleton matrices and CMaterial objects they point to stay.
HResult CAnimMeshAllocateHierarchy::DestroyMeshContainer(XMeshContainer* base) {
    if (!base) return kOk;
    AnimMeshContainer* c = static_cast<AnimMeshContainer*>(base);
    delete[] c->name;
    delete[] c->adjacency;
    delete[] c->xMaterials;
    delete[] c->materials;
    delete[] c->boneOffsets;
    delete[] c->boneFramePtrs;
    delete c->boneCombinations;
    // meshData.mesh and skinSource each hold a reference of their own, even while both name the
    // same mesh, so both are released.
    if (c->meshData.mesh) c->meshData.mesh->Release();
    if (c->skinInfo) c->skinInfo->Release();
    if (c->skinSource) c->skinSource->Release();
    delete c;
    return kOk;
}

// A zeroed container holding a copy of the name; refuses anything but a plain mesh.
HResult CAnimMeshAllocateHierarchy::NewContainer(const char* name, const XMeshDataRef* meshData,
                                                 AnimMeshContainer** out) {
    *out = nullptr;
    // A mesh whose FVF is 0 is refused because the later steps decide by FVF bits whether to add
    // normals and which vertex layout to clone to.
    if (!meshData || meshData->type != kMeshTypeMesh || !meshData->mesh ||
        meshData->mesh->GetFVF() == 0)
        return kFail;
    AnimMeshContainer* c = new (std::nothrow) AnimMeshContainer;
    if (!c) return kOutOfMemory;
    c->name = XStrDup(name ? name : "");
    if (!c->name) {
        DestroyMeshContainer(c);
        return kOutOfMemory;
    }
    *out = c;
    return kOk;
}

HResult CAnimMeshAllocateHierarchyFast::CreateMeshContainer(const char* name,
                                                            const XMeshDataRef* meshData,
                                                            const XContainerMaterial*, const void*,
                                                            uint32_t, const uint32_t*, CXSkinInfo*,
                                                            XMeshContainer** newContainer) {
    *newContainer = nullptr;
    // The skeleton needs its frames and not its geometry, so the container keeps just the name: no
    // mesh, materials or skin. BindContainer accepts such a container and does nothing with it.
    AnimMeshContainer* c = nullptr;
    HResult hr = NewContainer(name, meshData, &c);
    if (Succeeded(hr)) *newContainer = c;
    return hr;
}

HResult CAnimMeshAllocateHierarchy::CreateMeshContainer(
    const char* name, const XMeshDataRef* meshData, const XContainerMaterial* materials,
    const void*, uint32_t numMaterials, const uint32_t* adjacency, CXSkinInfo* skinInfo,
    XMeshContainer** newContainer) {
    *newContainer = nullptr;
    AnimMeshContainer* c = nullptr;
    HResult hr = NewContainer(name, meshData, &c);
    if (Failed(hr)) return hr;
    CXMesh* mesh = meshData->mesh;
    uint32_t faces = mesh->GetNumFaces();
    {
        c->meshData.type = kMeshTypeMesh;
        // Lighting and shadow volumes need normals. A mesh without them is cloned with room for
        // them and they are computed; otherwise the loader's mesh is shared and takes one more
        // reference, which DestroyMeshContainer gives back.
        if (!(mesh->GetFVF() & kFvfNormal)) {
            hr = mesh->CloneMeshFVF(mesh->GetOptions(), mesh->GetFVF() | kFvfNormal,
                                    &c->meshData.mesh);
            if (Succeeded(hr)) hr = c->meshData.mesh->ComputeNormals();
        } else {
            c->meshData.mesh = mesh;
            mesh->AddRef();
        }
    }
    if (Succeeded(hr)) {
        // There is at least one material slot, so a model that lists none can still hold the
        // default grey.
        c->numMaterials = std::max<uint32_t>(numMaterials, 1);
        c->xMaterials = new (std::nothrow) XContainerMaterial[c->numMaterials];
        // The trailing parentheses null the slots. A material without a texture file keeps its
        // null, which the drawing code tests for.
        c->materials = new (std::nothrow) CMaterial*[c->numMaterials]();
        c->adjacency = new (std::nothrow) uint32_t[size_t(faces) * 3];
        if (!c->xMaterials || !c->materials || !c->adjacency) hr = kOutOfMemory;
    }
    // Without adjacency from the file, each of the three entries per face says that there is no
    // neighbour.
    if (Succeeded(hr)) {
        if (adjacency)
            std::memcpy(c->adjacency, adjacency, sizeof(uint32_t) * 3 * faces);
        else
            std::fill(c->adjacency, c->adjacency + 3 * faces, kNoEntry);
        if (numMaterials > 0 && materials) {
            for (uint32_t i = 0; i < numMaterials; ++i) {
                c->xMaterials[i] = materials[i];
                if (materials[i].textureFilename) {
                    char path[256];
                    std::snprintf(path, sizeof path, "%s%s", directory,
                                  materials[i].textureFilename);
                    c->materials[i] = RequestMaterial(path, nullptr, nullptr, nullptr,
                                                      "effects\\AnimMesh.fx", true);
                }
                // The copy above took the pointer and not the text. It is cleared because the
                // container does not own the string and DestroyMeshContainer does not free it.
                c->xMaterials[i].textureFilename = nullptr;
            }
        } else {
            XContainerMaterial& m = c->xMaterials[0];
            m = XContainerMaterial{};
            m.diffuse[0] = m.diffuse[1] = m.diffuse[2] = 0.5f;
            m.specular[0] = m.specular[1] = m.specular[2] = 0.5f;
        }
    }
    if (Succeeded(hr) && skinInfo) {
        c->skinInfo = skinInfo;
        skinInfo->AddRef();
        // Keeps the unconverted mesh under its own reference. GenerateSkinnedMesh releases
        // meshData.mesh before it converts, and without this reference the source could go with
        // it.
        c->skinSource = c->meshData.mesh;
        c->skinSource->AddRef();
        uint32_t bones = skinInfo->GetNumBones();
        // The offsets are copied out of the skin info because ComputePalette reads them for each
        // bone it poses. A skin without bones still gets a one-element array.
        c->boneOffsets = new (std::nothrow) Mat4[bones ? bones : 1];
        if (!c->boneOffsets) hr = kOutOfMemory;
        for (uint32_t i = 0; Succeeded(hr) && i < bones; ++i)
            c->boneOffsets[i] = *skinInfo->GetBoneOffsetMatrix(i);
        if (Succeeded(hr)) hr = GenerateSkinnedMesh(c);
    }
    // A failure anywhere above ends here, with the partly filled container freed and the caller's
    // pointer still null.
    if (Failed(hr)) {
        DestroyMeshContainer(c);
        return hr;
    }
    *newContainer = c;
    return kOk;
}

// Builds the drawable mesh from skinSource. It drops the results of an earlier call first and
// leaves skinSource alone, so it can be run again on the same container. If the conversion fails,
// mesh and combinations stay null and the container is not drawn.
HResult GenerateSkinnedMesh(AnimMeshContainer* c) {
    MsgSend(g_hWnd, WM_LOADING_TICK);
    if (!c->skinInfo || !c->skinSource) return kFail;
    if (c->meshData.mesh) {
        c->meshData.mesh->Release();
        c->meshData.mesh = nullptr;
    }
    delete c->boneCombinations;
    c->boneCombinations = nullptr;
    // A skin with more bones than the palette holds is split by the conversion into several
    // combinations, each using at most paletteSize bones. Each one becomes a subset of the mesh,
    // drawn with its own palette.
    c->paletteSize = std::min(c->skinInfo->GetNumBones(), kPaletteSize);
    // Our device always runs vertex shaders, so the managed pool applies.
    uint32_t options = kMeshOptVertexCache | kMeshManaged;
    auto* combos = new (std::nothrow) std::vector<XBoneCombination>;
    if (!combos) return kOutOfMemory;
    CXMesh* mesh = nullptr;
    HResult hr = c->skinInfo->ConvertToIndexedBlendedMesh(c->skinSource, options, c->paletteSize,
                                                          c->adjacency, &c->maxVertexInfluences,
                                                          &c->boneCombinationCount, combos, &mesh);
    if (Failed(hr)) {
        delete combos;
        return hr;
    }
    c->boneCombinations = combos;
    c->meshData.mesh = mesh;
    // The wanted layout keeps the position and blend weight bits, with the last blend value
    // holding four byte-sized palette indices, and has a normal and one set of texture
    // coordinates.
    uint32_t wanted =
        (mesh->GetFVF() & kFvfPositionMask) | kFvfNormal | kFvfTex1 | kFvfLastBetaUByte4;
    if (wanted != mesh->GetFVF()) {
        CXMesh* clone = nullptr;
        // The clone is made before the converted mesh is released, so a failed clone leaves the
        // converted mesh in use.
        if (Succeeded(mesh->CloneMeshFVF(mesh->GetOptions(), wanted, &clone))) {
            mesh->Release();
            c->meshData.mesh = clone;
        }
    }
    // The palette indices are an integer attribute of their own; no declaration to patch.
    return kOk;
}

CAnimMesh::CAnimMesh() {
    // This may be null when memory is short; ComputePalette checks for it and the skinned meshes
    // are then not drawn.
    boneMatrices = AllocPalette();
}

CAnimMesh::~CAnimMesh() {
    Release();
}

// Safe to call before the destructor does: each pointer is nulled once its object is gone, so a
// second call finds nothing to free.
void CAnimMesh::Release() {
    CAnimMeshAllocateHierarchy alloc;
    if (visibleRoot) XFrameDestroy(visibleRoot, &alloc);
    if (skeletonRoot) XFrameDestroy(skeletonRoot, &alloc);
    visibleRoot = skeletonRoot = nullptr;
    if (visibleController) visibleController->Release();
    if (skeletonController) skeletonController->Release();
    visibleController = skeletonController = nullptr;
    FreePalette(boneMatrices);
    boneMatrices = nullptr;
}

HResult CAnimMesh::LoadModel(const char* path, bool skipSkeleton) {
    if (!path) return kFail;
    CAnimMeshAllocateHierarchy alloc;
    std::snprintf(alloc.directory, sizeof alloc.directory, "%s", path);
    // Keeps the part of the path up to its last slash of either kind, slash included, since
    // texture names are appended directly: "models/a.x" leaves "models/". A path without a slash
    // leaves an empty directory.
    char* cut = std::max(std::strrchr(alloc.directory, '/'), std::strrchr(alloc.directory, '\\'));
    if (cut)
        cut[1] = 0;
    else
        alloc.directory[0] = 0;

    // With skipSkeleton the skeleton already loaded stays, and the new model is bound to it.
    // Either way the skeleton has to be in place before the visible model, because BindContainer
    // looks its bones up there.
    if (!skipSkeleton) {
        CAnimMeshAllocateHierarchyFast fast;
        if (skeletonRoot) XFrameDestroy(skeletonRoot, &fast);
        if (skeletonController) skeletonController->Release();
        skeletonRoot = nullptr;
        skeletonController = nullptr;
        XFrame* root = nullptr;
        if (Failed(XLoadMeshHierarchyFromFile(kSkeletonPath, kMeshManaged, &fast, &root,
                                              &skeletonController)))
            return kFail;
        skeletonRoot = static_cast<AnimFrame*>(root);
    }
    // Clears whatever was keyed on tracks 0 and 1, the two that SetAnimation switches between.
    // This matters most for a kept skeleton, whose controller may still hold events from earlier
    // use.
    if (skeletonController) {
        skeletonController->ResetTime();
        skeletonController->UnkeyAllPriorityBlends();
        skeletonController->UnkeyAllTrackEvents(0);
        skeletonController->UnkeyAllTrackEvents(1);
    }
    // The skeleton's containers carry no skin; this binds nothing.
    if (skeletonRoot) BindHierarchy(skeletonRoot);

    if (visibleRoot) XFrameDestroy(visibleRoot, &alloc);
    visibleRoot = nullptr;
    if (visibleController) visibleController->Release();
    visibleController = nullptr;
    XFrame* root = nullptr;
    if (Failed(XLoadMeshHierarchyFromFile(path, kMeshManaged, &alloc, &root, &visibleController)))
        return kFail;
    visibleRoot = static_cast<AnimFrame*>(root);
    // Binds the root's own container, then its siblings with their subtrees, then its children,
    // stopping at the first failure. The load still succeeds in that case; ComputePalette later
    // refuses the bones that were left unbound.
    if (BindContainer(static_cast<AnimMeshContainer*>(visibleRoot->meshContainer)) == kOk) {
        if (!visibleRoot->sibling ||
            Succeeded(BindHierarchy(static_cast<AnimFrame*>(visibleRoot->sibling))))
            if (visibleRoot->firstChild)
                BindHierarchy(static_cast<AnimFrame*>(visibleRoot->firstChild));
    }
    return kOk;
}

// Finds each bone's frame in the skeleton by name and stores the address of its combined matrix.
// Drawing thus sees each new pose without copying, but the pointers last only as long as that
// skeleton, so a new one requires binding again. A container without a skin counts as bound.
HResult CAnimMesh::BindContainer(AnimMeshContainer* c) {
    if (!c || !c->skinInfo) return kOk;
    uint32_t bones = c->skinInfo->GetNumBones();
    delete[] c->boneFramePtrs;
    // The entries start as null, so when a bone is not found, it and the ones after it are
    // recognisably unbound.
    c->boneFramePtrs = new (std::nothrow) Mat4*[bones ? bones : 1]();
    if (!c->boneFramePtrs) return kOutOfMemory;
    for (uint32_t i = 0; i < bones; ++i) {
        XFrame* f = XFrameFind(skeletonRoot, c->skinInfo->GetBoneName(i));
        if (!f) return kFail;
        c->boneFramePtrs[i] = &static_cast<AnimFrame*>(f)->combined;
    }
    return kOk;
}

HResult CAnimMesh::BindHierarchy(AnimFrame* first) {
    HResult hr = kOk;
    // WalkFrames reports only that it stopped, so the reason is carried out through hr. The
    // matrices play no part here, hence the null parent.
    WalkFrames(first, nullptr, 0, [&](AnimFrame* f, const Mat4*) {
        hr = BindContainer(static_cast<AnimMeshContainer*>(f->meshContainer));
        return Succeeded(hr);
    });
    return hr;
}

void CAnimMesh::ResetAnimation() {
    // -1 matches no animation set index, so the next SetAnimation is not taken for a repeat and
    // ignored.
    currentAnimation = -1;
    currentTrack = 0;
    rootLockXZ = rootLockY = 0;
    if (!skeletonController) return;
    // A default-constructed description supplies the starting values that each track is put back
    // to.
    const XTrackDesc fresh;
    for (uint32_t t = 0; t < skeletonController->GetMaxNumTracks(); ++t) {
        skeletonController->UnkeyAllTrackEvents(t);
        skeletonController->SetTrackAnimationSet(t, nullptr);
        skeletonController->SetTrackEnable(t, fresh.enable);
        skeletonController->SetTrackPosition(t, fresh.position);
        skeletonController->SetTrackSpeed(t, fresh.speed);
        skeletonController->SetTrackWeight(t, fresh.weight);
    }
    skeletonController->UnkeyAllPriorityBlends();
    skeletonController->ResetTime();
}

// Cross-fades from the current track to the other one. A request for the animation already playing
// is ignored unless force is set, so callers can repeat it without restarting the motion.
void CAnimMesh::SetAnimation(int32_t set, double startOffset, double blendTime, float speed,
                             float holdTime, bool force) {
    if (set == currentAnimation && !force) return;
    if (!skeletonController) return;
    // Switches between 0 and 1, leaving the outgoing animation on its own track while it fades.
    int32_t track = (currentTrack + 1) % 2;
    float now = float(skeletonController->GetTime());
    CXAnimationSet* animSet = nullptr;
    skeletonController->GetAnimationSet(uint32_t(set), &animSet);
    skeletonController->UnkeyAllTrackEvents(track);
    skeletonController->SetTrackAnimationSet(track, animSet);
    skeletonController->SetTrackEnable(track, true);
    // The position is set before the clamp below because the sign matters. An offset of 0.3 starts
    // the track at -0.3 and the fade 0.3 s from now, when a track at speed 1 reaches its
    // beginning. An offset of -0.2 starts the track 0.2 s into the motion, and the fade begins at
    // once.
    skeletonController->SetTrackPosition(track, -startOffset);
    if (startOffset < 0) startOffset = 0;
    skeletonController->SetTrackSpeed(track, speed);
    // Both weights are keyed over the same time span, one falling to 0 while the other rises to 1.
    skeletonController->KeyTrackWeight(currentTrack, 0.0f, now + startOffset, blendTime,
                                       kTransitionLinear);
    skeletonController->KeyTrackWeight(track, 1.0f, now + startOffset, blendTime,
                                       kTransitionLinear);
    // Stops the new track just before holdTime is over, which freezes its pose. With now at 5 and
    // holdTime 1, the speed falls to 0 between 5.999 and 5.9991.
    skeletonController->KeyTrackSpeed(track, 0.0f, now + holdTime - 0.001, 0.0001,
                                      kTransitionLinear);
    if (animSet) animSet->Release();
    currentTrack = track;
    currentAnimation = set;
}

void CAnimMesh::Update(double dt) {
    if (!skeletonRoot) return;
    // The locks are counted down before the frames are posed, so a lock that runs out in this step
    // no longer affects this pose.
    rootLockXZ = CountDown(rootLockXZ, dt);
    rootLockY = CountDown(rootLockY, dt);
    // Vectors are rows here, so the factors apply from left to right: scale, turn about the
    // model's own origin, then move into place. Another order would scale or rotate the position
    // too.
    world = MatrixScaling(scale, scale, scale) * MatrixRotationY(heading - kHalfPi) *
            MatrixTranslation(position[0], position[1], position[2]);
    // The controller writes the frames' local matrices, and UpdateFrames combines them afterwards.
    // In the opposite order the drawn pose would lag one step behind.
    if (skeletonController) skeletonController->AdvanceTime(dt);
    UpdateFrames(skeletonRoot, &world);
}

// Turns local matrices into combined ones, starting from the matrix passed as root. While a lock
// runs, the frame "Bip01" is treated specially so that the animation's own travel does not move
// the model; the other frames are combined as usual and follow it.
void CAnimMesh::UpdateFrames(AnimFrame* first, const Mat4* root) {
    WalkFrames(first, root, 0, [&](AnimFrame* f, const Mat4* parent) {
        Mat4& t = f->transformationMatrix;
        if (!parent) {
            f->combined = t;
        } else if (rootLockXZ <= 0 && rootLockY <= 0) {
            f->combined = t * *parent;
        } else if (f->name && EqualsNoCase(f->name, "Bip01")) {
            // Row 3 of a matrix is its translation. Zeroing x and z keeps the animation's height
            // but drops its sideways travel: (0.4, 1.0, 0.2) becomes (0, 1.0, 0) before the parent
            // is applied.
            if (rootLockXZ > 0) {
                t.m[3][0] = 0;
                t.m[3][2] = 0;
                f->combined = t * *parent;
            }
            // With this lock alone, combined still holds the result of the previous update. Its
            // height is saved, the matrix rebuilt and the height put back: a frame that stood at
            // 1.2 stays at 1.2 although the animation now asks for 0.9.
            if (rootLockY > 0) {
                float y = f->combined.m[3][1];
                f->combined = t * *parent;
                f->combined.m[3][1] = y;
            }
        } else {
            f->combined = t * *parent;
        }
        return true;
    });
}

void CAnimMesh::SetPosition(float x, float y, float z) {
    position[0] = x;
    position[1] = y;
    position[2] = z;
}

// Resets def, then fills in the number and length of the first set whose name matches, ignoring
// case. With no match or no controller, animSet and the times keep their defaults, so the caller
// has to look at def itself to tell. The returned reference is def.
MoveDef& CAnimMesh::FindAnimation(MoveDef& def, const char* name) {
    def = MoveDef{};
    def.speed = 1.0;
    def.pairContactEnd = 100.0f;
    def.keepFacing = 0;
    if (!skeletonController || !name) return def;
    uint32_t count = skeletonController->GetMaxNumAnimationSets();
    for (uint32_t i = 0; i < count; ++i) {
        CXAnimationSet* set = nullptr;
        if (Failed(skeletonController->GetAnimationSet(i, &set))) continue;
        bool match = EqualsNoCase(set->GetName(), name);
        if (match) {
            def.animSet = int32_t(i);
            // The hit window ends with the animation unless the caller narrows it later.
            def.duration = def.hitEnd = set->GetPeriod();
        }
        // The reference is given back for a match and a miss alike, after the name and period have
        // been read and before the loop is left.
        set->Release();
        if (match) break;
    }
    return def;
}

// Fills boneMatrices for one combination. The array is shared by all containers of this model, so
// the result must be used before the next call. False means that a needed bone is unbound or out
// of range, and the palette is then only partly written.
bool CAnimMesh::ComputePalette(const AnimMeshContainer* c, const XBoneCombination& combination) {
    if (!boneMatrices || !c->boneFramePtrs || !c->boneOffsets) return false;
    uint32_t bones = c->skinInfo ? c->skinInfo->GetNumBones() : 0;
    for (uint32_t j = 0; j < c->paletteSize && j < combination.boneIds.size(); ++j) {
        uint32_t id = combination.boneIds[j];
        // An unused slot is skipped and keeps its old matrix.
        if (id == kNoEntry) continue;
        if (id >= bones || !c->boneFramePtrs[id]) return false;
        // The offset takes a vertex from the mesh's bind pose into the bone's space, and the
        // frame's combined matrix takes it on into the world. No separate world matrix is needed
        // for skinned drawing.
        boneMatrices[j] = c->boneOffsets[id] * *c->boneFramePtrs[id];
    }
    return true;
}

void CAnimMesh::Render() {
    if (!visibleRoot) return;
    // The visible tree serves only to reach the containers. Their pose comes from the skeleton
    // through the palette, so no parent matrix is passed.
    WalkFrames(visibleRoot, nullptr, 0, [&](AnimFrame* f, const Mat4*) {
        for (XMeshContainer* c = f->meshContainer; c; c = c->next)
            RenderContainer(static_cast<AnimMeshContainer*>(c));
        return true;
    });
}

void CAnimMesh::AppendShadowVolume(const ShadowLight& light, ShadowVolume& out) {
    if (!visibleRoot) return;
    WalkFrames(visibleRoot, nullptr, 0, [&](AnimFrame* f, const Mat4*) {
        for (XMeshContainer* c = f->meshContainer; c; c = c->next)
            AppendContainerVolume(static_cast<AnimMeshContainer*>(c), light, out);
        return true;
    });
}

void CAnimMesh::RenderContainer(AnimMeshContainer* c) {
    CXMesh* mesh = c->meshData.mesh;
    if (!mesh || !g_pDevice) return;
    if (!c->skinInfo || !c->boneCombinations) {
        RenderUnskinned(c);
        return;
    }
    // A model without materials has no effect; a container with unbound bones has no palette.
    // Either is left undrawn.
    GfxEffect* fx = c->materials && c->materials[0] ? c->materials[0]->effect : nullptr;
    if (!fx) return;
    uint32_t passes = 0;
    if (Failed(fx->Begin(&passes, 0))) return;
    fx->SetTexture("texL1", g_ResourceManager.GetLightCubeMap());
    fx->SetTexture("texL2", g_ResourceManager.GetShadowMap());
    for (uint32_t i = 0; i < c->boneCombinationCount; ++i) {
        const XBoneCombination& combination = (*c->boneCombinations)[i];
        // Leaves the loop and not the function, so that End still closes the effect opened by
        // Begin.
        if (!ComputePalette(c, combination)) break;
        // The combination names the material to use, while the subset to draw is the combination's
        // own index i. An attribute beyond the material list is drawn without a diffuse texture.
        CMaterial* m =
            combination.attribId < c->numMaterials ? c->materials[combination.attribId] : nullptr;
        fx->SetTexture("texL0", m ? m->diffuse : nullptr);
        fx->SetMatrixArray("mWorldMatrixArray", boneMatrices, c->paletteSize);
        // The last influence has no weight of its own, so four influences are passed as 3.
        fx->SetInt("CurNumBones", int(c->maxVertexInfluences) - 1);
        fx->BeginPass(0);
        mesh->DrawSubset(i);
        fx->EndPass();
    }
    fx->End();
}

// Skins each subset's corners as the skinning shader does: the first influences by their
// weights, the one after by what weight is left.
void CAnimMesh::AppendContainerVolume(AnimMeshContainer* c, const ShadowLight& light,
                                      ShadowVolume& out) {
    CXMesh* mesh = c->meshData.mesh;
    if (!mesh || !c->skinInfo || !c->boneCombinations) return;
    const CXMesh::VolumeData& v = mesh->Volume();
    const size_t count = mesh->positions.size();
    const bool indexed = mesh->blendIndices.size() == count;
    // When the last blend value holds the palette indices, it is not a weight and is taken off the
    // count.
    int weights = CXMesh::BlendWeights(mesh->fvf) - ((mesh->fvf & kFvfLastBetaUByte4) ? 1 : 0);
    if (mesh->blendWeights.size() != count) weights = 0;
    // The number of explicitly weighted bones; one more takes the remainder. Four influences give
    // 3, and one or none gives 0, where a single bone carries the whole vertex.
    const int influences = std::clamp(int(c->maxVertexInfluences) - 1, 0, 3);
    // Static so that the buffers keep their memory between calls. All models share them, so two
    // calls must not overlap.
    static std::vector<Vec3> positions, normals;
    static std::vector<uint32_t> posedIn;
    positions.resize(count);
    normals.resize(count);
    // Records for which combination each vertex was last posed. The adjacency list names a vertex
    // many times, and this way it is skinned once per combination, but again for another one,
    // whose palette differs.
    posedIn.assign(count, kNoEntry);
    for (uint32_t i = 0; i < c->boneCombinationCount; ++i) {
        if (!ComputePalette(c, (*c->boneCombinations)[i])) break;
        for (const XAttributeRange& r : v.table) {
            if (r.attribId != i) continue;
            // The list has six entries per face, so a range starting at face 10 begins at entry
            // 60.
            const uint32_t* adjacency = v.adjacency.data() + size_t(r.faceStart) * 6;
            for (size_t k = 0; k < size_t(r.faceCount) * 6; ++k) {
                const uint32_t at = adjacency[k];
                if (posedIn[at] == i) continue;
                posedIn[at] = i;
                auto bone = [&](int slot) -> const Mat4& {
                    uint32_t b = indexed ? mesh->blendIndices[at][slot] : 0;
                    // The index is clamped to the palette, so an odd value in the mesh cannot read
                    // past boneMatrices.
                    return boneMatrices[std::min<uint32_t>(b, kPaletteSize - 1)];
                };
                Vec3 p{}, n{};
                float last = 1;
                for (int w = 0; w < influences; ++w) {
                    // Influences for which the mesh stores no weight count as 0 and leave their
                    // share to the last bone. Stored weights of 0.5 and 0.3 with two weighted
                    // influences leave last at 0.2.
                    const float weight = w < weights ? mesh->blendWeights[at][w] : 0.0f;
                    last -= weight;
                    p += Vec3TransformCoord(mesh->positions[at], bone(w)) * weight;
                    n += Vec3TransformNormal(v.normals[at], bone(w)) * weight;
                }
                p += Vec3TransformCoord(mesh->positions[at], bone(influences)) * last;
                n += Vec3TransformNormal(v.normals[at], bone(influences)) * last;
                positions[at] = p;
                normals[at] = n;
            }
            // The volume is built before the next combination poses vertices into the same
            // buffers, which would overwrite any that both share.
            out.Build(light, positions.data(), normals.data(), adjacency, r.faceCount);
        }
    }
}

// Fixed-function drawing under `world`; lighting is on so that the material colour shows
// (the grey of a model without materials).
void CAnimMesh::RenderUnskinned(AnimMeshContainer* c) {
    // Relies on RenderContainer having checked the device and the mesh. The whole container is
    // placed by world alone; the matrix of its own frame is not applied.
    GfxDevice* d = g_pDevice;
    if (!c->xMaterials || !c->materials) return;
    d->SetTransform(TS::World, world);
    // The lighting state is remembered and put back at the end, so that later drawing is not
    // affected.
    uint32_t lighting = d->GetRenderState(RS::Lighting);
    d->SetRenderState(RS::Lighting, 1);
    for (uint32_t i = 0; i < c->numMaterials; ++i) {
        const XContainerMaterial& x = c->xMaterials[i];
        Material m;
        m.diffuse = {x.diffuse[0], x.diffuse[1], x.diffuse[2], x.diffuse[3]};
        m.ambient = {x.ambient[0], x.ambient[1], x.ambient[2], x.ambient[3]};
        m.specular = {x.specular[0], x.specular[1], x.specular[2], x.specular[3]};
        m.emissive = {x.emissive[0], x.emissive[1], x.emissive[2], x.emissive[3]};
        m.power = x.power;
        d->SetMaterial(m);
        d->SetTexture(0, c->materials[i] ? c->materials[i]->diffuse : nullptr);
        c->meshData.mesh->DrawSubset(i);
    }
    d->SetRenderState(RS::Lighting, lighting);
}
