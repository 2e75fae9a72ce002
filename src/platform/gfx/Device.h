#pragma once
// The graphics device over OpenGL 3.3 core: render and sampler states, transforms, textures,
// vertex and index buffers, drawing, clear and present.
//
// Conventions (the game's, not GL's):
// - Matrices are row-major Mat4 used with row vectors (v * M). They are handed to GLSL with
//   transposition, so shader code multiplies the same way: `vec4(p, 1.0) * World`.
// - Projections give depth 0..1; the device converts to GL clip space after every vertex
//   shader, so shaders write the game's clip position into gl_Position unchanged.
// - Screen coordinates have their origin at the top-left; texture v = 0 is the image's top row.
// - Clockwise triangles (as seen) are front faces; CullCCW culls the counter-clockwise ones.
//
// Drawing uses the program of the effect pass in progress (see Effect.h); with no pass open a
// built-in fixed-function stand-in draws: vertex colour or material diffuse, modulated by the
// stage-0 texture (or replaced by the texture factor), fog, alpha test, texture transform.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/Math3D.h"
#include "platform/sys/Result.h"
#include "platform/window/Window.h"

constexpr HResult kDeviceLost = static_cast<HResult>(0x88760868u);
constexpr HResult kDeviceNotReset = static_cast<HResult>(0x88760869u);
constexpr HResult kOutOfMemory = static_cast<HResult>(0x8007000Eu);
constexpr HResult kInvalidCall = static_cast<HResult>(0x8876086Cu);

enum class Cmp : uint32_t {
    Never = 1,
    Less,
    Equal,
    LessEqual,
    Greater,
    NotEqual,
    GreaterEqual,
    Always
};
enum class Blend : uint32_t {
    Zero = 1,
    One,
    SrcColor,
    InvSrcColor,
    SrcAlpha,
    InvSrcAlpha,
    DestAlpha,
    InvDestAlpha,
    DestColor,
    InvDestColor,
    SrcAlphaSat
};
enum class BlendOp : uint32_t { Add = 1, Subtract, RevSubtract, Min, Max };
enum class StencilOp : uint32_t { Keep = 1, Zero, Replace, IncrSat, DecrSat, Invert, Incr, Decr };
enum class Cull : uint32_t { None = 1, CW, CCW };
enum class FogMode : uint32_t { None = 0, Exp, Exp2, Linear };
enum class Filter : uint32_t { None = 0, Point, Linear, Anisotropic };
enum class Address : uint32_t { Wrap = 1, Mirror, Clamp, Border };
enum class Primitive : uint32_t {
    PointList = 1,
    LineList,
    LineStrip,
    TriangleList,
    TriangleStrip,
    TriangleFan,
    // Six indices a triangle: its corners at 0, 2, 4, the far corner of the face across each
    // edge at 1, 3, 5. For geometry shaders that take triangles with their neighbours.
    TriangleListAdjacency
};
// How texture stage 0 combines with the diffuse colour in fixed-function drawing.
enum class StageOp : uint32_t {
    Modulate = 0,
    SelectTexture,
    SelectDiffuse,
    SelectFactor,
    ModulateFactor,
    // The texture's colour; its alpha times the factor's.
    TextureAlphaFactor,
    // Colour texture + factor - texture x factor; the texture's own alpha.
    AddSmoothFactor
};

enum class RS : uint32_t {
    ZEnable,
    ZWriteEnable,
    ZFunc,
    CullMode,
    Lighting,
    SpecularEnable,
    FogEnable,
    FogTableMode,
    FogStart,  // float bits, see SetRenderStateF
    FogEnd,
    FogColor,  // ARGB
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    BlendOp,
    AlphaTestEnable,
    AlphaRef,  // 0..255
    AlphaFunc,
    StencilEnable,
    TwoSidedStencilMode,
    StencilFunc,
    StencilRef,
    StencilMask,
    StencilWriteMask,
    StencilFail,
    StencilZFail,
    StencilPass,
    CCWStencilFunc,
    CCWStencilFail,
    CCWStencilZFail,
    CCWStencilPass,
    ColorWriteEnable,  // bits 1 red, 2 green, 4 blue, 8 alpha
    TextureFactor,     // ARGB
    Count
};
constexpr int kRenderStateCount = static_cast<int>(RS::Count);

enum class SS : uint32_t {
    MinFilter,
    MagFilter,
    MipFilter,
    MaxAnisotropy,
    AddressU,
    AddressV,
    AddressW,
    Count
};
constexpr int kSamplerStateCount = static_cast<int>(SS::Count);
constexpr int kSamplerCount = 8;
constexpr uint32_t kShaderAnisotropyCap = 8;

