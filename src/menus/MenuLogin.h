#pragma once
// The password prompt of the parental lock, on top of everything at start.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuLogin : public UIMenu {
public:
    MenuLogin();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
