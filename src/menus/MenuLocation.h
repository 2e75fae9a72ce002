#pragma once
// The arena choice that starts the game.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuLocation : public UIMenu {
public:
    MenuLocation();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* frame = nullptr;
};
