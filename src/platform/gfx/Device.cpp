/*
 * Runs a device with render states, sampler states, vertex streams and a fixed-function fallback
 * on OpenGL 3.3 core. The state setters mostly just record values; a draw call checks its
 * arguments, then PrepareDraw binds the target and sends the states and uniforms that changed,
 * after which the vertex data and layout follow. Several caches mirror what GL holds, so GL
 * changes to cached state must go through the helpers here or later calls are wrongly skipped. The
 * back buffer, caches and context flag are shared by the whole process and describe a single live
 * context, which GfxDevice::Create sets up and the destructor takes down.
 */
#include "platform/gfx/Device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// Both enums are for drivers with anisotropic filtering. Create asks for the first after checking
// for support, and the second is used only while caps.maxAnisotropy is above 1.
constexpr GLenum kMaxAnisotropyEnum = 0x84FF;
constexpr GLenum kTexMaxAnisotropyEnum = 0x84FE;

// The frame is drawn straight into the window's own back buffer when that has the back
// buffer's size and formats; else into this framebuffer, scaled to the window at Present.
struct BackBuffer {
    GLuint fbo = 0, colour = 0, depth = 0;
    int width = 0, height = 0;
    bool direct = false;
    // Framebuffer 0 is the window's own in GL. Code that draws or reads back asks here, so it need
    // not know which of the two is in use.
    GLuint Target() const { return direct ? 0 : fbo; }
};
BackBuffer g_back;
// Whether the window's framebuffer can stand for the back buffer: 8-bit colour, 24-bit depth,
// 8-bit stencil, one sample.
bool g_windowServes = false;
// A single-buffered window surface (SDL's offscreen one) does nothing at a swap.
bool g_windowSingle = false;
// The fence of the previous frame, kept only while Present has to wait by itself; null until the
// first such frame.
GLsync g_lastFrame = nullptr;
// GL objects outliving the device (caches released at exit) are dropped without GL calls.
bool g_contextLive = false;
GfxDevice* g_currentDevice = nullptr;
// Counts devices created, so that a device can be told from an earlier one that lived at the same
// address.
uint64_t g_deviceSerial = 0;

// The position in this list is the attribute's location. GfxBuildProgram binds name i to location
// i and SetupAttributes uses the VertexUsage value as the location, so the order must follow that
// enum.
const char* const kAttributeNames[] = {"aPosition",    "aNormal",      "aColor", "aSpecular",
                                       "aTex0",        "aTex1",        "aTex2",  "aTex3",
                                       "aBlendWeight", "aBlendIndices"};
// Must equal the number of names above, since loops index the list with it.
constexpr int kAttributeCount = 10;

// Goes in front of each shader stage, because #version has to come before any other code. A
// program that makes no use of one of these uniforms reports location -1 for it, and Fresh then
// skips the send.
const char* kPreludeCommon = R"(#version 330 core
uniform vec4 gfxTextureFactor;
uniform float gfxFogOn;
uniform float gfxFogStart;
uniform float gfxFogEnd;
uniform vec4 gfxFogColor;
uniform int gfxAlphaFunc;
uniform float gfxAlphaRef;
uniform mat4 gfxWorld;
uniform mat4 gfxView;
uniform mat4 gfxProj;
uniform mat4 gfxTexMat;
uniform float gfxTexTransform;
)";

// The define at the end renames the shader's own main, so that the epilogue can supply the real
// one and call it.
const char* kPreludeVertex = R"(in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec4 aSpecular;
in vec2 aTex0;
in vec2 aTex1;
in vec2 aTex2;
in vec2 aTex3;
in vec4 aBlendWeight;
in vec4 aBlendIndices;
out float gfxFogDepth;
#define main gfxUserMain
)";

// Game shaders emit depth from 0 to w, GL clips from -w to w. 2z - w maps the one to the other: z
// = 0 gives -w and z = w gives w. The untouched w is passed on as the distance for fog.
const char* kEpilogueVertex = R"(
#undef main
void main() {
    gfxUserMain();
    gfxFogDepth = gl_Position.w;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";

// A geometry shader gets no epilogue, so it has to call gfxToClip itself for each vertex it emits;
// otherwise depth range and fog distance are not set.
const char* kPreludeGeometry = R"(out float gfxFogDepth;
// The game's clip position to GL's, for each vertex a geometry shader emits.
vec4 gfxToClip(vec4 p) {
    gfxFogDepth = p.w;
    return vec4(p.x, p.y, 2.0 * p.z - p.w, p.w);
}
)";

// gfxTexture0 samples a texture with sampler 0's filter. The programs built with GFX_ANISO
// (for where the driver's own anisotropic filter is not asked for) give its look at a bounded
// cost when gfxAnisoTaps > 1: up to that many trilinear taps along the footprint's long axis,
// each as wide as the footprint is across. Only those carry the taps: a software rasterizer
// runs such code even where a uniform skips it.
const char* kPreludeFragment = R"(in float gfxFogDepth;
out vec4 oColor;
#ifdef GFX_ANISO
uniform int gfxAnisoTaps;
vec4 gfxTexture0(sampler2D s, vec2 uv) {
    vec4 plain = texture(s, uv);
    if (gfxAnisoTaps < 2) return plain;
    vec2 size = vec2(textureSize(s, 0));
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    float lx = dot(dx * size, dx * size), ly = dot(dy * size, dy * size);
    vec2 axis = lx > ly ? dx : dy;
    float longest = sqrt(max(lx, ly)), shortest = sqrt(min(lx, ly));
    float n = clamp(ceil(longest / max(shortest, 1e-6)), 1.0, float(gfxAnisoTaps));
    if (n < 2.0) return plain;
    float lod = log2(max(max(longest / n, shortest), 1e-6));
    vec4 sum = vec4(0.0);
    for (float i = 0.5; i < n; i += 1.0) sum += textureLod(s, uv + axis * (i / n - 0.5), lod);
    return sum / n;
}
#else
vec4 gfxTexture0(sampler2D s, vec2 uv) {
    return texture(s, uv);
}
#endif
#define main gfxUserMain
)";

// Alpha is compared as a whole number from 0 to 255: 0.5 becomes 128, which passes function 7
// against a reference of 128 but not function 5. The function numbers are the values of Cmp, sent
// unchanged. Fog is linear and comes after the test: with start 10 and end 30, a depth of 15 keeps
// three quarters of the colour and takes one quarter of the fog's. Alpha is left as it was.
const char* kEpilogueFragment = R"(
#undef main
bool gfxAlphaPasses(float a) {
    float v = floor(clamp(a, 0.0, 1.0) * 255.0 + 0.5);
    if (gfxAlphaFunc == 1) return false;
    if (gfxAlphaFunc == 2) return v < gfxAlphaRef;
    if (gfxAlphaFunc == 3) return v == gfxAlphaRef;
    if (gfxAlphaFunc == 4) return v <= gfxAlphaRef;
    if (gfxAlphaFunc == 5) return v > gfxAlphaRef;
    if (gfxAlphaFunc == 6) return v != gfxAlphaRef;
    if (gfxAlphaFunc == 7) return v >= gfxAlphaRef;
    return true;
}
void main() {
    gfxUserMain();
    if (!gfxAlphaPasses(oColor.a)) discard;
    if (gfxFogOn > 0.5) {
        float range = max(gfxFogEnd - gfxFogStart, 1e-6);
        float f = clamp((gfxFogEnd - gfxFogDepth) / range, 0.0, 1.0);
        oColor.rgb = mix(gfxFogColor.rgb, oColor.rgb, f);
    }
}
)";

// Positions are row vectors, multiplied from the left through world, view and projection. The
// texture coordinate is extended to (u, v, 1, 0), so a texture matrix shifts it through its third
// row, not its fourth.
const char* kFixedVertex = R"(
uniform float gfxHasColor;
uniform vec4 gfxDiffuse;
out vec4 vColor;
out vec2 vTex;
void main() {
    gl_Position = vec4(aPosition, 1.0) * gfxWorld * gfxView * gfxProj;
    vColor = gfxHasColor > 0.5 ? aColor : gfxDiffuse;
    vTex = gfxTexTransform > 0.5 ? (vec4(aTex0, 1.0, 0.0) * gfxTexMat).xy : aTex0;
}
)";