enum class TS : uint32_t { World, View, Projection, Texture0, Count };

// Flexible vertex format bits.
constexpr uint32_t kFvfXyz = 0x002;
constexpr uint32_t kFvfNormal = 0x010;
constexpr uint32_t kFvfDiffuse = 0x040;
constexpr uint32_t kFvfSpecular = 0x080;
constexpr uint32_t kFvfTex1 = 0x100;
constexpr uint32_t kFvfTex2 = 0x200;
uint32_t FvfStride(uint32_t fvf);

// Vertex attributes; effect shaders name them aPosition, aNormal, aColor, aSpecular, aTex0,
// aTex1, aTex2, aTex3, aBlendWeight, aBlendIndices.
enum class VertexUsage : uint8_t {
    Position,
    Normal,
    Color,
    Specular,
    Tex0,
    Tex1,
    Tex2,
    Tex3,
    BlendWeight,
    BlendIndices
};
enum class VertexType : uint8_t {
    Float1,
    Float2,
    Float3,
    Float4,
    Color /* BGRA bytes, 0..1 */,
    UByte4 /* integers */
};
struct VertexElement {
    uint16_t offset;
    VertexType type;
    VertexUsage usage;
};
struct VertexDecl {
    std::vector<VertexElement> elements;
    uint32_t stride = 0;
};
VertexDecl DeclFromFvf(uint32_t fvf);

struct DisplayMode {
    int width = 0, height = 0, refresh = 0;
};

struct Caps {
    uint32_t maxAnisotropy = 1;
    uint32_t maxTextureWidth = 4096, maxTextureHeight = 4096;
    uint32_t vertexShaderVersion = 0x0300, pixelShaderVersion = 0x0300;
    bool dxtTextures = false;  // the driver samples DXT blocks as they are stored
    // Drawn by the CPU: there DXT blocks sample at about half the speed of RGBA8.
    bool softwareRenderer = false;
};

struct PresentParams {
    int backBufferWidth = 0, backBufferHeight = 0;
    bool windowed = true;
    bool immediate = true;  // no wait for vertical retrace
};

struct Material {
    Vec4 diffuse{1, 1, 1, 1}, ambient{0, 0, 0, 0}, specular{0, 0, 0, 0}, emissive{0, 0, 0, 0};
    float power = 0;
};

enum class Pool : uint8_t { Default, Managed, SystemMem };

class GfxDevice;

// A 2D or cube texture. Pixels are kept as RGBA8, or as DXT blocks where a file holds them,
// a graphics card samples them and the file holds every level the texture needs; an alpha
// upload keeps one byte a texel.
class GfxTexture {
public:
    GfxTexture();
    ~GfxTexture();
    GfxTexture(const GfxTexture&) = delete;
    GfxTexture& operator=(const GfxTexture&) = delete;
    // Whether t is a texture that exists: stages and effect parameters still naming a deleted
    // texture draw without it.
    static bool Alive(const GfxTexture* t);
    // Textures in existence, for what a long run holds.
    static size_t LiveCount();
    int Width() const { return width; }
    int Height() const { return height; }
    int Levels() const { return levels; }
    bool IsCube() const { return cube; }
    Pool GetPool() const { return pool; }
    unsigned GlName() const { return gl; }
    // Replaces level 0 (and regenerates the rest) from RGBA8 rows, top row first.
    void Upload(const uint8_t* rgba, int w, int h);
    // The same from one byte a texel, kept as such: sampled as white of that alpha.
    void UploadAlpha(const uint8_t* alpha, int w, int h);

    unsigned gl = 0;
    int width = 0, height = 0, levels = 1;
    bool cube = false;
    Pool pool = Pool::Managed;
};

// A depth-stencil or colour surface that nothing samples.
class GfxSurface {
public:
    ~GfxSurface();
    int width = 0, height = 0;
    unsigned renderbuffer = 0;
    GfxTexture* owner = nullptr;  // the texture whose top level this is, or null
};

class GfxVertexBuffer {
public:
    ~GfxVertexBuffer();
    uint32_t Size() const { return static_cast<uint32_t>(data.size()); }
    // Returns the buffer's bytes from offset; Unlock sends them to the GPU.
    void* Lock(uint32_t offset = 0);
    void Unlock();
    std::vector<uint8_t> data;
    unsigned gl = 0;
    Pool pool = Pool::Managed;
    bool dirty = true;
};

