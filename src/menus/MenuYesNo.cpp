#include "menus/MenuYesNo.h"

#include "menus/ScreenParts.h"
#include "ui/UIControls.h"

MenuYesNo::MenuYesNo() : UIMenu("yesno") {
    Create();
}

void MenuYesNo::Create() {
    texture = new UITexture("Textures\\menu\\yesno.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
    yesButton =
        AddTextButton(*this, 0, 320, 360, 150, 60, u"M_YES", 0, 300, 150, 60, texture, false, 1.2f);
    yesButton->rotation = 0.05f;
    noButton = AddTextButton(*this, 0, 530, 360, 150, 60, u"M_NO", 150, 300, 150, 60, texture,
                             false, 1.2f);
    noButton->rotation = -0.25f;
    question =
        new UIText(0.15f, 250, 180, 500, 200, u"", 0.9f, kUIFormatCenter | kUIFormatVCenter, 0);
    AddControl(question);
}

int MenuYesNo::Update() {
    DrawControls();
    UIMenu::Update();
    int answer = 0;
    if (yesButton->Update() == 2) answer = 1;
    if (noButton->Update() == 2) answer = 2;
    if (answer != 0 && g_FocusedControl) g_FocusedControl->Unfocus();
    return answer;
}
