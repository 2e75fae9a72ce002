#pragma once
// The game options: the parental lock with its password, and dynamic objects.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UICheckBox;
class UIEdit;
class UIImage;
class UIText;
class UITexture;

class MenuOther : public UIMenu {
public:
    MenuOther();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
    UICheckBox* lockBox = nullptr;
    UIText* passwordLabel = nullptr;
    UIEdit* passwordEdit = nullptr;
    UIText* retypeLabel = nullptr;
    UIEdit* retypeEdit = nullptr;
    UICheckBox* dynamicObjectsBox = nullptr;
    UIButton* backButton = nullptr;

    // The password error message is open.
    static uint8_t passwordErrorPending;

private:
    void Back();
};
