/*
 * Draws the menu controls in a virtual screen of g_UIWidth by g_UIHeight units and tracks which of
 * them the mouse has. Update settles hover and focus through the one shared focus pointer, Animate
 * turns hover into zoom, and Draw builds its transform from that zoom. A control with an owner
 * copies the owner's state, so the owner has to be updated and drawn first. Images share one quad
 * and leave out regions that their texture's coverage grid reports as clear, while texts share a
 * sprite and a font. These shared device objects are created on demand by the constructors and
 * have to be released when the device is lost.
 */
#include "ui/UIControl.h"

#include "engine/input/Input.h"
#include "engine/input/Timer.h"
#include "engine/render/Render.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Sprite.h"
#include "platform/math/Math3D.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int32_t g_UIWidth = 1024, g_UIHeight = 768;
float g_UIScaleX = 1, g_UIScaleY = 1;
int32_t g_ControlCounter = 0;
// Not owned. The destructor clears it, so that it does not outlive the control it points to.
UIControl* g_FocusedControl = nullptr;

GfxVertexBuffer* g_UIQuad = nullptr;
UITexture* g_UIControlsTexture = nullptr;
GfxEffect* g_UIEffect = nullptr;
GfxSprite* g_UISprite = nullptr;
GfxFont* g_UIFont = nullptr;
// When false, images are drawn as whole quads and add nothing to a UICover.
bool g_UIDrawShownOnly = true;
const char* const kUIFontFace = "Bebas Neue";

