#pragma once
// The difficulty that starts a new story.
#include "ui/UIMenu.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuDifficulty : public UIMenu {
public:
    MenuDifficulty();
    void Create() override;
    int Update() override;
};
