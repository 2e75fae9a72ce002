/*
 * Turns the item number into a combo's name and shows it in quotes; the box, button and title come
 * from MenuNotice's helpers.
 */
#include "menus/MenuNewCombo.h"

#include "ui/Text.h"
#include "ui/UIControls.h"

#include <string>

MenuNewCombo::MenuNewCombo() : MenuNotice(0) {
    Create();
}

void MenuNewCombo::Create() {
    texture = new UITexture("Textures\\menu\\newcombo.png", false);
    AddTexture(texture);
    panel = new UIImage(0, 250, 180, 500, 300, 0, 0, 500, 300, texture, 1, 1, 0);
    AddControl(panel);
    AddOkButton(0.05f, 425, 380, 0, 300, 150, 60, texture);
    AddTitle(0.07f, 250, 200, 500, 100, u"MC_NEWKOMBO", 0.9f);
    AddName(-0.01f, 250, 260, 500, 100, 1.0f);
    name->colour = 0xFFCC0000u;
}

void MenuNewCombo::ShowItem() {
    std::u16string key = u"???";
    // Items 0 to 5 map to MC_KOMBO1 to 6, and 6 to 11 to MC_KOMBOWEAPON1 to 6: item 7 gives
    // MC_KOMBOWEAPON2. One character is enough for the digit.
    if (item >= 0 && item < 6) key = u"MC_KOMBO" + std::u16string(1, char16_t(u'1' + item));
    if (item >= 6 && item < 12)
        key = u"MC_KOMBOWEAPON" + std::u16string(1, char16_t(u'1' + item - 6));
    const std::u16string shown =
        key == u"???" ? key : std::u16string(GetMenuText(key.c_str(), nullptr));
    name->SetText((u"\"" + shown + u"\"").c_str(), -1);
}
