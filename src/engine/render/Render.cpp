/*
 * Brings up the graphics device, keeps the resources that drawing a whole screen needs, and draws
 * each frame. Init3D picks a display mode, creates the device and then calls
 * CreateDeviceResources; Shutdown3D undoes both. RenderFrame brackets one frame: RenderScene
 * places the view, sends the shared parameters to the effects, draws the world, then the shadows
 * and the fade, and the overlay goes on top. What is drawn comes through the two callback tables
 * given to SetRenderScene and SetRenderOverlay, which are kept as pointers and so must outlive
 * their use.
 */
#include "engine/render/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Config.h"
#include "engine/input/Timer.h"
#include "engine/render/DebugWatch.h"
#include "engine/render/Fog.h"
#include "engine/render/Light.h"
#include "engine/render/ResourceManager.h"
#include "engine/render/ShadowVolume.h"
#include "engine/render/View.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"

GfxDevice* g_pDevice = nullptr;
Caps* g_pDeviceCaps = nullptr;
PresentParams g_PresentParams;
GfxEffect* g_pShadowEffect = nullptr;
GfxFont* g_pFont = nullptr;
GfxVertexBuffer* g_pScreenQuad = nullptr;
Mat4 g_matProjection, g_matView, g_matViewProj, g_matWorld, g_matWorldView;
float g_ScreenFade = 0;
uint8_t g_DeviceLost = 0;