// The numbers tested are the values of StageOp, which PrepareDraw sends as they are; a value not
// listed multiplies texture and vertex colour. Without a texture, t is white, so that product is
// the plain vertex colour. Operation 6 adds without passing 1: 0.5 and 0.5 give 0.75.
const char* kFixedFragment = R"(
uniform sampler2D gfxTex0;
uniform float gfxHasTex;
uniform int gfxStageOp;
in vec4 vColor;
in vec2 vTex;
void main() {
    vec4 t = gfxHasTex > 0.5 ? texture(gfxTex0, vTex) : vec4(1.0);
    if (gfxStageOp == 1) oColor = t;
    else if (gfxStageOp == 2) oColor = vColor;
    else if (gfxStageOp == 3) oColor = gfxTextureFactor;
    else if (gfxStageOp == 4) oColor = t * gfxTextureFactor;
    else if (gfxStageOp == 5) oColor = vec4(t.rgb, t.a * gfxTextureFactor.a);
    else if (gfxStageOp == 6)
        oColor = vec4(t.rgb + gfxTextureFactor.rgb - t.rgb * gfxTextureFactor.rgb, t.a);
    else oColor = t * vColor;
}
)";

// A uniform's location and the value last sent to it.
struct UniformSlot {
    // -1 is GL's answer for a uniform the program does not have.
    GLint loc = -1;
    bool valid = false;
    // Raw bytes of the value, room for a 4 x 4 matrix; integers are stored here by their bits as
    // well.
    float v[16];
};
// True when the value has to be sent. It is recorded as sent at once, so the caller must follow
// with the GL call, and the slot must belong to the program in use, as glUniform acts on that one.
bool Fresh(UniformSlot& s, const void* data, size_t bytes) {
    if (s.loc < 0 || (s.valid && std::memcmp(s.v, data, bytes) == 0)) return false;
    std::memcpy(s.v, data, bytes);
    s.valid = true;
    return true;
}
void Send1f(UniformSlot& s, float x) {
    if (Fresh(s, &x, 4)) glUniform1f(s.loc, x);
}
void Send1i(UniformSlot& s, int x) {
    if (Fresh(s, &x, 4)) glUniform1i(s.loc, x);
}
void Send4f(UniformSlot& s, const float* x) {
    if (Fresh(s, x, 16)) glUniform4fv(s.loc, 1, x);
}
void SendMatrix(UniformSlot& s, const Mat4& m) {
    // GL_TRUE transposes on upload: Mat4 is stored row by row while GL expects columns, and the
    // shaders multiply row vectors from the left.
    if (Fresh(s, &m.m[0][0], 64)) glUniformMatrix4fv(s.loc, 1, GL_TRUE, &m.m[0][0]);
}

struct DeviceUniforms {
    UniformSlot texFactor, fogOn, fogStart, fogEnd, fogColour, alphaFunc, alphaRef, world, view,
        proj, texMat, texTransform, anisoTaps;
};
// Keyed by GL program name. GL may hand out a deleted program's name again, so GfxDeleteProgram
// has to erase the entry, or the new program would inherit wrong locations and values.
std::unordered_map<GLuint, DeviceUniforms> g_uniformCache;

// Slots of the fixed program alone, filled in by Create after it is linked.
struct FixedUniforms {
    UniformSlot hasColour, diffuse, hasTex, stageOp;
} g_fixed;

// What the current context has bound, so that only changes reach GL.
struct Bindings {
    GLuint program = 0;
    GLuint drawFbo = 0, readFbo = 0;
    int unit = 0;
    // The second index is 0 for the 2D binding and 1 for the cube binding; GL keeps both for each
    // unit.
    GLuint textures[16][2] = {};
    GLuint samplers[16] = {};
    GLuint arrayBuffer = 0, elementBuffer = 0;
    // The attribute layout last set up: its buffer, stride and declaration.
    bool layoutValid = false;
    GLuint layoutBuffer = 0;
    uint32_t layoutStride = 0;
    // A copy of the device's declSerial, which stands for the whole element list in one
    // comparison.
    uint64_t layoutDecl = 0;
    uint32_t enabled = 0;  // attribute arrays on, a bit each
};
Bindings g_bound;

// GL_FRAMEBUFFER sets the draw and the read binding together, so the call is skipped only when
// both already match. After a blit has split them, binding the draw framebuffer's own name still
// goes through.
void BindFramebuffer(GLenum target, GLuint fbo) {
    bool draw = target != GL_READ_FRAMEBUFFER, read = target != GL_DRAW_FRAMEBUFFER;
    if ((!draw || g_bound.drawFbo == fbo) && (!read || g_bound.readFbo == fbo)) return;
    glBindFramebuffer(target, fbo);
    if (draw) g_bound.drawFbo = fbo;
    if (read) g_bound.readFbo = fbo;
}

// A target other than GL_ARRAY_BUFFER is taken as the index buffer. GL keeps that binding in the
// vertex array object; a single cached name is enough because Create binds one such object for the
// device's life.
void BindBuffer(GLenum target, GLuint buffer) {
    GLuint& bound = target == GL_ARRAY_BUFFER ? g_bound.arrayBuffer : g_bound.elementBuffer;
    if (bound == buffer) return;
    glBindBuffer(target, buffer);
    bound = buffer;
}

// To be called when a buffer is deleted. GL unbinds it and may reuse its name, and a cache still
// holding that name would skip the bind the new buffer needs.
void ForgetBuffer(GLuint buffer) {
    if (g_bound.arrayBuffer == buffer) g_bound.arrayBuffer = 0;
    if (g_bound.elementBuffer == buffer) g_bound.elementBuffer = 0;
    if (g_bound.layoutBuffer == buffer) g_bound.layoutValid = false;
}

// Returns 0 on failure and appends the stage and the driver's log to error, leaving earlier text
// in place. The caller owns the shader returned.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetShaderInfoLog(s, sizeof log - 1, nullptr, log);
        error += type == GL_VERTEX_SHADER     ? "vertex shader: "
                 : type == GL_GEOMETRY_SHADER ? "geometry shader: "
                                              : "fragment shader: ";
        error += log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Takes 0xAARRGGBB and writes red, green, blue, alpha: 0x80FF0000 becomes 1, 0, 0 and about 0.502.
