#pragma once
// The combo help over the match.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuHelpp : public MenuOverlay {
public:
    MenuHelpp();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* picture = nullptr;
};
