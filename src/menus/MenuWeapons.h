#pragma once
// The weapon choice for both sides.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuWeapons : public UIMenu {
public:
    MenuWeapons();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UITexture* propertyTexture = nullptr;
    UITexture* weaponsTexture = nullptr;
    UIImage* frame = nullptr;
};