void ArgbToFloats(uint32_t c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Always, and any value outside the enum, ends in the default, so an unknown comparison lets
// everything pass.
GLenum GlCmp(uint32_t v) {
    switch (static_cast<Cmp>(v)) {
        case Cmp::Never:
            return GL_NEVER;
        case Cmp::Less:
            return GL_LESS;
        case Cmp::Equal:
            return GL_EQUAL;
        case Cmp::LessEqual:
            return GL_LEQUAL;
        case Cmp::Greater:
            return GL_GREATER;
        case Cmp::NotEqual:
            return GL_NOTEQUAL;
        case Cmp::GreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum GlBlend(uint32_t v) {
    switch (static_cast<Blend>(v)) {
        case Blend::Zero:
            return GL_ZERO;
        case Blend::One:
            return GL_ONE;
        case Blend::SrcColor:
            return GL_SRC_COLOR;
        case Blend::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case Blend::SrcAlpha:
            return GL_SRC_ALPHA;
        case Blend::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case Blend::DestAlpha:
            return GL_DST_ALPHA;
        case Blend::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case Blend::DestColor:
            return GL_DST_COLOR;
        case Blend::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        case Blend::SrcAlphaSat:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return GL_ONE;
    }
}

GLenum GlBlendOp(uint32_t v) {
    switch (static_cast<BlendOp>(v)) {
        case BlendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case BlendOp::RevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOp::Min:
            return GL_MIN;
        case BlendOp::Max:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// The names cross over: the saturating operations are GL's plain INCR and DECR, and the plain ones
// here are GL's wrapping variants.
GLenum GlStencilOp(uint32_t v) {
    switch (static_cast<StencilOp>(v)) {
        case StencilOp::Zero:
            return GL_ZERO;
        case StencilOp::Replace:
            return GL_REPLACE;
        case StencilOp::IncrSat:
            return GL_INCR;
        case StencilOp::DecrSat:
            return GL_DECR;
        case StencilOp::Invert:
            return GL_INVERT;
        case StencilOp::Incr:
            return GL_INCR_WRAP;
        case StencilOp::Decr:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

GLenum GlPrimitive(Primitive p) {
    switch (p) {
        case Primitive::PointList:
            return GL_POINTS;
        case Primitive::LineList:
            return GL_LINES;
        case Primitive::LineStrip:
            return GL_LINE_STRIP;
        case Primitive::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan:
            return GL_TRIANGLE_FAN;
        case Primitive::TriangleListAdjacency:
            return GL_TRIANGLES_ADJACENCY;
        default:
            return GL_TRIANGLES;
    }
}

// Converts a primitive count to the number of vertices or indices read. Four primitives need 12 as
// a triangle list, 6 as a strip or fan, 24 with adjacency and 5 as a line strip.
uint32_t VertexCount(Primitive p, uint32_t n) {
    switch (p) {
        case Primitive::PointList:
            return n;
        case Primitive::LineList:
            return 2 * n;
        case Primitive::LineStrip:
            return n + 1;
        case Primitive::TriangleStrip:
        case Primitive::TriangleFan:
            return n + 2;
        case Primitive::TriangleListAdjacency:
            return 6 * n;
        default:
            return 3 * n;
    }
}

bool DestroyBackBuffer() {
    if (g_back.fbo) {
        // Deleting a bound framebuffer makes GL fall back to 0; binding 0 first keeps the cache in
        // step with that.
        if (g_bound.drawFbo == g_back.fbo || g_bound.readFbo == g_back.fbo)
            BindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &g_back.fbo);
    }
    if (g_back.colour) glDeleteRenderbuffers(1, &g_back.colour);
    if (g_back.depth) glDeleteRenderbuffers(1, &g_back.depth);
    // With all names back to 0, a second call does nothing.
    g_back = {};
    return true;
}

// Asks GL for the sizes of the window's framebuffer, and on the way records in g_windowSingle
// whether it lacks a second buffer. A query that GL rejects counts as a no, which leads to the
// separate framebuffer.
bool WindowFramebufferServes() {
    BindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0, samples = 0;
    auto size = [](GLenum attachment, GLenum what, GLint& out) {
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &out);
    };
    size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, red);
    size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, green);
    size(GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, blue);
    size(GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, depth);
    size(GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, stencil);
    glGetIntegerv(GL_SAMPLES, &samples);
    GLboolean doubled = GL_TRUE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    g_windowSingle = !doubled;
    bool ok = glGetError() == GL_NO_ERROR;
    return ok && red == 8 && green == 8 && blue == 8 && depth >= 24 && stencil == 8 && samples == 0;
}

bool CreateBackBuffer(int w, int h, SDL_Window* window) {
    // The old buffer goes first, so its contents are lost even when the size stays the same, and a
    // failure below does not bring it back.
    DestroyBackBuffer();
    if (w <= 0 || h <= 0) return false;
    g_back.width = w;
    g_back.height = h;
    int ww = 0, wh = 0;
    // The size is in pixels, which on a scaled display can differ from the window's size in screen
    // units. Only an exact match allows drawing to the window directly.
    SDL_GL_GetDrawableSize(window, &ww, &wh);
    if (g_windowServes && ww == w && wh == h) {
        g_back.direct = true;
        BindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w, h);
        return true;
    }
    glGenFramebuffers(1, &g_back.fbo);
    glGenRenderbuffers(1, &g_back.colour);
    glGenRenderbuffers(1, &g_back.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, g_back.colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, g_back.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    BindFramebuffer(GL_FRAMEBUFFER, g_back.fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, g_back.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              g_back.depth);
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glViewport(0, 0, w, h);
    return ok;
}

}  // namespace

bool GfxContextLive() {
    return g_contextLive;
}

uint32_t FvfStride(uint32_t fvf) {
    return DeclFromFvf(fvf).stride;
}

// Lays the parts out in a fixed order without gaps. Position, diffuse colour and one texture set
// land at offsets 0, 12 and 16 with a stride of 24. The number of texture sets is read from bits 8
// to 11, and up to four of two floats each are added.
VertexDecl DeclFromFvf(uint32_t fvf) {
    VertexDecl d;
    uint16_t off = 0;
    auto add = [&](VertexType t, VertexUsage u, uint16_t bytes) {
        d.elements.push_back({off, t, u});
        off = static_cast<uint16_t>(off + bytes);
    };
    if (fvf & kFvfXyz) add(VertexType::Float3, VertexUsage::Position, 12);
    if (fvf & kFvfNormal) add(VertexType::Float3, VertexUsage::Normal, 12);
    if (fvf & kFvfDiffuse) add(VertexType::Color, VertexUsage::Color, 4);
    if (fvf & kFvfSpecular) add(VertexType::Color, VertexUsage::Specular, 4);
    int sets = (fvf >> 8) & 0xF;
    for (int i = 0; i < sets && i < 4; ++i)
        add(VertexType::Float2, static_cast<VertexUsage>(static_cast<int>(VertexUsage::Tex0) + i),
            8);
    d.stride = off;
    return d;
}

unsigned GfxBuildProgram(const std::string& vertex, const std::string& fragment, std::string& error,
                         const std::string& geometry, bool anisoTaps) {
    // The #line directive restarts numbering, so errors in the driver's log point at lines of the
    // caller's source and not of the joined text.
    std::string vs =
        std::string(kPreludeCommon) + kPreludeVertex + "#line 1\n" + vertex + kEpilogueVertex;
    // GFX_ANISO has to be defined ahead of the prelude that tests it. As an example of its taps, a
    // footprint 8 texels long and 2 across, with at least four taps allowed, gives n = 4 and a
    // level of log2(2) = 1; the taps sit at -0.375, -0.125, 0.125 and 0.375 of the long axis, and
    // their mean is returned.
    std::string fs = std::string(kPreludeCommon) + (anisoTaps ? "#define GFX_ANISO 1\n" : "") +
                     kPreludeFragment + "#line 1\n" + fragment + kEpilogueFragment;
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint g = 0;
    if (!geometry.empty()) {
        std::string gs = std::string(kPreludeCommon) + kPreludeGeometry + "#line 1\n" + geometry;
        g = Compile(GL_GEOMETRY_SHADER, gs, error);
        if (!g) {
            glDeleteShader(v);
            glDeleteShader(f);
            return 0;
        }
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    if (g) glAttachShader(p, g);
    // Locations take effect at the link, so they have to be bound before it.
    for (int i = 0; i < kAttributeCount; ++i) glBindAttribLocation(p, i, kAttributeNames[i]);
    glBindFragDataLocation(p, 0, "oColor");
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    if (g) glDeleteShader(g);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096] = {};
        glGetProgramInfoLog(p, sizeof log - 1, nullptr, log);
        error += "link: ";
        error += log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void GfxDeleteProgram(unsigned program) {
    // Once the context is gone its programs went with it, and a GL call would have nothing to act
    // on.
    if (!program || !GfxContextLive()) return;
    g_uniformCache.erase(program);
    // GL keeps a deleted program alive while it is in use. Switching to 0 first lets it go and
    // keeps its name out of g_bound.
    if (g_bound.program == program) GfxUseProgram(0);
    glDeleteProgram(program);
}

void GfxUseProgram(unsigned program) {
    if (g_bound.program == program) return;
    glUseProgram(program);
    g_bound.program = program;
}

void GfxBindTexture(int unit, bool cube, unsigned texture) {
    if (unit < 0 || unit >= 16) return;
    GLuint& bound = g_bound.textures[unit][cube ? 1 : 0];
    if (bound == texture) return;
    // The active unit is switched only when a bind really follows, so a repeated bind costs no GL
    // call at all.
    if (g_bound.unit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        g_bound.unit = unit;
    }
    glBindTexture(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D, texture);
    bound = texture;
}

// For a texture being deleted: GL resets its bindings to 0 and may reuse the name, so every unit's
// cached entry has to be reset as well.
void GfxForgetTexture(unsigned texture) {
    for (auto& unit : g_bound.textures)
        for (GLuint& t : unit)
            if (t == texture) t = 0;
}

GfxVertexBuffer::~GfxVertexBuffer() {
    // A buffer may outlive the device; its GL name then died with the context and only the memory
    // copy is left to free.
    if (gl && GfxContextLive()) {
        ForgetBuffer(gl);
        glDeleteBuffers(1, &gl);
    }
}
// Hands out the copy in main memory, not GL memory, so locking does not wait for the GPU. An
// offset past the end gives null. Writes reach GL at the next draw that uses the buffer, provided
// Unlock was called.
void* GfxVertexBuffer::Lock(uint32_t offset) {
    return offset <= data.size() ? data.data() + offset : nullptr;
}
void GfxVertexBuffer::Unlock() {
    // Marks the whole buffer, whatever part was written; SendBuffer then uploads all of it.
    dirty = true;
}

GfxIndexBuffer::~GfxIndexBuffer() {
    if (gl && GfxContextLive()) {
        ForgetBuffer(gl);
        glDeleteBuffers(1, &gl);
    }
}
// Works as the vertex buffer's Lock: the memory copy is changed now and uploaded at a later draw.
void* GfxIndexBuffer::Lock(uint32_t offset) {
    return offset <= data.size() ? data.data() + offset : nullptr;
}
void GfxIndexBuffer::Unlock() {
    dirty = true;
}

GfxSurface::~GfxSurface() {
    // A surface from GetSurfaceLevel points at its texture through owner, and that texture is not
    // deleted here.
    if (renderbuffer && GfxContextLive()) glDeleteRenderbuffers(1, &renderbuffer);
}

// The order matters: the context comes first, then the caches are reset, then capabilities, shared
// objects, back buffer and fixed program are made. Once the device object exists, a failure
// deletes it, and its destructor takes the context down again. The out pointer is set only when
// everything has worked, and the caller then owns the device.
HResult GfxDevice::Create(WindowHandle window, const PresentParams& params, GfxDevice** out) {
    *out = nullptr;
    SDL_Window* sdl = static_cast<SDL_Window*>(WindowNativeHandle(window));
    if (!sdl || params.backBufferWidth <= 0 || params.backBufferHeight <= 0) return kFail;
    SDL_GLContext gl = SDL_GL_CreateContext(sdl);
    if (!gl) {
        std::fprintf(stderr, "OpenGL 3.3 core context: %s\n", SDL_GetError());
        return kFail;
    }
    SDL_GL_MakeCurrent(sdl, gl);
    g_contextLive = true;
    // A new context has nothing bound and no uniform values set, so whatever the caches remember
    // from an earlier one would wrongly suppress calls.
    g_bound = {};
    g_fixed = {};
    g_uniformCache.clear();
    SDL_GL_SetSwapInterval(params.immediate ? 0 : 1);
    auto* d = new GfxDevice;
    d->window = sdl;
    d->context = gl;
    d->present = params;
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") || epoxy_gl_version() >= 46) {
        GLfloat a = 1;
        glGetFloatv(kMaxAnisotropyEnum, &a);
        d->caps.maxAnisotropy = static_cast<uint32_t>(a);
    }
    d->caps.dxtTextures = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
    // The renderer's name is matched against known software rasterizers. The answer decides
    // whether anisotropic filtering is left to the driver or done with shader taps.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer"})
        d->caps.softwareRenderer |= renderer && std::strstr(renderer, soft);
    GLint maxSize = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    d->caps.maxTextureWidth = d->caps.maxTextureHeight = static_cast<uint32_t>(maxSize);

    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // The core profile refuses to draw without a vertex array object. This one stays bound, and
    // SetupAttributes keeps changing its layout.
    glGenVertexArrays(1, &d->vao);
    glBindVertexArray(d->vao);
    // Attributes without an array read these: white for colours, (0, 0, 0, 1) for the rest.
    for (int i = 0; i < kAttributeCount; ++i)
        if (i == static_cast<int>(VertexUsage::Color))
            glVertexAttrib4f(i, 1, 1, 1, 1);
        else
            glVertexAttrib4f(i, 0, 0, 0, 1);
    glGenBuffers(1, &d->upBuffer);
    glGenSamplers(kSamplerCount, d->samplers);
    // Has to come before CreateBackBuffer, which uses the answer to choose between the window and
    // its own framebuffer.
    g_windowServes = WindowFramebufferServes();
    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight, sdl)) {
        delete d;
        return kFail;
    }
    std::string error;
    d->fixedProgram = GfxBuildProgram(kFixedVertex, kFixedFragment, error);
    if (!d->fixedProgram) {
        std::fprintf(stderr, "fixed-function program: %s\n", error.c_str());
        delete d;
        return kFail;
    }
    GLuint p = d->fixedProgram;
    g_fixed.hasColour.loc = glGetUniformLocation(p, "gfxHasColor");
    g_fixed.diffuse.loc = glGetUniformLocation(p, "gfxDiffuse");
    g_fixed.hasTex.loc = glGetUniformLocation(p, "gfxHasTex");
    g_fixed.stageOp.loc = glGetUniformLocation(p, "gfxStageOp");
    GfxUseProgram(p);
    glUniform1i(glGetUniformLocation(p, "gfxTex0"), 0);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Stands in for a missing 2D texture in BindTextureUnit, so that a shader which multiplies by
    // its texture leaves the colour unchanged.
    d->CreateTexture(1, 1, 1, Pool::Managed, &d->whiteTexture);
    d->whiteTexture->Upload(white, 1, 1);
    d->ResetStates();
    // The device becomes the current one at the very end, so Current does not return one that is
    // half built.
    d->serial = ++g_deviceSerial;
    g_currentDevice = d;
    *out = d;
    return kOk;
}

