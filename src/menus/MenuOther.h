#pragma once
// The game options: the parental lock with its password, and dynamic objects.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuOther : public UIMenu {
public:
    MenuOther();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
