/*
 * Declares a notice whose picture is cut from the weapons texture and whose box has its own.
 */
#pragma once
// The notice of a newly unlocked weapon.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewWeapon : public MenuNotice {
public:
    MenuNewWeapon();
    void Create() override;

    UITexture* texture = nullptr;
    UITexture* weaponsTexture = nullptr;
    UIImage* picture = nullptr;
    UIImage* panel = nullptr;

protected:
    void ShowItem() override;
};
