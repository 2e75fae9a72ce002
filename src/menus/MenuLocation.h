#pragma once
// The arena choice that starts the game.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuLocation : public UIMenu {
public:
    MenuLocation();
    void Create() override;
    int Update() override;

    // The choice lives for the run, taken from the profile on the screen's first update.
    static bool taken;
    static int32_t selection;

    UITexture* texture = nullptr;
    UIImage* picture = nullptr;
    UIImage* lock = nullptr;
    UIImage* frame = nullptr;
    UIButton* startButton = nullptr;
    UIButton* backButton = nullptr;
    UIButton* previousButton = nullptr;
    UIButton* nextButton = nullptr;
    UIText* name = nullptr;
    UIText* title = nullptr;
};
