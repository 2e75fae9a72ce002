#pragma once
// The one-player modes: practice, quick game, survival and the story.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UITexture;

class MenuOnePlayer : public UIMenu {
public:
    MenuOnePlayer();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIButton* practiceButton = nullptr;
    UIButton* quickButton = nullptr;
    UIButton* survivalButton = nullptr;
    UIButton* storyButton = nullptr;
    UIButton* backButton = nullptr;
};
