/*
 * Gives the unlock notices their shared behaviour. Show and Hide keep g_GameSettings.overlayOpen
 * in step with the screen, and Update runs the notice until OK closes it. A concrete notice calls
 * the Add helpers from its Create and supplies ShowItem.
 */
#include "menus/MenuOverlay.h"

#include "game/GameSettings.h"
#include "menus/ScreenParts.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

void MenuOverlay::Hide() {
    UIMenu::Hide();
    g_GameSettings.overlayOpen = 0;
}

void MenuNotice::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
}

int MenuNotice::Update() {
    // Runs before drawing, so the picture and name already match the current item.
    ShowItem();
    DrawControls();
    UIMenu::Update();
    // okButton is used unchecked, so Create must have called AddOkButton.
    if (okButton->Update() == 2) {
        if (g_FocusedControl) g_FocusedControl->Unfocus();
        Hide();
    }
    return 0;
}

void MenuNotice::AddOkButton(float rotation, float x, float y, float srcX, float srcY,
                             float srcWidth, float srcHeight, UITexture* texture) {
    okButton = AddTextButton(*this, rotation, x, y, 150, 60, u"M_OK", srcX, srcY, srcWidth,
                             srcHeight, texture, false, 1.2f);
}

void MenuNotice::AddTitle(float rotation, float x, float y, float width, float height,
                          const char16_t* key, float scale) {
    title = AddLabel(*this, rotation, x, y, width, height, key, scale,
                     kUIFormatCenter | kUIFormatVCenter);
}

void MenuNotice::AddName(float rotation, float x, float y, float width, float height, float scale) {
    // Starts empty because ShowItem supplies the text.
    name = new UIText(rotation, x, y, width, height, u"", scale, kUIFormatCenter | kUIFormatVCenter,
                      0);
    AddControl(name);
}

// Needs AddName to have run first.
void MenuNotice::SetName(const char16_t* key) {
    name->SetText(GetMenuText(key, nullptr), -1);
}
