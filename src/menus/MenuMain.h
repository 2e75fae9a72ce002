#pragma once
// The main menu: the game modes, the options, the credits, the profile choice and the exit.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuMain : public UIMenu {
public:
    MenuMain();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
};
