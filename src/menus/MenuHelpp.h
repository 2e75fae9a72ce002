#pragma once
// The combo help over the match.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuHelpp : public UIMenu {
public:
    MenuHelpp();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    UITexture* texture = nullptr;
    UIImage* picture = nullptr;
};
