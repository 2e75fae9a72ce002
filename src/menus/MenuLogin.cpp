/*
 * Holds the player at a password box until CheckLockPassword accepts the text, and then hides
 * itself. Cancelling quits the whole game instead of closing the box. Update drives the edit field
 * before the buttons, because the field's result both clears the old alert and can stand in for
 * OK.
 */
#include "menus/MenuLogin.h"

#include "Config.h"
#include "Common.h"
#include "menus/ScreenParts.h"
#include "ui/UIControls.h"

MenuLogin::MenuLogin() : UIMenu("login") {
    Create();
}

void MenuLogin::Create() {
    texture = new UITexture("Textures\\menu\\login.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 200, 512, 370, 0, 0, 512, 370, texture, 1, 1, 0);
    AddControl(panel);
    okButton = AddTextButton(*this, 0.05f, 325, 450, 150, 70, u"M_OK", 0, 400, 150, 70, texture,
                             false, 1.2f);
    cancelButton = AddTextButton(*this, -0.1f, 525, 450, 150, 70, u"M_CANCEL", 150, 400, 150, 70,
                                 texture, false, 1.2f);
    passwordEdit = new UIEdit(0.07f, 400, 370, u"", 1, 1);
    passwordEdit->password = 1;
    AddControl(passwordEdit);
    infoText = AddLabel(*this, -0.04f, 250, 250, 500, 100, u"MA_INFO", 0.8f,
                        kUIFormatCenter | kUIFormatVCenter);
    alertText = AddLabel(*this, 0.07f, 250, 410, 500, 50, u"MA_ALERT", 0.5f, kUIFormatCenter);
    alertText->colour = 0xFFFF0000u;
    alertText->visible = 0;
}

int MenuLogin::Update() {
    DrawControls();
    UIMenu::Update();
    const int typed = passwordEdit->Update();
    // Any reaction from the field takes the alert away. This must come before the check below,
    // which shows it again when result 5 submits a wrong password.
    if (typed != 0) alertText->visible = 0;
    // Result 5 from the field submits the password just as a press of OK does.
    if (okButton->Update() == 2 || typed == 5) {
        if (CheckLockPassword(passwordEdit->GetText()))
            UIMenu::Hide();
        else
            alertText->visible = 1;
    }
    if (cancelButton->Update() == 2) g_Shell.quitGame();
    return 0;
}
