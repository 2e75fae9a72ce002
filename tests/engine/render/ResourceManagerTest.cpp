/*
 * Exercises the name-keyed caches for textures, cube maps, effects and materials by asking for
 * files and comparing the pointers that come back. The cases share one global manager, so the
 * fixture empties it before and after each test and sets the quality and fighter mode back to
 * zero. Equal pointers show that an entry was shared, and walking the linked lists from their
 * heads shows whether a request added one. Tests that change quality, files or the pool state
 * release the cache first, because a cached entry would hide the change.
 */
#include "engine/render/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "engine/render/GfxFixture.h"
#include "makedata/Image.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/Sys.h"

namespace {

// The stream closes on return, so the manager can read the file straight after the call. It does
// not create folders, so a caller makes `shaders` beforehand.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

int Count(const CResourceManager::TextureEntry* e) {
    int n = 0;
    for (; e; e = e->next) ++n;
    return n;
}

int CountDefs(const CMaterialDesc* d) {
    int n = 0;
    for (; d; d = d->next) ++n;
    return n;
}

// A std::string cannot be built from null, so an unset slot becomes visible text that can be
// compared and printed.
std::string Name(const CMaterialDesc* d, int i) {
    return d->Name(i) ? d->Name(i) : "(none)";
}

}  // namespace

class ResourceCache : public GfxFixture {
protected:
    void SetUp() override {
        GfxFixture::SetUp();
        SysSetMessageBoxesShown(false);
        // ReleaseAll leaves the quality as it was, so the quality is reset by its own assignment.
        g_ResourceManager.ReleaseAll();
        g_ResourceManager.quality = 0;
        g_ResourceManager.fighterMode = 0;
    }
    // Resources go before the base fixture is torn down. The pool flag is cleared here too, since
    // a failed ASSERT leaves a test before its own reset.
    void TearDown() override {
        g_ResourceManager.ReleaseAll();
        GfxSetDefaultPoolFull(false);
        GfxFixture::TearDown();
    }
    CResourceManager& rm = g_ResourceManager;
};

