#include "menus/MenuStory.h"

#include "ui/UIControl.h"

MenuStory::MenuStory() : UIMenu(nullptr) {
    Create();
}

void MenuStory::Create() {
    frameTexture = new UITexture("Textures\\Komiks\\ramka.png", false);
    AddTexture(frameTexture);
    frameImage = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1280, 1024, frameTexture, 1, 1, 0);
    AddControl(frameImage);
}

int MenuStory::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuStory::Show() {
    ShowChapter(0);
}

void MenuStory::ShowChapter(int c) {
    UIMenu::Show();
    timer = 0;
    chapter = c;
}
