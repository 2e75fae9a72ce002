#pragma once
// The notice of a newly unlocked fighter.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewFighter : public UIMenu {
public:
    MenuNewFighter();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    // What the notice shows, set by the rules before they show it.
    int32_t item = 0;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* panel = nullptr;
};