class GfxIndexBuffer {
public:
    ~GfxIndexBuffer();
    void* Lock(uint32_t offset = 0);
    void Unlock();
    std::vector<uint8_t> data;
    bool is32 = false;
    unsigned gl = 0;
    bool dirty = true;
};

// Texture loading: width or height 0 takes the file's size; levels 0 makes a full mip chain.
// Files: DDS, JPEG and PNG, judged by their headers first (see ImageFile.h). Fails
// on missing, empty, truncated or malformed files, never crashes.
struct ImageInfo {
    int width = 0, height = 0, levels = 1;
    bool cube = false;
};
HResult GfxGetImageInfo(const std::string& path, ImageInfo& out);
HResult GfxCreateTextureFromFile(GfxDevice* device, const std::string& path, int width, int height,
                                 int levels, Pool pool, GfxTexture** out);
HResult GfxCreateCubeTextureFromFile(GfxDevice* device, const std::string& path, GfxTexture** out);
// Tests can make video memory run out for default-pool textures.
void GfxSetDefaultPoolFull(bool full);
// Whether DXT files stay compressed on drivers that take them: Auto (the default) keeps them
// so but on software renderers; tests and benchmarks compare the two.
enum class CompressedUpload : uint8_t { Auto, Always, Never };
void GfxSetCompressedUpload(CompressedUpload mode);

class GfxEffect;

class GfxDevice {
public:
    // Creates the GL context on the window and sets every state to its default.
    static HResult Create(WindowHandle window, const PresentParams& params, GfxDevice** out);
    ~GfxDevice();

    // The device whose GL context is current, or null; meshes draw on it.
    static GfxDevice* Current();
    // Distinct for every device created: GL objects made on one are no use to another.
    uint64_t Serial() const { return serial; }

    const Caps& GetCaps() const { return caps; }
    const PresentParams& GetPresentParams() const { return present; }

    HResult BeginScene();
    HResult EndScene();
    // flags: 1 target, 2 z, 4 stencil; colour is ARGB.
    HResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil);
    // Returns kDeviceLost while the device is lost.
    HResult Present();
    HResult TestCooperativeLevel() const;
    // Whether frames are drawn straight into the window's back buffer, with no copy at Present:
    // when the window has the back buffer's size and formats.
    bool DrawsToWindow() const;
    HResult Reset(const PresentParams& params);
    // Simulates a lost device (the GL context itself is never lost).
    void SimulateLost() { lost = true; }

    void SetRenderState(RS state, uint32_t value);
    void SetRenderStateF(RS state, float value);
    uint32_t GetRenderState(RS state) const { return rs[static_cast<int>(state)]; }
    void SetSamplerState(int sampler, SS state, uint32_t value);
    uint32_t GetSamplerState(int sampler, SS state) const {
        return ss[sampler][static_cast<int>(state)];
    }
    void SetTransform(TS which, const Mat4& m) { transforms[static_cast<int>(which)] = m; }
    const Mat4& GetTransform(TS which) const { return transforms[static_cast<int>(which)]; }
    void SetTexture(int stage, GfxTexture* texture);
    GfxTexture* GetTexture(int stage) const { return textures[stage]; }
    void SetMaterial(const Material& m) { material = m; }
    void SetStageOp(StageOp op) { stageOp = op; }
    StageOp GetStageOp() const { return stageOp; }
    void SetTextureTransformEnabled(bool on) { texTransformOn = on; }
    bool TextureTransformEnabled() const { return texTransformOn; }

    HResult CreateVertexBuffer(uint32_t bytes, Pool pool, GfxVertexBuffer** out);
    HResult CreateIndexBuffer(uint32_t bytes, bool is32, GfxIndexBuffer** out);
    HResult CreateTexture(int width, int height, int levels, Pool pool, GfxTexture** out);
    HResult CreateDepthStencilSurface(int width, int height, GfxSurface** out);
    HResult GetSurfaceLevel(GfxTexture* texture, GfxSurface** out);

    void SetStreamSource(GfxVertexBuffer* vb, uint32_t stride);
    void SetFVF(uint32_t fvf);
    void SetVertexDecl(const VertexDecl& decl);
    void SetIndices(GfxIndexBuffer* ib);
    HResult DrawPrimitive(Primitive type, uint32_t startVertex, uint32_t primitiveCount);
    HResult DrawIndexedPrimitive(Primitive type, int32_t baseVertex, uint32_t startIndex,
                                 uint32_t primitiveCount);
    // Draws from client memory (the font and small overlays).
    HResult DrawPrimitiveUP(Primitive type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride);
    // Draw calls made since the device was created.
    uint64_t DrawCalls() const { return drawCalls; }
    // Hands the frame drawn so far to the driver: a software rasterizer starts on it while the
    // rest is drawn, and what follows starts a batch of its own there.
    void Flush();
    // DrawCalls() at the last Flush.
    uint64_t FlushedDrawCalls() const { return flushedDrawCalls; }

    // The back buffer's pixel at (x, y), top-left origin, as ARGB. Drawn into the window's own
    // buffer (alpha then reads 255), a frame reads back until Present, and after it too where
    // the window keeps its buffer (SDL's offscreen surfaces do).
    uint32_t ReadPixel(int x, int y) const;
    void ReadPixels(std::vector<uint32_t>& argb) const;
    int Width() const { return present.backBufferWidth; }
    int Height() const { return present.backBufferHeight; }

    // The display modes of the first display, smallest first.
    static std::vector<DisplayMode> ListDisplayModes();

    // Used by effects: the program drawing replaces the fixed-function stand-in while set.
    void SetProgram(unsigned program) { activeProgram = program; }
    unsigned ActiveProgram() const { return activeProgram; }
    // Sends the device's own uniforms (fog, alpha test, texture factor) to a program.
    void ApplyDeviceUniforms(unsigned program);
    // Taps along the footprint the shaders' gfxTexture0 takes for sampler 0's anisotropic
    // filter, where the driver's own is not used (a software rasterizer); 0 for the driver's.
    uint32_t ShaderAnisotropy() const;
    // The anisotropy the driver was asked for on a sampler, its states sent first.
    float DriverAnisotropy(int sampler);
    // Binds a texture to a GL texture unit, filtered and addressed by the device's sampler
    // states of `sampler`.
    void BindTextureUnit(int unit, GfxTexture* texture, bool cube, int sampler);