namespace {

GfxTexture* g_renderTarget = nullptr;
GfxSurface* g_renderTargetSurface = nullptr;
GfxSurface* g_depthStencil = nullptr;
constexpr uint32_t kClearColour = 0;

// _Exit ends the process without running atexit handlers or static destructors, so no teardown
// touches the lost device.
void ExitAtOnce() {
    std::_Exit(0);
}
DeviceLostExit g_deviceLostExit = ExitAtOnce;
const RenderSceneSource* g_scene = nullptr;
const RenderOverlaySource* g_overlay = nullptr;

struct QuadVertex {
    float x, y, z, u, v;
};
static_assert(sizeof(QuadVertex) == 20);

// Packs a colour as alpha, red, green, blue from the top byte down, with w as alpha. Components
// must lie in 0..1, because the cast keeps only the low eight bits, and fractions are cut off:
// {0.5, 0, 0, 1} gives 0xFF7F0000.
uint32_t ColourFromFloats(const Vec4& c) {
    auto b = [](float v) { return uint32_t(uint8_t(int(v * 255.0f))); };
    return (b(c.w) << 24) | (b(c.x) << 16) | (b(c.y) << 8) | b(c.z);
}

// Draws the screen quad through one pass of the shadow effect, scaled by t.
void DrawOverlayPass(uint32_t pass, uint32_t textureFactor, float t) {
    uint32_t passes = 0;
    g_pShadowEffect->Begin(&passes, 0);
    g_pShadowEffect->BeginPass(pass);
    g_pShadowEffect->CommitChanges();
    // Set after BeginPass, so that states applied by the pass itself cannot replace it.
    g_pDevice->SetRenderState(RS::TextureFactor, textureFactor);
    // With an identity view the quad lies straight ahead of the eye at depth 1, wherever the
    // camera is. The projection is not set here: the one already on the device is used, so it must
    // still be the scene's.
    g_pDevice->SetTransform(TS::World, MatrixScaling(t, t, 1));
    g_pDevice->SetTransform(TS::View, Mat4{});
    g_pDevice->SetTexture(0, nullptr);
    g_pDevice->SetStreamSource(g_pScreenQuad, sizeof(QuadVertex));
    g_pDevice->SetFVF(kFvfXyz | kFvfTex1);
    g_pDevice->DrawPrimitive(Primitive::TriangleFan, 0, 2);
    g_pShadowEffect->EndPass();
    g_pShadowEffect->End();
}

// y grows upwards, so y0 is the bottom edge. The comparisons are strict: rectangles that only
// share an edge do not overlap and are not joined.
struct ScreenRect {
    float x0, y0, x1, y1;  // clip space
    bool Overlaps(const ScreenRect& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};
constexpr ScreenRect kWholeScreen{-1, -1, 1, 1};

// Where a box lands on the screen, a little wide; the whole screen when part of it is at or
// behind the eye. False when it is off the screen.
bool ScreenBounds(const ShadowVolume::Box& box, ScreenRect& r) {
    r = {1, 1, -1, -1};
    // Bits 0, 1 and 2 of i choose hi or lo on x, y and z; i = 5 is the corner (hi.x, lo.y, hi.z).
    for (int i = 0; i < 8; ++i) {
        Vec3 c{(i & 1) ? box.hi.x : box.lo.x, (i & 2) ? box.hi.y : box.lo.y,
               (i & 4) ? box.hi.z : box.lo.z};
        Vec4 p = Vec3Transform(c, g_matViewProj);
        // Dividing by a w near zero or below it would throw the corner far out or mirror it to the
        // wrong side, so one such corner is enough to give up on a tight rectangle.
        if (p.w <= 1e-4f) {
            r = kWholeScreen;
            return true;
        }
        r = {std::min(r.x0, p.x / p.w), std::min(r.y0, p.y / p.w), std::max(r.x1, p.x / p.w),
             std::max(r.y1, p.y / p.w)};
    }
    // Two pixels of margin, so that rounding never leaves a stencilled pixel out.
    const float mx = 4.0f / float(std::max(g_pDevice->Width(), 1));
    // Clip space is 2 units high, so two pixels are 4 / height: 0.0067 at 600 rows. The max with 1
    // keeps the division valid for a size of zero.
    const float my = 4.0f / float(std::max(g_pDevice->Height(), 1));
    r = {std::max(r.x0 - mx, -1.0f), std::max(r.y0 - my, -1.0f), std::min(r.x1 + mx, 1.0f),
         std::min(r.y1 + my, 1.0f)};
    return r.x0 < r.x1 && r.y0 < r.y1;
}

// The screen rectangles of the casters' boxes, those that overlap joined into one, so that no
// pixel is darkened twice.
std::vector<ScreenRect> ShadeRects(const ShadowVolume& volumes) {
    std::vector<ScreenRect> rects;
    for (const ShadowVolume::Box& b : volumes.boxes) {
        ScreenRect r;
        if (!ScreenBounds(b, r)) continue;
        // The rectangles in the list never overlap one another. r swallows each one it meets and
        // is added only after a full walk finds no overlap. The walk ends because every restart
        // has removed a rectangle.
        for (size_t i = 0; i < rects.size();) {
            if (!rects[i].Overlaps(r)) {
                ++i;
                continue;
            }
            r = {std::min(r.x0, rects[i].x0), std::min(r.y0, rects[i].y0),
                 std::max(r.x1, rects[i].x1), std::max(r.y1, rects[i].y1)};
            rects.erase(rects.begin() + std::ptrdiff_t(i));
            i = 0;  // the larger rectangle may now meet one passed over
        }
        rects.push_back(r);
    }
    return rects;
}

// The darkening pass over rectangles in clip space that do not overlap.
void DrawShadeRects(uint32_t textureFactor, const std::vector<ScreenRect>& rects) {
    std::vector<QuadVertex> q;
    for (const ScreenRect& r : rects) {
        // The corners are already in clip space, so the matrices below are identities; depth 0.5
        // lies between the near and far planes. Each rectangle becomes two triangles, as separate
        // rectangles cannot share one fan.
        const QuadVertex a{r.x0, r.y0, 0.5f, 0, 1}, b{r.x1, r.y0, 0.5f, 1, 1},
            c{r.x1, r.y1, 0.5f, 1, 0}, d{r.x0, r.y1, 0.5f, 0, 0};
        q.insert(q.end(), {a, b, c, a, c, d});
    }
    // Saved because DrawOverlayPass, which the fade uses later in the frame, draws with the
    // projection it finds on the device. World and view are left as identities.
    const Mat4 projection = g_pDevice->GetTransform(TS::Projection);
    uint32_t passes = 0;
    g_pShadowEffect->Begin(&passes, 0);
    g_pShadowEffect->BeginPass(kShadePass);
    g_pShadowEffect->CommitChanges();
    g_pDevice->SetRenderState(RS::TextureFactor, textureFactor);
    g_pDevice->SetTransform(TS::World, Mat4{});
    g_pDevice->SetTransform(TS::View, Mat4{});
    g_pDevice->SetTransform(TS::Projection, Mat4{});
    g_pDevice->SetTexture(0, nullptr);
    g_pDevice->SetFVF(kFvfXyz | kFvfTex1);
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleList, uint32_t(q.size() / 3), q.data(),
                               sizeof(QuadVertex));
    g_pShadowEffect->EndPass();
    g_pShadowEffect->End();
    g_pDevice->SetTransform(TS::Projection, projection);
}

// Falls back to a default-constructed light when there is no scene or the scene has none, so
// callers never have to check for null.
const CLight& WorldLight() {
    static const CLight defaults;
    const CLight* light = g_scene ? g_scene->light() : nullptr;
    return light ? *light : defaults;
}

}  // namespace

