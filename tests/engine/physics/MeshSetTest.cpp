#include "engine/physics/MeshSet.h"

#include "engine/render/MeshObject.h"

#include <gtest/gtest.h>

TEST(MeshSet, ReleaseDeletesPresentMeshesAndClearsTheirSlots) {
    CMeshSet set;
    set.meshes[0] = new CMeshObject;
    set.meshes[5] = new CMeshObject;
    set.Render();  // meshes without geometry draw nothing
    ShadowVolume volume;
    set.AppendShadowVolume(ShadowLight{}, volume);
    EXPECT_TRUE(volume.Empty());
    set.Release();
    for (CMeshObject* m : set.meshes) EXPECT_EQ(m, nullptr);
    set.Release();  // an empty set stays empty
}
