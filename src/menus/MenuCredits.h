#pragma once
// The scrolling credits, shown over their own background with fades.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuCredits : public UIMenu {
public:
    MenuCredits();
    void Create() override;
    int Update() override;
    void Show() override;
    void Hide() override;

    float elapsed = 0;

    UITexture* backgroundTexture = nullptr;
    UITexture* creditsTexture = nullptr;
    UIImage* background = nullptr;
    UIImage* upperImage = nullptr;
    UIImage* lowerImage = nullptr;
};
