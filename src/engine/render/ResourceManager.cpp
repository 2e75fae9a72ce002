/*
 * Loads textures, cube maps and effects by file name, keeps each in a linked list so that a later
 * request gets the same object, and combines them into materials. GetMaterial resolves a key
 * through the definitions read by LoadShaderDefs, so those must be loaded first to have effect,
 * and CreateMaterial then fetches the parts. The lists own the device objects; materials and the
 * shared maps only point at them, and ReleaseAll ends the life of them all. The Set...All methods
 * pass one parameter to every loaded effect.
 */
#include "engine/render/ResourceManager.h"

#include <cstdio>
#include <cstring>

#include "Config.h"
#include "engine/render/Render.h"
#include "platform/fs/Path.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Effect.h"
#include "platform/sys/Sys.h"
#include "platform/text/Text.h"

CResourceManager g_ResourceManager;

namespace {

constexpr const char* kDefaultDiffuse = "textures\\engine\\default.jpg";
constexpr const char* kDefaultLightmap = "textures\\engine\\default_L.jpg";
constexpr const char* kDefaultSpecular = "textures\\engine\\default_SL.jpg";
constexpr const char* kDefaultCube = "textures\\engine\\default_CM.dds";
constexpr const char* kDefaultLightCube = "textures\\engine\\default_LightCM.dds";
constexpr const char* kDefaultSpecularCube = "textures\\engine\\default_SpecularCM.dds";

// Null and the empty string both become null, so a missing name has a single form. The caller owns
// the copy and frees it with delete[].
char* CopyName(const char* s) {
    if (!s || !*s) return nullptr;
    size_t n = std::strlen(s);
    char* c = new char[n + 1];
    std::memcpy(c, s, n + 1);
    return c;
}

bool Empty(const char* s) {
    return !s || !*s;
}

// A linear search that ignores case. The first match wins, so of two entries with equal names the
// later one is never reached.
template <typename Entry>
Entry* FindIn(Entry* head, const char* name) {
    if (!name) return nullptr;
    for (Entry* e = head; e; e = e->next)
        if (EqualsNoCase(e->name, name)) return e;
    return nullptr;
}

// Adds at the end in constant time. head and tail are either both null or both set, and e must
// arrive with a null next, since it becomes the last entry.
template <typename Entry>
void Append(Entry*& head, Entry*& tail, Entry* e) {
    if (tail)
        tail->next = e;
    else
        head = e;
    tail = e;
}

// Deletes every entry of a list after releasing what it holds.
template <typename Entry, typename Release>
void FreeList(Entry*& head, Entry*& tail, Release release) {
    while (head) {
        // Read before the delete, as the link is stored in the entry itself.
        Entry* next = head->next;
        release(head);
        delete head;
        head = next;
    }
    tail = nullptr;
}

GfxTexture* LoadCube(const char* name) {
    if (Empty(name) || !g_pDevice) return nullptr;
    GfxTexture* t = nullptr;
    return Succeeded(GfxCreateCubeTextureFromFile(g_pDevice, name, &t)) ? t : nullptr;
}

}  // namespace

// The order is fixed and CreateMaterial relies on it: 0 the key or diffuse texture, 1 lightmap, 2
// specular level, 3 cube map, 4 effect.
CMaterialDesc::CMaterialDesc(const char* key, const char* lightmap, const char* specularLevel,
                             const char* cubeMap, const char* effect) {
    const char* in[5] = {key, lightmap, specularLevel, cubeMap, effect};
    for (int i = 0; i < 5; ++i) names[i] = CopyName(in[i]);
}

// Copies the strings themselves, because each object deletes its own. The link to the next
// definition is not taken over.
CMaterialDesc::CMaterialDesc(const CMaterialDesc& o) {
    for (int i = 0; i < 5; ++i) names[i] = CopyName(o.names[i]);
}

CMaterialDesc::~CMaterialDesc() {
    for (char* n : names) delete[] n;
}

void CMaterialDesc::SetName(int i, const char* value) {
    // Copied before the old name is deleted, so value may point into the name it replaces.
    char* copy = CopyName(value);
    delete[] names[i];
    names[i] = copy;
}

CResourceManager::TextureEntry* CResourceManager::FindTexture(const char* name) const {
    return FindIn(textureHead, name);
}
CResourceManager::TextureEntry* CResourceManager::FindCubeTexture(const char* name) const {
    return FindIn(cubeHead, name);
}
CResourceManager::EffectEntry* CResourceManager::FindEffect(const char* name) const {
    return FindIn(effectHead, name);
}
CMaterialDesc* CResourceManager::FindShaderDef(const char* name) const {
    if (!name) return nullptr;
    // A definition whose first token was "x" has a null key and has to be skipped here.
    for (CMaterialDesc* d = shaderDefHead; d; d = d->next)
        if (d->names[0] && EqualsNoCase(d->names[0], name)) return d;
    return nullptr;
}

