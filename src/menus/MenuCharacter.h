#pragma once
// The character sheet of the current profile, where points are spent.
#include "ui/UIMenu.h"

#include <cstdint>
#include <string>

class UIButton;
class UIImage;
class UIText;
class UITexture;
struct ProfileRecord;

class MenuCharacter : public UIMenu {
public:
    MenuCharacter();
    void Create() override;
    int Update() override;
    void Show() override;
    // The sheet over the whole screen, drawn every frame.
    void CoverBackground(UICover& cover) const override;

    // 1: points may be spent; 0: view only. Every opener sets it before Show.
    static uint8_t spendMode;
    static int32_t Respect(const ProfileRecord& p);
    // The sheet's "%d/%d" counts: what is unlocked of the items each total covers.
    static int32_t ShownWeapons(const ProfileRecord& p);
    static int32_t ShownLocations(const ProfileRecord& p);
    static int32_t ShownFighters(const ProfileRecord& p);
    static constexpr int kWeaponTotal = 17, kLocationTotal = 7, kFighterTotal = 13,
                         kComboTotal = 12;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* portraitFrame = nullptr;
    UIImage* portrait = nullptr;
    UIImage* sheet = nullptr;
    UIText* name = nullptr;
    UIText* unspentLabel = nullptr;
    UIText* unspent = nullptr;
    UIText* power = nullptr;
    UIText* defense = nullptr;
    UIText* health = nullptr;
    UIText* respect = nullptr;
    UIButton* powerPlus = nullptr;
    UIButton* defensePlus = nullptr;
    UIButton* healthPlus = nullptr;
    UIButton* helpButton = nullptr;
    UIText* progress = nullptr;
    UIText* survival = nullptr;
    UIText* weapons = nullptr;
    UIText* locations = nullptr;
    UIText* fighters = nullptr;
    UIText* combos = nullptr;
    UIText* wins = nullptr;
    UIText* hits = nullptr;
    UIText* time = nullptr;
    UIButton* moreButton = nullptr;
    UIButton* okButton = nullptr;
};

// "%02d:%02d:%02d" of a play time in milliseconds, the hours not wrapped.
std::u16string PlayTimeText(uint32_t ms);
