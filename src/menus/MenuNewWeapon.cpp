/*
 * Shows a weapon's picture and name inside the notice box, both picked from the item number when
 * ShowItem runs.
 */
#include "menus/MenuNewWeapon.h"

#include "ui/UIControls.h"

#include <string>

namespace {

// The names the language file holds for weapons.
constexpr int kWeaponNames = 30;

}  // namespace

MenuNewWeapon::MenuNewWeapon() : MenuNotice(2) {
    Create();
}

void MenuNewWeapon::Create() {
    texture = new UITexture("Textures\\menu\\newweapon.png", false);
    AddTexture(texture);
    weaponsTexture = new UITexture("Textures\\menu\\weapons.png", false);
    AddTexture(weaponsTexture);
    picture = new UIImage(0, 436, 248, 167, 250, 0, 0, 200, 300, weaponsTexture, 1, 1, 0);
    AddControl(picture);
    panel = new UIImage(0, 256, 128, 512, 512, 0, 0, 515, 512, texture, 1, 1, 0);
    AddControl(panel);
    AddOkButton(0.15f, 445, 540, 0, 510, 1, 1, texture);
    AddTitle(0.05f, 256, 160, 500, 60, u"MW_NEWWEAPON", 0.8f);
    AddName(0, 470, 470, 100, 60, 0.6f);
}

void MenuNewWeapon::ShowItem() {
    // The bound covers the names, so no key past MW_WEAPON29 is looked up.
    if (item < 0 || item >= kWeaponNames) return;
    // Ten cells to a row: item 23 reads from 600, 600.
    picture->offsetX = 200.0f * float(item % 10);
    picture->offsetY = 300.0f * float(item / 10);
    // Weapon keys count from 0, unlike the arena keys. Copying char by char widens the key
    // correctly because it is plain ASCII.
    const std::string key = "MW_WEAPON" + std::to_string(item);
    SetName(std::u16string(key.begin(), key.end()).c_str());
}
