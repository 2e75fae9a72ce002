/*
 * Shows the current profile's play statistics on one sheet. Create lays out fixed labels and empty
 * value texts; Update fills the values from the profile each frame before drawing, so they follow
 * it without a separate refresh. The totals for hits, combos and wins are summed here from the
 * profile's per-attack and per-mode counters, while the rankings come from the record's own
 * lookups.
 */
#include "menus/MenuStatistic.h"

#include "menus/MenuCharacter.h"
#include "menus/MenuParts.h"
#include "profile/Profile.h"
#include "ui/Text.h"
#include "ui/UIControls.h"

namespace {

constexpr uint32_t kValueColour = 0xFFAA0000u;
const char16_t* const kBasicKeys[4] = {u"MC_PUNCH1", u"MC_PUNCH2", u"MC_KICK1", u"MC_KICK2"};

}  // namespace

// Attack numbers are grouped: 0..3 are the basic blows, 4..7 the same in a jump, 8..11 the same
// ducking, 12..17 combos and from 18 on weapon combos. A number outside the table gives dashes,
// which Update relies on for empty ranks.
std::u16string MenuStatistic::AttackName(int32_t a) {
    if (a < 0 || a >= kAttackStatCount) return u"---";
    if (a < 12) {
        // The remainder picks the blow: attack 6 is 6 % 4 = 2, the first kick, and as it is below
        // 8 the jump text is added. DropLast removes the final character of each menu text before
        // they are joined.
        std::u16string name = DropLast(MenuString(kBasicKeys[a % 4]));
        if (a >= 4) name += u"+ " + DropLast(MenuString(a < 8 ? u"MC_JUMP" : u"MC_DUCK"));
        return name;
    }
    // Both kinds of combo count from 1 in the text keys: attack 12 reads MC_KOMBO1 and attack 18
    // reads MC_KOMBOWEAPON1.
    if (a < 18) return MenuString(Format("MC_KOMBO%d", a - 11).c_str());
    return MenuString(Format("MC_KOMBOWEAPON%d", a - 17).c_str());
}

MenuStatistic::MenuStatistic() : UIMenu("statistic") {
    Create();
}

void MenuStatistic::Create() {
    texture = new UITexture("Textures\\menu\\statistic.png", false);
    AddTexture(texture);
    sheet = AddImage(*this, 0, 0, 0, 1024, 768, 0, 0, 1024, 768, texture);
    auto label = [this](float tilt, float x, float y, float w, const char16_t* key) {
        return AddText(*this, tilt, x, y, w, 50, key ? GetMenuText(key, nullptr) : nullptr, 0.7f);
    };
    // Values are right-aligned unless told otherwise, so that numbers of different length end at
    // the same edge.
    auto value = [this](float tilt, float x, float y, float w, uint32_t format = kUIFormatRight) {
        UIText* t = AddText(*this, tilt, x, y, w, 50, nullptr, 0.7f, format);
        t->colour = kValueColour;
        return t;
    };
    label(0.05f, 100, 70, 200, u"MS_TIME");
    label(-0.01f, 100, 110, 200, u"MS_DISTANCE");
    label(0.03f, 100, 150, 200, u"MS_HITS");
    label(0.07f, 100, 190, 200, u"MS_KOMBOS");
    time = value(-0.06f, 100, 70, 300);
    distance = value(0, 100, 110, 300);
    hits = value(0.05f, 100, 150, 300);
    combos = value(-0.02f, 100, 190, 300);
    label(0.02f, 100, 270, 200, u"MSS_WINS");
    label(-0.03f, 120, 310, 200, u"MSS_SUM");
    label(0.06f, 120, 350, 200, u"MG_STORY");
    label(-0.05f, 120, 390, 200, u"MG_SURVIVAL");
    label(0, 120, 430, 200, u"MG_QUICKGAME");
    const float winTilt[4] = {-0.02f, 0.05f, 0.06f, 0.1f};
    // Row 0 is the sum and rows 1 to 3 are the modes; their heights of 310 to 430 match the four
    // labels above.
    for (int i = 0; i < 4; ++i) wins[i] = value(winTilt[i], 120, 310.0f + 40 * i, 280);
    label(-0.03f, 100, 520, 400, u"MSS_FAVOURITE");
    favourite = value(0.03f, 100, 560, 300);
    const bool hu = GetLanguage() == LanguageHU;
    label(0.04f, 490, 70, 450, u"MSS_MOREUSEATTACKS")->stretch = hu ? 0.9f : 1.0f;
    const float attackTilt[5] = {0.02f, -0.05f, 0, 0.04f, -0.03f};
    const float attackCountTilt[5] = {0, 0.2f, -0.12f, -0.09f, 0.08f};
    const float weaponTilt[5] = {-0.03f, -0.03f, 0.04f, 0, -0.06f};
    const float weaponCountTilt[5] = {0.01f, 0.09f, -0.14f, 0.17f, 0.05f};
    // Names are left-aligned from 500 and counts right-aligned in a box ending at 900, so the two
    // share a line. A long name can run into its count.
    for (int k = 0; k < 5; ++k) attackRow[k] = value(attackTilt[k], 500, 110.0f + 40 * k, 400, 0);
    for (int k = 0; k < 5; ++k)
        attackCount[k] = value(attackCountTilt[k], 800, 110.0f + 40 * k, 100);
    label(0.035f, 490, 350, 450, u"MSS_MOREUSEWEAPONS")->stretch = hu ? 0.9f : 1.0f;
    for (int k = 0; k < 5; ++k) weaponRow[k] = value(weaponTilt[k], 500, 390.0f + 40 * k, 400, 0);
    for (int k = 0; k < 5; ++k)
        weaponCount[k] = value(weaponCountTilt[k], 800, 390.0f + 40 * k, 100);
    okButton = AddButton(*this, 0.2f, 387, 650, 250, 60, u"M_OK");
}