TEST_F(ResourceCache, NamesDifferingInCaseShareOneEntry) {
    GfxTexture* a = rm.GetTexture("textures\\engine\\default.jpg", nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(rm.GetTexture("TEXTURES\\Engine\\DEFAULT.JPG", nullptr), a);
    EXPECT_EQ(Count(rm.textureHead), 1);
    EXPECT_EQ(rm.textureHead->name, "textures\\engine\\default.jpg");
    EXPECT_EQ(rm.FindTexture(nullptr), nullptr);

    GfxTexture* cube = rm.GetCubeTexture("textures\\engine\\default_CM.dds", nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(cube->IsCube());
    EXPECT_EQ(rm.GetCubeTexture("Textures\\Engine\\Default_cm.DDS", nullptr), cube);
    EXPECT_EQ(Count(rm.cubeHead), 1);

    GfxEffect* e = rm.GetEffect("effects\\default.fx");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rm.GetEffect("EFFECTS\\Default.fx"), e);
    // A failed load returns null and leaves no entry behind, which the FindEffect call below
    // confirms.
    EXPECT_EQ(rm.GetEffect("effects\\none.fx"), nullptr);
    EXPECT_EQ(rm.GetEffect(""), nullptr);
    EXPECT_EQ(rm.FindEffect("effects\\none.fx"), nullptr);
}

TEST_F(ResourceCache, QualityDividesTheLoadedSize) {
    ASSERT_TRUE(WritePng(dir, "textures/big.png", Image(512, 256, {200, 100, 50, 255})));
    struct Case {
        int quality, width, height;
    } cases[] = {{0, 512, 256}, {1, 256, 128}, {2, 128, 64}, {3, 64, 32}};
    for (const Case& c : cases) {
        // Without this release the second case would get the cached 512-wide texture back. Each
        // quality step halves both sides: quality 2 turns 512x256 into 128x64.
        rm.ReleaseAll();
        rm.quality = c.quality;
        GfxTexture* t = rm.GetTexture("textures\\big.png", nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->Width(), c.width) << c.quality;
        EXPECT_EQ(t->Height(), c.height) << c.quality;
        EXPECT_GT(t->Levels(), 1);
    }
    // Through a material, the world quality applies to the diffuse texture; the quality
    // stays after the release.
    rm.ReleaseAll();
    // GetMaterial copies the world setting into `quality`. The shadow setting of 1 would give a
    // 256-wide lightmap, but the name is already cached from the diffuse load at 128, so the
    // lightmap shares that size.
    g_VideoSettings.worldTextureQuality = 2;
    g_VideoSettings.shadowTextureQuality = 1;
    CMaterial* m =
        rm.GetMaterial("textures\\big.png", "textures\\big.png", nullptr, nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->diffuse->Width(), 128);
    EXPECT_EQ(m->diffuse->Height(), 64);
    EXPECT_EQ(m->lightmap, m->diffuse);  // the same name is one cache entry
    rm.ReleaseAll();
    EXPECT_EQ(rm.quality, 2);
}

TEST_F(ResourceCache, ShaderDefinitionRedirectsAMaterial) {
    ASSERT_TRUE(WriteJpg(dir, "meshes/my_SL.jpg", Image(8, 8, {9, 9, 9, 255})));
    ASSERT_TRUE(WriteJpg(dir, "meshes/my_L.jpg", Image(8, 8, {99, 99, 99, 255})));
    ASSERT_EQ(system("mkdir -p shaders"), 0);
    // The five words are the key, lightmap, specular level, cube map and effect, in GetMaterial's
    // argument order. The key matches whatever its case. In this test the slots written x end at
    // the defaults, the slot written y takes the caller's texture, and the effect named here
    // replaces the caller's.
    WriteFile("shaders/walls.sha", "Meshes\\Wall.jpg x y x effects\\dynamic.fx\n");
    rm.LoadShaderDefs();
    ASSERT_EQ(CountDefs(rm.shaderDefHead), 1);
    CMaterial* m = rm.GetMaterial("meshes\\WALL.jpg", "meshes\\my_L.jpg", "meshes\\my_SL.jpg",
                                  "textures\\engine\\my_CM.dds", "effects\\default.fx");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->diffuse, rm.GetTexture("textures\\engine\\default.jpg", nullptr));
    EXPECT_EQ(m->lightmap, rm.GetTexture("textures\\engine\\default_L.jpg", nullptr));
    EXPECT_EQ(m->specularLevel, rm.GetTexture("meshes\\my_SL.jpg", nullptr));
    EXPECT_EQ(m->cube, rm.GetCubeTexture("textures\\engine\\default_CM.dds", nullptr));
    EXPECT_EQ(m->effect, rm.GetEffect("effects\\dynamic.fx"));
    // The lightmap file exists, so a null here shows that the overridden argument was never
    // loaded. This must run before the second material below, which does load it.
    EXPECT_EQ(rm.FindTexture("meshes\\my_L.jpg"), nullptr);
    EXPECT_EQ(rm.FindEffect("effects\\default.fx"), nullptr);
    // The definition itself is untouched by the request.
    EXPECT_EQ(Name(rm.shaderDefHead, 2), "y");

    // Without a definition the arguments are used, and each request is a new material.
    CMaterial* plain = rm.GetMaterial("meshes\\other.jpg", "meshes\\my_L.jpg", nullptr, nullptr,
                                      "effects\\default.fx");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->lightmap, rm.GetTexture("meshes\\my_L.jpg", nullptr));
    EXPECT_EQ(plain->effect, rm.GetEffect("effects\\default.fx"));
    EXPECT_NE(rm.GetMaterial("meshes\\other.jpg", nullptr, nullptr, nullptr, nullptr), plain);
}

TEST_F(ResourceCache, ShaderFilesInGroupsOfFive) {
    ASSERT_EQ(system("mkdir -p shaders"), 0);
    // Written out of order and in mixed case: the search lists them by name without regard
    // to case, so a.sha comes before B.sha.
    WriteFile("shaders/B.sha", "k1 z z z z k3 x x x x");
    // The last group has two words of five, so its other slots keep the previous group's values:
    // k2 gets a2, then b1, c1 and d1. In the other file an x is stored as no name at all.
    WriteFile("shaders/a.sha", "k1 a1 b1 c1 d1\nk2 a2");
    rm.LoadShaderDefs();
    ASSERT_EQ(CountDefs(rm.shaderDefHead), 4);
    const char* expected[4][5] = {{"k1", "a1", "b1", "c1", "d1"},
                                  {"k2", "a2", "b1", "c1", "d1"},
                                  {"k1", "z", "z", "z", "z"},
                                  {"k3", "(none)", "(none)", "(none)", "(none)"}};
    const CMaterialDesc* d = rm.shaderDefHead;
    for (int i = 0; i < 4; ++i, d = d->next)
        for (int n = 0; n < 5; ++n) EXPECT_EQ(Name(d, n), expected[i][n]) << i << "," << n;
    // Both files define k1. The search takes the first match in list order, so the definition from
    // a.sha wins over the one with z.
    EXPECT_EQ(Name(rm.FindShaderDef("K1"), 1), "a1");
    rm.LoadShaderDefs();
    EXPECT_EQ(CountDefs(rm.shaderDefHead), 4);  // replaced, not added
    std::remove("shaders/a.sha");
    std::remove("shaders/B.sha");
    rm.LoadShaderDefs();
    EXPECT_EQ(rm.shaderDefHead, nullptr);
}