GfxDevice* GfxDevice::Current() {
    return g_currentDevice;
}

GfxDevice::~GfxDevice() {
    if (g_currentDevice == this) g_currentDevice = nullptr;
    // The texture and the program are released while the context still exists, as their GL names
    // can be deleted only then.
    delete whiteTexture;
    if (fixedProgram) GfxDeleteProgram(fixedProgram);
    if (context) {
        glDeleteSamplers(kSamplerCount, samplers);
        ForgetBuffer(upBuffer);
        glDeleteBuffers(1, &upBuffer);
        glDeleteVertexArrays(1, &vao);
        DestroyBackBuffer();
        g_uniformCache.clear();
        if (g_lastFrame) glDeleteSync(g_lastFrame);
        g_lastFrame = nullptr;
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        // From here on, destructors of buffers and surfaces that are still around skip their GL
        // calls.
        g_contextLive = false;
    }
}

// Puts the recorded states back to their defaults without any GL call; the next draw sends them.
// The stream, the indices and the vertex declaration keep their values.
void GfxDevice::ResetStates() {
    auto set = [&](RS s, uint32_t v) { rs[static_cast<int>(s)] = v; };
    set(RS::ZEnable, 1);
    set(RS::ZWriteEnable, 1);
    set(RS::ZFunc, static_cast<uint32_t>(Cmp::LessEqual));
    set(RS::CullMode, static_cast<uint32_t>(Cull::CCW));
    set(RS::Lighting, 1);
    set(RS::SpecularEnable, 0);
    set(RS::FogEnable, 0);
    set(RS::FogTableMode, 0);
    SetRenderStateF(RS::FogStart, 0.0f);
    SetRenderStateF(RS::FogEnd, 1.0f);
    set(RS::FogColor, 0);
    set(RS::AlphaBlendEnable, 0);
    set(RS::SrcBlend, static_cast<uint32_t>(Blend::One));
    set(RS::DestBlend, static_cast<uint32_t>(Blend::Zero));
    set(RS::BlendOp, static_cast<uint32_t>(BlendOp::Add));
    set(RS::AlphaTestEnable, 0);
    set(RS::AlphaRef, 0);
    set(RS::AlphaFunc, static_cast<uint32_t>(Cmp::Always));
    set(RS::StencilEnable, 0);
    set(RS::TwoSidedStencilMode, 0);
    for (RS s : {RS::StencilFunc, RS::CCWStencilFunc}) set(s, static_cast<uint32_t>(Cmp::Always));
    for (RS s : {RS::StencilFail, RS::StencilZFail, RS::StencilPass, RS::CCWStencilFail,
                 RS::CCWStencilZFail, RS::CCWStencilPass})
        set(s, static_cast<uint32_t>(StencilOp::Keep));
    set(RS::StencilRef, 0);
    set(RS::StencilMask, 0xFFFFFFFFu);
    set(RS::StencilWriteMask, 0xFFFFFFFFu);
    set(RS::ColorWriteEnable, 0xF);
    set(RS::TextureFactor, 0xFFFFFFFFu);
    // Makes ApplyStates send every state at the next draw instead of comparing with what it sent
    // before.
    anyApplied = false;
    for (int i = 0; i < kSamplerCount; ++i) {
        uint32_t* s = ss[i];
        s[static_cast<int>(SS::MinFilter)] = static_cast<uint32_t>(Filter::Point);
        s[static_cast<int>(SS::MagFilter)] = static_cast<uint32_t>(Filter::Point);
        s[static_cast<int>(SS::MipFilter)] = static_cast<uint32_t>(Filter::None);
        s[static_cast<int>(SS::MaxAnisotropy)] = 1;
        for (SS a : {SS::AddressU, SS::AddressV, SS::AddressW})
            s[static_cast<int>(a)] = static_cast<uint32_t>(Address::Wrap);
        samplerDirty[i] = true;
        textures[i] = nullptr;
    }
    for (Mat4& m : transforms) m = Mat4{};
    material = Material{};
    stageOp = StageOp::Modulate;
    texTransformOn = false;
}

