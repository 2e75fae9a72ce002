#pragma once
// The in-match menu.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuGame : public MenuOverlay {
public:
    MenuGame();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
