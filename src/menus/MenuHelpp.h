#pragma once
// The combo help over the match.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

constexpr int kComboHelpLineLength = 256;
// name, " : " and keys joined in one shared buffer, cut to fit it.
const char16_t* MakeComboHelpLine(const char16_t* name, const char16_t* keys);

class MenuHelpp : public MenuOverlay {
public:
    MenuHelpp();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* picture = nullptr;
    UIText* heading = nullptr;
    UIText* weaponHeading = nullptr;
    UIText* lines[12] = {};
    UIButton* okButton = nullptr;
};
