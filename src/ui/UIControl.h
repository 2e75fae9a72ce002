#pragma once
// The menus' toolkit base: controls placed in a virtual 1024 x 768 screen (y down), images
// and texts drawn with resources that every control shares, and texture holders that a
// screen loads when shown and unloads when hidden.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Coverage.h"

class GfxTexture;
class GfxVertexBuffer;
class GfxEffect;
class GfxFont;
class GfxSprite;
class UIControl;
class UITexture;

extern int32_t g_UIWidth, g_UIHeight;
extern float g_UIScaleX, g_UIScaleY;
extern int32_t g_ControlCounter;
// The control with the keyboard focus and the mouse hover at once, or null.
extern UIControl* g_FocusedControl;

extern GfxVertexBuffer* g_UIQuad;
extern UITexture* g_UIControlsTexture;
extern GfxEffect* g_UIEffect;
extern GfxSprite* g_UISprite;
extern GfxFont* g_UIFont;
// Whether 2D drawing leaves out what the picture would not show (the clear parts of images,
// what an opaque page hides); false draws everything whole, as the picture tests compare.
extern bool g_UIDrawShownOnly;
// The display face of the menus' one font.
extern const char* const kUIFontFace;

// Text format flags passed to the font.
constexpr uint32_t kUIFormatCenter = 1, kUIFormatRight = 2, kUIFormatVCenter = 4;

class UIControl {
public:
    UIControl(float rotation, float x, float y, float width, float height, uint8_t enabled,
              uint8_t visible, uint8_t selectable);
    virtual ~UIControl();
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;

    virtual int Update();
    virtual void Draw() {}

    bool IsCaptured() const { return captured != 0; }
    const UIControl* Root() const;
    float GetX() const { return Root()->x; }
    float GetY() const { return Root()->y; }
    float GetWidth() const { return Root()->width; }
    float GetHeight() const { return Root()->height; }
    bool IsEnabled() const { return Root()->enabled != 0; }
    bool IsVisible() const { return Root()->visible != 0; }
    bool IsHovered() const { return Root()->hovered != 0; }
    bool IsSelectable() const { return (owner ? owner : this)->selectable != 0; }
    float GetRotation() const { return (owner ? owner : this)->rotation; }
    float GetZoomedWidth() const { return width * (1 + zoom); }
    float GetZoomedHeight() const { return height * (1 + zoom); }
    float ScaleByZoom(float value) const { return value * (1 + zoom); }
    float ZoomX(float v) const;
    float ZoomY(float v) const;
    float GetDrawX() const { return ZoomX(x); }
    float GetDrawY() const { return ZoomY(y); }
    bool HitTest() const;
    void Unfocus();
    void Animate();
    void Tick() { Animate(); }
    int DrawAndUpdate();

    uint8_t selectable;
    uint8_t enabled;
    uint8_t visible;
    uint8_t captured = 0;
    uint32_t id;
    float zoom = 0;
    float width, height;
    float x, y;
    float rotation;
    uint8_t hovered = 0;
    uint8_t hoverBegan = 0;
    uint8_t mouseDown = 0;
    uint8_t mouseReleased = 0;
    uint8_t mousePressed = 0;
    UIControl* owner = nullptr;
};

// A texture file that a screen loads and unloads; the wanted flag survives a lost device.
class UITexture {
public:
    UITexture(const char* fileName, bool loadNow);
    ~UITexture();
    UITexture(const UITexture&) = delete;
    UITexture& operator=(const UITexture&) = delete;

    int LoadFile(const char* name);
    int Load();
    void Unload();
    void OnLostDevice();
    void OnResetDevice();
    GfxTexture* GetTexture() const { return texture; }
    float GetWidth() const { return width; }
    float GetHeight() const { return height; }
    const std::string& FileName() const { return fileName; }

