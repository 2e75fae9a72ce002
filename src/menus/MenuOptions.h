#pragma once
// The options menu leading to the video, sound, controls and game options.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UITexture;

class MenuOptions : public UIMenu {
public:
    MenuOptions();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIButton* soundButton = nullptr;
    UIButton* videoButton = nullptr;
    UIButton* controlButton = nullptr;
    UIButton* gameButton = nullptr;
    UIButton* backButton = nullptr;
};
