#pragma once
// The password prompt of the parental lock, on top of everything at start.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIEdit;
class UIImage;
class UIText;
class UITexture;

class MenuLogin : public UIMenu {
public:
    MenuLogin();
    void Create() override;
    int Update() override;

    UIButton* cancelButton = nullptr;
    UIButton* okButton = nullptr;
    UIEdit* passwordEdit = nullptr;
    UIImage* panel = nullptr;
    UITexture* texture = nullptr;
    UIText* alertText = nullptr;
    UIText* infoText = nullptr;
};
