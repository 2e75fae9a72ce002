#pragma once
// The next opponent and arena before a fight.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuKariera : public UIMenu {
public:
    MenuKariera();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UITexture* locationsTexture = nullptr;
    UITexture* propertyTexture = nullptr;
};
