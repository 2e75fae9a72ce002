/*
 * Lets both sides pick a weapon and shows its picture, name and three values. Each frame Update
 * handles the next and back buttons first, then steps both choices and redraws their details from
 * WeaponStatTable. The choices stay in the static selection array and reach g_GameSettings only
 * when next is pressed. A locked weapon on either side blocks the way on.
 */
#include "menus/MenuWeapons.h"

#include "game/GameSettings.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

// Static, so the choices outlive the screen object when the screens are rebuilt.
int32_t MenuWeapons::selection[2] = {0, 0};

MenuWeapons::MenuWeapons() : UIMenu("setweapons") {
    Create();
}

void MenuWeapons::Create() {
    texture = new UITexture("Textures\\menu\\setweapons.png", false);
    AddTexture(texture);
    propertyTexture = new UITexture("Textures\\menu\\property.png", false);
    AddTexture(propertyTexture);
    weaponsTexture = new UITexture("textures\\menu\\Weapons.png", false);
    AddTexture(weaponsTexture);
    const float px[2] = {190, 610};
    for (int s = 0; s < 2; ++s)
        side[s].picture = AddImage(*this, 0, px[s], 160, 200, 300, 0, 0, 200, 300, weaponsTexture);
    // The lock uses the same rectangle as the weapon picture and is added after it, so that it can
    // lie on top.
    for (int s = 0; s < 2; ++s)
        side[s].lock = AddImage(*this, 0, px[s], 160, 200, 300, 600, 600, 200, 300, texture);
    frame = AddImage(*this, 0, 45, 60, 950, 550, 5, 0, 950, 550, texture);
    // Three rows per side, 30 apart on screen and 40 apart in the texture: row 2 sits at y 410 and
    // reads from 240.
    const float iconX[2] = {200, 630}, numberX[2] = {240, 670};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            icon[s][k] = AddImage(*this, 0, iconX[s], 350.0f + 30 * k, 25, 25, 0, 160.0f + 40 * k,
                                  40, 40, propertyTexture);
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k)
            number[s][k] =
                AddNumber(*this, 0, numberX[s], 345.0f + 30 * k, k == 2 ? 100.0f : 50.0f, 25);
    nextButton =
        AddWhiteButton(*this, -0.16f, 700, 620, 250, 100, u"M_NEXT", 0, 600, 250, 100, texture);
    backButton = AddWhiteButton(*this, 0, 50, 620, 250, 100, u"M_BACK", 0, 700, 250, 100, texture);
    side[0].previous = AddButton(*this, 0, 90, 260, 100, 100, nullptr, 0, 800, 100, 100, texture);
    side[0].next = AddButton(*this, 0, 400, 260, 100, 100, nullptr, 100, 800, 100, 100, texture);
    side[1].previous = AddButton(*this, 0, 510, 260, 100, 100, nullptr, 0, 900, 100, 100, texture);
    side[1].next = AddButton(*this, 0, 820, 260, 100, 100, nullptr, 100, 900, 100, 100, texture);
    title[0] = AddText(*this, 0.12f, 130, 110, 150, 50, GetMenuText(u"MF_PLAYER1", nullptr));
    title[1] = AddText(*this, 0.04f, 570, 110, 150, 50, GetMenuText(u"MF_PLAYER2", nullptr));
    side[0].name = AddText(*this, 0, 190, 445, 200, 50, nullptr, 0.6f, kUIFormatCenter);
    side[1].name = AddText(*this, 0, 620, 445, 200, 50, nullptr, 0.6f, kUIFormatCenter);
}

int MenuWeapons::Update() {
    DrawControls();
    UIMenu::Update();
    if (Pressed(nextButton)) {
        g_MenuManager->menuLocation->Show();
        g_GameSettings.p1Weapon = selection[0];
        g_GameSettings.p2Weapon = selection[1];
        return 0;
    }
    if (Pressed(backButton)) {
        Hide();
        return 0;
    }
    // Enabled afresh each frame and switched off again below if a side is locked, so the button
    // recovers as soon as both weapons are available.
    Enable(nextButton, true);
    for (int s = 0; s < 2; ++s) {
        StepChoice(side[s], selection[s], kWeaponTypeCount);
        // Read after StepChoice, so that the picture, name and values belong to the same weapon.
        // It indexes WeaponStatTable and has to stay below kWeaponTypeCount.
        const int w = selection[s];
        const bool locked = !g_Profiles.IsWeaponUnlocked(w, -1);
        PickCell(side[s].picture, w, 10, 200, 300, 0, locked, 600);
        ShowChoice(side[s], locked, MenuString(Format("MW_WEAPON%d", w).c_str()));
        const float* stats = WeaponStatTable[w];
        if (locked) {
            // A locked weapon can be looked at, but its values are shown as zeros.
            number[s][0]->SetText(u"0", -1);
            number[s][1]->SetText(u"0", -1);
            number[s][2]->SetText(u"0.00", -1);
            Enable(nextButton, false);
        } else {
            number[s][0]->SetNumber(int(stats[0]));
            number[s][1]->SetNumber(int(stats[1]));
            number[s][2]->SetText(Format("%.2f", stats[2]).c_str(), -1);
        }
    }
    return 0;
}
