#pragma once
// The question box that other screens run as a modal dialog.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuYesNo : public UIMenu {
public:
    MenuYesNo();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
