#pragma once
// The message box that other screens run as a modal dialog.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuOK : public UIMenu {
public:
    MenuOK();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
};
