#include "menus/MenuStatistic.h"

#include "ui/UIControl.h"

MenuStatistic::MenuStatistic() : UIMenu("statistic") {
    Create();
}

void MenuStatistic::Create() {
    texture = new UITexture("Textures\\menu\\statistic.png", false);
    AddTexture(texture);
    sheet = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1024, 768, texture, 1, 1, 0);
    AddControl(sheet);
}

int MenuStatistic::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}