TEST_F(ResourceCache, EmptyKeysAndMissingFiles) {
    EXPECT_EQ(rm.GetMaterial("", nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(rm.GetMaterial(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(rm.materialHead, nullptr);

    // Missing and unreadable files fall back to the slot's default.
    WriteFile("broken.jpg", "\xFF\xD8\xFF\xE0 not really");
    // These two files exist but hold no complete image, so they test a failed decode, while the
    // first name in the loop tests a missing file.
    WriteFile("broken.dds", "DDS \x7C");
    GfxTexture* def = rm.GetTexture("textures\\engine\\default.jpg", nullptr);
    for (const char* name : {"meshes\\nothing.jpg", "broken.jpg", "broken.dds"})
        EXPECT_EQ(rm.GetTexture(name, "textures\\engine\\default.jpg"), def) << name;
    // The failed names share the default's entry and add none of their own.
    EXPECT_EQ(Count(rm.textureHead), 1);
    EXPECT_EQ(rm.GetTexture("meshes\\nothing.jpg", "meshes\\nor-this.jpg"), nullptr);

    // A missing effect does not stop a material from being made, but a missing diffuse texture
    // does, as the last part shows.
    CMaterial* m =
        rm.GetMaterial("meshes\\nothing.jpg", nullptr, nullptr, nullptr, "effects\\none.fx");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->diffuse, def);
    EXPECT_EQ(m->effect, nullptr);

    // Without the default, a material has no diffuse texture and is not made.
    rm.ReleaseAll();
    // The release above matters, since a cached default would still be found after the rename. The
    // checks that follow are EXPECTs, so a failure still reaches the rename back.
    ASSERT_EQ(std::rename("textures/engine/default.jpg", "away.jpg"), 0);
    EXPECT_EQ(rm.GetMaterial("meshes\\nothing.jpg", nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(rm.materialHead, nullptr);
    ASSERT_EQ(std::rename("away.jpg", "textures/engine/default.jpg"), 0);
}

TEST_F(ResourceCache, FullVideoMemoryRetriesInTheManagedPool) {
    GfxSetDefaultPoolFull(true);
    GfxTexture* t = rm.GetTexture("textures\\engine\\default_SL.jpg", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPool(), Pool::Managed);
    GfxSetDefaultPoolFull(false);
    // Dropping the managed copy forces a new load, which goes to the default pool now that it has
    // room again.
    rm.ReleaseAll();
    t = rm.GetTexture("textures\\engine\\default_SL.jpg", nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetPool(), Pool::Default);
}

TEST_F(ResourceCache, LocationMapsAndRelease) {
    rm.SetLightCubeMap("maps\\none_CM.dds");
    rm.SetSpecularCubeMap(nullptr);
    rm.SetShadowMap("maps\\none.jpg");
    EXPECT_EQ(rm.GetLightCubeMap(),
              rm.GetCubeTexture("textures\\engine\\default_LightCM.dds", nullptr));
    EXPECT_EQ(rm.GetSpecularCubeMap(),
              rm.GetCubeTexture("textures\\engine\\default_SpecularCM.dds", nullptr));
    EXPECT_EQ(rm.GetShadowMap(), rm.GetTexture("textures\\engine\\default_L.jpg", nullptr));
    // The comparisons above would also pass if both sides were null, so this rules that out for
    // the light map.
    EXPECT_NE(rm.GetLightCubeMap(), nullptr);
    rm.GetEffect("effects\\dynamic.fx");
    // No file is called k, but the default diffuse texture lets the material be made, so the
    // material list has something to release.
    rm.GetMaterial("k", nullptr, nullptr, nullptr, nullptr);
    rm.ReleaseAll();
    EXPECT_EQ(rm.textureHead, nullptr);
    EXPECT_EQ(rm.cubeHead, nullptr);
    EXPECT_EQ(rm.effectHead, nullptr);
    EXPECT_EQ(rm.materialHead, nullptr);
    // The location maps are cleared along with the lists, otherwise they would point at released
    // textures.
    EXPECT_EQ(rm.GetLightCubeMap(), nullptr);
    EXPECT_EQ(rm.GetShadowMap(), nullptr);
}