void GfxDevice::SetRenderState(RS state, uint32_t value) {
    rs[static_cast<int>(state)] = value;
}

// Keeps the float's bits in the integer state table, so 1.0 is stored as 0x3F800000.
// ApplyDeviceUniforms copies the bits back into a float for the fog range.
void GfxDevice::SetRenderStateF(RS state, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    rs[static_cast<int>(state)] = bits;
}

void GfxDevice::SetSamplerState(int sampler, SS state, uint32_t value) {
    if (sampler < 0 || sampler >= kSamplerCount) return;
    // An unchanged value does not mark the sampler, so setting the same states for each object
    // costs nothing. Marked ones are sent by SendSampler when the sampler is next bound.
    if (ss[sampler][static_cast<int>(state)] == value) return;
    ss[sampler][static_cast<int>(state)] = value;
    samplerDirty[sampler] = true;
}

// Only the pointer is kept, without ownership. A texture may be deleted while still set, which is
// why its users ask GfxTexture::Alive first.
void GfxDevice::SetTexture(int stage, GfxTexture* texture) {
    if (stage >= 0 && stage < kSamplerCount) textures[stage] = texture;
}

HResult GfxDevice::BeginScene() {
    // Scenes do not nest. Draws and Clear do not look at inScene; it guards the pairing of
    // BeginScene and EndScene.
    if (inScene) return kInvalidCall;
    inScene = true;
    BindFramebuffer(GL_FRAMEBUFFER, g_back.Target());
    glViewport(0, 0, g_back.width, g_back.height);
    return kOk;
}

void GfxDevice::Flush() {
    glFlush();
    // Comparing this count with drawCalls tells whether anything was drawn since the last flush.
    flushedDrawCalls = drawCalls;
}

HResult GfxDevice::EndScene() {
    if (!inScene) return kInvalidCall;
    inScene = false;
    return kOk;
}

// Flag bits 1, 2 and 4 select colour, depth and stencil. A plain GL clear obeys the write masks,
// so the mask of each selected part is opened first.
HResult GfxDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
    BindFramebuffer(GL_FRAMEBUFFER, g_back.Target());
    GLbitfield bits = 0;
    // The write masks clear through; the state cache learns what GL now has, the rest stays.
    auto mask = [&](RS state, uint32_t all) {
        int i = static_cast<int>(state);
        // Only applied changes, not rs. If depth writes are off, clearing depth records them as
        // on; the next ApplyStates sees the difference and turns them off again.
        if (anyApplied && applied[i] == all) return false;
        applied[i] = all;
        return true;
    };
    if (flags & 1) {
        if (mask(RS::ColorWriteEnable, 0xF)) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // The clear values are cached like other GL state, so a steady background colour is sent
        // once.
        if (colour != clearColour) {
            float c[4];
            ArgbToFloats(colour, c);
            glClearColor(c[0], c[1], c[2], c[3]);
            clearColour = colour;
        }
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & 2) {
        if (mask(RS::ZWriteEnable, 1)) glDepthMask(GL_TRUE);
        if (z != clearDepth) {
            glClearDepth(z);
            clearDepth = z;
        }
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & 4) {
        if (mask(RS::StencilWriteMask, 0xFFFFFFFFu)) glStencilMask(0xFFFFFFFFu);
        if (stencil != clearStencil) {
            glClearStencil(static_cast<GLint>(stencil));
            clearStencil = stencil;
        }
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    return kOk;
}

