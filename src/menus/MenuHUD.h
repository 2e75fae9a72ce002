#pragma once
// The health bars and round wins over the match.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuHUD : public UIMenu {
public:
    MenuHUD();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* leftPanel = nullptr;
    UIImage* rightPanel = nullptr;
};