void SetRenderScene(const RenderSceneSource* scene) {
    g_scene = scene;
}

void SetRenderOverlay(const RenderOverlaySource* overlay) {
    g_overlay = overlay;
}

void SetDeviceLostExit(DeviceLostExit handler) {
    // A null handler brings back ExitAtOnce, so RenderFrame can call the pointer unchecked.
    g_deviceLostExit = handler ? handler : ExitAtOnce;
}

// A mode replaces the best so far when it is larger in either direction and fits in both, so the
// order of the list matters. For 1280 x 1024, the list 1280 x 720, 1024 x 768 ends with 1024 x
// 768, because 768 beats 720; in the reverse order 1280 x 720 wins. An exact match ends the walk,
// as nothing that fits could exceed it.
DisplayMode ChooseDisplayMode(const std::vector<DisplayMode>& modes, int width, int height) {
    DisplayMode best;
    for (const DisplayMode& m : modes) {
        if ((m.width > best.width || m.height > best.height) && m.width <= width &&
            m.height <= height)
            best = m;
        if (m.width == width && m.height == height) break;
    }
    return best;
}

DisplayMode FitDisplayMode(const std::vector<DisplayMode>& modes, int width, int height) {
    DisplayMode best = ChooseDisplayMode(modes, width, height);
    if (best.width > 0 && best.height > 0) return best;
    if (modes.empty()) return {width, height, 0};
    best = modes[0];
    // The areas are multiplied in 64 bits to avoid overflow, and the strict comparison keeps the
    // first of several modes with the same area.
    for (const DisplayMode& m : modes)
        if (int64_t(m.width) * m.height < int64_t(best.width) * best.height) best = m;
    return best;
}

// For a power of two up to 32 the limit is its logarithm plus one, the inverse of the shift in
// ApplyTextureFilter. With a maximum of 8, setting 6 becomes 4, which is applied there as 1 << 3 =
// 8. Other maximums leave the setting as it is.
int ClampTextureFilter(int filter, uint32_t maxAnisotropy) {
    int limit;
    switch (maxAnisotropy) {
        case 0:
        case 1:
            limit = 1;
            break;
        case 2:
            limit = 2;
            break;
        case 4:
            limit = 3;
            break;
        case 8:
            limit = 4;
            break;
        case 16:
            limit = 5;
            break;
        case 32:
            limit = 6;
            break;
        default:
            return filter;
    }
    return filter > limit ? limit : filter;
}