    uint8_t wanted = 0;
    uint8_t loadAtCreation = 0;
    std::string fileName;
    GfxTexture* texture = nullptr;
    float width = 0, height = 0;
    // Where the loaded texture has alpha; empty when not loaded or not read.
    GfxCoverage coverage;

private:
    bool Create();
};

// The cells of the virtual screen that opaque images paint over in a frame.
struct UICover {
    static constexpr int kColumns = 32, kRows = 24;
    std::vector<uint8_t> hidden;  // kColumns x kRows, empty while nothing is marked
    void Clear();
    bool Hidden(int column, int row) const;
    bool All() const;
};

// A textured rectangle (a source rectangle of its texture), or a flat one when colour is set.
class UIImage : public UIControl {
public:
    UIImage(float rotation, float x, float y, float width, float height, float srcX, float srcY,
            float srcWidth, float srcHeight, UITexture* texture, uint8_t enabled, uint8_t visible,
            uint8_t selectable);
    ~UIImage() override;
    int Update() override;
    void Draw() override;

    void SetColor(float a, float r, float g, float b);
    void SetAlpha(float a);
    // Marks the cells of the screen the next Draw paints opaque: nothing drawn before it shows
    // there. Only an image that stays as it is (not selectable, unzoomed, unturned) marks any.
    void AddCover(UICover& cover) const;

    static void CreateSharedResources();
    static void ReleaseSharedResources();

    float offsetX = 0, offsetY = 0;
    float srcHeight, srcWidth, srcX, srcY;
    UITexture* texture;
    uint32_t colour = 0;
    float alpha = 1.0f;
    uint8_t useEffect = 0;
    // Drawn in place of a texture that did not load (the menu frame's background).
    GfxTexture* fallback = nullptr;
    // While set, a screen-sized image leaves out the cells it marks (what is drawn over them
    // later hides them).
    const UICover* hiddenBy = nullptr;

private:
    // The alpha the image is drawn with before its texture's own: 0 draws nothing.
    uint32_t ShownAlpha() const;
    // Draws the quad set up for tex, leaving out what alpha blending would not change.
    void DrawShownParts(GfxTexture* tex);
    // Whether each screen pixel shows one texel whole: unscaled, unturned, on the texel grid.
    bool TexelForPixel() const;
};

// A text, or a list of lines with one selected, drawn with the shared font.
class UIText : public UIControl {
public:
    UIText(float rotation, float x, float y, float width, float height, const char16_t* text,
           float scale, uint32_t format, uint8_t selectable);
    ~UIText() override;
    int Update() override;
    void Draw() override;

    void SetText(const char16_t* text, int index);
    void SetTextA(const char* text);
    void SetNumber(int n);
    const char16_t* GetText(int index) const;
    void AddItem(const char16_t* text, int position);
    void ClearItems();
    void SetIndex(int i);
    int ItemCount() const { return int(items.size()); }

    static void CreateSharedResources();
    static void ReleaseSharedResources();

    uint8_t password = 0;
    uint32_t colour = 0xFF000000u;
    float stretch = 1.0f;
    float outline = 0;
    float shadowOffset = 0;
    uint8_t noHoverColour = 0;
    float scale;
    bool hasText = false;
    std::u16string text;
    std::vector<std::u16string> items;
    uint32_t format;
    int32_t firstItem = 0;
    int32_t selected = -1;

private:
    void DrawString(const char16_t* s, uint32_t argb);
};

// The colour a text is drawn in: disabled texts are dimmed by one plain 32-bit subtraction.
uint32_t UITextDimmed(uint32_t colour, uint32_t dim, bool enabled);
// The text colour faded toward red by t (0..1), as a hovered text shows it.
uint32_t UITextHoverColour(uint32_t colour, float t);
// The list mode's joined lines: from first on, each with a line feed, as long as they fit
// with the terminator in capacity units; the selected line (when only is false) or every
// other line (when only is true) left empty.
std::u16string UIJoinItems(const std::vector<std::u16string>& items, int first, int selected,
                           bool onlySelected, size_t capacity);
