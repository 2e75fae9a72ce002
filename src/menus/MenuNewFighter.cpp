/*
 * Shows a fighter's portrait and name inside the notice box, both picked from the item number when
 * ShowItem runs.
 */
#include "menus/MenuNewFighter.h"

#include "game/GameSettings.h"
#include "ui/UIControls.h"

MenuNewFighter::MenuNewFighter() : MenuNotice(0) {
    Create();
}

void MenuNewFighter::Create() {
    texture = new UITexture("Textures\\menu\\newfighter.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("Textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    // Source x 1400 is the column just past the seven portrait columns.
    portraitBack = new UIImage(0, 436, 248, 167, 250, 1400, 0, 200, 300, fightersTexture, 1, 1, 0);
    AddControl(portraitBack);
    portrait = new UIImage(0, 436, 248, 167, 250, 0, 0, 200, 300, fightersTexture, 1, 1, 0);
    AddControl(portrait);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
    AddOkButton(-0.1f, 425, 540, 0, 510, 1, 1, texture);
    AddTitle(-0.07f, 256, 160, 500, 60, u"MF_NEWFIGHTER", 0.8f);
    AddName(0, 445, 470, 150, 60, 0.6f);
}

void MenuNewFighter::ShowItem() {
    // An item outside the table is ignored, which leaves the portrait and name as they were.
    if (item < 0 || item >= kFighterTypeCount) return;
    // Seven 200 by 300 cells to a row: item 9 reads from 400, 300.
    portrait->offsetX = 200.0f * float(item % 7);
    portrait->offsetY = 300.0f * float(item / 7);
    SetName(kFighterNameKeys[item]);
}
