#pragma once
// The statistics of the current profile.
#include "ui/UIMenu.h"

#include <cstdint>
#include <string>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuStatistic : public UIMenu {
public:
    MenuStatistic();
    void Create() override;
    int Update() override;

    // The name the statistics give an attack (AttackStat).
    static std::u16string AttackName(int32_t attack);

    UITexture* texture = nullptr;
    UIImage* sheet = nullptr;
    UIText* time = nullptr;
    UIText* distance = nullptr;
    UIText* hits = nullptr;
    UIText* combos = nullptr;
    // All, story, survival, quick game.
    UIText* wins[4] = {};
    UIText* favourite = nullptr;
    UIText* attackRow[5] = {};
    UIText* attackCount[5] = {};
    UIText* weaponRow[5] = {};
    UIText* weaponCount[5] = {};
    UIButton* okButton = nullptr;
};