namespace {

struct QuadVertex {
    float x, y, z, u, v;
};
// The size is the vertex stride and has to match the position and texture coordinate format set in
// Draw: five floats, 20 bytes.
static_assert(sizeof(QuadVertex) == 20);

constexpr float kMaxZoom = 0.15f;
constexpr uint32_t kBlack = 0xFF000000u;
// Texels per side of a coverage cell, and of the pieces a partly clear image is drawn in.
constexpr int kCoverageCell = 16;
constexpr int kPieceTexels = 32;
// Limit per axis: beyond 64 * 32 = 2048 source texels the pieces grow instead of becoming more.
constexpr int kMaxPieces = 64;

// With this blend, source alpha 0 keeps the target and source alpha 1 replaces it; both shortcuts
// in DrawShownParts depend on that.
bool IsStandardBlend(const GfxDevice* d) {
    return d->GetRenderState(RS::SrcBlend) == uint32_t(Blend::SrcAlpha) &&
           d->GetRenderState(RS::DestBlend) == uint32_t(Blend::InvSrcAlpha) &&
           d->GetRenderState(RS::BlendOp) == uint32_t(BlendOp::Add);
}

// Whether a pixel drawn with alpha 0 leaves colour, depth and stencil as they were.
bool ClearPixelsChangeNothing(const GfxDevice* d) {
    // A pixel with alpha 0 would still write depth or stencil, so either of these makes leaving it
    // out visible in later draws.
    return d->GetRenderState(RS::AlphaBlendEnable) && IsStandardBlend(d) &&
           !(d->GetRenderState(RS::ZEnable) && d->GetRenderState(RS::ZWriteEnable)) &&
           !d->GetRenderState(RS::StencilEnable);
}

// Whether sampler 0 reads only the texels around a sample (no mip levels, no anisotropy), so
// that a one-texel margin holds every texel a pixel can show.
bool SamplesNearby(const GfxDevice* d, const GfxTexture* t) {
    auto filter = [d](SS s) { return d->GetSamplerState(0, s); };
    // A smaller mip level or an anisotropic filter mixes in texels from farther away, and border
    // addressing brings in a colour the coverage grid knows nothing about.
    return t->Levels() == 1 && filter(SS::MinFilter) != uint32_t(Filter::Anisotropic) &&
           filter(SS::MagFilter) != uint32_t(Filter::Anisotropic) &&
           d->GetSamplerState(0, SS::AddressU) != uint32_t(Address::Border) &&
           d->GetSamplerState(0, SS::AddressV) != uint32_t(Address::Border);
}

// The texels a pixel between texel coordinates a and b can sample, with the bilinear margin.
void TexelSpan(float a, float b, int& lo, int& hi) {
    // Taking min and max lets mirrored source rectangles through. Texel coordinates 32 to 64 give
    // the span 31 to 65.
    lo = int(std::floor(std::min(a, b))) - 1;
    hi = int(std::ceil(std::max(a, b))) + 1;
}

// An image quad's parts by what their texels hold, as triangles in the quad's own space
// (x 0..w, y -h..0, uv 0..1), merged into runs along rows.
struct ImageParts {
    std::vector<QuadVertex> partial, opaque;
    bool anyClear = false;
};

// In a grid of cols x rows parts; parts the cover hides count as clear.
void SplitParts(const GfxCoverage& cov, bool wrapU, bool wrapV, float sx, float sy, float sw,
                float sh, int cols, int rows, const UICover* cover, ImageParts& out) {
    const float w = float(g_UIWidth), h = float(g_UIHeight);
    out.partial.clear();
    out.opaque.clear();
    out.anyClear = false;
    enum Kind { kClear, kPartial, kOpaque };
    for (int j = 0; j < rows; ++j) {
        const float va = float(j) / float(rows), vb = float(j + 1) / float(rows);
        int y0, y1;
        TexelSpan(sy + va * sh, sy + vb * sh, y0, y1);
        int run = 0;
        Kind runKind = kClear;
        // Runs one step past the last column, where kind stays clear, so that a run reaching the
        // right edge is still written out. With four columns of kinds opaque, opaque, partial,
        // clear, i = 2 writes an opaque quad for u 0 to 0.5, i = 3 a partial one for u 0.5 to
        // 0.75, and the clear column gives nothing.
        for (int i = 0; i <= cols; ++i) {
            Kind kind = kClear;
            if (i < cols) {
                int x0, x1;
                TexelSpan(sx + float(i) / float(cols) * sw, sx + float(i + 1) / float(cols) * sw,
                          x0, x1);
                // The order matters: the cover wins over the texels, and an opaque part would also
                // pass the test for any visible texel.
                kind = cover && cover->Hidden(i, j)                   ? kClear
                       : cov.AllOpaque(x0, y0, x1, y1, wrapU, wrapV)  ? kOpaque
                       : cov.AnyVisible(x0, y0, x1, y1, wrapU, wrapV) ? kPartial
                                                                      : kClear;
                out.anyClear |= kind == kClear;
            }
            if (i > 0 && kind == runKind) continue;
            if (runKind != kClear) {
                const float ua = float(run) / float(cols), ub = float(i) / float(cols);
                const QuadVertex a{w * ua, -h * va, 1, ua, va}, b{w * ub, -h * va, 1, ub, va},
                    c{w * ub, -h * vb, 1, ub, vb}, d{w * ua, -h * vb, 1, ua, vb};
                (runKind == kOpaque ? out.opaque : out.partial)
                    .insert(runKind == kOpaque ? out.opaque.end() : out.partial.end(),
                            {a, b, c, a, c, d});
            }
            run = i;
            runKind = kind;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------

UIControl::UIControl(float rotation, float x, float y, float width, float height, uint8_t enabled,
                     uint8_t visible, uint8_t selectable)
    : selectable(selectable),
      enabled(enabled),
      visible(visible),
      id(uint32_t(g_ControlCounter++)),
      width(width),
      height(height),
      x(x),
      y(y),
      rotation(rotation) {}

UIControl::~UIControl() {
    if (g_FocusedControl == this) g_FocusedControl = nullptr;
}

const UIControl* UIControl::Root() const {
    const UIControl* c = this;
    while (c->owner) c = c->owner;
    return c;
}

// Settles hover and mouse state for one frame. At most one control holds the focus, so the order
// in which controls are updated decides who gets it when several lie under the mouse.
int UIControl::Update() {
    if (owner) {
        hovered = owner->hovered;
        hoverBegan = owner->hoverBegan;
        mouseDown = owner->mouseDown;
        mouseReleased = owner->mouseReleased;
        mousePressed = owner->mousePressed;
        return 0;
    }
    const uint8_t before = hovered;
    bool decided = false;
    // A focused control counts as hovered until the hit test below says otherwise. While another
    // enabled control has the focus, this one is not tested at all; a disabled holder does not
    // block it.
    if (g_FocusedControl == this) {
        hovered = 1;
    } else if (g_FocusedControl && g_FocusedControl->IsEnabled()) {
        hovered = 0;
        decided = true;
    }
    if (!decided) {
        // With the mouse at rest, an existing focus is left alone, so a focus set by other code is
        // not lost to wherever the pointer happens to lie.
        if (g_MouseDX != 0 || g_MouseDY != 0 || !g_FocusedControl) hovered = HitTest() ? 1 : 0;
        if (hovered)
            g_FocusedControl = this;
        else if (!captured)
            g_FocusedControl = nullptr;
    }
    // Set for the single update in which hover goes from 0 to 1.
    hoverBegan = (before == 0 && hovered == 1) ? 1 : 0;
    mouseDown = InputMouseButtonDown(0) ? 1 : 0;
    mousePressed = InputMouseButtonPressed(0) ? 1 : 0;
    mouseReleased = InputMouseButtonReleased(0) ? 1 : 0;
    return 0;
}

// A control without an owner grows around its own centre: width 100 at zoom 0.15 moves the left
// edge by 7.5. An owned one moves away from the root's centre, so the group scales as one: with
// that centre at 200, v = 150 becomes 150 - 50 * 0.15 = 142.5.
float UIControl::ZoomX(float v) const {
    if (!owner) return v - width * zoom * 0.5f;
    const UIControl* r = Root();
    return v + (v - (r->width * 0.5f + r->x)) * zoom;
}

float UIControl::ZoomY(float v) const {
    if (!owner) return v - height * zoom * 0.5f;
    const UIControl* r = Root();
    return v + (v - (r->height * 0.5f + r->y)) * zoom;
}

// Tests the zoomed rectangle without regard to rotation; a pointer exactly on an edge is outside.
bool UIControl::HitTest() const {
    const float left = GetDrawX(), top = GetDrawY();
    const float mx = float(g_MouseX), my = float(g_MouseY);
    return left < mx && mx < left + GetZoomedWidth() && top < my && my < top + GetZoomedHeight();
}

void UIControl::Unfocus() {
    if (g_FocusedControl == this) g_FocusedControl = nullptr;
    hovered = 0;
    captured = 0;
}

void UIControl::Animate() {
    if (owner) {
        zoom = owner->zoom;
        return;
    }
    const int32_t ms = g_Timer.GetElapsedMs();
    if (ms == 0) return;
    // Zoom changes by 1 per 500 ms, so the full 0.15 takes 75 ms in either direction, whatever the
    // frame rate. The clamp below catches long frames.
    const float step = float(ms) / 500.0f;
    if ((hovered && selectable && IsEnabled()) || captured)
        zoom += step;
    else
        zoom -= step;
    zoom = std::clamp(zoom, 0.0f, kMaxZoom);
}

// Drawing comes first, so the picture shows the hover state of the previous update.
int UIControl::DrawAndUpdate() {
    Draw();
    return Update();
}

// ---------------------------------------------------------------------------------------

UITexture::UITexture(const char* name, bool loadNow) : loadAtCreation(loadNow ? 1 : 0) {
    if (loadNow)
        LoadFile(name);
    else if (name)
        fileName = name;
    // LoadFile sets wanted even when the file fails to load. Here it is taken back, so a texture
    // that failed at construction is not tried again on each device reset.
    wanted = texture ? 1 : 0;
}

UITexture::~UITexture() {
    delete texture;
}

// Callers make sure texture is null first, since the old pointer is overwritten without being
// deleted. On failure nothing changes.
bool UITexture::Create() {
    if (!g_pDevice) return false;
    GfxTexture* t = nullptr;
    if (Failed(GfxCreateTextureFromFile(g_pDevice, fileName, 0, 0, 1, Pool::Default, &t)))
        return false;
    texture = t;
    // The coverage describes this one texture, which is why each place that deletes the texture
    // clears it as well.
    coverage.Measure(texture, kCoverageCell);
    return true;
}

int UITexture::LoadFile(const char* name) {
    delete texture;
    texture = nullptr;
    coverage.Clear();
    fileName.clear();
    if (!name) return -1;
    fileName = name;
    wanted = 1;
    if (!Create()) return -1;
    width = float(texture->Width());
    height = float(texture->Height());
    return 0;
}

// Also returns -1 when the texture is already loaded, so -1 alone does not mean that there is no
// picture.
int UITexture::Load() {
    if (fileName.empty() || texture) return -1;
    wanted = 1;
    if (!Create()) return -1;
    width = float(texture->Width());
    height = float(texture->Height());
    return 0;
}

// Clearing wanted is the difference from OnLostDevice: an unloaded texture stays away after a
// reset, a lost one comes back.
void UITexture::Unload() {
    delete texture;
    texture = nullptr;
    coverage.Clear();
    wanted = 0;
}

void UITexture::OnLostDevice() {
    delete texture;
    texture = nullptr;
    coverage.Clear();
}

void UITexture::OnResetDevice() {
    if (wanted && !fileName.empty() && !texture) Create();
}

// ---------------------------------------------------------------------------------------

UIImage::UIImage(float rotation, float x, float y, float width, float height, float srcX,
                 float srcY, float srcWidth, float srcHeight, UITexture* texture, uint8_t enabled,
                 uint8_t visible, uint8_t selectable)
    : UIControl(rotation, x, y, width, height, enabled, visible, selectable),
      srcHeight(srcHeight),
      srcWidth(srcWidth),
      srcX(srcX),
      srcY(srcY),
      texture(texture) {
    CreateSharedResources();
}

UIImage::~UIImage() = default;

void UIImage::SetColor(float a, float r, float g, float b) {
    // Fractions are cut off, so 0.5 becomes 127. If all four bytes come out as 0, Draw takes the
    // image as having no colour and uses its texture.
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f); };
    colour = (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

void UIImage::SetAlpha(float a) {
    alpha = std::clamp(a, 0.0f, 1.0f);
}

int UIImage::Update() {
    UIControl::Update();
    return 0;
}

void UIImage::Draw() {
    if (!visible) return;
    Animate();
    GfxTexture* tex = texture ? texture->GetTexture() : nullptr;
    float texW = texture ? texture->GetWidth() : 0, texH = texture ? texture->GetHeight() : 0;
    // The fallback stands in for a missing texture with its own size, because the source rectangle
    // below is divided by the size of the texture actually bound.
    if (!tex && colour == 0 && fallback) {
        tex = fallback;
        texW = float(fallback->Width());
        texH = float(fallback->Height());
    }
    if (!tex && colour == 0) return;
    if (!g_pDevice || !g_UIQuad) return;
    GfxDevice* d = g_pDevice;
    d->SetRenderState(RS::CullMode, uint32_t(Cull::None));
    const UIControl* root = Root();
    if (colour != 0) {
        d->SetRenderState(RS::TextureFactor, colour);
        d->SetStageOp(StageOp::SelectFactor);
        d->SetTexture(0, nullptr);
        d->SetTextureTransformEnabled(false);
    } else {
        // Asks the root, so all parts of a composed control change together. The disabled and
        // hovered factors carry alpha 0xFF and ignore the image's own alpha; ShownAlpha has to
        // mirror these cases.
        if (!root->enabled) {
            d->SetRenderState(RS::TextureFactor, 0xFF888888u);
            d->SetStageOp(StageOp::AddSmoothFactor);
        } else if (root->hovered) {
            d->SetRenderState(RS::TextureFactor, 0xFFFF0000u);
            d->SetStageOp(StageOp::AddSmoothFactor);
        } else {
            d->SetRenderState(RS::TextureFactor, uint32_t(alpha * 255.0f) << 24);
            d->SetStageOp(StageOp::TextureAlphaFactor);
        }
        // Maps the quad's 0 to 1 coordinates onto the source rectangle. With srcX 64, srcWidth
        // 128, no offset and a texture 256 wide, u runs from 0.25 to 0.75. The shift sits in the
        // third row because the coordinates have two components.
        Mat4 t;
        t.m[0][0] = srcWidth / texW;
        t.m[1][1] = srcHeight / texH;
        t.m[2][0] = (srcX + offsetX) / texW;
        t.m[2][1] = (srcY + offsetY) / texH;
        d->SetTransform(TS::Texture0, t);
        d->SetTextureTransformEnabled(true);
        d->SetTexture(0, tex);
    }
    // The quad is as large as the virtual screen, so dividing by the screen size brings it to the
    // control's size. Without rotation a and b cancel out, and the top left corner lands at
    // (drawX, -drawY): screen y points down, the projection's y up.
    const float drawX = GetDrawX(), drawY = GetDrawY();
    const float a = drawX - root->width * 0.5f - root->x;
    const float b = drawY - root->height * 0.5f - root->y;
    const Mat4 world = MatrixScaling(GetZoomedWidth() / float(g_UIWidth),
                                     GetZoomedHeight() / float(g_UIHeight), 1) *
                       MatrixTranslation(a, b, 0) * MatrixRotationZ(-GetRotation()) *
                       MatrixTranslation(drawX - a, -drawY - b, 0);
    d->SetTransform(TS::World, world);
    d->SetTransform(TS::View, Mat4{});
    d->SetTransform(TS::Projection,
                    MatrixOrthoOffCenterLH(0, float(g_UIWidth), -float(g_UIHeight), 0, 0.01f, 10));
    d->SetStreamSource(g_UIQuad, sizeof(QuadVertex));
    d->SetFVF(kFvfXyz | kFvfTex1);
    if (useEffect && g_UIEffect && colour == 0) {
        g_UIEffect->SetTexture("texL0", tex);
        uint32_t passes = 0;
        g_UIEffect->Begin(&passes, 0);
        g_UIEffect->BeginPass(0);
        d->DrawPrimitive(Primitive::TriangleStrip, 0, 2);
        g_UIEffect->EndPass();
        g_UIEffect->End();
    } else {
        // Zero means there is no special program for this stage setting, and the active one stays.
        // The program found here is put back after the draw in both cases.
        const unsigned lean = GfxSpriteProgram(d, d->GetStageOp());
        const unsigned before = d->ActiveProgram();
        if (lean) {
            d->SetProgram(lean);
            d->BindTextureUnit(0, colour != 0 ? nullptr : tex, false, 0);
        }
        if (g_UIDrawShownOnly)
            DrawShownParts(tex);
        else
            d->DrawPrimitive(Primitive::TriangleStrip, 0, 2);
        d->SetProgram(before);
    }
    d->SetTextureTransformEnabled(false);
    d->SetStageOp(StageOp::SelectTexture);
}

void UIImage::DrawShownParts(GfxTexture* tex) {
    GfxDevice* d = g_pDevice;
    // Under other device states a clear pixel may still have an effect, so the quad has to be
    // drawn whole.
    if (!ClearPixelsChangeNothing(d)) {
        d->DrawPrimitive(Primitive::TriangleStrip, 0, 2);
        return;
    }
    // Blending keeps what is under a clear pixel: what has no alpha is not drawn.
    if (ShownAlpha() == 0) return;
    // Cases the coverage cannot answer for: a plain colour, the fallback texture, a texture that
    // was not measured, a rotated image, or a filter that reaches too far.
    if (colour != 0 || !texture || tex != texture->GetTexture() || texture->coverage.Empty() ||
        GetRotation() != 0 || !SamplesNearby(d, tex)) {
        d->DrawPrimitive(Primitive::TriangleStrip, 0, 2);
        return;
    }
    // Static to keep the vectors' storage from call to call; SplitParts empties them first. This
    // ties the method to one thread.
    static ImageParts parts;
    // Over the whole screen, the parts are the cover's cells.
    const bool screenSized = hiddenBy && !hiddenBy->hidden.empty() && x == 0 && y == 0 &&
                             zoom == 0 && width == float(g_UIWidth) && height == float(g_UIHeight);
    // A source width of 100 gives ceil(3.125) = 4 pieces. The lower bound keeps at least one piece
    // for a width of 0, and the absolute value serves mirrored images.
    const int cols =
        screenSized ? UICover::kColumns
                    : std::clamp(int(std::ceil(std::fabs(srcWidth) / kPieceTexels)), 1, kMaxPieces);
    const int rows = screenSized ? UICover::kRows
                                 : std::clamp(int(std::ceil(std::fabs(srcHeight) / kPieceTexels)),
                                              1, kMaxPieces);
    SplitParts(texture->coverage, d->GetSamplerState(0, SS::AddressU) == uint32_t(Address::Wrap),
               d->GetSamplerState(0, SS::AddressV) == uint32_t(Address::Wrap), srcX + offsetX,
               srcY + offsetY, srcWidth, srcHeight, cols, rows, screenSized ? hiddenBy : nullptr,
               parts);
    // Where the texels and the image are opaque, blending gives the texture's own colour.
    const bool opaqueAsIs = ShownAlpha() == 255;
    // Texel for pixel, a pixel's centre is its texel's: the nearest texel is the filtered one.
    const bool unfiltered = TexelForPixel();
    // Read before the switch to point sampling, so that the caller's filters can be restored at
    // the end.
    const uint32_t minFilter = d->GetSamplerState(0, SS::MinFilter),
                   magFilter = d->GetSamplerState(0, SS::MagFilter);
    if (unfiltered) {
        d->SetSamplerState(0, SS::MinFilter, uint32_t(Filter::Point));
        d->SetSamplerState(0, SS::MagFilter, uint32_t(Filter::Point));
        d->BindTextureUnit(0, tex, false, 0);
    }
    auto draw = [d](const std::vector<QuadVertex>* list) {
        if (!list)
            d->DrawPrimitive(Primitive::TriangleStrip, 0, 2);
        else if (!list->empty())
            d->DrawPrimitiveUP(Primitive::TriangleList, uint32_t(list->size() / 3), list->data(),
                               sizeof(QuadVertex));
    };
    // True when all parts are of one visible kind; the shared quad then does the work of the
    // lists. If every part is clear, this is false, both lists are empty and nothing is drawn.
    const bool whole = !parts.anyClear && (parts.partial.empty() || parts.opaque.empty());
    // Opaque parts need no blending. Switching it back on is right without having saved it, since
    // ClearPixelsChangeNothing let the call through only with blending enabled. It has to be on
    // again before the partial parts.
    if (opaqueAsIs && !parts.opaque.empty()) {
        d->SetRenderState(RS::AlphaBlendEnable, 0);
        draw(whole ? nullptr : &parts.opaque);
        d->SetRenderState(RS::AlphaBlendEnable, 1);
        if (!whole) draw(&parts.partial);
    } else if (whole) {
        draw(nullptr);
    } else {
        draw(&parts.partial);
        draw(&parts.opaque);
    }
    if (unfiltered) {
        d->SetSamplerState(0, SS::MinFilter, minFilter);
        d->SetSamplerState(0, SS::MagFilter, magFilter);
    }
    // Leaves the quad bound as on the paths that draw it whole, whichever lists were drawn in
    // between.
    d->SetStreamSource(g_UIQuad, sizeof(QuadVertex));
}

// Compares exactly, so the slightest zoom or stretch fails. With device and virtual screen equal
// in size, an unzoomed 32 by 32 image of a 32 by 32 source passes at whole coordinates; at x =
// 10.5 it fails, as pixel centres then fall between texels.
bool UIImage::TexelForPixel() const {
    if (!g_pDevice || srcWidth <= 0 || srcHeight <= 0 || GetRotation() != 0) return false;
    const float kx = float(g_pDevice->Width()) / float(g_UIWidth),
                ky = float(g_pDevice->Height()) / float(g_UIHeight);
    const float left = GetDrawX() * kx - (srcX + offsetX), top = GetDrawY() * ky - (srcY + offsetY);
    return GetZoomedWidth() * kx == srcWidth && GetZoomedHeight() * ky == srcHeight &&
           left == std::floor(left) && top == std::floor(top);
}

// The alpha byte Draw puts into the texture factor, cut off the same way: an alpha of 0.003 gives
// 0, and the image is skipped.
uint32_t UIImage::ShownAlpha() const {
    if (colour != 0) return colour >> 24;
    const UIControl* root = Root();
    if (!root->enabled || root->hovered) return 255;
    return uint32_t(alpha * 255.0f);
}

void UICover::Clear() {
    hidden.assign(size_t(kColumns) * kRows, 0);
}

bool UICover::Hidden(int column, int row) const {
    return !hidden.empty() && hidden[size_t(row) * kColumns + column] != 0;
}

// An empty grid means that nothing has been covered yet, hence false.
bool UICover::All() const {
    return !hidden.empty() && std::find(hidden.begin(), hidden.end(), 0) == hidden.end();
}

// Marks the screen cells this image hides completely. It accepts images that are opaque and at
// rest; selectable and owned ones are left out, since hover can zoom them. The device states are
// read now, so they have to be those the image will be drawn with. Marks are added and not
// removed, so several images can build up one cover.
void UIImage::AddCover(UICover& cover) const {
    if (!g_UIDrawShownOnly || !visible || colour != 0 || useEffect || owner || selectable ||
        zoom != 0 || GetRotation() != 0 || ShownAlpha() != 255 || !g_pDevice || width <= 0 ||
        height <= 0)
        return;
    const GfxDevice* d = g_pDevice;
    const GfxTexture* tex = texture ? texture->GetTexture() : nullptr;
    if (!tex || texture->coverage.Empty() || !SamplesNearby(d, tex) ||
        d->GetRenderState(RS::AlphaTestEnable) ||
        (d->GetRenderState(RS::AlphaBlendEnable) && !IsStandardBlend(d)))
        return;
    const bool wrapU = d->GetSamplerState(0, SS::AddressU) == uint32_t(Address::Wrap);
    const bool wrapV = d->GetSamplerState(0, SS::AddressV) == uint32_t(Address::Wrap);
    if (cover.hidden.empty()) cover.Clear();
    const float cw = float(g_UIWidth) / UICover::kColumns, ch = float(g_UIHeight) / UICover::kRows;
    const float sx = srcX + offsetX, sy = srcY + offsetY;
    for (int r = 0; r < UICover::kRows; ++r) {
        const float top = float(r) * ch, bottom = float(r + 1) * ch;
        // A cell that sticks out of the image would still show what is behind it, so it stays
        // unmarked.
        if (top < y || bottom > y + height) continue;
        int y0, y1;
        TexelSpan(sy + (top - y) / height * srcHeight, sy + (bottom - y) / height * srcHeight, y0,
                  y1);
        for (int c = 0; c < UICover::kColumns; ++c) {
            const float left = float(c) * cw, right = float(c + 1) * cw;
            if (left < x || right > x + width) continue;
            int x0, x1;
            // Carries the cell over to texels. For an image at x = 100, 200 wide, showing 400
            // texels from 0, screen 150 to 160 becomes texels 100 to 120, and 99 to 121 with the
            // margin.
            TexelSpan(sx + (left - x) / width * srcWidth, sx + (right - x) / width * srcWidth, x0,
                      x1);
            if (texture->coverage.AllOpaque(x0, y0, x1, y1, wrapU, wrapV))
                cover.hidden[size_t(r) * UICover::kColumns + c] = 1;
        }
    }
}

// Each resource is made only if missing, so the call can be repeated, and one that failed does not
// hold back the others except that a failed quad ends the call.
void UIImage::CreateSharedResources() {
    if (!g_pDevice) return;
    if (!g_UIQuad) {
        GfxVertexBuffer* vb = nullptr;
        if (Failed(g_pDevice->CreateVertexBuffer(4 * sizeof(QuadVertex), Pool::Default, &vb)))
            return;
        auto* q = static_cast<QuadVertex*>(vb->Lock());
        if (!q) {
            delete vb;
            return;
        }
        // Triangle strip order, with v running down while y runs up. The size is fixed here, but
        // Draw divides by the current g_UIWidth and g_UIHeight, so these must not change while the
        // quad exists.
        const float w = float(g_UIWidth), h = float(g_UIHeight);
        q[0] = {0, -h, 1, 0, 1};
        q[1] = {0, 0, 1, 0, 0};
        q[2] = {w, -h, 1, 1, 1};
        q[3] = {w, 0, 1, 1, 0};
        vb->Unlock();
        g_UIQuad = vb;
    }
    if (!g_UIControlsTexture)
        g_UIControlsTexture = new UITexture("textures\\menu\\controls.png", true);
    else if (!g_UIControlsTexture->GetTexture())
        g_UIControlsTexture->OnResetDevice();
    if (!g_UIEffect) {
        GfxEffect* e = nullptr;
        if (Succeeded(GfxEffect::CreateFromFile(g_pDevice, "Effects\\menu.fx", &e))) g_UIEffect = e;
    }
}

void UIImage::ReleaseSharedResources() {
    delete g_UIEffect;
    g_UIEffect = nullptr;
    delete g_UIQuad;
    g_UIQuad = nullptr;
    // The UITexture object stays, so pointers to it remain valid; it gives up just its device
    // texture.
    if (g_UIControlsTexture) g_UIControlsTexture->OnLostDevice();
}

// ---------------------------------------------------------------------------------------

uint32_t UITextDimmed(uint32_t colour, uint32_t dim, bool enabled) {
    // One subtraction over all channels: 0xFFFFFFFF less 0x00888888 gives 0xFF777777. Each channel
    // has to be at least as large as its dim value, or it borrows from the next.
    return colour - (enabled ? 0u : dim);
}

uint32_t UITextHoverColour(uint32_t colour, float t) {
    // Blends towards pure red and forces full alpha; t has to lie in 0 to 1. For 0xFF808080 and t
    // = 0.5 the result is 0xFFBF4040.
    const float r = float((colour >> 16) & 0xFF), g = float((colour >> 8) & 0xFF),
                b = float(colour & 0xFF);
    const uint32_t nr = uint32_t(r * (1 - t) + 255.0f * t), ng = uint32_t(g * (1 - t)),
                   nb = uint32_t(b * (1 - t));
    return 0xFF000000u | (nr << 16) | (ng << 8) | nb;
}

std::u16string UIJoinItems(const std::vector<std::u16string>& items, int first, int selected,
                           bool onlySelected, size_t capacity) {
    std::u16string out;
    size_t used = 0;
    // Items not shown leave an empty line, so the two passes in different colours fall into place:
    // for A, B, C with B selected they give A, blank, C and blank, B, blank. Hidden items count
    // towards the capacity too, so both passes stop at the same item.
    for (int i = std::max(first, 0); i < int(items.size()); ++i) {
        const std::u16string& line = items[size_t(i)];
        if (used + line.size() + 2 > capacity) break;
        used += line.size() + 1;
        const bool shown = onlySelected ? i == selected : i != selected;
        if (shown) out += line;
        out += u'\n';
    }
    return out;
}

UIText::UIText(float rotation, float x, float y, float width, float height, const char16_t* text,
               float scale, uint32_t format, uint8_t selectable)
    : UIControl(rotation, x, y, width, height, 1, 1, selectable), scale(scale), format(format) {
    CreateSharedResources();
    if (text) SetText(text, -1);
}

UIText::~UIText() = default;

void UIText::SetText(const char16_t* s, int index) {
    // A negative index addresses the single text, others an item. Null leaves the control without
    // text, which GetText reports as null, unlike an empty string.
    if (index < 0) {
        hasText = s != nullptr;
        text = s ? std::u16string(s) : std::u16string();
        return;
    }
    if (index < int(items.size())) items[size_t(index)] = s ? std::u16string(s) : u"";
}

void UIText::SetTextA(const char* s) {
    char16_t* wide = AnsiToWide(s ? s : "", nullptr, -1);
    SetText(wide, -1);
    delete[] wide;
}

void UIText::SetNumber(int n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", n);
    SetTextA(buffer);
}

const char16_t* UIText::GetText(int index) const {
    if (index < 0) return hasText ? text.c_str() : nullptr;
    if (index < int(items.size())) return items[size_t(index)].c_str();
    return nullptr;
}

void UIText::AddItem(const char16_t* s, int position) {
    std::u16string item = s ? std::u16string(s) : std::u16string();
    if (position < 0 || position >= int(items.size()))
        items.push_back(std::move(item));
    else
        items.insert(items.begin() + position, std::move(item));
}

void UIText::ClearItems() {
    items.clear();
}

void UIText::SetIndex(int i) {
    // The lower bound is applied last, so an empty list gives 0 rather than -1.
    selected = std::max(std::min(i, int(items.size()) - 1), 0);
}

int UIText::Update() {
    // A disabled or hidden text keeps the flags of its last update.
    if (IsEnabled() && IsVisible()) UIControl::Update();
    return 0;
}

void UIText::DrawString(const char16_t* s, uint32_t argb) {
    // The rectangle is given before the transform, which shrinks by 0.25 * scale: width 200 at
    // scale 2 gives 400, and 400 * 0.5 is 200 again.
    TextRect r{0, 0, int(4 * width / scale), int(4 * height / scale)};
    g_UIFont->DrawText(s, -1, r, format, argb, &g_UISprite->GetTransform());
}

void UIText::Draw() {
    if (!IsVisible()) return;
    Animate();
    if (!g_UIFont || !g_UISprite || !g_pDevice) return;
    const UIControl* root = Root();
    const float k = 0.25f * scale * (1 + zoom);
    const float drawX = GetDrawX(), drawY = GetDrawY();
    const float a = drawX - root->width * g_UIScaleX * 0.5f - root->x;
    const float b = drawY - root->height * g_UIScaleY * 0.5f - root->y;
    const Mat4 transform = MatrixScaling(k * g_UIScaleX * stretch, k * g_UIScaleY, 1) *
                           MatrixTranslation(a, b, 0) * MatrixRotationZ(GetRotation()) *
                           MatrixTranslation(drawX * g_UIScaleX - a, drawY * g_UIScaleY - b, 0);
    const bool on = IsEnabled();
    g_UISprite->Begin(kSpriteAlphaBlend | kSpriteSortTexture);
    g_UISprite->SetTransform(transform);
    // Items take precedence over the password and the plain text.
    if (!items.empty()) {
        std::u16string lines = UIJoinItems(items, firstItem, selected, false, 1024);
        DrawString(lines.c_str(), UITextDimmed(colour, 0x00777778u, on));
        if (selected >= 0) {
            lines = UIJoinItems(items, firstItem, selected, true, 1024);
            DrawString(lines.c_str(), UITextDimmed(colour, 0x00880000u, on));
        }
    } else if (password && hasText && !text.empty()) {
        const std::u16string stars(text.size(), u'*');
        const uint32_t c =
            (on && hovered && !noHoverColour) ? 0xFFFF8888u : UITextDimmed(colour, 0x00888888u, on);
        DrawString(stars.c_str(), c);
    } else if (hasText) {
        if (outline > 0) {
            // Four black copies lie under the text. Their shift is applied after the transform, so
            // the outline does not grow with scale or zoom.
            const float shifts[4][2] = {{outline, 0}, {-outline, 0}, {0, outline}, {0, -outline}};
            for (const auto& s : shifts) {
                g_UISprite->SetTransform(transform * MatrixTranslation(s[0], s[1], 0));
                DrawString(text.c_str(), kBlack);
            }
            g_UISprite->SetTransform(transform);
        }
        uint32_t c = UITextDimmed(colour, 0x00888888u, on);
        // The red follows the zoom: at 0.075, half of kMaxZoom, t is 0.5. A text that does not
        // zoom therefore keeps its colour.
        if (on && hovered && !noHoverColour) c = UITextHoverColour(colour, zoom / kMaxZoom);
        DrawString(text.c_str(), c);
    }
    g_UISprite->End();
}

// A failed creation leaves null, Draw then shows nothing, and the next text constructed tries
// again.
void UIText::CreateSharedResources() {
    if (!g_pDevice) return;
    if (!g_UISprite) GfxSprite::Create(g_pDevice, &g_UISprite);
    if (!g_UIFont) GfxFont::Create(g_pDevice, 200, 1000, kUIFontFace, &g_UIFont);
}

void UIText::ReleaseSharedResources() {
    delete g_UISprite;
    g_UISprite = nullptr;
    delete g_UIFont;
    g_UIFont = nullptr;
}
