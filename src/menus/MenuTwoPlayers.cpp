/*
 * Lets two players choose between practice and quick game. Both choices store the mode and the
 * rounds to win in g_GameSettings and then open the fighter choice; back hides the screen.
 */
#include "menus/MenuTwoPlayers.h"

#include "game/GameSettings.h"
#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "ui/MenuManager.h"
#include "ui/UIControls.h"

MenuTwoPlayers::MenuTwoPlayers() : UIMenu("gamemode") {
    Create();
}

void MenuTwoPlayers::Create() {
    texture = new UITexture("textures\\menu\\gamemode.png", false);
    AddTexture(texture);
    practiceButton =
        AddWhiteButton(*this, -0.1f, 50, 400, 256, 100, u"MG_PRACTICE", 0, 0, 256, 100, texture);
    quickButton =
        AddWhiteButton(*this, 0, 60, 500, 300, 100, u"MG_QUICKGAME", 0, 100, 256, 100, texture);
    backButton =
        AddWhiteButton(*this, -0.15f, 50, 600, 256, 100, u"M_BACK", 0, 400, 256, 100, texture);
}

int MenuTwoPlayers::Update() {
    DrawControls();
    UIMenu::Update();
    if (Pressed(quickButton)) {
        // The settings are written before the fighter screen opens, so it can already read the
        // mode. The early return keeps a second button from acting in the same frame.
        g_GameSettings.roundsToWin = 2;
        g_GameSettings.mode = GameModeQuickTwoPlayers;
        g_MenuManager->menuFighters->Show();
        return 0;
    }
    if (Pressed(practiceButton)) {
        g_GameSettings.roundsToWin = 2;
        g_GameSettings.mode = GameModePracticeTwoPlayers;
        g_MenuManager->menuFighters->Show();
        return 0;
    }
    if (Pressed(backButton)) Hide();
    return 0;
}
