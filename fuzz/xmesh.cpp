// Static meshes as the arena loads them: every mesh of a .x file merged into one.
#include "FuzzSupport.h"
#include "platform/xfile/XMesh.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInputFile file("mesh.x", data, size);
    CXMesh* mesh = nullptr;
    std::vector<XMaterial> materials;
    if (Succeeded(XLoadMeshFromFile("mesh.x", kMeshManaged, &mesh, &materials))) mesh->Release();
    return 0;
}