// Setting 0 filters linearly within the nearest mip level, 1 also blends between levels, and from
// 2 on sampler 0 becomes anisotropic.
void ApplyTextureFilter(GfxDevice* device, int filter) {
    // Sampler 0 takes the setting; sampler 1, which the effects use for everything but the
    // diffuse texture (lightmaps, cube maps, the ground shadow), the same without anisotropy:
    // those are smooth, and filtering them anisotropically costs much in software for nothing.
    const Filter mip = filter == 0 ? Filter::Point : Filter::Linear;
    const Filter minMag[2] = {filter < 2 ? Filter::Linear : Filter::Anisotropic, Filter::Linear};
    for (int s = 0; s < 2; ++s) {
        device->SetSamplerState(s, SS::MipFilter, uint32_t(mip));
        device->SetSamplerState(s, SS::MinFilter, uint32_t(minMag[s]));
        device->SetSamplerState(s, SS::MagFilter, uint32_t(minMag[s]));
    }
    // Settings 2 to 6 stand for 2, 4, 8, 16 and 32 samples. Any other setting leaves the device's
    // previous maximum alone.
    if (filter >= 2 && filter <= 6)
        device->SetSamplerState(0, SS::MaxAnisotropy, 1u << (filter - 1));
}

DisplayMode ConfiguredDisplayMode() {
    if (!g_VideoSettings.fullscreen) return {g_VideoSettings.width, g_VideoSettings.height, 0};
    return FitDisplayMode(GfxDevice::ListDisplayModes(), g_VideoSettings.width,
                          g_VideoSettings.height);
}

HResult Init3D(WindowHandle window) {
    if (!window) return kFail;
    DisplayMode best = ConfiguredDisplayMode();
    // The fitted size is written back to the settings because the back buffer, the aspect ratio
    // and the help text box are all worked out from them.
    if (g_VideoSettings.fullscreen) {
        g_VideoSettings.width = best.width;
        g_VideoSettings.height = best.height;
    }
    g_PresentParams = {};
    g_PresentParams.backBufferWidth = g_VideoSettings.width;
    g_PresentParams.backBufferHeight = g_VideoSettings.height;
    g_PresentParams.windowed = !g_VideoSettings.fullscreen;
    g_PresentParams.immediate = true;
    // Only a scene registered before this call learns the aspect ratio here; SetRenderScene does
    // not pass it on later.
    if (g_scene) g_scene->setAspect(float(g_VideoSettings.width) / float(g_VideoSettings.height));
    WindowSetMode(window, g_VideoSettings.width, g_VideoSettings.height,
                  g_VideoSettings.fullscreen != 0);
    if (Failed(GfxDevice::Create(window, g_PresentParams, &g_pDevice))) return kFail;
    g_pDeviceCaps = new Caps(g_pDevice->GetCaps());
    // Limited once in the settings themselves, so RenderScene can apply the value every frame
    // without asking the device again.
    g_VideoSettings.textureFilter =
        ClampTextureFilter(g_VideoSettings.textureFilter, g_pDeviceCaps->maxAnisotropy);
    // If this fails the device stays alive with whatever was made up to then, and Shutdown3D frees
    // both.
    return CreateDeviceResources();
}

// Call ReleaseDeviceResources before calling this a second time: apart from the quad, the pointers
// are overwritten without being deleted. The sizes come from g_PresentParams, which must be filled
// in first.
HResult CreateDeviceResources() {
    if (!g_pDevice) return kFail;
    delete g_pScreenQuad;
    g_pScreenQuad = nullptr;
    if (Failed(
            g_pDevice->CreateVertexBuffer(4 * sizeof(QuadVertex), Pool::Managed, &g_pScreenQuad)))
        return kFail;
    auto* q = static_cast<QuadVertex*>(g_pScreenQuad->Lock());
    // A 4:3 rectangle of half-height 1 at depth 1, so the factor passed to DrawOverlayPass is
    // directly its half-height in view space.
    const float a = 1.33333f;
    q[0] = {-a, -1, 1, 0, 1};
    q[1] = {a, -1, 1, 1, 1};
    q[2] = {a, 1, 1, 1, 0};
    q[3] = {-a, 1, 1, 0, 0};
    g_pScreenQuad->Unlock();
    int w = g_PresentParams.backBufferWidth, h = g_PresentParams.backBufferHeight;
    if (Failed(GfxCreateTextureFromFile(g_pDevice, "textures\\engine\\default.jpg", w, h, 1,
                                        Pool::Default, &g_renderTarget)))
        return kFail;
    if (Failed(g_pDevice->GetSurfaceLevel(g_renderTarget, &g_renderTargetSurface))) return kFail;
    if (Failed(g_pDevice->CreateDepthStencilSurface(w, h, &g_depthStencil))) return kFail;
    if (Failed(GfxEffect::CreateFromFile(g_pDevice, "Effects\\shadow.fx", &g_pShadowEffect)))
        return kFail;
    return GfxFont::Create(g_pDevice, 16, 700, "Arial", &g_pFont);
}

