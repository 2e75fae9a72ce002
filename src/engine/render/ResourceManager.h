#pragma once
// The cache of textures, cube textures, effects, materials and shader definitions of a match.
// Names are compared without regard to ASCII letter case; each entry keeps the name it was
// first requested with. Nothing is evicted before ReleaseAll.
#include <string>

#include "platform/math/Math3D.h"

class GfxTexture;
class GfxEffect;

// A shader definition: five names, each owned or null (none).
class CMaterialDesc {
public:
    CMaterialDesc(const char* key, const char* lightmap, const char* specularLevel,
                  const char* cubeMap, const char* effect);
    CMaterialDesc(const CMaterialDesc& other);
    CMaterialDesc& operator=(const CMaterialDesc&) = delete;
    ~CMaterialDesc();
    // Name i: 0 key, 1 lightmap, 2 specular level, 3 cube map, 4 effect.
    const char* Name(int i) const { return names[i]; }
    void SetName(int i, const char* value);

    char* names[5] = {};
    CMaterialDesc* next = nullptr;
};

// What a mesh subset draws with; everything is borrowed from the caches.
struct CMaterial {
    GfxTexture* diffuse = nullptr;
    GfxTexture* lightmap = nullptr;
    GfxTexture* specularLevel = nullptr;
    GfxTexture* cube = nullptr;
    GfxEffect* effect = nullptr;
    CMaterial* next = nullptr;
};

class CResourceManager {
public:
    struct TextureEntry {
        GfxTexture* texture = nullptr;
        std::string name;
        TextureEntry* next = nullptr;
    };
    struct EffectEntry {
        GfxEffect* effect = nullptr;
        std::string name;
        EffectEntry* next = nullptr;
    };

    ~CResourceManager() { ReleaseAll(); }

    // Cached or newly loaded; a failed load tries the fallback (without a further one).
    GfxTexture* GetTexture(const char* name, const char* fallback);
    GfxTexture* GetCubeTexture(const char* name, const char* fallback);
    GfxEffect* GetEffect(const char* name);
    // A new material each call (null for an empty key or without a diffuse texture). A shader
    // definition keyed like `key` replaces the arguments; its "y" names take the argument.
    CMaterial* GetMaterial(const char* key, const char* lightmap, const char* specularLevel,
                           const char* cube, const char* effect);
    CMaterial* CreateMaterial(const CMaterialDesc& desc);

    void SetLightCubeMap(const char* name);
    void SetSpecularCubeMap(const char* name);
    void SetShadowMap(const char* name);
    GfxTexture* GetLightCubeMap() const { return lightCubeMap; }
    GfxTexture* GetSpecularCubeMap() const { return specularCubeMap; }
    GfxTexture* GetShadowMap() const { return shadowMap; }

    // Replaces the shader definitions with those of every shaders\*.sha file.
    void LoadShaderDefs();
    void ReleaseAll();

    void SetFloatAll(const char* parameter, float value);
    void SetVectorAll(const char* parameter, const Vec4& value);
    void SetVector3All(const char* parameter, const Vec3& value);
    void SetMatrixAll(const char* parameter, const Mat4& value);

    TextureEntry* FindTexture(const char* name) const;
    TextureEntry* FindCubeTexture(const char* name) const;
    EffectEntry* FindEffect(const char* name) const;
    CMaterialDesc* FindShaderDef(const char* name) const;

    TextureEntry* textureHead = nullptr;
    TextureEntry* textureTail = nullptr;
    CMaterialDesc* shaderDefHead = nullptr;
    CMaterialDesc* shaderDefTail = nullptr;
    EffectEntry* effectHead = nullptr;
    EffectEntry* effectTail = nullptr;
    CMaterial* materialHead = nullptr;
    CMaterial* materialTail = nullptr;
    TextureEntry* cubeHead = nullptr;
    TextureEntry* cubeTail = nullptr;
    GfxTexture* specularCubeMap = nullptr;
    GfxTexture* lightCubeMap = nullptr;
    GfxTexture* shadowMap = nullptr;
    uint8_t fighterMode = 0;  // fighter materials take the fighter texture quality
    int32_t quality = 0;      // size reduction of the next texture load, 0..3

private:
    GfxTexture* LoadTexture(const char* name);
    void FreeShaderDefs();
};

extern CResourceManager g_ResourceManager;
