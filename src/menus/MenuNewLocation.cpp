/*
 * Shows an arena's picture and name inside the notice box, both picked from the item number when
 * ShowItem runs.
 */
#include "menus/MenuNewLocation.h"

#include "game/GameSettings.h"
#include "ui/UIControls.h"

MenuNewLocation::MenuNewLocation() : MenuNotice(6) {
    Create();
}

void MenuNewLocation::Create() {
    texture = new UITexture("Textures\\menu\\newlocation.png", false);
    AddTexture(texture);
    locationsTexture = new UITexture("Textures\\menu\\locations.png", false);
    AddTexture(locationsTexture);
    picture = new UIImage(0, 331, 248, 350, 265, 0, 0, 400, 300, locationsTexture, 1, 1, 0);
    AddControl(picture);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
    AddOkButton(0.15f, 445, 560, 0, 510, 1, 1, texture);
    AddTitle(0.05f, 250, 160, 500, 60, u"ML_NEWLOCATION", 0.8f);
    AddName(0, 412, 480, 200, 60, 0.6f);
}

void MenuNewLocation::ShowItem() {
    if (item < 0 || item >= kLocationCount) return;
    // Same grid as the arena choice: item 4 reads from 1200, 300.
    picture->offsetX = 800.0f + 400.0f * float(item % 3);
    picture->offsetY = 300.0f * float(item / 3);
    // Spells the key counting from 1, so item 4 becomes ML_LEVEL5. The number has a single
    // character, which fits items 0 to 8; the closing 0 ends the string.
    const char16_t key[] = {u'M', u'L', u'_', u'L', u'E', u'V', u'E', u'L', char16_t(u'1' + item),
                            0};
    SetName(key);
}
