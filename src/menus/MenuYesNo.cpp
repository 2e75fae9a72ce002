/*
 * Asks a question with two buttons and reports the answer as Update's return value. It neither
 * hides itself nor sets the question's text, so both are left to the code that runs it.
 */
#include "menus/MenuYesNo.h"

#include "ui/Text.h"
#include "ui/UIControls.h"

MenuYesNo::MenuYesNo() : UIMenu("yesno") {
    Create();
}

void MenuYesNo::Create() {
    texture = new UITexture("Textures\\menu\\yesno.png", true);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
    yesButton = new UIButton(0, 320, 360, 150, 60, GetMenuText(u"M_YES", nullptr), 0, 300, 150, 60,
                             texture, 1, 1);
    yesButton->rotation = 0.05f;
    yesButton->label->scale = 1.2f;
    AddControl(yesButton);
    noButton = new UIButton(0, 530, 360, 150, 60, GetMenuText(u"M_NO", nullptr), 150, 300, 150, 60,
                            texture, 1, 1);
    noButton->rotation = -0.25f;
    noButton->label->scale = 1.2f;
    AddControl(noButton);
    question = new UIText(0.15f, 250, 180, 500, 200, nullptr, 0.9f, 5, 0);
    AddControl(question);
}

int MenuYesNo::Update() {
    DrawControls();
    UIMenu::Update();
    int answer = 0;
    // Yes is checked first, and no is not updated in a frame where yes was pressed.
    if (yesButton->Update() == 2)
        answer = 1;
    else if (noButton->Update() == 2)
        answer = 2;
    // Drops the focus once there is an answer, so it does not stay on a control of the closing
    // box. There may be no focused control at all.
    if (answer != 0 && g_FocusedControl) g_FocusedControl->Unfocus();
    return answer;
}