HResult GfxDevice::Present() {
    // A lost device shows nothing until Reset clears the flag.
    if (lost) return kDeviceLost;
    SDL_Window* sdl = static_cast<SDL_Window*>(window);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(sdl, &w, &h);
    if (!g_back.direct) {
        // Copies the colour to the window, stretched to its present size when the two differ. Read
        // and draw bindings are set apart for this and joined again at the end.
        BindFramebuffer(GL_READ_FRAMEBUFFER, g_back.fbo);
        BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, g_back.width, g_back.height, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    // Where a swap does nothing, Present waits for the frame before as a window's swap would
    // (one frame in flight); else a software renderer queues frame after frame unseen.
    else if (g_windowSingle) {
        // The new frame's fence is placed and flushed before waiting on the old one, so the GPU is
        // already working on this frame while the CPU waits for the last.
        GLsync done = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
        if (g_lastFrame) {
            glClientWaitSync(g_lastFrame, 0, GL_TIMEOUT_IGNORED);
            glDeleteSync(g_lastFrame);
        }
        g_lastFrame = done;
    }
    SDL_GL_SwapWindow(sdl);
    // The window changed size under the frame: the next one goes where it fits.
    bool fits = g_windowServes && w == g_back.width && h == g_back.height;
    // Switches between window and own framebuffer after the swap, when the finished frame no
    // longer needs the old buffer. The game's back buffer size stays as it was; only where it
    // lives changes.
    if (fits != g_back.direct) CreateBackBuffer(g_back.width, g_back.height, sdl);
    BindFramebuffer(GL_FRAMEBUFFER, g_back.Target());
    return kOk;
}

bool GfxDevice::DrawsToWindow() const {
    return g_back.direct;
}

HResult GfxDevice::TestCooperativeLevel() const {
    // Reports a state that Reset can mend, whereas Present reports the loss itself.
    return lost ? kDeviceNotReset : kOk;
}

// Renews just the back buffer and the recorded states. The context stays, so textures, buffers and
// programs remain usable. If the back buffer cannot be made, lost and the present parameters keep
// their old values.
HResult GfxDevice::Reset(const PresentParams& params) {
    if (!CreateBackBuffer(params.backBufferWidth, params.backBufferHeight,
                          static_cast<SDL_Window*>(window)))
        return kFail;
    present = params;
    lost = false;
    inScene = false;
    ResetStates();
    return kOk;
}

HResult GfxDevice::CreateVertexBuffer(uint32_t bytes, Pool pool, GfxVertexBuffer** out) {
    auto* vb = new GfxVertexBuffer;
    // The memory copy starts out as zeros. GL gets only a name here; the bytes go up with
    // SendBuffer at a draw.
    vb->data.assign(bytes, 0);
    vb->pool = pool;
    glGenBuffers(1, &vb->gl);
    *out = vb;
    return kOk;
}

HResult GfxDevice::CreateIndexBuffer(uint32_t bytes, bool is32, GfxIndexBuffer** out) {
    auto* ib = new GfxIndexBuffer;
    ib->data.assign(bytes, 0);
    ib->is32 = is32;
    glGenBuffers(1, &ib->gl);
    *out = ib;
    return kOk;
}

HResult GfxDevice::CreateDepthStencilSurface(int width, int height, GfxSurface** out) {
    *out = nullptr;
    if (width <= 0 || height <= 0) return kFail;
    auto* s = new GfxSurface;
    s->width = width;
    s->height = height;
    glGenRenderbuffers(1, &s->renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    *out = s;
    return glGetError() == GL_NO_ERROR ? kOk : kFail;
}

// Makes a light object with the texture's size and a pointer to it, without any GL object. The
// caller owns the surface, not the texture.
HResult GfxDevice::GetSurfaceLevel(GfxTexture* texture, GfxSurface** out) {
    *out = nullptr;
    if (!texture) return kFail;
    auto* s = new GfxSurface;
    s->width = texture->width;
    s->height = texture->height;
    s->owner = texture;
    *out = s;
    return kOk;
}

void GfxDevice::SetStreamSource(GfxVertexBuffer* vb, uint32_t stride) {
    // A stride of 0 is allowed: the draw calls then use the declaration's own.
    stream = vb;
    streamStride = stride;
}

void GfxDevice::SetFVF(uint32_t fvf) {
    SetVertexDecl(DeclFromFvf(fvf));
}
// An equal declaration keeps its serial, so SetupAttributes can go on using the layout it has. A
// changed one gets a new number, which makes the next draw set the attributes again. The
// comparison covers the element count too.
void GfxDevice::SetVertexDecl(const VertexDecl& d) {
    auto same = [](const VertexElement& a, const VertexElement& b) {
        return a.offset == b.offset && a.type == b.type && a.usage == b.usage;
    };
    if (d.stride == decl.stride && std::equal(d.elements.begin(), d.elements.end(),
                                              decl.elements.begin(), decl.elements.end(), same))
        return;
    decl = d;
    ++declSerial;
}
void GfxDevice::SetIndices(GfxIndexBuffer* ib) {
    indices = ib;
}

void GfxDevice::BindTextureUnit(int unit, GfxTexture* texture, bool cube, int sampler) {
    if (unit < 0 || unit >= 16) return;
    // The pointer may belong to a texture already deleted, so this check has to come before any
    // field is read.
    if (!GfxTexture::Alive(texture)) texture = nullptr;
    GLuint name = 0;
    // A texture of the wrong kind counts as missing: a 2D slot then gets the white texture, a cube
    // slot gets none.
    if (texture && texture->cube == cube)
        name = texture->gl;
    else if (!cube)
        name = whiteTexture->gl;
    GfxBindTexture(unit, cube, name);
    // Sampler and unit are separate numbers, so several units may share the settings of one
    // sampler. A number out of range falls back to sampler 0.
    int s = sampler >= 0 && sampler < kSamplerCount ? sampler : 0;
    if (samplerDirty[s]) SendSampler(s);
    if (g_bound.samplers[unit] != samplers[s]) {
        glBindSampler(unit, samplers[s]);
        g_bound.samplers[unit] = samplers[s];
    }
}

void GfxDevice::SendSampler(int s) {
    samplerDirty[s] = false;
    GLuint smp = samplers[s];
    auto get = [&](SS st) { return static_cast<Filter>(ss[s][static_cast<int>(st)]); };
    Filter minF = get(SS::MinFilter), magF = get(SS::MagFilter), mipF = get(SS::MipFilter);
    // Anisotropic counts as linear here, and its strength is set further down. A linear
    // minification with a point mip filter, for example, becomes GL_LINEAR_MIPMAP_NEAREST.
    bool minLinear = minF != Filter::Point && minF != Filter::None;
    GLenum glMin;
    // Without a mip filter the minification must be one of GL's two modes that ignore mip levels.
    if (mipF == Filter::None)
        glMin = minLinear ? GL_LINEAR : GL_NEAREST;
    else if (mipF == Filter::Point)
        glMin = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        glMin = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, glMin);
    glSamplerParameteri(smp, GL_TEXTURE_MAG_FILTER,
                        (magF == Filter::Point || magF == Filter::None) ? GL_NEAREST : GL_LINEAR);
    if (caps.maxAnisotropy > 1) {
        // A software rasterizer's anisotropic filter visits texels without bound at a grazing
        // angle, stalling the frame: there the shaders filter (ShaderAnisotropy).
        float a = 1;
        if (!caps.softwareRenderer && (minF == Filter::Anisotropic || magF == Filter::Anisotropic))
            a = static_cast<float>(std::clamp<uint32_t>(ss[s][static_cast<int>(SS::MaxAnisotropy)],
                                                        1, caps.maxAnisotropy));
        // Sent even when it is 1, as the sampler object would otherwise keep the strength of an
        // earlier setting.
        glSamplerParameterf(smp, kTexMaxAnisotropyEnum, a);
    }
    auto wrap = [&](SS st) {
        switch (static_cast<Address>(ss[s][static_cast<int>(st)])) {
            case Address::Mirror:
                return GL_MIRRORED_REPEAT;
            case Address::Clamp:
                return GL_CLAMP_TO_EDGE;
            case Address::Border:
                return GL_CLAMP_TO_BORDER;
            default:
                return GL_REPEAT;
        }
    };
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_S, wrap(SS::AddressU));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_T, wrap(SS::AddressV));
    glSamplerParameteri(smp, GL_TEXTURE_WRAP_R, wrap(SS::AddressW));
}

// The program must already be in use. The first call for a program looks up its locations and
// stores them; later calls send just the values that differ from what this program last received.
// Values are cached per program because GL stores uniforms per program.
void GfxDevice::ApplyDeviceUniforms(unsigned program) {
    auto it = g_uniformCache.find(program);
    if (it == g_uniformCache.end()) {
        DeviceUniforms u;
        auto find = [&](UniformSlot& slot, const char* name) {
            slot.loc = glGetUniformLocation(program, name);
        };
        find(u.texFactor, "gfxTextureFactor");
        find(u.fogOn, "gfxFogOn");
        find(u.fogStart, "gfxFogStart");
        find(u.fogEnd, "gfxFogEnd");
        find(u.fogColour, "gfxFogColor");
        find(u.alphaFunc, "gfxAlphaFunc");
        find(u.alphaRef, "gfxAlphaRef");
        find(u.world, "gfxWorld");
        find(u.view, "gfxView");
        find(u.proj, "gfxProj");
        find(u.texMat, "gfxTexMat");
        find(u.texTransform, "gfxTexTransform");
        find(u.anisoTaps, "gfxAnisoTaps");
        it = g_uniformCache.emplace(program, u).first;
    }
    DeviceUniforms& u = it->second;
    float c[4];
    ArgbToFloats(GetRenderState(RS::TextureFactor), c);
    Send4f(u.texFactor, c);
    bool fog = GetRenderState(RS::FogEnable) != 0;
    Send1f(u.fogOn, fog ? 1.0f : 0.0f);
    // The shader reads the fog range and colour only while fog is on, so with fog off they need
    // not be sent.
    if (fog) {
        float start, end;
        uint32_t sb = GetRenderState(RS::FogStart), eb = GetRenderState(RS::FogEnd);
        std::memcpy(&start, &sb, 4);
        std::memcpy(&end, &eb, 4);
        Send1f(u.fogStart, start);
        Send1f(u.fogEnd, end);
        ArgbToFloats(GetRenderState(RS::FogColor), c);
        Send4f(u.fogColour, c);
    }
    bool alphaTest = GetRenderState(RS::AlphaTestEnable) != 0;
    // There is no separate switch for the alpha test: when it is off, the shader gets the
    // comparison that passes every pixel.
    Send1i(u.alphaFunc, alphaTest ? static_cast<GLint>(GetRenderState(RS::AlphaFunc))
                                  : static_cast<GLint>(Cmp::Always));
    SendMatrix(u.world, transforms[static_cast<int>(TS::World)]);
    SendMatrix(u.view, transforms[static_cast<int>(TS::View)]);
    SendMatrix(u.proj, transforms[static_cast<int>(TS::Projection)]);
    SendMatrix(u.texMat, transforms[static_cast<int>(TS::Texture0)]);
    Send1f(u.texTransform, texTransformOn ? 1.0f : 0.0f);
    // Just the low byte counts, matching the 0 to 255 scale on which the shader compares alpha.
    Send1f(u.alphaRef, static_cast<float>(GetRenderState(RS::AlphaRef) & 0xFF));
    Send1i(u.anisoTaps, static_cast<GLint>(ShaderAnisotropy()));
}

