/*
 * Lists the twelve combos with their keys, hiding those the current profile has not unlocked.
 * Create lays out the lines once, and each Show rewrites their texts, so combos unlocked since the
 * last visit appear. MakeComboHelpLine builds each line in one shared buffer.
 */
#include "menus/MenuHelpp.h"

#include "engine/input/Input.h"
#include "game/GameSettings.h"
#include "menus/ScreenParts.h"
#include "profile/Profile.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <string>

namespace {

constexpr int kEscape = 1;
char16_t g_ComboHelpLine[kComboHelpLineLength];

// The index is the combo number used for the unlock check: 0 to 5 go under the first heading, 6 to
// 11 under the weapon heading.
const char16_t* const kComboNames[12] = {
    u"MC_KOMBO1",       u"MC_KOMBO2",       u"MC_KOMBO3",       u"MC_KOMBO4",
    u"MC_KOMBO5",       u"MC_KOMBO6",       u"MC_KOMBOWEAPON1", u"MC_KOMBOWEAPON2",
    u"MC_KOMBOWEAPON3", u"MC_KOMBOWEAPON4", u"MC_KOMBOWEAPON5", u"MC_KOMBOWEAPON6"};

}  // namespace

const char16_t* MakeComboHelpLine(const char16_t* name, const char16_t* keys) {
    std::u16string line = std::u16string(name) + u" : " + keys;
    // Cuts an overlong line to leave room for the terminator; a shorter one keeps its length.
    line.resize(std::min(line.size(), size_t(kComboHelpLineLength - 1)));
    line.copy(g_ComboHelpLine, line.size());
    // std::u16string::copy writes no terminator, and a longer earlier line may still be in the
    // buffer.
    g_ComboHelpLine[line.size()] = 0;
    // The result is valid only until the next call, which overwrites the same buffer.
    return g_ComboHelpLine;
}

MenuHelpp::MenuHelpp() : MenuOverlay(nullptr) {
    Create();
}

void MenuHelpp::Create() {
    texture = new UITexture("Textures\\menu\\help.png", false);
    AddTexture(texture);
    picture = new UIImage(0, 0, 0, 1024, 700, 0, 0, 1024, 700, texture, 1, 1, 0);
    AddControl(picture);
    heading = AddLabel(*this, 0, 100, 70, 900, 50, u"MC_KOMBO", 0.7f, 0);
    for (int k = 0; k < 6; ++k)
        lines[k] = AddLabel(*this, 0, 130, 110 + 40.0f * k, 900, 50, kComboNames[k], 0.6f, 0);
    weaponHeading = AddLabel(*this, 0, 100, 370, 900, 50, u"MC_KOMBOWEAPON", 0.7f, 0);
    for (int k = 0; k < 6; ++k)
        lines[6 + k] =
            AddLabel(*this, 0, 130, 410 + 40.0f * k, 900, 50, kComboNames[6 + k], 0.6f, 0);
    okButton = new UIButton(0.05f, 400, 640, 200, 50, GetMenuText(u"M_OK", nullptr), 0, 0, 0, 0,
                            nullptr, 1, 1);
    okButton->label->scale = 1.0f;
    AddControl(okButton);
}

void MenuHelpp::Show() {
    UIMenu::Show();
    for (int c = 0; c < 12; ++c) {
        if (!g_Profiles.IsComboUnlocked(c, -1)) {
            // Hides the name as well as the keys, while the line keeps its place in the list.
            lines[c]->SetText(u"??? : ???", -1);
            continue;
        }
        // The keys' text is copied out of the shared lookup buffer before the name's lookup.
        const std::u16string keyName = std::u16string(kComboNames[c]) + u"S";
        // The keys' text is stored under the combo's name with an S added, as in MC_KOMBO1S.
        const std::u16string keys = GetMenuText(keyName.c_str(), nullptr);
        lines[c]->SetText(MakeComboHelpLine(GetMenuText(kComboNames[c], nullptr), keys.c_str()),
                          -1);
    }
    g_GameSettings.overlayOpen = 1;
}

int MenuHelpp::Update() {
    DrawControls();
    UIMenu::Update();
    if (okButton->Update() == 2 || InputKeyPressed(kEscape)) Hide();
    return 0;
}
