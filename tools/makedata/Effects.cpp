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
    vec4 base = texture(texL0, vTex0);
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
    s.base = texture(texL0, vTex0);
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

// The states of both shadow-volume passes: stencil counts only, front faces up, back down.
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

// The pieces are spliced where GLSL needs them: Skin before the main that calls it, and the lit
// surface at the head of the fragment code, since it declares the inputs and the Lit struct. Its
// input names must match the outputs of SkinVS, and the shared block must declare Lgh, texL0 and a
// cube texL1 for it. With CurNumBones 2 and weights 0.5 and 0.3, the third index gets the
// remaining 0.2. Bone indices must stay below 26, the palette's size. The ground lookup maps world
// x and z from -32..32 to 0..1, so x = 16 reads at 0.75.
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

// A pass that counts shadow volumes in the stencil.
std::string VolumePass(const char* name, const char* vertex, const char* geometry) {
    // The text is a pass to be placed inside a technique's braces, and the three shader names must
    // be declared in the same effect. Sharing kVolumeStates makes the mesh and skin passes count
    // alike. Only faces that pass the depth test count: a surface inside one volume has the front
    // face before it and the back face behind it, so it ends at 1, while a surface beyond the
    // whole volume gets +1 and -1 and ends at 0. Culling is off because both faces must be drawn
    // in the one pass, and depth writes are off so that volumes do not hide one another.
    return std::string("    pass ") + name + " {\n        VertexShader = " + vertex +
           ";\n        GeometryShader = " + geometry + ";\n        PixelShader = NoColourPS;" +
           kVolumeStates + "    }\n";
}

// The prism a lit triangle casts away from the light, face by face. Every face is wound from
// the triangle's own corners, never from where they land: pulled back along their normals, the
// corners of a small triangle can cross over, and a volume wound from its own shape would then
// turn some faces inside out and leave streaks of unbalanced count behind it.
const char* kPrism = R"(
const float kExtrude = 40.0;
const float kBias = 0.02;
vec3 gLight;
vec3 gNear[3];
vec3 gFar[3];
// How squarely the light meets the face a, b, c as wound. The same face seen from its own
// invocation and from a neighbour's starts at the same corner, so both get the same sign.
float Facing(vec3 a, vec3 b, vec3 c) {
    bvec3 ab = lessThan(a, b), ba = lessThan(b, a), ac = lessThan(a, c), ca = lessThan(c, a);
    bool aBeforeB = ab.x || (!ba.x && (ab.y || (!ba.y && ab.z)));
    bool aBeforeC = ac.x || (!ca.x && (ac.y || (!ca.y && ac.z)));
    bvec3 bc = lessThan(b, c), cb = lessThan(c, b);
    bool bBeforeC = bc.x || (!cb.x && (bc.y || (!cb.y && bc.z)));
    if (aBeforeB && aBeforeC) return dot(cross(b - a, c - a), gLight);
    if (!aBeforeB && bBeforeC) return dot(cross(c - b, a - b), gLight);
    return dot(cross(a - c, b - c), gLight);
}
// How far a corner's volume must reach: past the arena's lowest surface when that is known
// (ShadowFloor.y is 1), since nothing below it takes a shadow.
float Reach(vec3 p) {
    if (ShadowFloor.y == 0.0 || gLight.y <= 0.0) return kExtrude;
    return clamp((p.y - ShadowFloor.x) / gLight.y, 0.0, kExtrude);
}
void Emit(vec3 p) {
    gl_Position = gfxToClip(vec4(p, 1.0) * ViewProj);
    EmitVertex();
}
// Front faces face out of the volume: (b - a) x (c - a) points out.
void Face(vec3 a, vec3 b, vec3 c) {
    Emit(a);
    Emit(b);
    Emit(c);
    EndPrimitive();
}
// False when the triangle is not lit and casts nothing. `turnable` lets the corner normals
// decide which side is the front; `perCorner` pulls each corner back along its own normal, so
// that faces sharing a corner share its place in the volume. The corners are kept in the order
// that faces the light.
bool Begin(vec3 p[3], vec3 normals[3], bool turnable, bool perCorner) {
    gLight = LightDir();
    float facing = Facing(p[0], p[1], p[2]);
    vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    bool turned = turnable && dot(n, normals[0] + normals[1] + normals[2]) < 0.0;
    if (turned ? facing >= 0.0 : facing <= 0.0) return false;
    if (turned) {
        n = -n;
        vec3 t = p[1];
        p[1] = p[2];
        p[2] = t;
        t = normals[1];
        normals[1] = normals[2];
        normals[2] = t;
    }
    // Pulled back from the lit surface so that it does not fight it for depth.
    for (int i = 0; i < 3; ++i) {
        vec3 toward = perCorner && length(normals[i]) > 0.0 ? normalize(normals[i]) : normalize(n);
        gNear[i] = p[i] - (gLight + toward) * kBias;
        gFar[i] = gNear[i] - gLight * Reach(gNear[i]);
    }
    return true;
}
void Caps() {
    Face(gNear[0], gNear[1], gNear[2]);
    Face(gFar[0], gFar[2], gFar[1]);
}
// The side over edge i, from corner i to corner i + 1.
void Side(int i) {
    int j = (i + 1) % 3;
    Face(gNear[i], gFar[j], gNear[j]);
    Face(gNear[i], gFar[i], gFar[j]);
}
)";

