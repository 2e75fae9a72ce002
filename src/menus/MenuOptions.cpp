/*
 * Leads to the four option screens and back. Update polls the buttons one after another without
 * returning in between, and the screens it opens come from the shared menu manager.
 */
#include "menus/MenuOptions.h"

#include "engine/sound/GameAudio.h"
#include "menus/MenuControl.h"
#include "menus/MenuOther.h"
#include "menus/MenuSound.h"
#include "menus/MenuVideo.h"
#include "menus/ScreenParts.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

MenuOptions::MenuOptions() : UIMenu("options") {
    Create();
}

void MenuOptions::Create() {
    texture = new UITexture("textures\\menu\\options.png", false);
    AddTexture(texture);
    // As in the main menu, sy picks one of the 100-pixel strips in the texture.
    const auto add = [&](float rot, float x, float y, float w, const char16_t* key, float sy) {
        return AddTextButton(*this, rot, x, y, w, 100, key, 0, sy, 256, 100, texture, true, 1.5f);
    };
    soundButton = add(0.21f, 50, 200, 256, u"MO_SOUND", 0);
    videoButton = add(0, 50, 300, 256, u"MO_VIDEO", 100);
    // Only the x position depends on the language here: 50 in English, 70 otherwise.
    controlButton = add(0.05f, GetLanguage() == LanguageEN ? 50 : 70, 400, 300, u"MO_CONTROL", 200);
    gameButton = add(-0.075f, 50, 500, 256, u"MO_GAME", 300);
    backButton = add(0.1f, 50, 600, 256, u"M_BACK", 400);
}

int MenuOptions::Update() {
    DrawControls();
    UIMenu::Update();
    UIMenuManager* m = g_MenuManager;
    if (videoButton->Update() == 2) m->menuVideo->Show();
    // Set before the button's own update, so that call already sees whether sound is available.
    soundButton->enabled = g_SoundAvailable ? 1 : 0;
    if (soundButton->Update() == 2) m->menuSound->Show();
    if (controlButton->Update() == 2) m->menuControl->Show();
    if (gameButton->Update() == 2) m->menuOther->Show();
    if (backButton->Update() == 2) Hide();
    return 0;
}
