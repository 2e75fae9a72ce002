// The effect files of the data tree.
#include <cstdio>
#include <string>

#include "makedata/MakeData.h"
#include "makedata/Image.h"

namespace {

// Static arena meshes: diffuse x lightmap, a touch of reflection by the specular level.
const char* kDefaultFx = R"(// Static arena meshes and particles.
shared %{
uniform mat4 World;
uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 Cam;
uniform sampler2D texL0;
uniform sampler2D texL1;
uniform sampler2D texL2;
uniform samplerCube texL3;
%}
vertex StaticVS %{
out vec2 vTex0;
out vec2 vTex1;
out vec3 vNormal;
out vec3 vView;
out vec4 vColor;
void main() {
    vec4 world = vec4(aPosition, 1.0) * World;
    gl_Position = vec4(aPosition, 1.0) * WorldView * Projection;
    vTex0 = aTex0;
    vTex1 = aTex1;
    vNormal = (vec4(aNormal, 0.0) * World).xyz;
    vView = world.xyz - Cam.xyz;
    vColor = aColor;
}
%}
fragment StaticPS %{
in vec2 vTex0;
in vec2 vTex1;
in vec3 vNormal;
in vec3 vView;
in vec4 vColor;
void main() {
    vec4 base = gfxTexture0(texL0, vTex0);
    vec3 light = texture(texL1, vTex1).rgb;
    vec3 n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec3 r = reflect(normalize(vView + vec3(0.0, 0.0, 1e-5)), n);
    vec3 shine = texture(texL3, r).rgb * texture(texL2, vTex0).r * 0.35;
    // Particles fade through the texture factor: in with its brightness, out with its alpha
    // as it rises late in their life. Meshes draw with white and alpha 0.
    float fade = dot(gfxTextureFactor.rgb, vec3(1.0 / 3.0)) * (1.0 - gfxTextureFactor.a);
    oColor = vec4(base.rgb * light + shine, base.a * vColor.a * fade);
}
%}
technique Lightmapped {
    pass P0 {
        VertexShader = StaticVS;
        PixelShader = StaticPS;
        TextureFactor = 0x00FFFFFF;
        AlphaTestEnable = true;
        AlphaFunc = Greater;
        AlphaRef = 8;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
)";

// The lit surface both mesh effects share: base colour, normal, and the light of the
// location's cube map and of the scene light (up stands in for a zero vector).
const char* kLitSurface = R"(
in vec2 vTex0;
in vec3 vNormal;
in vec3 vWorld;
struct Lit {
    vec4 base;
    vec3 n;
    vec3 ambient;
    float diffuse;
};
Lit LightSurface() {
    Lit s;
    s.base = gfxTexture0(texL0, vTex0);
    s.n = length(vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, 1.0, 0.0);
    vec3 l = length(Lgh.xyz) > 0.0 ? normalize(Lgh.xyz) : vec3(0.0, 1.0, 0.0);
    s.ambient = texture(texL1, s.n).rgb;
    s.diffuse = max(dot(s.n, l), 0.0);
    return s;
}
)";

// Movable meshes and weapons: the location's lighting cube map, the light, the shadow texture.
const std::string kDynamicFx = std::string(R"(// Movable meshes and weapons.
shared %{
uniform mat4 World;
uniform mat4 WorldView;
uniform mat4 Projection;
uniform vec4 Cam;
uniform vec4 Lgh;
uniform sampler2D texL0;
uniform samplerCube texL1;
uniform sampler2D texL2;
uniform samplerCube texL3;
uniform sampler2D texL4;
%}
vertex DynamicVS %{
out vec2 vTex0;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 world = vec4(aPosition, 1.0) * World;
    gl_Position = vec4(aPosition, 1.0) * WorldView * Projection;
    vTex0 = aTex0;
    vNormal = (vec4(aNormal, 0.0) * World).xyz;
    vWorld = world.xyz;
}
%}
fragment DynamicPS %{)") + kLitSurface +
                               R"(
void main() {
    Lit s = LightSurface();
    float ground = texture(texL4, vWorld.xz / 64.0 + 0.5).r;
    vec3 v = normalize(vWorld - Cam.xyz + vec3(0.0, 0.0, 1e-5));
    vec3 shine = texture(texL3, reflect(v, s.n)).rgb * texture(texL2, vTex0).r * 0.3;
    vec3 lit = s.base.rgb * (s.ambient * 0.7 + s.diffuse * 0.6) * mix(0.6, 1.0, ground) + shine;
    oColor = vec4(lit, s.base.a);
}
%}
technique CubeLit {
    pass P0 {
        VertexShader = DynamicVS;
        PixelShader = DynamicPS;
        // Wire and mesh textures show through where their alpha is clear.
        AlphaTestEnable = true;
        AlphaFunc = Greater;
        AlphaRef = 128;
    }
}
)";

