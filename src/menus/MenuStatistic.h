#pragma once
// The statistics of the current profile.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuStatistic : public UIMenu {
public:
    MenuStatistic();
    void Create() override;
    int Update() override;

    UITexture* texture = nullptr;
    UIImage* sheet = nullptr;
};
