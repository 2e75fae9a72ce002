#include "menus/MenuSpis.h"

#include "ui/UIControl.h"

MenuSpis::MenuSpis() : UIMenu("spis") {
    Create();
}

void MenuSpis::Create() {
    texture = new UITexture("Textures\\menu\\spis.png", false);
    AddTexture(texture);
    page = new UIImage(0, 50, 100, 924, 618, 0, 0, 1024, 768, texture, 1, 1, 0);
    AddControl(page);
}

int MenuSpis::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuSpis::Show() {
    UIMenu::Show();
}
