#include "engine/physics/MeshSet.h"

#include "engine/render/MeshObject.h"

void CMeshSet::Render() {
    for (CMeshObject* m : meshes)
        if (m) m->Render();
}

void CMeshSet::AppendShadowVolume(const ShadowLight& light, ShadowVolume& out) {
    for (CMeshObject* m : meshes)
        if (m) m->AppendShadowVolume(light, out);
}

void CMeshSet::Release() {
    for (CMeshObject*& m : meshes) {
        if (!m) continue;
        m->Release();
        delete m;
        m = nullptr;
    }
}