GfxTexture* CResourceManager::LoadTexture(const char* name) {
    if (!g_pDevice || !FileExists(name)) return nullptr;
    ImageInfo info;
    if (Failed(GfxGetImageInfo(name, info))) return nullptr;
    // Values outside 0..3 are taken as the nearest of them.
    int q = quality < 0 ? 0 : (quality > 3 ? 3 : quality);
    // A side divided down to nothing keeps the file's size, as the loader takes 0 to mean.
    int w = info.width >> q, h = info.height >> q;
    // Each quality step halves both sides: 1024 x 512 at step 2 loads as 256 x 128. For a 4 x 256
    // image at step 3 the width becomes 0 and is put back to 4, while the height is 32.
    if (w < 1) w = info.width;
    if (h < 1) h = info.height;
    GfxTexture* t = nullptr;
    HResult hr = GfxCreateTextureFromFile(g_pDevice, name, w, h, 0, Pool::Default, &t);
    // When the default pool has no room, the same texture is tried once more in the managed pool;
    // other errors are not retried.
    if (hr == kOutOfMemory)
        hr = GfxCreateTextureFromFile(g_pDevice, name, w, h, 0, Pool::Managed, &t);
    return Succeeded(hr) ? t : nullptr;
}

// A cached texture is returned as it was first loaded, whatever the quality is now. Failures are
// not remembered, so a missing file is tried again on each request. The fallback is cached under
// its own name, and as it is requested without a fallback of its own, the recursion stops after
// one step.
GfxTexture* CResourceManager::GetTexture(const char* name, const char* fallback) {
    if (!Empty(name))
        if (TextureEntry* e = FindTexture(name)) return e->texture;
    if (GfxTexture* t = LoadTexture(name)) {
        Append(textureHead, textureTail, new TextureEntry{t, name, nullptr});
        return t;
    }
    return fallback ? GetTexture(fallback, nullptr) : nullptr;
}

// Works as GetTexture does, but with a list of its own and without the quality reduction.
GfxTexture* CResourceManager::GetCubeTexture(const char* name, const char* fallback) {
    if (!Empty(name))
        if (TextureEntry* e = FindCubeTexture(name)) return e->texture;
    if (GfxTexture* t = LoadCube(name)) {
        Append(cubeHead, cubeTail, new TextureEntry{t, name, nullptr});
        return t;
    }
    return fallback ? GetCubeTexture(fallback, nullptr) : nullptr;
}

GfxEffect* CResourceManager::GetEffect(const char* name) {
    if (Empty(name)) return nullptr;
    if (EffectEntry* e = FindEffect(name)) return e->effect;
    GfxEffect* effect = nullptr;
    if (!g_pDevice || Failed(GfxEffect::CreateFromFile(g_pDevice, name, &effect))) return nullptr;
    // Starting from -1 searches from the first technique. An effect with no technique the device
    // can run is deleted and never enters the list, so every cached effect has one selected.
    int t = effect->FindNextValidTechnique(-1);
    if (t < 0 || Failed(effect->SetTechnique(t))) {
        delete effect;
        return nullptr;
    }
    Append(effectHead, effectTail, new EffectEntry{effect, name, nullptr});
    return effect;
}

CMaterial* CResourceManager::GetMaterial(const char* key, const char* lightmap,
                                         const char* specularLevel, const char* cube,
                                         const char* effect) {
    if (Empty(key)) return nullptr;
    const char* args[5] = {key, lightmap, specularLevel, cube, effect};
    if (CMaterialDesc* def = FindShaderDef(key)) {
        // Works on a copy, so that the stored definition keeps its "y" marks for the next caller.
        // With the tokens wall y x y e.fx, the lightmap and cube map come from the arguments, the
        // specular level stays null and gets the default, and the effect is e.fx. The loop starts
        // at 1 because name 0 is the key.
        CMaterialDesc copy(*def);
        for (int i = 1; i < 5; ++i)
            if (copy.names[i] && std::strcmp(copy.names[i], "y") == 0) copy.SetName(i, args[i]);
        return CreateMaterial(copy);
    }
    CMaterialDesc desc(key, lightmap, specularLevel, cube, effect);
    return CreateMaterial(desc);
}

