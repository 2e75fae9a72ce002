#pragma once
// The notice of a newly unlocked arena.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewLocation : public UIMenu {
public:
    MenuNewLocation();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    // What the notice shows, set by the rules before they show it.
    int32_t item = 6;

    UITexture* texture = nullptr;
    UITexture* locationsTexture = nullptr;
    UIImage* panel = nullptr;
};
