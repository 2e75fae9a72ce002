/*
 * Generates the skeleton, fighter models and portraits once into a temporary working folder, then
 * examines them from several sides. One test loads the models through CAnimMesh, the next reads
 * the raw scene files, another compares textures built in memory, and the last decodes the
 * portrait images. The tests share the written files and only read them. If writing failed, each
 * test stops in SetUp.
 */
#include "engine/render/AnimMesh.h"
#include "makedata/FighterModels.h"
#include "makedata/MakeData.h"
#include "platform/fs/Path.h"
#include "platform/xfile/XScene.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace {

// The model of each fighter type as the fighter loads it (type 13 under both spellings).
const char* kModelPaths[] = {
    "meshes\\Fighters\\skin\\skin.x",         "meshes\\Fighters\\dres\\dres.x",
    "meshes\\Fighters\\metal\\metalowiec.x",  "meshes\\Fighters\\kibol\\kibol.x",
    "meshes\\Fighters\\ziomal\\ziomal.x",     "meshes\\Fighters\\punk\\punk.x",
    "meshes\\Fighters\\skin2\\skin.x",        "meshes\\Fighters\\dres2\\dres.x",
    "meshes\\Fighters\\metal2\\metalowiec.x", "meshes\\Fighters\\kibol2\\kibol.x",
    "meshes\\Fighters\\ziomal2\\ziomal.x",    "meshes\\Fighters\\punk2\\punk.x",
    "meshes\\Fighters\\zul\\zul.x",           "meshes\\Fighters\\kmiot\\kmiot.x",
    "meshes\\Fighters\\Kmiot\\kmiot.x",
};

// Base names of the portrait files, in the order of the model paths above but with the last type
// listed once.
const char* kPortraits[] = {"skin1", "dres1",  "metal1", "kibol1", "ziom1", "punk1", "skin2",
                            "dres2", "metal2", "kibol2", "ziom2",  "punk2", "zul",   "kmiot"};

// Holds the generated files for the whole suite, as static members, so that they are not built
// again for each test.
class FighterModelData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        cwd = std::make_unique<ScopedWorkingDir>();
        // Stops at the first writer that fails and keeps the outcome in a flag, which SetUp
        // asserts before each test.
        written = cwd->ok && WriteSkeleton(cwd->dir) && WriteFighterModels(cwd->dir) &&
                  WritePortraits(cwd->dir);
    }
    // Ends the temporary working folder together with the suite, instead of leaving it to static
    // destruction.
    static void TearDownTestSuite() { cwd.reset(); }
    void SetUp() override { ASSERT_TRUE(written); }
    static std::unique_ptr<ScopedWorkingDir> cwd;
    static bool written;
};
std::unique_ptr<ScopedWorkingDir> FighterModelData::cwd;
bool FighterModelData::written = false;

// Loaded the way the game loads a fighter: the skeleton once, then each model bound to it.
TEST_F(FighterModelData, EveryModelLoadsAndBindsToTheSkeleton) {
    // One mesh object takes all the models in turn, because the skeleton from the first load has
    // to stay for the others.
    CAnimMesh mesh;
    bool first = true;
    for (const char* path : kModelPaths) {
        // The second argument is false for the first path and true from then on.
        ASSERT_TRUE(Succeeded(mesh.LoadModel(path, !first))) << path;
        first = false;
        // The cast keeps a null pointer null, so the check after it still works.
        auto* c = static_cast<AnimMeshContainer*>(mesh.visibleRoot->meshContainer);
        ASSERT_NE(c, nullptr) << path;
        ASSERT_NE(c->skinInfo, nullptr) << path;
        uint32_t bones = c->skinInfo->GetNumBones();
        EXPECT_GE(bones, 20u) << path;
        for (uint32_t b = 0; b < bones; ++b) {
            // Bones are matched by name: each one in the skin needs a frame of that name in the
            // skeleton, and the loaded container must hold a pointer for it.
            EXPECT_NE(XFrameFind(mesh.skeletonRoot, c->skinInfo->GetBoneName(b)), nullptr)
                << path << " " << c->skinInfo->GetBoneName(b);
            EXPECT_NE(c->boneFramePtrs[b], nullptr) << path;
        }
        EXPECT_LE(c->paletteSize, 26u);
        EXPECT_LE(c->maxVertexInfluences, 4u);
        ASSERT_NE(c->boneCombinations, nullptr);
        for (const XBoneCombination& bc : *c->boneCombinations) {
            uint32_t used = 0;
            // UINT32_MAX marks an empty palette slot, so only real bones are counted against the
            // limit.
            for (uint32_t id : bc.boneIds)
                if (id != UINT32_MAX) ++used;
            EXPECT_LE(used, 26u) << path;
        }
    }
}

