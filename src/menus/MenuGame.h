#pragma once
// The in-match menu.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIButton;
class UIImage;
class UITexture;

class MenuGame : public MenuOverlay {
public:
    MenuGame();
    void Create() override;
    int Update() override;
    void Show() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;
    UIButton* backToGameButton = nullptr;
    UIButton* againButton = nullptr;
    UIButton* optionsButton = nullptr;
    UIButton* backToMenuButton = nullptr;
    UIButton* exitButton = nullptr;

    static uint8_t menuQuestionPending;
    static uint8_t exitQuestionPending;
};

// The rules' phases in which the game has ended: the pause menu offers a new game and
// Escape does not close it.
bool GameHasEnded(int32_t phase);
