#pragma once
// The screen base: a screen owns its controls and textures, draws them, moves the keyboard
// focus, and goes on or off the menu manager's stack when shown or hidden.
#include <cstdint>
#include <string>
#include <vector>

class UIControl;
class UITexture;
struct UICover;

class UIMenu {
public:
    explicit UIMenu(const char* name = nullptr);
    virtual ~UIMenu();
    UIMenu(const UIMenu&) = delete;
    UIMenu& operator=(const UIMenu&) = delete;

    virtual void Create() {}
    virtual void Release();
    virtual int LoadTextures();
    virtual void UnloadTextures();
    // Every screen draws itself (DrawControls) before it moves the focus and polls its controls.
    virtual int Update();
    virtual int DrawControls();
    // Marks the cells of the menu background that the frame this screen draws next paints
    // over (see UIImage::AddCover); a screen whose opaque pictures stay put marks them.
    virtual void CoverBackground(UICover&) const {}
    virtual void OnLostDevice();
    virtual void OnResetDevice();
    virtual void Hide();
    virtual void Show();

    int AddControl(UIControl* control);
    int AddTexture(UITexture* texture);
    int FindFocusIndex() const;
    void FocusNext();
    void FocusPrevious();

    int32_t focusIndex = 0;
    std::vector<UIControl*> controls;
    std::vector<UITexture*> textures;
    std::string name;

private:
    void MoveFocus(int direction);
};
