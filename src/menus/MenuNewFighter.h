/*
 * Declares a notice that pairs a portrait cut from the shared fighters texture with a box that has
 * its own texture.
 */
#pragma once
// The notice of a newly unlocked fighter.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewFighter : public MenuNotice {
public:
    MenuNewFighter();
    void Create() override;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* portraitBack = nullptr;
    UIImage* portrait = nullptr;
    UIImage* panel = nullptr;

protected:
    void ShowItem() override;
};
