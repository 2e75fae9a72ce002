#include "menus/MenuOverlay.h"

#include "game/GameSettings.h"

void MenuOverlay::Hide() {
    UIMenu::Hide();
    g_GameSettings.overlayOpen = 0;
}

void MenuNotice::Show() {
    UIMenu::Show();
    g_GameSettings.overlayOpen = 1;
}