private:
    GfxDevice() = default;
    void ResetStates();
    void ApplyStates();
    HResult PrepareDraw();
    void SetupAttributes(unsigned buffer, uint32_t stride);
    void SendSampler(int s);

    void* window = nullptr;
    void* context = nullptr;
    uint64_t serial = 0;
    Caps caps;
    PresentParams present;
    bool lost = false;
    bool inScene = false;
    uint64_t drawCalls = 0, flushedDrawCalls = 0;

    uint32_t rs[kRenderStateCount] = {};
    uint32_t applied[kRenderStateCount] = {};
    bool anyApplied = false;
    uint32_t clearColour = 0, clearStencil = 0;
    float clearDepth = 1;
    uint32_t ss[kSamplerCount][kSamplerStateCount] = {};
    unsigned samplers[kSamplerCount] = {};
    bool samplerDirty[kSamplerCount] = {};
    Mat4 transforms[static_cast<int>(TS::Count)];
    GfxTexture* textures[kSamplerCount] = {};
    Material material;
    StageOp stageOp = StageOp::Modulate;
    bool texTransformOn = false;

    GfxVertexBuffer* stream = nullptr;
    uint32_t streamStride = 0;
    VertexDecl decl;
    uint64_t declSerial = 1;
    GfxIndexBuffer* indices = nullptr;
    unsigned vao = 0;
    unsigned upBuffer = 0;
    unsigned fixedProgram = 0;
    unsigned activeProgram = 0;
    GfxTexture* whiteTexture = nullptr;
};

// Compiles and links a program from GLSL 330 sources; the device's prelude and epilogue are
// added (attribute names, depth conversion, fog, alpha test). On failure returns 0 and puts
// the compiler's log in `error`.
// A geometry shader is optional; it emits positions through gfxToClip(). With anisoTaps the
// fragment stage's gfxTexture0 filters with the taps of ShaderAnisotropy.
unsigned GfxBuildProgram(const std::string& vertex, const std::string& fragment, std::string& error,
                         const std::string& geometry = {}, bool anisoTaps = false);
void GfxDeleteProgram(unsigned program);
// The current context's bindings, each sent to GL only when it changes.
void GfxUseProgram(unsigned program);
void GfxBindTexture(int unit, bool cube, unsigned texture);
// Before a GL name is deleted: GL unbinds it, and the name may come back for another object.
void GfxForgetTexture(unsigned texture);
// Whether a device's GL context exists.
bool GfxContextLive();
