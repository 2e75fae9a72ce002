#pragma once
// The notice of a newly unlocked combo.
#include "menus/MenuOverlay.h"

#include <cstdint>

class UIImage;
class UITexture;

class MenuNewCombo : public MenuNotice {
public:
    MenuNewCombo();
    void Create() override;

    UITexture* texture = nullptr;
    UIImage* panel = nullptr;

protected:
    void ShowItem() override;
};
