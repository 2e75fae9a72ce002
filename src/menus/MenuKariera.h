/*
 * Declares the pre-fight screen, which keeps pointers to the controls that its update rewrites
 * from the game settings.
 */
#pragma once
// The next opponent and arena before a fight.
#include "ui/UIMenu.h"

#include <cstdint>

class UIButton;
class UIImage;
class UIText;
class UITexture;

class MenuKariera : public UIMenu {
public:
    MenuKariera();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UITexture* fightersTexture = nullptr;
    UITexture* locationsTexture = nullptr;
    UITexture* propertyTexture = nullptr;
    UIImage* sheet = nullptr;
    // Stays the same control for each opponent; only its source offset in fightersTexture moves.
    UIImage* portrait = nullptr;
    // Works like the portrait, but cuts its picture from locationsTexture.
    UIImage* arena = nullptr;
    UIText* opponentName = nullptr;
    UIText* arenaName = nullptr;
    // Power, defence, health and IQ.
    UIText* number[4] = {};
    UIButton* startButton = nullptr;
    UIButton* backButton = nullptr;
};
