/*
 * Runs the menus over a stack of screens in which the top one gets the input. UIMenu::Show pushes
 * a screen and loads its textures; Hide pops it, and Pop reloads the textures of the screen that
 * comes back on top. Update draws a whole frame with its own scene and Present, while DrawInGame
 * adds to a scene its caller has opened. Both set inFrame while a screen runs, so a Release called
 * from that screen empties the stack at once but leaves the deleting to the end of the frame.
 * Focus is one global, g_FocusedControl, shared by the screens.
 */
#include "ui/MenuManager.h"

#include "Config.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/render/ResourceManager.h"
#include "game/GameSettings.h"
#include "Common.h"
#include "platform/gfx/Effect.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Sprite.h"
#include "ui/LoadingScreen.h"

#include <algorithm>
#include <chrono>
#include <thread>

UIMenuManager* g_MenuManager = nullptr;

namespace {

constexpr const char* kDefaultTexture = "textures\\engine\\default.jpg";

// The HUD and the in-match screens over the match frame.
const RenderOverlaySource kMenuOverlay = {
    [] { return g_MenuManager && g_MenuManager->IsBackgroundShown(); },
    [] {
        if (g_MenuManager) g_MenuManager->DrawInGame();
    },
    [] { return g_MenuManager ? g_MenuManager->HudBottom() : 0; },
};
// The comma expression makes the registration run while this unit's globals are initialised; the
// bool exists just to carry it. g_MenuManager is still null then, which is why the three callbacks
// test it.
const bool kMenuOverlaySet = (SetRenderOverlay(&kMenuOverlay), true);
const bool kLoadingScreenSet = (SetLoadingScreen(&kLoadingScreen), true);

}  // namespace

// ---------------------------------------------------------------------------------------

UIMenu::UIMenu(const char* screenName) : name(screenName ? screenName : "") {}

UIMenu::~UIMenu() {
    // The qualified call names this class's version: a derived screen's part is already gone when
    // the base destructor runs.
    UIMenu::Release();
}

void UIMenu::Release() {
    // Controls go before textures because an image keeps a plain pointer to its UITexture and does
    // not own it.
    for (UIControl* c : controls) delete c;
    for (UITexture* t : textures) delete t;
    controls.clear();
    textures.clear();
}

int UIMenu::LoadTextures() {
    for (UITexture* t : textures) t->Load();
    return 0;
}

void UIMenu::UnloadTextures() {
    for (UITexture* t : textures) t->Unload();
}

int UIMenu::Update() {
    // A captured control, such as an edit field being typed in or a slider being dragged, keeps
    // the focus, so Up and Down do not move away from it.
    if (g_FocusedControl && g_FocusedControl->IsCaptured()) return 0;
    if (g_MenuInput == MenuInputDown) FocusNext();
    if (g_MenuInput == MenuInputUp) FocusPrevious();
    return 0;
}

int UIMenu::DrawControls() {
    for (UIControl* c : controls) c->Draw();
    return 0;
}

void UIMenu::OnLostDevice() {
    for (UITexture* t : textures) t->OnLostDevice();
}

void UIMenu::OnResetDevice() {
    for (UITexture* t : textures) t->OnResetDevice();
}

void UIMenu::Hide() {
    // Pop comes first and loads the textures of the screen underneath; this screen's own are
    // unloaded last.
    if (g_MenuManager) g_MenuManager->Pop(this);
    if (g_FocusedControl) g_FocusedControl->Unfocus();
    UnloadTextures();
}

void UIMenu::Show() {
    if (g_MenuManager) g_MenuManager->Push(this);
    if (g_FocusedControl) g_FocusedControl->Unfocus();
    LoadTextures();
}

int UIMenu::AddControl(UIControl* control) {
    controls.push_back(control);
    return int(controls.size());
}

int UIMenu::AddTexture(UITexture* texture) {
    textures.push_back(texture);
    return int(textures.size());
}

int UIMenu::FindFocusIndex() const {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == g_FocusedControl) return int(i);
    // The focus is null or on a control of another screen, so the search goes on from the place
    // this screen last gave it.
    return focusIndex;
}

void UIMenu::MoveFocus(int direction) {
    const int n = int(controls.size());
    if (n == 0) return;
    int i = FindFocusIndex();
    for (int tried = 0; tried < n; ++tried) {
        // The second "+ n" keeps the index in range when stepping back, since % keeps the sign in
        // C++: with n = 5, i = 0 and direction -1 it gives (-1 + 5) % 5 = 4. After n tries the
        // loop has come back to the control it started from.
        i = ((i + direction) % n + n) % n;
        UIControl* c = controls[size_t(i)];
        if (c->IsEnabled() && c->IsVisible() && c->IsSelectable()) {
            g_FocusedControl = c;
            focusIndex = i;
            return;
        }
    }
    // Nothing can take the focus: it stays where it was.
}

