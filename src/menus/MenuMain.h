#pragma once
// The main menu: the game modes, the options, the credits, the profile choice and the exit.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UITexture;

class MenuMain : public UIMenu {
public:
    MenuMain();
    void Create() override;
    int Update() override;

    UIButton* exitButton = nullptr;
    UIButton* profileButton = nullptr;
    UIButton* creditsButton = nullptr;
    UIButton* optionsButton = nullptr;
    UIButton* onePlayerButton = nullptr;
    UIButton* twoPlayersButton = nullptr;
    UITexture* texture = nullptr;

    // The exit question is open; it outlives the screen's frames until answered.
    static uint8_t exitQuestionPending;
};
