#pragma once
// The weapon choice for both sides.
#include "menus/MenuParts.h"
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuWeapons : public UIMenu {
public:
    MenuWeapons();
    void Create() override;
    int Update() override;

    // The choices live for the run; both start with no weapon.
    static int32_t selection[2];

    UITexture* texture = nullptr;
    UITexture* propertyTexture = nullptr;
    UITexture* weaponsTexture = nullptr;
    UIImage* frame = nullptr;
    ChoiceSide side[2];
    // Damage, defence and reach per side.
    UIImage* icon[2][3] = {};
    UIText* number[2][3] = {};
    UIButton* nextButton = nullptr;
    UIButton* backButton = nullptr;
    UIText* title[2] = {};
};
