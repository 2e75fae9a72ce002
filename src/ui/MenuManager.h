#pragma once
#include <cstdint>
#include <vector>

class UIControl;

// The screen base class. Showing a screen pushes it on the manager's stack.
class UIMenu {
public:
    virtual ~UIMenu();
    virtual void Create() {}
    virtual void Release() {}
    virtual int LoadTextures() { return 0; }
    virtual void UnloadTextures() {}
    virtual int Update() { return 0; }
    virtual int DrawControls() { return 0; }
    virtual void OnLostDevice() {}
    virtual void OnResetDevice() {}
    virtual void Hide();
    virtual void Show();
};

// Creates every screen, keeps the screen stack and draws the menu frame.
class UIMenuManager {
public:
    ~UIMenuManager();
    void Init();
    void Update();
    void Release();
    void Push(UIMenu* menu);
    void Pop(UIMenu* menu);
    // Whether the top screen hides the match scene.
    bool IsBackgroundShown() const;
    // The HUD and the in-match overlays, inside the game renderer's scene.
    void DrawInGame();
    UIMenu* Top() const { return stack.empty() ? nullptr : stack.back(); }

    std::vector<UIMenu*> screens;
    UIMenu* menuMain = nullptr;
    UIMenu* menuOptions = nullptr;
    UIMenu* menuHUD = nullptr;
    UIMenu* menuProfile = nullptr;
    std::vector<UIMenu*> stack;
};

extern UIMenuManager* g_MenuManager;
extern int32_t g_ControlCounter;
extern float g_UIWidth;
extern float g_UIHeight;
extern UIControl* g_FocusedControl;
