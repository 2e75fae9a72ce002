/*
 * Declares the screen for choosing a two-player mode; its control pointers are null until the
 * constructor has called Create.
 */
#pragma once
// The two-player modes: practice and quick game.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UITexture;

class MenuTwoPlayers : public UIMenu {
public:
    MenuTwoPlayers();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIButton* practiceButton = nullptr;
    UIButton* quickButton = nullptr;
    UIButton* backButton = nullptr;
};