void UIMenu::FocusNext() {
    MoveFocus(1);
}

void UIMenu::FocusPrevious() {
    MoveFocus(-1);
}

// ---------------------------------------------------------------------------------------

void SetMenuRenderStates() {
    GfxDevice* d = g_pDevice;
    if (!d) return;
    for (int s = 0; s < 2; ++s) {
        d->SetSamplerState(s, SS::MinFilter, uint32_t(Filter::Linear));
        d->SetSamplerState(s, SS::MipFilter, uint32_t(Filter::Linear));
        d->SetSamplerState(s, SS::MagFilter, uint32_t(Filter::Linear));
    }
    d->SetTextureTransformEnabled(false);
    // With the depth test off, drawing order alone decides what is on top: background, controls,
    // fade, cursor.
    d->SetRenderState(RS::ZEnable, 0);
    d->SetRenderState(RS::FogEnable, 0);
    d->SetRenderState(RS::SpecularEnable, 0);
    d->SetRenderState(RS::AlphaBlendEnable, 1);
    d->SetRenderState(RS::SrcBlend, uint32_t(Blend::SrcAlpha));
    d->SetRenderState(RS::DestBlend, uint32_t(Blend::InvSrcAlpha));
    d->SetRenderState(RS::CullMode, uint32_t(Cull::CW));
    d->SetRenderState(RS::Lighting, 0);
    d->SetStageOp(StageOp::SelectTexture);
    d->SetProgram(0);
}

UIMenuManager::UIMenuManager() {
    g_UIWidth = 1024;
    g_UIHeight = 768;
    // Each axis has its own factor from the virtual screen to pixels, so a wide mode stretches the
    // menus: 1920 x 1080 gives 1.875 across and 1.40625 down.
    g_UIScaleX = float(g_VideoSettings.width) * (1.0f / 1024.0f);
    g_UIScaleY = float(g_VideoSettings.height) / 768.0f;
}

UIMenuManager::~UIMenuManager() {
    // With inFrame cleared, Release deletes the screens now instead of leaving them to a frame
    // that will not come. The shared drawing objects go after the controls that draw with them.
    inFrame = false;
    Release();
    delete g_UIControlsTexture;
    g_UIControlsTexture = nullptr;
    delete g_UIQuad;
    g_UIQuad = nullptr;
    delete g_UIEffect;
    g_UIEffect = nullptr;
    delete g_UISprite;
    g_UISprite = nullptr;
    delete g_UIFont;
    g_UIFont = nullptr;
}

void UIMenuManager::Push(UIMenu* screen) {
    stack.push_back(screen);
}

void UIMenuManager::Pop(UIMenu* screen) {
    // Searched from the top, so a screen that was pushed twice loses its upper entry.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (*it == screen) {
            // base() of a reverse iterator points one element past it, so next(it).base() is the
            // forward iterator to the same element.
            stack.erase(std::next(it).base());
            break;
        }
    }
    if (!stack.empty()) stack.back()->LoadTextures();
}

void UIMenuManager::SetFadeColor(float a, float r, float g, float b) {
    if (fadeImage) fadeImage->SetColor(a, r, g, b);
}

void UIMenuManager::OnLostDevice() {
    // Goes through every screen made, not just those on the stack. The cursor and background
    // textures belong to the manager and are handled on their own.
    for (UIMenu* s : screens) s->OnLostDevice();
    UIImage::ReleaseSharedResources();
    UIText::ReleaseSharedResources();
    if (cursorTexture) cursorTexture->OnLostDevice();
    if (backgroundTexture) backgroundTexture->OnLostDevice();
}

void UIMenuManager::OnResetDevice() {
    for (UIMenu* s : screens) s->OnResetDevice();
    UIImage::CreateSharedResources();
    UIText::CreateSharedResources();
    if (cursorTexture) cursorTexture->OnResetDevice();
    if (backgroundTexture) backgroundTexture->OnResetDevice();
}

void ClearScreenFields(UIMenuManager& m) {
    m.menuMain = nullptr;
    m.menuOptions = nullptr;
    m.menuCredits = nullptr;
    m.menuSound = nullptr;
    m.menuVideo = nullptr;
    m.menuControl = nullptr;
    m.menuOnePlayer = nullptr;
    m.menuTwoPlayers = nullptr;
    m.menuProfile = nullptr;
    m.menuLocation = nullptr;
    m.menuFighters = nullptr;
    m.menuWeapons = nullptr;
    m.menuLogin = nullptr;
    m.menuOther = nullptr;
    m.menuSpis = nullptr;
    m.menuKariera = nullptr;
    m.menuCharacter = nullptr;
    m.menuStatistic = nullptr;
    m.menuDifficulty = nullptr;
    m.menuYesNo = nullptr;
    m.menuOK = nullptr;
    m.menuHUD = nullptr;
    m.menuGame = nullptr;
    m.menuHelpp = nullptr;
    m.menuNewCombo = nullptr;
    m.menuNewLocation = nullptr;
    m.menuNewWeapon = nullptr;
    m.menuNewFighter = nullptr;
    m.menuStory = nullptr;
}