// Materials are not shared: each call makes a new one, even for equal names. The effect may stay
// null, so users of a material have to allow for that.
CMaterial* CResourceManager::CreateMaterial(const CMaterialDesc& desc) {
    const VideoSettings& v = g_VideoSettings;
    auto* m = new CMaterial;
    // LoadTexture reads this member, so it has to be set before each request. For the world,
    // lightmaps follow the shadow setting and the other textures the world setting; in fighter
    // mode one setting serves all.
    quality = fighterMode ? v.fighterTextureQuality : v.worldTextureQuality;
    m->diffuse = GetTexture(desc.names[0], kDefaultDiffuse);
    quality = fighterMode ? v.fighterTextureQuality : v.shadowTextureQuality;
    m->lightmap = GetTexture(desc.names[1], kDefaultLightmap);
    quality = fighterMode ? v.fighterTextureQuality : v.worldTextureQuality;
    m->specularLevel = GetTexture(desc.names[2], kDefaultSpecular);
    m->cube = GetCubeTexture(desc.names[3], kDefaultCube);
    m->effect = GetEffect(desc.names[4]);
    // Reached only when the default diffuse texture could not be had either. Textures already
    // fetched stay in their lists, so deleting the material loses nothing.
    if (!m->diffuse) {
        delete m;
        return nullptr;
    }
    Append(materialHead, materialTail, m);
    return m;
}

void CResourceManager::SetLightCubeMap(const char* name) {
    lightCubeMap = GetCubeTexture(name, kDefaultLightCube);
}

void CResourceManager::SetSpecularCubeMap(const char* name) {
    specularCubeMap = GetCubeTexture(name, kDefaultSpecularCube);
}

void CResourceManager::SetShadowMap(const char* name) {
    // The quality is not set here, so a first load uses whatever value was set last.
    shadowMap = GetTexture(name, kDefaultLightmap);
}

void CResourceManager::FreeShaderDefs() {
    FreeList(shaderDefHead, shaderDefTail, [](CMaterialDesc*) {});
}

void CResourceManager::LoadShaderDefs() {
    // Makes a repeated load replace the definitions instead of adding to them.
    FreeShaderDefs();
    std::vector<FindEntry> found = FsFind("shaders\\*.sha");
    // A short last group keeps, for the names it lacks, those read last before them.
    char tokens[5][256] = {};
    for (const FindEntry& f : found) {
        if (f.isDirectory) continue;
        std::string path = "shaders\\" + f.name;
        FILE* file = FsOpen(path, FileKind::Shader);
        if (!file) {
            SysMessageBox(nullptr, "Nie znaleziono pliku", path, MsgBoxOk);
            continue;
        }
        // Five tokens separated by white space make one definition, regardless of line ends. The
        // width of 255 leaves room for the terminator in each 256-byte buffer.
        while (std::fscanf(file, "%255s", tokens[0]) == 1) {
            for (int i = 1; i < 5; ++i)
                if (std::fscanf(file, "%255s", tokens[i]) != 1) break;
            const char* n[5];
            // "x" means no name. The pointers refer to tokens, which the next group overwrites;
            // that works because CMaterialDesc copies them.
            for (int i = 0; i < 5; ++i)
                n[i] = std::strcmp(tokens[i], "x") == 0 ? nullptr : tokens[i];
            Append(shaderDefHead, shaderDefTail, new CMaterialDesc(n[0], n[1], n[2], n[3], n[4]));
        }
        std::fclose(file);
    }
}

// After this, every texture, effect and material pointer handed out earlier is dangling. The
// definitions go too, so LoadShaderDefs has to run again before keys resolve through them.
void CResourceManager::ReleaseAll() {
    FreeList(cubeHead, cubeTail, [](TextureEntry* e) { delete e->texture; });
    FreeShaderDefs();
    FreeList(effectHead, effectTail, [](EffectEntry* e) { delete e->effect; });
    FreeList(textureHead, textureTail, [](TextureEntry* e) { delete e->texture; });
    // Only the materials themselves are deleted; their textures and effects belonged to the lists
    // freed above.
    FreeList(materialHead, materialTail, [](CMaterial*) {});
    // These pointed into the lists just freed.
    specularCubeMap = lightCubeMap = shadowMap = nullptr;
}

// Reaches only effects loaded by now, so one loaded later has no value until the next call.
// Results are ignored, and an effect that lacks the parameter does not stop the walk.
void CResourceManager::SetFloatAll(const char* parameter, float value) {
    for (EffectEntry* e = effectHead; e; e = e->next) e->effect->SetFloat(parameter, value);
}

void CResourceManager::SetVectorAll(const char* parameter, const Vec4& value) {
    for (EffectEntry* e = effectHead; e; e = e->next) e->effect->SetVector(parameter, value);
}

void CResourceManager::SetVector3All(const char* parameter, const Vec3& value) {
    // Effects receive four components, so w is filled with 0.
    SetVectorAll(parameter, {value.x, value.y, value.z, 0});
}

void CResourceManager::SetMatrixAll(const char* parameter, const Mat4& value) {
    for (EffectEntry* e = effectHead; e; e = e->next) e->effect->SetMatrix(parameter, value);
}