// The number of taps gfxTexture0 may take, or 0 to leave the filtering to the driver. It looks at
// sampler 0 alone, the one that function stands for. Without mip filtering it is 0 too, since the
// taps pick a mip level themselves.
uint32_t GfxDevice::ShaderAnisotropy() const {
    if (!caps.softwareRenderer) return 0;
    const uint32_t* s = ss[0];
    if (s[static_cast<int>(SS::MinFilter)] != static_cast<uint32_t>(Filter::Anisotropic) &&
        s[static_cast<int>(SS::MagFilter)] != static_cast<uint32_t>(Filter::Anisotropic))
        return 0;
    if (s[static_cast<int>(SS::MipFilter)] == static_cast<uint32_t>(Filter::None)) return 0;
    return std::clamp<uint32_t>(s[static_cast<int>(SS::MaxAnisotropy)], 1, kShaderAnisotropyCap);
}

// Asks GL for the value it really holds, after sending any pending changes to that sampler.
// Without driver support, or for a bad index, the answer is 1, meaning no anisotropy.
float GfxDevice::DriverAnisotropy(int sampler) {
    if (sampler < 0 || sampler >= kSamplerCount) return 1;
    if (samplerDirty[sampler]) SendSampler(sampler);
    GLfloat a = 1;
    if (caps.maxAnisotropy > 1)
        glGetSamplerParameterfv(samplers[sampler], kTexMaxAnisotropyEnum, &a);
    return a;
}

// Compares the wanted states in rs with those in applied and calls GL for the differences. Right
// after ResetStates nothing counts as applied, and all of them are sent.
void GfxDevice::ApplyStates() {
    auto changed = [&](RS s) {
        int i = static_cast<int>(s);
        return !anyApplied || applied[i] != rs[i];
    };
    auto val = [&](RS s) { return rs[static_cast<int>(s)]; };
    // Clockwise triangles are the front here, the reverse of GL's default. The culling and the
    // stencil sides below depend on it.
    if (!anyApplied) glFrontFace(GL_CW);
    if (changed(RS::ZEnable)) {
        if (val(RS::ZEnable))
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
    }
    if (changed(RS::ZWriteEnable)) glDepthMask(val(RS::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    if (changed(RS::ZFunc)) glDepthFunc(GlCmp(val(RS::ZFunc)));
    if (changed(RS::CullMode)) {
        Cull c = static_cast<Cull>(val(RS::CullMode));
        if (c == Cull::CW || c == Cull::CCW) {
            glEnable(GL_CULL_FACE);
            // With clockwise as the front, culling counter-clockwise triangles means culling GL's
            // back faces.
            glCullFace(c == Cull::CCW ? GL_BACK : GL_FRONT);
        } else {
            glDisable(GL_CULL_FACE);
        }
    }
    if (changed(RS::AlphaBlendEnable)) {
        if (val(RS::AlphaBlendEnable))
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    if (changed(RS::SrcBlend) || changed(RS::DestBlend))
        glBlendFunc(GlBlend(val(RS::SrcBlend)), GlBlend(val(RS::DestBlend)));
    if (changed(RS::BlendOp)) glBlendEquation(GlBlendOp(val(RS::BlendOp)));
    if (changed(RS::StencilEnable)) {
        if (val(RS::StencilEnable))
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
    }
    bool two = val(RS::TwoSidedStencilMode) != 0;
    GLint ref = static_cast<GLint>(val(RS::StencilRef));
    GLuint mask = val(RS::StencilMask);
    bool common = changed(RS::StencilRef) || changed(RS::StencilMask);
    bool front = common || changed(RS::StencilFunc) || changed(RS::StencilFail) ||
                 changed(RS::StencilZFail) || changed(RS::StencilPass);
    // Without two-sided mode the back faces use the front's settings, so a change to the front has
    // to be sent for the back as well. Reference and mask are shared by both sides.
    bool back = front || changed(RS::TwoSidedStencilMode) || changed(RS::CCWStencilFunc) ||
                changed(RS::CCWStencilFail) || changed(RS::CCWStencilZFail) ||
                changed(RS::CCWStencilPass);
    if (front) {
        glStencilFuncSeparate(GL_FRONT, GlCmp(val(RS::StencilFunc)), ref, mask);
        glStencilOpSeparate(GL_FRONT, GlStencilOp(val(RS::StencilFail)),
                            GlStencilOp(val(RS::StencilZFail)), GlStencilOp(val(RS::StencilPass)));
    }
    if (back) {
        glStencilFuncSeparate(GL_BACK, GlCmp(val(two ? RS::CCWStencilFunc : RS::StencilFunc)), ref,
                              mask);
        glStencilOpSeparate(GL_BACK, GlStencilOp(val(two ? RS::CCWStencilFail : RS::StencilFail)),
                            GlStencilOp(val(two ? RS::CCWStencilZFail : RS::StencilZFail)),
                            GlStencilOp(val(two ? RS::CCWStencilPass : RS::StencilPass)));
    }
    if (changed(RS::StencilWriteMask)) glStencilMask(val(RS::StencilWriteMask));
    if (changed(RS::ColorWriteEnable)) {
        uint32_t m = val(RS::ColorWriteEnable);
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha, so a value of 7 leaves the target's
        // alpha alone.
        glColorMask((m & 1) != 0, (m & 2) != 0, (m & 4) != 0, (m & 8) != 0);
    }
    std::memcpy(applied, rs, sizeof rs);
    anyApplied = true;
}

void GfxDevice::SetupAttributes(unsigned buffer, uint32_t stride) {
    // Comes before the early return on purpose in effect: glVertexAttribPointer records the buffer
    // bound at the time of the call, and g_bound must name the right one for later uploads too.
    BindBuffer(GL_ARRAY_BUFFER, buffer);
    if (g_bound.layoutValid && g_bound.layoutBuffer == buffer && g_bound.layoutStride == stride &&
        g_bound.layoutDecl == declSerial)
        return;
    uint32_t enabled = 0;
    for (const VertexElement& e : decl.elements) {
        int loc = static_cast<int>(e.usage);
        enabled |= 1u << loc;
        if (!(g_bound.enabled & (1u << loc))) glEnableVertexAttribArray(loc);
        // With a buffer bound, GL reads this pointer as a byte offset into the buffer.
        const void* ptr = reinterpret_cast<const void*>(uintptr_t(e.offset));
        switch (e.type) {
            case VertexType::Float1:
                glVertexAttribPointer(loc, 1, GL_FLOAT, GL_FALSE, stride, ptr);
                break;
            case VertexType::Float2:
                glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, stride, ptr);
                break;
            case VertexType::Float3:
                glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, stride, ptr);
                break;
            case VertexType::Float4:
                glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, stride, ptr);
                break;
            case VertexType::Color:
                // A colour stored as 0xAARRGGBB lies in little-endian memory as blue, green, red,
                // alpha. GL_BGRA puts the channels in order, and normalizing turns 255 into 1.0.
                glVertexAttribPointer(loc, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, ptr);
                break;
            case VertexType::UByte4:
                // Not normalized, so an index of 3 reaches the shader as 3.0.
                glVertexAttribPointer(loc, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, ptr);
                break;
        }
    }
    for (int i = 0; i < kAttributeCount; ++i) {
        // Touches only arrays that the previous layout had on and this one does not use.
        if ((enabled & (1u << i)) || !(g_bound.enabled & (1u << i))) continue;
        glDisableVertexAttribArray(i);
        // Drawing from an array may leave the attribute's current value undefined.
        if (i == static_cast<int>(VertexUsage::Color))
            glVertexAttrib4f(i, 1, 1, 1, 1);
        else
            glVertexAttrib4f(i, 0, 0, 0, 1);
    }
    g_bound.enabled = enabled;
    g_bound.layoutValid = true;
    g_bound.layoutBuffer = buffer;
    g_bound.layoutStride = stride;
    g_bound.layoutDecl = declSerial;
}