// Stencil shadows: every triangle lit by the light casts a closed prism away from it (built in
// the geometry shader), counted in the stencil; then the darkening quad where the count is not
// zero, and the screen fade. The silhouette passes take triangles with their neighbours and
// leave out the sides that lit neighbours share, which cancel in the count.
const std::string kShadowFx = std::string(R"(// Shadow volumes, the shadow quad and the fade quad.
shared %{
uniform mat4 ViewProj;
uniform mat4 World;
uniform vec4 Lgh;
uniform vec4 Ambient;
uniform vec4 ShadowFloor;
uniform mat4 mWorldMatrixArray[26];
uniform int CurNumBones;
vec3 LightDir() { return length(Lgh.xyz) > 0.0 ? normalize(Lgh.xyz) : vec3(0.0, 1.0, 0.0); }
%}
vertex MeshVolumeVS %{
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vWorld = (vec4(aPosition, 1.0) * World).xyz;
    vNormal = (vec4(aNormal, 0.0) * World).xyz;
    gl_Position = vec4(vWorld, 1.0) * ViewProj;
}
%}
vertex SkinVolumeVS %{)") + kSkinning +
                              R"(
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec3 p, n;
    Skin(p, n);
    vWorld = p;
    vNormal = n;
    gl_Position = vec4(p, 1.0) * ViewProj;
}
%}
geometry PrismGS %{
layout(triangles) in;
layout(triangle_strip, max_vertices = 24) out;
in vec3 vWorld[];
in vec3 vNormal[];)" + kPrism +
                              R"(
void main() {
    vec3 p[3] = vec3[3](vWorld[0], vWorld[1], vWorld[2]);
    vec3 n[3] = vec3[3](vNormal[0], vNormal[1], vNormal[2]);
    if (!Begin(p, n, true, false)) return;
    Caps();
    Side(0);
    Side(1);
    Side(2);
}
%}
geometry SilhouetteGS %{
layout(triangles_adjacency) in;
layout(triangle_strip, max_vertices = 24) out;
in vec3 vWorld[];
in vec3 vNormal[];)" + kPrism +
                              R"(
// The face across an edge, wound as its own triangle; a degenerate one (no neighbour given)
// counts as unlit, so the edge keeps its side.
bool NeighbourLit(vec3 from, vec3 to, vec3 across) {
    return Facing(from, to, across) > 0.0;
}
void main() {
    vec3 p[3] = vec3[3](vWorld[0], vWorld[2], vWorld[4]);
    vec3 n[3] = vec3[3](vNormal[0], vNormal[2], vNormal[4]);
    // A face with neighbours is lit as wound, as its neighbours see it; one without stands
    // alone and may be turned round by its normals.
    bool alone = vWorld[1] == vWorld[0] && vWorld[3] == vWorld[2] && vWorld[5] == vWorld[4];
    if (!Begin(p, n, alone, true)) return;
    Caps();
    // Sides only where the lit surface ends: the sides two lit faces share cancel out. Faces
    // are neighbours only across corners they share, so each piece of surface casts a closed
    // volume.
    if (!NeighbourLit(vWorld[2], vWorld[0], vWorld[1])) Side(0);
    if (!NeighbourLit(vWorld[4], vWorld[2], vWorld[3])) Side(1);
    if (!NeighbourLit(vWorld[0], vWorld[4], vWorld[5])) Side(2);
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
)" + VolumePass("MeshVolumes", "MeshVolumeVS", "PrismGS") +
                              VolumePass("SkinVolumes", "SkinVolumeVS", "PrismGS") +
                              R"(    pass ShadowQuad {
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
    pass Unused {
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
)" + VolumePass("MeshSilhouetteVolumes", "MeshVolumeVS", "SilhouetteGS") +
                              VolumePass("SkinSilhouetteVolumes", "SkinVolumeVS", "SilhouetteGS") +
                              R"(}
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
    vec4 c = texture(texL0, vTex);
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

