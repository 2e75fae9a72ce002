// The loading screen: the location's picture, both fighters' portraits, the frame and the
// loading text, whose dots move on once a second.
#include "ui/LoadingScreen.h"

#include "Load.h"
#include "engine/render/Render.h"
#include "game/GameSettings.h"
#include "platform/sys/Sys.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControl.h"

namespace {

const char16_t* const kLoadingKeys[4] = {u"ML_LOADING", u"ML_LOADING.", u"ML_LOADING..",
                                         u"ML_LOADING..."};

// The loading screen, alive only while Load runs.
struct LoadingScreen {
    UITexture* pictureTexture = nullptr;
    UIImage* picture = nullptr;
    UITexture* portrait1Texture = nullptr;
    UIImage* portrait1 = nullptr;
    UITexture* portrait2Texture = nullptr;
    UIImage* portrait2 = nullptr;
    UITexture* frameTexture = nullptr;
    UIImage* frame = nullptr;
    // The piece of the location's picture behind the text, painted over whatever the portraits and
    // frame drew there.
    UIImage* patch = nullptr;
    UIText* text = nullptr;
};
LoadingScreen* g_Loading = nullptr;
// The dot count and the redraw time keep their values from one loading screen to the next.
int g_LoadingDots = 0;
uint32_t g_LoadingRedrawTime = 0;

UIImage* FullImage(float x, float width, UITexture* texture) {
    return new UIImage(0, x, 0, width, 768, 0, 0, width, 768, texture, 1, 1, 0);
}

LoadingScreen* BuildLoadingScreen(const LocationFiles& files) {
    auto* s = new LoadingScreen;
    s->pictureTexture = new UITexture(files.loadingPicture, true);
    s->picture = FullImage(0, 1024, s->pictureTexture);
    float textX = GetLanguage() == LanguageHU ? 420.0f : 400.0f;
    s->text = new UIText(0, textX, 244, 300, 80, GetMenuText(kLoadingKeys[0], nullptr), 1.0f,
                         kUIFormatVCenter, 0);
    s->text->colour = 0xFFFFFFFFu;
    s->text->outline = 2;
    s->patch = new UIImage(0, 400, 244, 300, 80, 400, 244, 300, 80, s->pictureTexture, 1, 1, 0);
    char path[kPathSize] = "";
    GetLoadingPicture(g_GameSettings.p1Type, path);
    s->portrait1Texture = new UITexture(path, true);
    // The portraits run past both edges of the 1024-wide layout: the first covers -40 to 472, the
    // second 554 to 1066.
    s->portrait1 = new UIImage(0, -40, 0, 512, 768, 0, 0, 512, 768, s->portrait1Texture, 1, 1, 0);
    // Emptied again so that the first fighter's path can't serve for the second if nothing is
    // written.
    path[0] = 0;
    GetLoadingPicture(g_GameSettings.p2Type, path);
    s->portrait2Texture = new UITexture(path, true);
    s->portrait2 = new UIImage(0, 554, 0, 512, 768, 0, 0, 512, 768, s->portrait2Texture, 1, 1, 0);
    s->frameTexture = new UITexture("textures\\loading\\frame.png", true);
    s->frame = FullImage(0, 1024, s->frameTexture);
    return s;
}

void DeleteLoadingScreen() {
    LoadingScreen* s = g_Loading;
    // Cleared first, so drawing and ticking see no screen and a repeated call does nothing.
    g_Loading = nullptr;
    if (!s) return;
    // Controls go before the textures they were given. The casts give the list a single element
    // type.
    for (UIControl* c :
         {static_cast<UIControl*>(s->text), static_cast<UIControl*>(s->patch),
          static_cast<UIControl*>(s->frame), static_cast<UIControl*>(s->portrait2),
          static_cast<UIControl*>(s->portrait1), static_cast<UIControl*>(s->picture)})
        delete c;
    for (UITexture* t :
         {s->frameTexture, s->portrait2Texture, s->portrait1Texture, s->pictureTexture})
        delete t;
    delete s;
}

// The whole picture: a swap keeps nothing of the last frame, so every redraw starts clear.
// Drawn without the controls' hover update, so that the mouse never tints the screen.
void DrawLoadingPicture(bool withText) {
    if (!g_pDevice || !g_Loading) return;
    SetMenuRenderStates();
    g_pDevice->BeginScene();
    g_pDevice->Clear(1 | 2 | 4, 0xFF000000u, 1.0f, 0);
    g_Loading->picture->Draw();
    g_Loading->portrait1->Draw();
    g_Loading->portrait2->Draw();
    g_Loading->frame->Draw();
    if (withText) {
        // The patch must come before the text, or it would cover it.
        g_Loading->patch->Draw();
        g_Loading->text->Draw();
    }
    g_pDevice->EndScene();
    g_pDevice->Present();
}

void OpenLoadingScreen(const LocationFiles& files) {
    // A screen that is still open is released before its pointer is overwritten.
    DeleteLoadingScreen();
    g_Loading = BuildLoadingScreen(files);
    // Drawing reads g_Loading, so it must be set by now. The picture appears at once, and the text
    // joins it on a later tick.
    DrawLoadingPicture(false);
}

void TickLoadingScreen() {
    if (!g_Loading) return;
    uint32_t now = SysMilliseconds();
    // Compares whole seconds, not elapsed time: a redraw at 5990 ms allows another at 6010, after
    // which calls up to 6999 return here.
    if (now / 1000 == g_LoadingRedrawTime / 1000) return;
    // Runs 0, 1, 2, 3, 0 and moves one step however many seconds have passed.
    g_LoadingDots = (g_LoadingDots + 1) % 4;
    g_Loading->text->SetText(GetMenuText(kLoadingKeys[g_LoadingDots], nullptr), 0);
    g_LoadingRedrawTime = now;
    DrawLoadingPicture(true);
}

}  // namespace

// The functions are local to this file, so outside callers reach them through this table; the
// order must match the members of LoadingScreenSource.
const LoadingScreenSource kLoadingScreen = {OpenLoadingScreen, TickLoadingScreen,
                                            DeleteLoadingScreen, [](const char* text) {
                                                // Without a menu manager the message is dropped.
                                                if (g_MenuManager) g_MenuManager->ShowMessage(text);
                                            }};