// The common first half of every draw, called once the arguments have been accepted. The program
// is made current before its uniforms are sent, as glUniform acts on the current program. With an
// active program set, its textures are the caller's business; the fixed path binds stage 0 itself.
HResult GfxDevice::PrepareDraw() {
    ++drawCalls;
    BindFramebuffer(GL_DRAW_FRAMEBUFFER, g_back.Target());
    ApplyStates();
    GLuint program = activeProgram ? activeProgram : fixedProgram;
    GfxUseProgram(program);
    ApplyDeviceUniforms(program);
    if (!activeProgram) {
        bool hasColour = false;
        for (const VertexElement& e : decl.elements) hasColour |= e.usage == VertexUsage::Color;
        Send1f(g_fixed.hasColour, hasColour ? 1.0f : 0.0f);
        // No light is computed: with lighting on, the material's diffuse colour is used as it is,
        // otherwise white. Either serves only vertices without a colour of their own, as the
        // shader prefers aColor.
        Vec4 diffuse = GetRenderState(RS::Lighting) ? material.diffuse : Vec4{1, 1, 1, 1};
        const float d[4] = {diffuse.x, diffuse.y, diffuse.z, diffuse.w};
        Send4f(g_fixed.diffuse, d);
        // Has to precede the next line, which reads a field of the texture.
        if (!GfxTexture::Alive(textures[0])) textures[0] = nullptr;
        Send1f(g_fixed.hasTex, textures[0] && !textures[0]->cube ? 1.0f : 0.0f);
        Send1i(g_fixed.stageOp, static_cast<GLint>(stageOp));
        BindTextureUnit(0, textures[0], false, 0);
    }
    return kOk;
}

namespace {
void SendBuffer(GLenum target, unsigned gl, std::vector<uint8_t>& data, bool& dirty) {
    // The bind happens even when there is nothing to upload, since the index buffer has to be
    // bound for the draw itself.
    BindBuffer(target, gl);
    if (!dirty) return;
    glBufferData(target, data.size(), data.data(), GL_STATIC_DRAW);
    dirty = false;
}
}  // namespace

HResult GfxDevice::DrawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount) {
    // All checks come before PrepareDraw, so a refused call changes no GL state and is not counted
    // as a draw.
    if (!stream || primitiveCount == 0) return kInvalidCall;
    uint32_t count = VertexCount(type, primitiveCount);
    uint32_t stride = streamStride ? streamStride : decl.stride;
    // The vertices must lie inside the buffer: a start of 10 and two listed triangles at a stride
    // of 24 need (10 + 6) * 24 = 384 bytes.
    if (stride == 0 || uint64_t(startVertex + count) * stride > stream->data.size())
        return kInvalidCall;
    PrepareDraw();
    SendBuffer(GL_ARRAY_BUFFER, stream->gl, stream->data, stream->dirty);
    SetupAttributes(stream->gl, stride);
    glDrawArrays(GlPrimitive(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    return kOk;
}

HResult GfxDevice::DrawIndexedPrimitive(Primitive type, int32_t baseVertex, uint32_t startIndex,
                                        uint32_t primitiveCount) {
    if (!stream || !indices || primitiveCount == 0) return kInvalidCall;
    uint32_t count = VertexCount(type, primitiveCount);
    uint32_t isize = indices->is32 ? 4 : 2;
    if (uint64_t(startIndex + count) * isize > indices->data.size()) return kInvalidCall;
    uint32_t stride = streamStride ? streamStride : decl.stride;
    if (stride == 0) return kInvalidCall;
    PrepareDraw();
    SendBuffer(GL_ARRAY_BUFFER, stream->gl, stream->data, stream->dirty);
    SendBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->gl, indices->data, indices->dirty);
    SetupAttributes(stream->gl, stride);
    // The start is given to GL as a byte offset, so index 6 of a 16-bit buffer is 12. baseVertex
    // is added by GL to each index it reads.
    glDrawElementsBaseVertex(GlPrimitive(type), static_cast<GLsizei>(count),
                             indices->is32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * isize),
                             baseVertex);
    return kOk;
}

HResult GfxDevice::DrawPrimitiveUP(Primitive type, uint32_t primitiveCount, const void* vertices,
                                   uint32_t stride) {
    if (!vertices || primitiveCount == 0 || stride == 0) return kInvalidCall;
    uint32_t count = VertexCount(type, primitiveCount);
    PrepareDraw();
    BindBuffer(GL_ARRAY_BUFFER, upBuffer);
    // GL copies the vertices during this call, so the caller may reuse or free the memory on
    // return. Each call replaces the buffer's whole contents.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
    SetupAttributes(upBuffer, stride);
    glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(count));
    // Leaves no stream set, so the next DrawPrimitive or DrawIndexedPrimitive is refused until
    // SetStreamSource is called again.
    stream = nullptr;
    return kOk;
}

// Takes coordinates from the top left and returns 0xAARRGGBB; a point outside the back buffer
// reads as 0. GL counts rows from the bottom, so in a buffer 480 high y = 0 is GL's row 479.
uint32_t GfxDevice::ReadPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= g_back.width || y >= g_back.height) return 0;
    uint8_t p[4] = {};
    BindFramebuffer(GL_READ_FRAMEBUFFER, g_back.Target());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, g_back.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// Reads the whole back buffer in one call, then turns it over so that the top row comes first,
// with pixels packed as ReadPixel packs them.
void GfxDevice::ReadPixels(std::vector<uint32_t>& argb) const {
    int w = g_back.width, h = g_back.height;
    std::vector<uint8_t> raw(size_t(w) * h * 4);
    BindFramebuffer(GL_READ_FRAMEBUFFER, g_back.Target());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    argb.resize(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &raw[(size_t(h - 1 - y) * w + x) * 4];
            argb[size_t(y) * w + x] =
                (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
}

std::vector<DisplayMode> GfxDevice::ListDisplayModes() {
    std::vector<DisplayMode> modes;
    if (!PlatformInitVideo()) return modes;
    // A negative count, SDL's sign of an error, skips the loop and leaves the choice to the
    // desktop mode below.
    int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0)
            modes.push_back({m.w, m.h, m.refresh_rate});
    }
    // Some drivers (the offscreen one) list no usable mode but know the desktop's.
    SDL_DisplayMode desktop;
    if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 &&
        desktop.h > 0)
        modes.push_back({desktop.w, desktop.h, desktop.refresh_rate});
    // SDL lists the largest first; the walk expects the smallest first.
    std::reverse(modes.begin(), modes.end());
    return modes;
}
