#pragma once
// The fighter choice for both sides, with the computer's IQ.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuFighters : public UIMenu {
public:
    MenuFighters();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UITexture* propertyTexture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* frame = nullptr;
};