// Every pointer is cleared after its delete, so this may follow a creation that stopped half way,
// or be called twice. The surface goes before the texture it was taken from.
void ReleaseDeviceResources() {
    delete g_renderTargetSurface;
    g_renderTargetSurface = nullptr;
    delete g_renderTarget;
    g_renderTarget = nullptr;
    delete g_depthStencil;
    g_depthStencil = nullptr;
    delete g_pShadowEffect;
    g_pShadowEffect = nullptr;
    delete g_pScreenQuad;
    g_pScreenQuad = nullptr;
    delete g_pFont;
    g_pFont = nullptr;
}

// The device goes last, since the resources were created from it.
void Shutdown3D() {
    ReleaseDeviceResources();
    delete g_pDeviceCaps;
    g_pDeviceCaps = nullptr;
    delete g_pDevice;
    g_pDevice = nullptr;
}

void RenderShadows() {
    if (!g_VideoSettings.dynamicShadows || !g_pShadowEffect) return;
    // Kept between calls, so without Clear the volumes of earlier frames would be drawn again.
    static ShadowVolume frame;
    frame.Clear();
    if (g_scene) g_scene->appendShadowVolumes(frame);
    DrawShadows(frame);
}

void DrawShadows(const ShadowVolume& volumes) {
    if (volumes.Empty() || !g_pShadowEffect) return;
    GfxEffect* fx = g_pShadowEffect;
    fx->SetMatrix("ViewProj", g_matViewProj);
    uint32_t passes = 0;
    // If the effect cannot begin, no volume gets counted, so the darkening is skipped too.
    if (Failed(fx->Begin(&passes, 0))) return;
    fx->BeginPass(kVolumePass);
    g_pDevice->SetFVF(kFvfXyz);
    // triangles is a flat list of corner positions, three to a triangle, hence the division by 3.
    g_pDevice->DrawPrimitiveUP(Primitive::TriangleList, uint32_t(volumes.triangles.size() / 3),
                               volumes.triangles.data(), sizeof(Vec3));
    fx->EndPass();
    fx->End();
    // The darkening has to follow the volume pass, because it depends on the stencil counts that
    // pass leaves.
    const std::vector<ScreenRect> rects = ShadeRects(volumes);
    if (rects.empty()) return;
    Vec4 ambient;
    WorldLight().GetAmbient(ambient);
    DrawShadeRects(ColourFromFloats(ambient), rects);
}

void RenderFade() {
    // Written as a negated comparison so that a NaN returns here as well as zero and negative
    // values.
    if (!(g_ScreenFade > 0) || !g_pShadowEffect) return;
    // Without this cap the byte cast below would wrap: 1.5 would give 382, which is stored as 126.
    // With it, 0.5 gives a factor of 0x7F000000 and 1 gives 0xFF000000.
    if (g_ScreenFade > 1) g_ScreenFade = 1;
    uint32_t factor = uint32_t(uint8_t(int(g_ScreenFade * 255.0f))) << 24;
    // The tangent is the half-height of the view at depth 1, and the extra 0.1 pushes the quad's
    // edges past the screen's. For a 90 degree field of view the scale is 1.1.
    DrawOverlayPass(kFadePass, factor, std::tan(g_View.fov / 2) + 0.1f);
}

