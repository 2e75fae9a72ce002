#pragma once
// The notice of a newly unlocked weapon.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewWeapon : public UIMenu {
public:
    MenuNewWeapon();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    // What the notice shows, set by the rules before they show it.
    int32_t item = 2;

    UITexture* texture = nullptr;
    UITexture* weaponsTexture = nullptr;
    UIImage* panel = nullptr;
};
