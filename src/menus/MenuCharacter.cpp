/*
 * Shows a profile's portrait, stats and totals on a sheet, and lets points be spent on power,
 * defense and health. Create builds the controls once, with the value texts empty; each Update
 * refills them from the profile, draws them, then acts on the buttons. Without a profile the texts
 * stay as they were and the plus buttons are disabled. A spent point goes straight into the
 * profile record, so the new number shows on the following Update.
 */
#include "menus/MenuCharacter.h"

#include "menus/MenuParts.h"
#include "menus/Menus.h"
#include "profile/Profile.h"
#include "ui/MenuManager.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

#include <algorithm>

// Only the value 1 shows the plus buttons and the unspent points; otherwise the stats can only be
// read.
uint8_t MenuCharacter::spendMode = 0;

namespace {

constexpr uint32_t kValueColour = 0xFFAA0000u, kUnspentColour = 0xFFFF0000u;

// Both ends are included, so flags must hold at least to + 1 entries. A flag counts once whatever
// its non-zero value.
int CountSet(const uint8_t* flags, int from, int to) {
    int n = 0;
    for (int i = from; i <= to; ++i) n += flags[i] != 0;
    return n;
}

}  // namespace

// Unlocks, progress and best survival are worth 5 each, the three stats their own value, and 100
// is taken off, so a low profile goes below zero. With 3 weapons, stats of 40 each, progress 2,
// best survival 4, 1 location, 2 fighters and no combos: 15 + 120 + 45 - 100 = 80. The cast drops
// any fraction.
int32_t MenuCharacter::Respect(const ProfileRecord& p) {
    const double value =
        5.0 * p.CountUnlockedWeapons() + double(p.power) + double(p.defense) + double(p.health) +
        5.0 * (double(ProfileProgress(p)) + double(p.bestSurvival) + p.CountUnlockedLocations() +
               p.CountUnlockedFighters() + p.CountUnlockedCombos()) -
        100.0;
    return int32_t(value);
}

// Weapon 0 (bare hands) is no find; the secret weapons and the test arena are past the totals.
int32_t MenuCharacter::ShownWeapons(const ProfileRecord& p) {
    // Slots 1 to kWeaponTotal are still kWeaponTotal entries, so the count fits the total shown
    // after the slash.
    return CountSet(p.weaponUnlocked, 1, kWeaponTotal);
}
int32_t MenuCharacter::ShownLocations(const ProfileRecord& p) {
    return CountSet(p.locationUnlocked, 0, kLocationTotal - 1);
}
int32_t MenuCharacter::ShownFighters(const ProfileRecord& p) {
    return CountSet(p.fighterUnlocked, 0, kFighterTotal - 1);
}

// Hours are not wrapped at 24, and part seconds are dropped: 3725999 ms gives 01:02:05.
std::u16string PlayTimeText(uint32_t ms) {
    return Format("%02u:%02u:%02u", ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u);
}

MenuCharacter::MenuCharacter() : UIMenu("character") {
    Create();
}

void MenuCharacter::Create() {
    texture = new UITexture("Textures\\menu\\character.png", false);
    AddTexture(texture);
    fightersTexture = new UITexture("textures\\menu\\fighters.png", false);
    AddTexture(fightersTexture);
    auto label = [this](float tilt, float x, float y, const char16_t* key) {
        return AddText(*this, tilt, x, y, 200, 50, GetMenuText(key, nullptr), 0.7f);
    };
    auto value = [this](float tilt, float x, float y, uint32_t colour = kValueColour) {
        UIText* t = AddText(*this, tilt, x, y, 170, 50, nullptr, 0.7f, kUIFormatRight);
        t->colour = colour;
        return t;
    };
    // The frame is cut from x 1400, just past the seven 200-wide portrait columns that Update
    // chooses from.
    portraitFrame = AddImage(*this, 0, 180, 110, 200, 300, 1400, 0, 200, 300, fightersTexture);
    portrait = AddImage(*this, 0, 180, 110, 200, 300, 0, 0, 200, 300, fightersTexture);
    sheet = AddImage(*this, 0, 0, 0, 1024, 768, 0, 0, 1024, 768, texture);
    name = AddText(*this, 0, 220, 395, 140, 50, nullptr, 0.6f, kUIFormatCenter);
    unspentLabel = label(0.05f, 100, 450, u"MS_NOTUSE");
    label(0.07f, 100, 500, u"MS_POWER");
    label(-0.02f, 100, 550, u"MS_DEFENSE");
    label(0.1f, 100, 600, u"MS_HEALTH");
    label(-0.05f, 100, 650, u"MS_RESPECT");
    unspent = value(0.03f, 200, 450, kUnspentColour);
    power = value(-0.04f, 200, 500);
    defense = value(-0.09f, 200, 550);
    health = value(0.1f, 200, 600);
    respect = value(0, 200, 650);
    powerPlus = AddButton(*this, 0.05f, 370, 490, 50, 50, nullptr);
    defensePlus = AddButton(*this, -0.1f, 370, 540, 50, 50, nullptr);
    healthPlus = AddButton(*this, -0.2f, 370, 590, 50, 50, nullptr);
    // At the buttons' usual label size the brackets would cover the values beside them.
    for (UIButton* b : {powerPlus, defensePlus, healthPlus}) {
        b->label->SetText(u"[+]", -1);
        b->label->scale = 0.8f;
    }
    label(-0.08f, 590, 50, u"MS_PROGRESS");
    label(0, 590, 100, u"MG_SURVIVAL");
    label(0.03f, 590, 150, u"MS_WEAPONS");
    label(-0.04f, 590, 200, u"MS_LOCATIONS");
    label(-0.07f, 590, 250, u"MS_FIGHTERS");
    label(0.1f, 590, 300, u"MS_KOMBOS");
    helpButton = AddButton(*this, 0, 910, 285, 30, 50, nullptr);
    helpButton->label->SetText(u">>", -1);
    progress = value(0.07f, 720, 50);
    survival = value(0.07f, 720, 100);
    weapons = value(0.08f, 720, 150);
    locations = value(-0.04f, 720, 200);
    fighters = value(0, 720, 250);
    combos = value(-0.03f, 720, 300);
    label(0.03f, 590, 410, u"MS_WINS");
    label(-0.03f, 590, 460, u"MS_HITS");
    label(0.06f, 590, 510, u"MS_TIME");
    wins = value(-0.01f, 720, 410);
    hits = value(-0.07f, 720, 460);
    time = value(0.05f, 720, 510);
    moreButton = AddButton(*this, 0.08f, 750, 560, 170, 50, u"MS_MORE");
    okButton = AddButton(*this, 0.2f, 630, 650, 250, 60, u"M_OK");
}

