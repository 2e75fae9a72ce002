#pragma once
// The controls: key and joystick bindings of both players.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuControl : public UIMenu {
public:
    MenuControl();
    void Create() override;
    int Update() override;
    void Hide() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