// The fighters: palette skinning with up to 26 bones and 4 influences.
// Palette skinning: CurNumBones + 1 influences, the last weight making up the rest.
const char* kSkinning = R"(
void Skin(out vec3 p, out vec3 n) {
    ivec4 idx = ivec4(aBlendIndices + 0.5);
    float last = 1.0;
    p = vec3(0.0);
    n = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        if (i >= CurNumBones) break;
        float w = aBlendWeight[i];
        last -= w;
        p += (vec4(aPosition, 1.0) * mWorldMatrixArray[idx[i]]).xyz * w;
        n += (vec4(aNormal, 0.0) * mWorldMatrixArray[idx[i]]).xyz * w;
    }
    int li = idx[min(CurNumBones, 3)];
    p += (vec4(aPosition, 1.0) * mWorldMatrixArray[li]).xyz * last;
    n += (vec4(aNormal, 0.0) * mWorldMatrixArray[li]).xyz * last;
}
)";

// The states of the shadow-volume pass: stencil counts only, front faces up, back down.
const char* kVolumeStates = R"(
        ZWriteEnable = false;
        ZFunc = Less;
        ColorWriteEnable = 0;
        CullMode = None;
        StencilEnable = true;
        TwoSidedStencilMode = true;
        StencilFunc = Always;
        StencilPass = Incr;
        StencilZFail = Keep;
        StencilFail = Keep;
        CCW_StencilFunc = Always;
        CCW_StencilPass = Decr;
        CCW_StencilZFail = Keep;
        CCW_StencilFail = Keep;
        FogEnable = false;
)";

// The text is joined around two shared pieces, so names have to agree across them. kLitSurface
// declares the inputs vTex0, vNormal and vWorld, which SkinVS must write under the same names and
// types, and it reads Lgh, texL0 and texL1 from the shared block. Skin ends with the bone after
// the last explicit weight: with CurNumBones 2 and weights 0.5 and 0.3, bone idx[2] gets the
// remaining 0.2; with CurNumBones 0, idx[0] gets the full weight. The ground texture spans 64
// world units centred on the origin, so x = -32 samples at 0 and x = 32 at 1.
const std::string kAnimMeshFx = std::string(R"(// Skinned fighter meshes.
shared %{
uniform mat4 ViewProj;
uniform vec4 Lgh;
uniform vec4 Cam;
uniform mat4 mWorldMatrixArray[26];
uniform int CurNumBones;
uniform sampler2D texL0;
uniform samplerCube texL1;
uniform sampler2D texL2;
%}
vertex SkinVS %{)") + kSkinning +
                                R"(
out vec2 vTex0;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec3 p, n;
    Skin(p, n);
    gl_Position = vec4(p, 1.0) * ViewProj;
    vTex0 = aTex0;
    vNormal = n;
    vWorld = p;
}
%}
fragment SkinPS %{)" + kLitSurface +
                                R"(
void main() {
    Lit s = LightSurface();
    float ground = texture(texL2, vWorld.xz / 64.0 + 0.5).r;
    vec3 v = normalize(Cam.xyz - vWorld + vec3(0.0, 0.0, 1e-5));
    float rim = pow(1.0 - max(dot(s.n, v), 0.0), 3.0) * 0.25;
    oColor = vec4(s.base.rgb * (s.ambient * 0.65 + s.diffuse * 0.6) * mix(0.7, 1.0, ground) + rim,
                  s.base.a);
}
%}
technique Skinned {
    pass P0 {
        VertexShader = SkinVS;
        PixelShader = SkinPS;
    }
}
)";

