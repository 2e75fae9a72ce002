/*
 * Edits the parental lock and the dynamic objects switch. The two are stored differently: the lock
 * and its password are written only when Back accepts them, while the dynamic objects setting is
 * copied from its box on every frame that reaches the end of Update. If Back finds the password
 * unusable, it opens the OK box and the screen stays until that is answered.
 */
#include "menus/MenuOther.h"

#include "Config.h"
#include "Common.h"
#include "menus/MenuOK.h"
#include "menus/ScreenParts.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <string>

uint8_t MenuOther::passwordErrorPending = 0;

MenuOther::MenuOther() : UIMenu("other") {
    Create();
}

void MenuOther::Create() {
    texture = new UITexture("Textures\\menu\\Other.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 350, 50, 600, 650, 300, 0, 600, 650, texture, 1, 1, 0);
    AddControl(panel);
    lockBox = new UICheckBox(-0.03f, 425, 150, 300, 50, GetMenuText(u"MI_PARENTLOCK", nullptr),
                             g_ParentalLockSettings.lockOn ? 1 : 0, 1, 1);
    AddControl(lockBox);
    passwordLabel =
        AddLabel(*this, 0.02f, 465, 210, 300, 50, u"MI_PASSWORD", 0.6f, kUIFormatVCenter);
    passwordEdit = new UIEdit(0.04f, 650, 210, u"", 1, 1);
    passwordEdit->password = 1;
    AddControl(passwordEdit);
    const bool hu = GetLanguage() == LanguageHU;
    retypeLabel =
        AddLabel(*this, -0.07f, hu ? 450 : 465, 270, 350, 50, u"MI_RETYPE", 0.6f, kUIFormatVCenter);
    // The Hungarian label starts 15 further left and is drawn at a stretch of 0.8.
    if (hu) retypeLabel->stretch = 0.8f;
    retypeEdit = new UIEdit(0, 650, 270, u"", 1, 1);
    retypeEdit->password = 1;
    AddControl(retypeEdit);
    dynamicObjectsBox =
        new UICheckBox(-0.05f, 425, 330, 300, 50, GetMenuText(u"MI_DYNAMIC", u"Dynamiczne obiekty"),
                       g_VideoSettings.dynamicObjects ? 1 : 0, 1, 1);
    AddControl(dynamicObjectsBox);
    backButton = AddTextButton(*this, -0.13f, 50, 600, 256, 100, u"M_BACK", 0, 0, 300, 100, texture,
                               true, 1.5f);
}

// Leaves the screen if the lock settings can be stored. Box off: the lock is switched off and the
// typed text is ignored. Both fields empty with a password already stored: the lock goes on with
// the old one. No new password otherwise gives the first error, and two different entries, such as
// "abc" and "abd", give the second.
void MenuOther::Back() {
    ParentalLockSettings& lock = g_ParentalLockSettings;
    if (!lockBox->checked) {
        lock.lockOn = 0;
        Hide();
        return;
    }
    const std::u16string password = passwordEdit->GetText(), retype = retypeEdit->GetText();
    UIText* message = g_MenuManager->menuOK->message;
    if (password.empty() && retype.empty() && lock.password[0] != 0) {
        lock.lockOn = 1;
        Hide();
    } else if (password.empty()) {
        OpenDialog(passwordErrorPending, message, u"MI_PASSWORDERROR1");
    } else if (password != retype) {
        OpenDialog(passwordErrorPending, message, u"MI_PASSWORDERROR2");
    } else {
        lock.lockOn = 1;
        SetLockPassword(password.c_str());
        Hide();
    }
}

int MenuOther::Update() {
    DrawControls();
    UIMenu::Update();
    if (passwordErrorPending) {
        // While the error box is open nothing else on the screen is updated, so the typed text
        // stays as it was.
        if (g_MenuManager->menuOK->Update() != 0) passwordErrorPending = 0;
        return 0;
    }
    if (backButton->Update() == 2) {
        Back();
        // With an error just raised the fields are left alone this frame; after a successful Back
        // the rest still runs and stores the dynamic objects box.
        if (passwordErrorPending) return 0;
    }
    const uint8_t locked = lockBox->Update() ? 1 : 0;
    // The password fields and their labels can be used only while the lock box is ticked.
    for (UIControl* c :
         std::initializer_list<UIControl*>{passwordLabel, retypeLabel, passwordEdit, retypeEdit})
        c->enabled = locked;
    passwordEdit->Update();
    retypeEdit->Update();
    // Dynamic objects can be switched only from the menus, not while a match is loaded or running.
    dynamicObjectsBox->enabled = g_GameState == StateMenus ? 1 : 0;
    g_VideoSettings.dynamicObjects = uint8_t(dynamicObjectsBox->Update());
    return 0;
}