// Replaces the file at rel under dir with the text, and returns true only when the directories,
// the open, the write and the close all succeed. The text must be a non-null, zero-terminated
// string. A failure after the open can leave an empty or partial file behind, so a false result
// means the file on disk must not be relied on.
bool WriteText(const std::string& dir, const std::string& rel, const char* text) {
    // The directories have to exist before the open, because fopen creates a file but not the
    // folders above it.
    if (!MakeParentDirs(dir, rel)) return false;
    std::string path = JoinDataPath(dir, rel);
    // Binary mode keeps the line ends as they stand in the literals. In text mode Windows would
    // turn each newline into two bytes, and the file would no longer match what EffectSource
    // returns.
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The copy takes its length from the terminating zero, which gives fwrite a byte count without
    // the terminator itself.
    std::string s = text;
    bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
    // The close is evaluated before ok so that the handle is released even after a short write.
    // Its result counts too, since buffered bytes may reach the disk only here, and a full disk
    // can then show up as a failed close.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

// Looks up the text of an effect by its bare name, without folder or extension and with exact
// case: "AnimMesh" matches, "animmesh" does not. The pointers refer to storage that lives as long
// as the program, so the caller must not free them. WriteEffects saves these same strings, so a
// new effect has to be added in both functions to be found by name and also written to the data
// tree.
const char* EffectSource(const std::string& name) {
    // This effect serves meshes and particles through one fade factor, the mean of the texture
    // factor's colour times one minus its alpha. Colour 0.5 with alpha 0.25 gives 0.5 * 0.75 =
    // 0.375, while the pass's own 0x00FFFFFF gives 1 and leaves the alpha alone. The alpha test
    // then drops pixels at or below 8 of 255, so nearly faded ones write neither colour nor depth.
    if (name == "default") return kDefaultFx;
    // The composed effects are std::string objects built during static initialisation, so their
    // c_str must not be asked for from another file's static initialiser, which may run earlier;
    // the two plain literals have no such limit. In this shader the ground sample scales the light
    // between 0.6 and 1: with ambient 0.5 and diffuse 1 the factor is 0.35 + 0.6 = 0.95 where
    // ground is 1, and 0.57 where it is 0. The reflection is added afterwards and is not darkened.
    if (name == "dynamic") return kDynamicFx.c_str();
    if (name == "AnimMesh") return kAnimMeshFx.c_str();
    // Both geometry shaders declare 24 vertices because a closed prism is two caps and three sides
    // of two triangles each, 8 triangles of 3 vertices; one more face would need a higher limit. A
    // corner 3 above the known floor, with a light whose y is 0.6, reaches 3 / 0.6 = 5 units, and
    // the reach is capped at 40. The volume passes must run before ShadowQuad, which darkens where
    // their count is not zero. The silhouette passes stand last in the technique, after Fade, so a
    // pass inserted earlier shifts their positions.
    if (name == "shadow") return kShadowFx.c_str();
    // The grey weights 0.3, 0.59 and 0.11 add up to 1, so white comes out as 0.55 and every other
    // colour darker. The picture's alpha passes through, which keeps its cut-out shape when
    // blended.
    if (name == "menu") return kMenuFx;
    // An unknown name is reported as null rather than as empty text, so callers can tell it apart
    // and must test for it before using the pointer.
    return nullptr;
}

// Writes the files one after another and stops at the first failure: if dynamic.fx fails,
// default.fx is already on disk and the other three are not attempted. Running it again is
// harmless, as each file is replaced whole. The file names are the names EffectSource accepts plus
// the .fx extension, and the two lists have to be kept in step.
bool WriteEffects(const std::string& dir) {
    return WriteText(dir, "effects/default.fx", kDefaultFx) &&
           WriteText(dir, "effects/dynamic.fx", kDynamicFx.c_str()) &&
           WriteText(dir, "effects/AnimMesh.fx", kAnimMeshFx.c_str()) &&
           WriteText(dir, "effects/shadow.fx", kShadowFx.c_str()) &&
           WriteText(dir, "effects/menu.fx", kMenuFx);
}