void UIMenuManager::DeleteScreens() {
    delete cursorImage;
    delete fadeImage;
    delete backgroundImage;
    delete backgroundTexture;
    delete cursorTexture;
    cursorImage = fadeImage = backgroundImage = nullptr;
    backgroundTexture = cursorTexture = nullptr;
    // The list is emptied and the fields are nulled before any screen is deleted, so a destructor
    // that looks at the manager finds no pointer to a deleted screen.
    std::vector<UIMenu*> doomed;
    doomed.swap(screens);
    ClearScreenFields(*this);
    for (UIMenu* s : doomed) delete s;
    releasePending = false;
}

void UIMenuManager::Release() {
    // Stack and focus are cleared even when the deleting has to wait, so Top() is null for the
    // rest of the frame.
    stack.clear();
    g_FocusedControl = nullptr;
    if (inFrame) {
        releasePending = true;
        return;
    }
    DeleteScreens();
}

void UIMenuManager::DrawBackground(const UICover* cover) {
    // The frame is not cleared: without its picture the background is the engine's default.
    if (backgroundTexture && !backgroundTexture->GetTexture())
        backgroundImage->fallback = g_ResourceManager.GetTexture(kDefaultTexture, nullptr);
    else
        backgroundImage->fallback = nullptr;
    backgroundImage->Tick();
    backgroundImage->hiddenBy = cover;
    backgroundImage->Draw();
    // The cover is a local of Update, so the image must not keep its address after this draw.
    backgroundImage->hiddenBy = nullptr;
}

void UIMenuManager::DrawCursor() {
    cursorImage->x = float(g_MouseX);
    cursorImage->y = float(g_MouseY);
    cursorImage->Tick();
    cursorImage->Draw();
}

void UIMenuManager::DrawFade() {
    fadeImage->Tick();
    fadeImage->Draw();
}

void UIMenuManager::Update() {
    if (!g_pDevice) return;
    if (g_DeviceLost) {
        // Waits a little so that a lost device is not polled at full speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (g_pDevice->TestCooperativeLevel() == kDeviceNotReset) {
            // Everything made on the device has to be released before Reset, the menus' share
            // first, and is made again in the opposite order. If Reset fails, g_DeviceLost stays
            // set and a later Update goes through the release again.
            OnLostDevice();
            ReleaseDeviceResources();
            if (Succeeded(g_pDevice->Reset(g_PresentParams))) {
                CreateDeviceResources();
                OnResetDevice();
                g_DeviceLost = 0;
            }
        }
        return;
    }
    if (!backgroundImage || !cursorImage || !fadeImage) return;
    inFrame = true;
    SetMenuRenderStates();
    g_pDevice->BeginScene();
    UIMenu* top = Top();
    UICover cover;
    // The top screen marks the cells it will paint opaque, so the background can leave them out,
    // or be skipped when all are marked.
    if (top) top->CoverBackground(cover);
    if (!cover.All()) DrawBackground(&cover);
    // Taken before the screen runs, because running it can change the top of the stack; the cursor
    // test below asks for the new top.
    bool fades = IsStoryOrCredits(top);
    // Kept in a local so that the whole frame follows one path, even if the box is closed or
    // opened during it.
    const bool message = top && messagePending;
    if (message) {
        top->DrawControls();
        // Under the box, or a story's black would hide it.
        if (fades) DrawFade();
        fades = false;
        RunMessage();
    } else if (top) {
        top->Update();
    }
    inFrame = false;
    if (releasePending) {
        // A screen quit the game: nothing of the menus is left to draw.
        DeleteScreens();
    } else {
        if (fades) DrawFade();
        UIMenu* now = Top();
        if (message || !IsStoryOrCredits(now)) DrawCursor();
    }
    // Reached on both paths, since the scene opened above has to be closed even when the menus are
    // gone.
    g_pDevice->EndScene();
    if (g_pDevice->Present() == kDeviceLost) g_DeviceLost = 1;
}

void UIMenuManager::DrawInGame() {
    if (!g_pDevice || !backgroundImage) return;
    SetMenuRenderStates();
    UIMenu* top = Top();
    if (!top) return;
    // Under an overlay the screen one below is drawn without being updated, so it stays visible
    // but takes no input. The HUD itself needs nothing under it.
    if (!IsHud(top) && stack.size() >= 2)
        stack[stack.size() - 2]->DrawControls();
    if (IsBackgroundShown()) DrawBackground();
    inFrame = true;
    top->Update();
    inFrame = false;
    if (releasePending) {
        DeleteScreens();
        // The cursor image was just deleted, so the line below must not be reached.
        return;
    }
    if (g_GameSettings.overlayOpen == 1) DrawCursor();
}