// Read back from the files: every vertex fully weighted by at most four bones, the texture
// beside the model.
TEST_F(FighterModelData, FilesHoldWeightedSkinsAndTheirTextures) {
    for (const char* path : kModelPaths) {
        XSceneData scene;
        ASSERT_TRUE(XLoadScene(path, scene)) << path;
        ASSERT_EQ(scene.frames.size(), 1u);
        ASSERT_EQ(scene.frames[0].meshes.size(), 1u);
        const XMeshData& m = scene.frames[0].meshes[0];
        ASSERT_TRUE(m.hasSkin);
        EXPECT_GT(m.indices.size() / 3, 800u) << path;
        EXPECT_EQ(m.normals.size(), m.positions.size());
        ASSERT_EQ(m.tex[0].size(), m.positions.size());
        // The file lists vertices per bone; these arrays gather the weights per vertex. A vertex
        // that no bone names keeps the sum 0 and fails the check below.
        std::vector<float> sum(m.positions.size(), 0);
        std::vector<int> count(m.positions.size(), 0);
        for (const XSkinBone& b : m.bones)
            for (size_t i = 0; i < b.vertices.size(); ++i) {
                sum[b.vertices[i]] += b.weights[i];
                ++count[b.vertices[i]];
            }
        for (size_t v = 0; v < sum.size(); ++v) {
            ASSERT_NEAR(sum[v], 1, 1e-4) << path << " vertex " << v;
            ASSERT_LE(count[v], 4) << path << " vertex " << v;
        }
        ASSERT_EQ(m.materials.size(), 1u);
        std::string p = path;
        // Keeps the folder with its last backslash and appends the name stored in the material, so
        // the file must lie beside its model.
        std::string texture =
            p.substr(0, p.find_last_of('\\') + 1) + m.materials[0].textureFilename;
        EXPECT_TRUE(FileExists(texture.c_str())) << texture;
    }
}

// Each type looks like itself: its texture differs from every other one, its second variant
// from its first.
TEST_F(FighterModelData, TypesAndTheirSecondVariantsLookDifferent) {
    std::vector<FighterModel> models = BuildFighterModels();
    ASSERT_EQ(models.size(), 14u);
    // Returns the share of pixels whose three channel differences add up to more than 60: 30 + 20
    // + 20 counts, 20 + 20 + 20 does not. The images must be of equal size, as one index walks
    // both.
    auto difference = [](const Image& a, const Image& b) {
        size_t differ = 0;
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            int d = std::abs(a.pixels[i].r - b.pixels[i].r) +
                    std::abs(a.pixels[i].g - b.pixels[i].g) +
                    std::abs(a.pixels[i].b - b.pixels[i].b);
            if (d > 60) ++differ;
        }
        return float(differ) / float(a.pixels.size());
    };
    // Compares each pair once, 14 * 13 / 2 = 91 pairs, which includes each type with its second
    // variant.
    for (size_t i = 0; i < models.size(); ++i)
        for (size_t j = i + 1; j < models.size(); ++j)
            EXPECT_GT(difference(models[i].image, models[j].image), 0.25f) << i << " and " << j;
}

TEST_F(FighterModelData, PortraitsShowTheFighterOnClearGround) {
    for (const char* name : kPortraits) {
        std::string path = cwd->dir + "/textures/loading/" + name + ".png";
        int w = 0, h = 0, n = 0;
        // The last argument asks for four channels whatever the file holds, so alpha is the fourth
        // byte of each pixel.
        stbi_uc* px = stbi_load(path.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr) << path;
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 768);
        auto alpha = [&](int x, int y) { return px[(size_t(y) * w + x) * 4 + 3]; };
        // Both upper corners have to be fully transparent, which a filled background would not be.
        EXPECT_EQ(alpha(0, 0), 0) << name;
        EXPECT_EQ(alpha(w - 1, 0), 0) << name;
        size_t opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) opaque += alpha(x, y) == 255;
        // The figure fills a good part of the picture, not all of it.
        EXPECT_GT(opaque, size_t(w) * h / 8) << name;
        // For 512 by 768 pixels the two bounds are 49152 and 294912 opaque pixels out of 393216.
        EXPECT_LT(opaque, size_t(w) * h * 3 / 4) << name;
        // The pixels belong to stb_image and are freed by hand; alpha reads them through px, so it
        // must not be called after this.
        stbi_image_free(px);
    }
}

}  // namespace