namespace {

constexpr const char16_t* kHelpText = u"Help [F1]";

// topCovered may be left null in the overlay table, while hidesScene and draw are called unchecked
// and must be set. With 40 rows covered, the box starts at row 50.
TextRect HelpTextBox() {
    const int top = 10 + (g_overlay && g_overlay->topCovered ? g_overlay->topCovered() : 0);
    return {10, top, g_VideoSettings.width - 10, g_VideoSettings.height - 10};
}

}  // namespace

TextRect HelpTextRect() {
    TextRect r = HelpTextBox();
    // This flag makes DrawText measure instead of draw, shrinking r to the text. Without a font
    // the whole box is returned.
    if (g_pFont) g_pFont->DrawText(kHelpText, -1, r, kTextCalcRect, 0);
    return r;
}

void DrawHelpText() {
    if (!g_pFont) return;
    TextRect r = HelpTextBox();
    g_pFont->DrawText(kHelpText, -1, r, 0, 0xFFFFFFFFu);
}

void RenderFrame() {
    if (!g_pDevice) return;
    if (Succeeded(g_pDevice->BeginScene())) {
        if (!g_overlay || !g_overlay->hidesScene()) {
            RenderScene();
            // The scene to the rasterizer before the overlays: a software one otherwise splits
            // it where the overlays' textures tip its batch over its size limit, and waits for
            // the scene there.
            g_pDevice->Flush();
            DrawHelpText();
            g_DebugWatch.Draw();
        }
        // Drawn even when the scene is hidden, and last, so that it covers the scene, the help
        // text and the debug output.
        if (g_overlay) g_overlay->draw();
        g_pDevice->EndScene();
    }
    // Presenting happens even if BeginScene failed, so a lost device is still noticed.
    if (g_pDevice->Present() == kDeviceLost) g_deviceLostExit();
}

void RenderScene() {
    g_pDevice->Clear(1 | 2 | 4, kClearColour, 1.0f, 0);
    // Must come first: it writes g_View and the matrices that are read and sent to the effects
    // below.
    if (g_scene) g_scene->applyView();
    Vec3 eye = g_View.eye;
    Vec4 light;
    WorldLight().GetVector(light);
    g_ResourceManager.SetFloatAll("Time", float(g_Timer.GetTime()));
    g_ResourceManager.SetVectorAll("Cam", {eye.x, eye.y, eye.z, 0});
    g_ResourceManager.SetVectorAll("Lgh", light);
    g_ResourceManager.SetMatrixAll("View", g_matView);
    g_ResourceManager.SetMatrixAll("ViewProj", g_matViewProj);
    g_ResourceManager.SetMatrixAll("Projection", g_matProjection);
    // Set anew every frame, because the overlays and the effect passes of the previous frame may
    // have left other states behind.
    g_pDevice->SetRenderState(RS::CullMode, uint32_t(Cull::CCW));
    g_pDevice->SetRenderState(RS::Lighting, 0);
    g_pDevice->SetRenderState(RS::ZEnable, 1);
    g_pDevice->SetRenderState(RS::ZWriteEnable, 1);
    ApplyTextureFilter(g_pDevice, g_VideoSettings.textureFilter);
    g_Fog.Apply(g_pDevice);
    if (g_scene) g_scene->draw();
    // The shadows need the world's depth values, so they follow the draw; the fade comes last to
    // dim the world and its shadows together.
    RenderShadows();
    RenderFade();
}

void ClearAndPresent() {
    if (!g_pDevice) return;
    g_pDevice->Clear(1 | 2 | 4, kClearColour, 1.0f, 0);
    // The result is ignored, so unlike in RenderFrame a lost device does not call the exit
    // handler.
    g_pDevice->Present();
}

void EnableDepthTest() {
    if (!g_pDevice) return;
    g_pDevice->SetRenderState(RS::ZEnable, 1);
    g_pDevice->SetRenderState(RS::ZWriteEnable, 1);
    // Less-or-equal lets a further pass over the same geometry through, where its depth equals the
    // stored one.
    g_pDevice->SetRenderState(RS::ZFunc, uint32_t(Cmp::LessEqual));
}
