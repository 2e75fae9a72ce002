/*
 * Draws a message box and reports when OK is pressed. It does not hide itself or clear any flag:
 * the caller fills in message, keeps calling Update, and stops once it returns 1.
 */
#include "menus/MenuOK.h"

#include "menus/ScreenParts.h"
#include "ui/UIControls.h"

MenuOK::MenuOK() : UIMenu("ok") {
    Create();
}

void MenuOK::Create() {
    texture = new UITexture("Textures\\menu\\ok.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
    okButton = AddTextButton(*this, 0.05f, 425, 360, 150, 60, u"M_OK", 0, 300, 150, 60, texture,
                             false, 1.2f);
    message =
        new UIText(0.15f, 250, 180, 500, 200, u"", 0.9f, kUIFormatCenter | kUIFormatVCenter, 0);
    AddControl(message);
}

int MenuOK::Update() {
    DrawControls();
    UIMenu::Update();
    if (okButton->Update() != 2) return 0;
    // Focus is dropped before the caller takes over again; there may be no focused control.
    if (g_FocusedControl) g_FocusedControl->Unfocus();
    return 1;
}
