#pragma once
// The message box that other screens run as a modal dialog.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuOK : public UIMenu {
public:
    MenuOK();
    void Create() override;
    // 1 once OK was pressed, else 0; draws the box over the asking screen.
    int Update() override;

    UIText* message = nullptr;
    UIButton* okButton = nullptr;
    UIImage* panel = nullptr;
    UITexture* texture = nullptr;
};
