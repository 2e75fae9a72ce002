#include "menus/MenuCredits.h"

#include "ui/UIControl.h"
#include "engine/sound/GameAudio.h"

MenuCredits::MenuCredits() : UIMenu("credits") {
    Create();
}

void MenuCredits::Create() {
    backgroundTexture = new UITexture("Textures\\menu\\credits_bg.jpg", false);
    AddTexture(backgroundTexture);
    creditsTexture = new UITexture("Textures\\menu\\credits.png", false);
    AddTexture(creditsTexture);
    background = new UIImage(0, 0, 0, 1024, 768, 0, 0, 1024, 768, backgroundTexture, 1, 1, 0);
    AddControl(background);
    upperImage = new UIImage(0, 0, 768, 1024, 2048, 0, 0, 1024, 2048, creditsTexture, 1, 1, 0);
    AddControl(upperImage);
    lowerImage = new UIImage(0, 0, 2816, 1024, 2048, 1024, 0, 1024, 2048, creditsTexture, 1, 1, 0);
    AddControl(lowerImage);
}

int MenuCredits::Update() {
    DrawControls();
    UIMenu::Update();
    return 0;
}

void MenuCredits::Show() {
    UIMenu::Show();
    elapsed = 0;
    PlayMusic();
}

void MenuCredits::Hide() {
    UIMenu::Hide();
    PlayMusic();
}
