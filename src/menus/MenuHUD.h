#pragma once
// The health bars and round wins over the match.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UIText;
class UITexture;

// The width of a bar of full width for health out of full; an empty bar when full is not above 0.
float HealthBarWidth(float health, float full, float width);

class MenuHUD : public UIMenu {
public:
    MenuHUD();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* leftPanel = nullptr;
    UIImage* rightPanel = nullptr;
    UIImage* bar1 = nullptr;
    UIImage* bar2 = nullptr;
    UIText* wins1 = nullptr;
    UIText* wins2 = nullptr;

    // Per player: the health the bar shows and the health at which a combo reaction began.
    static float barHealth[2];
    static float comboStart[2];
};
