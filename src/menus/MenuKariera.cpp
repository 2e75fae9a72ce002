/*
 * Shows the coming fight before it starts: the opponent's portrait, name and figures beside the
 * arena. Create builds the controls once from the constructor, and Update refills them each frame
 * from g_GameSettings, which this screen reads but does not change. Back only hides the screen,
 * while start hides it and hands over to g_Shell.startGame.
 */
#include "menus/MenuKariera.h"

#include "game/GameSettings.h"
#include "Common.h"
#include "menus/MenuParts.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>

MenuKariera::MenuKariera() : UIMenu("kariera") {
    Create();
}

void MenuKariera::Create() {
    texture = new UITexture("Textures\\menu\\kariera.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    locationsTexture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(locationsTexture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
    // The back picture comes from column 7 of the fighters sheet (x 1400), just past the seven
    // portrait columns 0 to 6 that Update picks from. It is added first, at the same place as the
    // portrait.
    AddImage(*this, 0, 180, 110, 200, 300, 1400, 0, 200, 300, fightersTexture);
    portrait = AddImage(*this, 0, 180, 110, 200, 300, 0, 0, 200, 300, fightersTexture);
    sheet = AddImage(*this, 0, 0, 0, 1024, 768, 0, 0, 1024, 768, texture);
    arena = AddImage(*this, 0.03f, 540, 170, 400, 300, 0, 0, 400, 300, locationsTexture);
    AddText(*this, -0.04f, 120, 50, 250, 50, u"Przeciwnik:", 0.7f);
    AddText(*this, 0.04f, 560, 100, 250, 50, u"Lokalizacja:", 0.7f);
    opponentName = AddText(*this, 0, 180, 400, 200, 50, nullptr, 0.6f, kUIFormatCenter);
    arenaName = AddText(*this, 0, 640, 480, 200, 50, nullptr, 0.6f, kUIFormatCenter);
    for (int k = 0; k < 4; ++k) {
        AddImage(*this, 0, 180, 480.0f + 40 * k, 30, 30, 0, 40.0f * k, 40, 40, propertyTexture);
        number[k] = AddText(*this, 0, 220, 478.0f + 40 * k, 80, 40, nullptr);
        number[k]->colour = 0xFFAA0000u;
    }
    startButton = AddButton(*this, 0.05f, 700, 620, 250, 100, u"M_START");
    backButton = AddButton(*this, -0.05f, 80, 640, 250, 100, u"M_BACK");
}

int MenuKariera::Update() {
    const GameSettings& g = g_GameSettings;
    // Both choices are clamped because they index a name table and a sheet cell; a value out of
    // range shows the nearest valid entry.
    const int opponent = std::clamp(g.p2Type, 0, kFighterTypeCount - 1);
    const int location = std::clamp(g.location, 0, kLocationCount - 1);
    // Seven portraits of 200 x 300 to a row: opponent 8 is column 1, row 1, so the offset is 200,
    // 300.
    portrait->offsetX = 200.0f * float(opponent % 7);
    portrait->offsetY = 300.0f * float(opponent / 7);
    // The arena pictures start at x 800 and run three to a row: location 4 gives 1200, 300.
    arena->offsetX = 800.0f + 400.0f * float(location % 3);
    arena->offsetY = 300.0f * float(location / 3);
    opponentName->SetText(GetMenuText(kFighterNameKeys[opponent], nullptr), -1);
    // Locations count from 0 but their text keys from 1, so location 0 looks up ML_LEVEL1.
    arenaName->SetText(GetMenuText(Format("ML_LEVEL%d", location + 1).c_str(), nullptr), -1);
    number[0]->SetNumber(int(g.p2Power));
    number[1]->SetNumber(int(g.p2Defense));
    number[2]->SetNumber(int(g.p2Health));
    number[3]->SetNumber(g.aiIq);
    DrawControls();
    UIMenu::Update();
    if (Pressed(backButton)) {
        Hide();
        return 0;
    }
    if (Pressed(startButton)) {
        Hide();
        g_Shell.startGame();
    }
    return 0;
}
