#pragma once
// The fighter choice for both sides, with the computer's IQ.
#include "menus/MenuParts.h"
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIOption;
class UIText;
class UITexture;

class MenuFighters : public UIMenu {
public:
    MenuFighters();
    void Create() override;
    int Update() override;
    // The frame over both choices, drawn every frame.
    void CoverBackground(UICover& cover) const override;

    // The choices live for the run, taken from the profile on the screen's first update.
    static bool taken;
    static int32_t selection[2];
    // The ladder row of each IQ option item.
    static const int kIqRows[11];

    UITexture* texture = nullptr;
    UITexture* propertyTexture = nullptr;
    UITexture* fightersTexture = nullptr;
    UIImage* frame = nullptr;
    ChoiceSide side[2];
    UIImage* iqIcon = nullptr;
    UIText* iqNumber = nullptr;
    UIButton* nextButton = nullptr;
    UIButton* backButton = nullptr;
    UIText* title[2] = {};
    UIOption* iqOption = nullptr;
};