int MenuCharacter::Update() {
    ProfileRecord* p = g_Profiles.GetProfile(-1);
    const bool spend = spendMode == 1;
    for (UIButton* b : {powerPlus, defensePlus, healthPlus}) SetShown(b, spend);
    SetShown(unspent, spend);
    SetShown(unspentLabel, spend);
    if (p) {
        p->respect = Respect(*p);
        const int c = ProfileCharacter(*p);
        // Portraits lie seven to a row in cells of 200 by 300: character 9 is column 2, row 1, at
        // offset 400, 300.
        portrait->offsetX = 200.0f * float(c % 7);
        portrait->offsetY = 300.0f * float(c / 7);
        name->SetText(p->name, -1);
        const bool anyPoints = p->points > 0 || p->survivalPoints > 0;
        // The limits on spending are set here: the press handling below tests neither the points
        // nor the ceiling of 100. Survival points pay for health alone, so only that button
        // accepts them.
        Enable(powerPlus, spend && p->points > 0 && p->power < 100.0f);
        Enable(defensePlus, spend && p->points > 0 && p->defense < 100.0f);
        Enable(healthPlus, spend && anyPoints && p->health < 100.0f);
        Enable(unspent, spend && anyPoints);
        Enable(unspentLabel, spend && anyPoints);
        unspent->SetText(p->survivalPoints > 0
                             ? Format("%d + %d", p->points, p->survivalPoints).c_str()
                             : Format("%d", p->points).c_str(),
                         -1);
        power->SetNumber(int(p->power));
        defense->SetNumber(int(p->defense));
        health->SetNumber(int(p->health));
        respect->SetNumber(p->respect);
        // 13 steps make 100%. Multiplying before the integer division keeps the percentage: 6
        // steps give 600 / 13 = 46.
        progress->SetText(Format("%d%%", ProfileProgress(*p) * 100 / 13).c_str(), -1);
        survival->SetNumber(p->bestSurvival);
        weapons->SetText(Format("%d/%d", ShownWeapons(*p), kWeaponTotal).c_str(), -1);
        locations->SetText(Format("%d/%d", ShownLocations(*p), kLocationTotal).c_str(), -1);
        fighters->SetText(Format("%d/%d", ShownFighters(*p), kFighterTotal).c_str(), -1);
        combos->SetText(Format("%d/%d", p->CountUnlockedCombos(), kComboTotal).c_str(), -1);
        int won = 0, fought = 0, landed = 0;
        for (int i = 0; i < 3; ++i) {
            won += p->wins[i];
            fought += p->fights[i];
        }
        for (int a : p->attackUses) landed += a;
        wins->SetText(Format("%d/%d", won, fought).c_str(), -1);
        hits->SetNumber(landed);
        time->SetText(PlayTimeText(p->playTimeMs).c_str(), -1);
    } else {
        for (UIButton* b : {powerPlus, defensePlus, healthPlus}) Enable(b, false);
    }
    DrawControls();
    UIMenu::Update();
    // OK returns at once, so no other button is handled in that Update.
    if (Pressed(okButton)) {
        Hide();
        return 0;
    }
    if (p && Pressed(powerPlus)) {
        p->power += 1.0f;
        p->points -= 1;
    }
    if (p && Pressed(defensePlus)) {
        p->defense += 1.0f;
        p->points -= 1;
    }
    if (p && Pressed(healthPlus)) {
        p->health += 1.0f;
        // Survival points go first, as the other stats cannot use them: from 2 + 1 the first press
        // leaves 2 ordinary points, and the next takes one of those.
        if (p->survivalPoints >= 1)
            p->survivalPoints -= 1;
        else
            p->points -= 1;
    }
    if (Pressed(moreButton))
        g_MenuManager->menuStatistic->Show();
    else if (Pressed(helpButton))
        g_MenuManager->menuHelpp->Show();
    return 0;
}

// Only the sheet is added to the cover; the portrait and its frame are not.
void MenuCharacter::CoverBackground(UICover& cover) const {
    if (sheet) sheet->AddCover(cover);
}

void MenuCharacter::Show() {
    UIMenu::Show();
}
