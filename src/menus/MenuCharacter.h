#pragma once
// The character sheet of the current profile, where points are spent.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuCharacter : public UIMenu {
public:
    MenuCharacter();
    void Create() override;
    int Update() override;
    void Show() override;

    // 1: points may be spent; 0: view only. Every opener sets it before Show.
    static uint8_t spendMode;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* sheet = nullptr;
};