// Stencil shadows: the volumes (built on the CPU, in world space) counted in the stencil; then
// the darkening quad where the count is not zero, and the screen fade.
const std::string kShadowFx = std::string(R"(// Shadow volumes, the shadow quad and the fade quad.
shared %{
uniform mat4 ViewProj;
%}
vertex VolumeVS %{
void main() {
    gl_Position = vec4(aPosition, 1.0) * ViewProj;
}
%}
vertex QuadVS %{
void main() {
    gl_Position = vec4(aPosition, 1.0) * gfxWorld * gfxView * gfxProj;
}
%}
fragment NoColourPS %{
void main() {
    oColor = vec4(0.0);
}
%}
fragment ShadePS %{
void main() {
    // The texture factor holds the light's ambient colour; its brightness sets the shade.
    float ambient = dot(gfxTextureFactor.rgb, vec3(1.0 / 3.0));
    oColor = vec4(vec3(clamp(ambient * 0.5 + 0.3, 0.3, 0.7)), 1.0);
}
%}
fragment FadePS %{
void main() {
    oColor = gfxTextureFactor;
}
%}
technique StencilShadows {
    pass Volumes {
        VertexShader = VolumeVS;
        PixelShader = NoColourPS;)") + kVolumeStates +
                              R"(    }
    pass ShadowQuad {
        VertexShader = QuadVS;
        PixelShader = ShadePS;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        FogEnable = false;
        ColorWriteEnable = Red | Green | Blue | Alpha;
        StencilEnable = true;
        TwoSidedStencilMode = false;
        StencilFunc = NotEqual;
        StencilRef = 0;
        StencilMask = 0xFFFFFFFF;
        StencilPass = Keep;
        StencilZFail = Keep;
        StencilFail = Keep;
        AlphaBlendEnable = true;
        SrcBlend = Zero;
        DestBlend = SrcColor;
    }
    pass Fade {
        VertexShader = QuadVS;
        PixelShader = FadePS;
        ZEnable = false;
        ZWriteEnable = false;
        CullMode = None;
        FogEnable = false;
        StencilEnable = false;
        ColorWriteEnable = Red | Green | Blue | Alpha;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
)";

// Menu pictures drawn through the effect: the locked look, a dimmed grey.
const char* kMenuFx = R"(// Menu images drawn as locked.
shared %{
uniform sampler2D texL0;
%}
vertex MenuVS %{
out vec2 vTex;
void main() {
    gl_Position = vec4(aPosition, 1.0) * gfxWorld * gfxView * gfxProj;
    vTex = gfxTexTransform > 0.5 ? (vec4(aTex0, 1.0, 0.0) * gfxTexMat).xy : aTex0;
}
%}
fragment MenuPS %{
in vec2 vTex;
void main() {
    vec4 c = gfxTexture0(texL0, vTex);
    float grey = dot(c.rgb, vec3(0.3, 0.59, 0.11)) * 0.55;
    oColor = vec4(vec3(grey), c.a);
}
%}
technique Locked {
    pass P0 {
        VertexShader = MenuVS;
        PixelShader = MenuPS;
        ZEnable = false;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}
)";

// Writes one text as a file below dir, replacing a file that is already there. The text must not
// be null, because it is turned into a std::string. A false result can leave a partly written file
// behind, since nothing is removed on failure.
bool WriteText(const std::string& dir, const std::string& rel, const char* text) {
    // The folders have to exist before the open, because fopen creates a file but not the
    // directories leading to it.
    if (!MakeParentDirs(dir, rel)) return false;
    std::string path = JoinDataPath(dir, rel);
    // Binary mode keeps the line ends exactly as they are in the literals. In text mode Windows
    // would turn each newline into two bytes, and the file would differ from what EffectSource
    // returns.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The copy measures the text up to its terminating zero, which gives the byte count for the
    // write. The terminator itself does not go into the file.
    std::string s = text;
    // A short write is remembered instead of returned at once, so that the handle is still closed
    // on the next line.
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // fclose stands first so that it runs even when ok is already false; with the operands
    // swapped, a failed write would leak the handle. Its result counts too, since buffered bytes
    // may reach the disk only here and a full disk can show up this late.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Looks up an effect's text in memory by its bare name, without folder or extension. The
// comparison is exact: "AnimMesh" is found, "animmesh" is not. The pointer refers to storage that
// lives as long as the program, so the caller must not free it. Three of the texts are strings
// assembled during static initialisation, so do not call this from another file's static
// initialiser, which may run earlier.
const char* EffectSource(const std::string& name) {
    if (name == "default") return kDefaultFx;
    // c_str() can be handed out because the string is a const object at namespace scope: it is
    // neither changed nor destroyed while the program runs normally.
    if (name == "dynamic") return kDynamicFx.c_str();
    if (name == "AnimMesh") return kAnimMeshFx.c_str();
    if (name == "shadow") return kShadowFx.c_str();
    if (name == "menu") return kMenuFx;
    // An unknown name gives null, not an empty text, so callers must test the result before
    // building a string from it.
    return nullptr;
}

// Writes the same constants that EffectSource returns, so the files and the texts in memory stay
// identical. A new effect needs an entry in both functions, with the lookup name matching the file
// name: "menu" goes with effects/menu.fx.
bool WriteEffects(const std::string& dir) {
    // The chain stops at the first failure. If shadow.fx cannot be written, menu.fx is not
    // attempted, while the three files before it stay on disk. The caller learns that something
    // failed, but not which file.
    return WriteText(dir, "effects/default.fx", kDefaultFx) &&
           WriteText(dir, "effects/dynamic.fx", kDynamicFx.c_str()) &&
           WriteText(dir, "effects/AnimMesh.fx", kAnimMeshFx.c_str()) &&
           WriteText(dir, "effects/shadow.fx", kShadowFx.c_str()) &&
           WriteText(dir, "effects/menu.fx", kMenuFx);
}
