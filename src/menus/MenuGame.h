#pragma once
// The in-match menu.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuGame : public UIMenu {
public:
    MenuGame();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
