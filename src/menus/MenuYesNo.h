#pragma once
// The question box that other screens run as a modal dialog.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuYesNo : public UIMenu {
public:
    MenuYesNo();
    void Create() override;
    // 1 yes, 2 no, else 0.
    int Update() override;

    UIImage* panel = nullptr;
    UITexture* texture = nullptr;
    UIButton* noButton = nullptr;
    UIButton* yesButton = nullptr;
    UIText* question = nullptr;
};
