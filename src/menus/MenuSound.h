#pragma once
// The sound options: volumes, the music source and the music folder.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuSound : public UIMenu {
public:
    MenuSound();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