int MenuStatistic::Update() {
    ProfileRecord* p = g_Profiles.GetProfile(-1);
    // Without a profile the texts keep what they last held, and the page can still be closed.
    if (p) {
        time->SetText(PlayTimeText(p->playTimeMs).c_str(), -1);
        distance->SetText(Format("%d m", int(p->distance)).c_str(), -1);
        int bare = 0, combo = 0;
        // The split at 12 follows the grouping in AttackName: plain blows below it, both kinds of
        // combo from it up to 23.
        for (int i = 0; i < 12; ++i) bare += p->attackUses[i];
        for (int i = 12; i < 24; ++i) combo += p->attackUses[i];
        hits->SetNumber(bare);
        combos->SetNumber(combo);
        int won = 0, fought = 0;
        for (int i = 0; i < 3; ++i) {
            won += p->wins[i];
            fought += p->fights[i];
            // Shifted by one because wins[0] is the sum, which is written after the loop once both
            // totals are complete.
            wins[i + 1]->SetText(Format("%d/%d", p->wins[i], p->fights[i]).c_str(), -1);
        }
        wins[0]->SetText(Format("%d/%d", won, fought).c_str(), -1);
        const int fav = p->GetFavouriteLocation();
        // A negative location means there is no favourite and shows dashes. The keys start at 1,
        // so location 0 reads ML_LEVEL1.
        favourite->SetText(
            fav >= 0 ? GetMenuText(Format("ML_LEVEL%d", fav + 1).c_str(), nullptr) : u"---", -1);
        for (int k = 0; k < 5; ++k) {
            const int a = p->GetTopAttack(k);
            attackRow[k]->SetText((Format("%d. ", k + 1) + AttackName(a)).c_str(), -1);
            // The test keeps a negative attack from being used as an index; such a rank shows a
            // count of 0 beside its dashes.
            attackCount[k]->SetText(Format("(%d)", a >= 0 ? p->attackUses[a] : 0).c_str(), -1);
            const int w = p->GetTopWeapon(k);
            // Weapon keys use the number as it is, from 0, unlike the location and combo keys.
            weaponRow[k]->SetText(
                (Format("%d. ", k + 1) +
                 (w >= 0 ? MenuString(Format("MW_WEAPON%d", w).c_str()) : std::u16string(u"---")))
                    .c_str(),
                -1);
            weaponCount[k]->SetText(Format("(%d)", w >= 0 ? p->weaponUses[w] : 0).c_str(), -1);
        }
    }
    DrawControls();
    UIMenu::Update();
    if (Pressed(okButton)) Hide();
    return 0;
}
