/*
 * Lets the player page through the arenas and starts the game in the chosen one. The choice sits
 * in static fields, so it outlasts the screen object: the first Update takes it from the current
 * profile's character, and the arrows change it from then on. It reaches g_GameSettings.location
 * only when start is pressed. A locked arena can be paged to, but it disables the start button.
 */
#include "menus/MenuLocation.h"

#include "game/GameSettings.h"
#include "Common.h"
#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

bool MenuLocation::taken = false;
int32_t MenuLocation::selection = 0;

MenuLocation::MenuLocation() : UIMenu("locations") {
    Create();
}

void MenuLocation::Create() {
    texture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(texture);
    picture = AddImage(*this, 0, 295, 155, 400, 300, 0, 0, 400, 300, texture);
    lock = AddImage(*this, 0, 295, 155, 400, 300, 1600, 600, 400, 300, texture);
    frame = AddImage(*this, 0, 105, 55, 790, 550, 0, 0, 790, 550, texture);
    startButton =
        AddWhiteButton(*this, 0.014f, 700, 620, 250, 100, u"M_START", 200, 600, 300, 100, texture);
    backButton =
        AddWhiteButton(*this, -0.07f, 50, 620, 250, 100, u"M_BACK", 200, 600, 300, 100, texture);
    previousButton = AddButton(*this, 0, 175, 255, 100, 100, nullptr, 0, 600, 100, 100, texture);
    nextButton = AddButton(*this, 0, 705, 255, 100, 100, nullptr, 100, 600, 100, 100, texture);
    name = AddText(*this, 0, 410, 440, 200, 50, nullptr, 0.6f, kUIFormatCenter);
    title = AddText(*this, 0.06f, 225, 105, 150, 50, GetMenuText(u"ML_LOCATION", nullptr));
}

int MenuLocation::Update() {
    UIMenuManager& m = *g_MenuManager;
    if (!taken) {
        const ProfileRecord* p = g_Profiles.GetProfile(-1);
        // Without a current profile the home arena of character 0 is used.
        selection = GetHomeLocation(p ? ProfileCharacter(*p) : 0);
        taken = true;
    }
    DrawControls();
    UIMenu::Update();
    // The double modulo also brings a negative selection into range: -1 % count is -1 in C++, and
    // adding count before the second modulo gives count - 1.
    selection =
        ((selection % kPlayableLocationCount) + kPlayableLocationCount) % kPlayableLocationCount;
    if (Pressed(startButton)) {
        g_GameSettings.location = selection;
        Hide();
        // Survival opens the character sheet in spend mode before the game starts; the other modes
        // close the weapon and fighter screens instead.
        if (g_GameSettings.mode == GameModeSurvival) {
            MenuCharacter::spendMode = 1;
            m.menuCharacter->Show();
        } else {
            m.menuWeapons->Hide();
            m.menuFighters->Hide();
        }
        g_Shell.startGame();
        return 0;
    }
    if (Pressed(backButton)) {
        Hide();
        return 0;
    }
    if (Pressed(previousButton))
        selection = (selection + kPlayableLocationCount - 1) % kPlayableLocationCount;
    if (Pressed(nextButton)) selection = (selection + 1) % kPlayableLocationCount;
    const bool locked = !g_Profiles.IsLocationUnlocked(selection, -1);
    // Cells of 400 x 300, three to a row from x 800, with the locked pictures 1000 lower:
    // selection 4 is at 1200, 300 when unlocked and at 1200, 1300 when locked.
    picture->offsetX = 800.0f + 400.0f * float(selection % 3);
    picture->offsetY = 300.0f * float(selection / 3) + (locked ? 1000.0f : 0.0f);
    name->SetText(
        locked ? u"???" : GetMenuText(Format("ML_LEVEL%d", selection + 1).c_str(), nullptr), -1);
    picture->useEffect = locked ? 1 : 0;
    Enable(startButton, !locked);
    SetShown(lock, locked);
    return 0;
}
