#pragma once
// Creates every screen once, keeps the screen stack (its top is the active screen), draws the
// menu frame and the in-match overlays, and brings the menus back after a lost device.
#include "ui/UIControl.h"
#include "ui/UIMenu.h"

#include <vector>

class MenuHelpp;
class MenuMain;
class MenuYesNo;
class MenuOK;
class MenuOptions;
class MenuCredits;
class MenuSound;
class MenuVideo;
class MenuHUD;
class MenuGame;
class MenuControl;
class MenuOnePlayer;
class MenuTwoPlayers;
class MenuProfile;
class MenuLocation;
class MenuFighters;
class MenuWeapons;
class MenuLogin;
class MenuOther;
class MenuSpis;
class MenuNewLocation;
class MenuNewWeapon;
class MenuNewFighter;
class MenuNewCombo;
class MenuCharacter;
class MenuStatistic;
class MenuDifficulty;
class MenuKariera;
class MenuStory;

// The manager knows its screens by type; what it does with them by type (making them, the
// first screens shown, the overlays and the screens that fade) lives with the screens.
class UIMenuManager {
public:
    UIMenuManager();
    ~UIMenuManager();
    UIMenuManager(const UIMenuManager&) = delete;
    UIMenuManager& operator=(const UIMenuManager&) = delete;

    void Init();
    void Push(UIMenu* screen);
    void Pop(UIMenu* screen);
    // One menu frame.
    void Update();
    // The HUD and the overlays, inside the game renderer's scene.
    void DrawInGame();
    // Whether the top screen hides the match scene.
    bool IsBackgroundShown() const;
    // The lowest screen row the HUD's shown controls reach; 0 when no HUD shows.
    int HudBottom() const;
    void SetFadeColor(float a, float r, float g, float b);
    void OnLostDevice();
    void OnResetDevice();
    // Deletes the screens. Called from inside a frame (a screen that quits), the screens
    // go when the frame ends, so that the screen still running is not pulled from under it.
    void Release();
    UIMenu* Top() const { return stack.empty() ? nullptr : stack.back(); }
    // The message box over the top screen, for a message the system box could not show: the
    // screen is drawn but not run until OK is pressed.
    void ShowMessage(const char* text);
    bool MessageShown() const { return messagePending; }

    std::vector<UIMenu*> screens;
    UITexture* cursorTexture = nullptr;
    UITexture* backgroundTexture = nullptr;
    UIImage* fadeImage = nullptr;
    UIImage* backgroundImage = nullptr;
    UIImage* cursorImage = nullptr;
    MenuHelpp* menuHelpp = nullptr;
    MenuMain* menuMain = nullptr;
    MenuYesNo* menuYesNo = nullptr;
    MenuOK* menuOK = nullptr;
    MenuOptions* menuOptions = nullptr;
    MenuCredits* menuCredits = nullptr;
    MenuSound* menuSound = nullptr;
    MenuVideo* menuVideo = nullptr;
    MenuHUD* menuHUD = nullptr;
    MenuGame* menuGame = nullptr;
    MenuControl* menuControl = nullptr;
    MenuOnePlayer* menuOnePlayer = nullptr;
    MenuTwoPlayers* menuTwoPlayers = nullptr;
    MenuProfile* menuProfile = nullptr;
    MenuLocation* menuLocation = nullptr;
    MenuFighters* menuFighters = nullptr;
    MenuWeapons* menuWeapons = nullptr;
    MenuLogin* menuLogin = nullptr;
    MenuOther* menuOther = nullptr;
    MenuSpis* menuSpis = nullptr;
    MenuNewLocation* menuNewLocation = nullptr;
    MenuNewWeapon* menuNewWeapon = nullptr;
    MenuNewFighter* menuNewFighter = nullptr;
    MenuNewCombo* menuNewCombo = nullptr;
    MenuCharacter* menuCharacter = nullptr;
    MenuStatistic* menuStatistic = nullptr;
    MenuDifficulty* menuDifficulty = nullptr;
    MenuKariera* menuKariera = nullptr;
    MenuStory* menuStory = nullptr;
    std::vector<UIMenu*> stack;

private:
    void DeleteScreens();
    // The story and the credits fade and hide the cursor.
    bool IsStoryOrCredits(const UIMenu* screen) const;
    bool IsHud(const UIMenu* screen) const;
    void DrawCursor();
    void DrawFade();
    // Leaves out the cells the cover marks.
    void DrawBackground(const UICover* cover = nullptr);
    // The message box's frame over the screen just drawn.
    void RunMessage();
    bool inFrame = false;
    bool releasePending = false;
    bool messagePending = false;
};

extern UIMenuManager* g_MenuManager;

// Clears the manager's screen fields (the screens themselves are deleted by the caller).
void ClearScreenFields(UIMenuManager& manager);

// The device states of 2D menu drawing.
void SetMenuRenderStates();

