#pragma once
// The options menu leading to the video, sound, controls and game options.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuOptions : public UIMenu {
public:
    MenuOptions();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
};
